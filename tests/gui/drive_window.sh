#!/usr/bin/env bash
# Drives the real program as a user would, under Xvfb with openbox, with xdotool: the About
# box from the keyboard (Shift+F10, A), its Help button, Escape in the help viewer while the
# About box is open, F1 in the About box, OK, and Escape in the main window with the help
# viewer still open; a question about a file whose path is 400 characters long, which must
# stay on the screen; a long sweep stopped by Escape, after which the window must stay and
# answer; the help viewer at twice the scale, which must stay on the screen. The About box,
# the help viewer and the questions have no taskbar entries of their own. Each run must end
# with exit code 0, but the last: its display is killed under the window, which must say so
# and end with 2.
# Usage: drive_window.sh VARNOK_BINARY
set -uo pipefail
varnok="$1"
tmp="$(mktemp -d)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$(cat "$tmp/display")"
openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

# The first visible window whose title is exactly $1.
window() {
    for _ in $(seq 100); do
        local id
        id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
gone() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
press() {  # press WINDOW KEY...: activates the window, then types the keys
    local w="$1"
    shift
    xdotool windowactivate --sync "$w" >/dev/null 2>&1 || xdotool windowfocus --sync "$w"
    sleep 0.2
    xdotool key --clearmodifiers "$@"
}

# A window that belongs to another has no taskbar entry of its own, as on Windows.
off_taskbar() {
    xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "$2 has a taskbar entry of its own"
}

# Shift+F10, A until the About box shows (the menu may come up late on a busy machine).
open_about() {
    press "$main" shift+F10
    about=""
    for _ in $(seq 10); do
        sleep 0.5
        xdotool key a
        about="$(xdotool search --onlyvisible --name "^About varnok\$" 2>/dev/null | head -1)"
        [ -n "$about" ] && return 0
    done
    return 1
}

"$varnok" >"$tmp/out" 2>&1 &
vpid=$!
pids+=($vpid)
main="$(window Varnok)" || fail "no main window"
open_about || fail "Shift+F10, A opened no About box"
off_taskbar "$about" "the About box"
xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR && fail "the main window has no taskbar entry"
press "$about" Tab space
viewer="$(window "Varnok Help")" || fail "the Help button opened no help viewer"
off_taskbar "$viewer" "the help viewer"
press "$viewer" Escape
gone "Varnok Help" || fail "Escape did not close the help viewer while the About box was open"
press "$about" F1
viewer="$(window "Varnok Help")" || fail "F1 in the About box opened no help viewer"
press "$about" Return
gone "About varnok" || fail "Return did not close the About box"
press "$main" Escape
for _ in $(seq 100); do kill -0 "$vpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$vpid" 2>/dev/null && fail "Escape did not close the main window"
wait "$vpid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$tmp/out")"
echo "exit code 0 after the About box and the help viewer"

# A message box: a visible window titled varnok other than the main window (names match
# without regard to case) and other than those given.
box() {
    for _ in $(seq 100); do
        local id
        for id in $(xdotool search --onlyvisible --name '^varnok$' 2>/dev/null); do
            [ "$id" = "$main" ] && continue
            local other skip=""
            for other in "$@"; do [ "$id" = "$other" ] && skip=1; done
            [ -z "$skip" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
no_box() {
    for _ in $(seq 50); do
        [ -z "$(xdotool search --onlyvisible --name '^varnok$' 2>/dev/null | grep -vx "$main")" ] && return 0
        sleep 0.1
    done
    return 1
}


# The window's frame on the screen, as the window manager placed and framed it.
on_screen() {
    local x y w h l r t b
    for _ in $(seq 50); do
        read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
        [ -n "$b" ] && break
        sleep 0.1
    done
    [ -n "$b" ] || fail "$2: the window manager put no frame around it"
    x="$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p')"
    y="$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p')"
    w="$(xwininfo -id "$1" | sed -n 's/^ *Width: *//p')"
    h="$(xwininfo -id "$1" | sed -n 's/^ *Height: *//p')"
    [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + w + r)) -le 1024 ] && [ $((y + h + b)) -le 768 ] ||
        fail "$2: its frame, $((l + w + r))x$((t + h + b)) at $((x - l)),$((y - t)), leaves the 1024x768 screen"
}
closed_with_0() {
    # Again if the window manager had not handed the focus back yet.
    for _ in 1 2 3; do
        press "$main" Escape
        for _ in $(seq 30); do kill -0 "$vpid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$vpid" 2>/dev/null || break
    done
    kill -0 "$vpid" 2>/dev/null && fail "$1: Escape did not close the main window"
    wait "$vpid"
    rc=$?
    [ "$rc" -eq 0 ] || fail "$1: exit code $rc: $(cat "$tmp/out")"
}

# A question about a file 400 characters deep: the box stays on the screen.
deep="$tmp/deep"
while [ ${#deep} -lt 400 ]; do deep="$deep/and_another_quite_long_sub_folder_name"; done
mkdir -p "$deep"
touch -d 2000-01-01 "$deep/the_file_at_the_bottom.tmp"
"$varnok" -s -n:30 "$tmp/deep/*.tmp" >"$tmp/out" 2>&1 &
vpid=$!
pids+=($vpid)
main="$(window Varnok)" || fail "no main window for the deep path"
press "$main" alt+d
sure="$(box)" || fail "Delete asked nothing"
on_screen "$sure" "the confirmation"
press "$sure" Return
question="$(box "$sure")" || fail "no question about the deep file"
on_screen "$question" "the question about a 400-character path"
off_taskbar "$question" "the question"
press "$question" Escape  # Cancel: nothing is deleted
[ -e "$deep/the_file_at_the_bottom.tmp" ] || fail "Cancel deleted the file"
done_box="$(box "$question")" || fail "no closing message after Cancel"
press "$done_box" Return
closed_with_0 "the deep path"
echo "a question about a 400-character path stays on the 1024x768 screen"

# A long sweep (300,000 old files on one thread) stopped by Escape: what is left stays,
# the window stays and still answers, and closes with exit code 0.
many="$(mktemp -d /dev/shm/varnok-test.XXXXXX)"  # memory: quick to lay out
trap 'cleanup; rm -rf "$many"' EXIT
python3 - "$many/t" <<'PY'
import os, sys
root = sys.argv[1]
os.makedirs(root)
for d in range(30):
    seed = os.path.join(root, "seed%02d" % d)
    open(seed, "w").close()
    os.utime(seed, (946684800, 946684800))
    os.mkdir(os.path.join(root, "d%02d" % d))
    for i in range(10000):
        os.link(seed, os.path.join(root, "d%02d" % d, "f%05d.tmp" % i))
PY
VARNOK_THREADS=1 "$varnok" --c -s -n:30 "$many/t/*.tmp" >"$tmp/out" 2>&1 &
vpid=$!
pids+=($vpid)
main="$(window Varnok)" || fail "no main window for the long sweep"
press "$main" alt+d
sure="$(box)" || fail "Delete asked nothing"
press "$sure" Return
sleep 0.3
xdotool key --window "$main" Escape
done_box="$(box "$sure")" || fail "no closing message after Escape"
left=$(find "$many/t" -name '*.tmp' | wc -l)
[ "$left" -gt 0 ] || fail "Escape did not stop the sweep: every file went"
press "$done_box" Return
no_box || fail "the closing message stayed"
kill -0 "$vpid" 2>/dev/null || fail "the window closed after the sweep was stopped"
# Still answering: the About box opens and closes.
open_about || fail "the window does not answer after the stopped sweep"
press "$about" Return
gone "About varnok" || fail "Return did not close the About box"
closed_with_0 "the stopped sweep"
echo "Escape stopped the sweep with $left of 300000 files left; the window stayed and answered"

# At twice the scale the help viewer, fitted to the screen, keeps its whole frame on it: the
# frame of a window that can be resized is not its owner's, nor a whole number of pixels.
QT_SCALE_FACTOR=2 "$varnok" >"$tmp/out" 2>&1 &
vpid=$!
pids+=($vpid)
main="$(window Varnok)" || fail "no main window at twice the scale"
open_about || fail "no About box at twice the scale"
press "$about" Tab space
viewer="$(window "Varnok Help")" || fail "the Help button opened no help viewer at twice the scale"
on_screen "$viewer" "the help viewer at twice the scale"
press "$viewer" Escape
gone "Varnok Help" || fail "Escape did not close the help viewer at twice the scale"
press "$about" Return
gone "About varnok" || fail "Return did not close the About box at twice the scale"
closed_with_0 "twice the scale"
echo "at twice the scale the help viewer stays on the 1024x768 screen"

# The display goes away under the window: the program says so and ends with 2, not with the
# toolkit's own 1, which a quiet run gives for a sweep that went well.
# A window that never came up (a new server that would not take the connection) is no
# part of this: such a start is tried again, three times at most.
shown=""
for _ in 1 2 3; do
    rm -f "$tmp/display2"
    Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$tmp/display2" 2>"$tmp/xvfb2.log" &
    xvfb2=$!
    pids+=($xvfb2)
    for _ in $(seq 100); do [ -s "$tmp/display2" ] && break; sleep 0.1; done
    [ -s "$tmp/display2" ] || fail "the second Xvfb did not start"
    DISPLAY=":$(cat "$tmp/display2")" "$varnok" >"$tmp/out" 2>&1 &
    vpid=$!
    pids+=($vpid)
    for _ in $(seq 100); do
        DISPLAY=":$(cat "$tmp/display2")" xdotool search --onlyvisible --name '^Varnok$' >/dev/null 2>&1 &&
            shown=1 && break
        kill -0 "$vpid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$shown" ] && break
    kill "$vpid" "$xvfb2" 2>/dev/null
    wait "$vpid" "$xvfb2" 2>/dev/null
done
[ -n "$shown" ] || fail "no window on the second display: $(cat "$tmp/out")"
kill -9 "$xvfb2"
for _ in $(seq 100); do kill -0 "$vpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$vpid" 2>/dev/null && fail "the window outlived its display"
wait "$vpid"
rc=$?
[ "$rc" -eq 2 ] || fail "exit code $rc after the display went: $(cat "$tmp/out")"
grep -qx "varnok: the connection to the display was lost" "$tmp/out" || fail "nothing said: $(cat "$tmp/out")"
echo "the display went away: exit code 2 and a word on standard error"
