#!/usr/bin/env bash
# Drives the real program as a user would, under Xvfb with openbox, with xdotool: the About
# box from the keyboard (Shift+F10, A), its Help button, Escape in the help viewer while the
# About box is open, F1 in the About box, OK, and Escape in the main window with the help
# viewer still open; a question about a file whose path is 400 characters long, which must
# stay on the screen; a long sweep stopped by Escape, after which the window must stay and
# answer; the help viewer at twice the scale, which must stay on the screen. The About box,
# the help viewer and the questions have no taskbar entries of their own. The window asks
# the window manager for no resizing, maximising or minimising, and comes back when it is
# minimised all the same. What a screen reader learns through AT-SPI: each control's name,
# labels and help text, and the status line's progress and the closing message of a sweep.
# Screenshots at the scales 1, 1.5 and 2 show the tree's frame and a Delete bitmap drawn for
# that scale (kept in VARNOK_SHOT_DIR when it is set). Each run must end with exit code 0,
# but the last: its display is killed under the window, which must say so and end with 2.
# A folder dragged from another program (drag_source, as from a file manager) and dropped
# on the tree is selected as a start path is; a file dropped there is refused.
# Usage: drive_window.sh VARNOK_BINARY DRAG_SOURCE_BINARY
set -uo pipefail
varnok="$1"
drag_source="$2"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
shots="${VARNOK_SHOT_DIR:-$tmp}"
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
# openbox can miss a display that has only just come up (seen under a loaded CI run): it is
# started again until it has taken the screen, which it marks on the root window.
for _ in 1 2 3; do
    openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
    openbox_pid=$!
    pids+=($openbox_pid)
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break 2
        kill -0 "$openbox_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$openbox_pid" 2>/dev/null
    wait "$openbox_pid" 2>/dev/null
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    fail "openbox did not take the screen: $(cat "$tmp/openbox.log")"
# A session bus of its own, on which the accessibility bus starts when first asked for.
eval "$(dbus-launch --sh-syntax)" || fail "dbus-launch did not start a session bus"
pids+=("$DBUS_SESSION_BUS_PID")
sleep 0.5
probe() { timeout 60 /usr/bin/python3 "$here/atspi_probe.py" "$@"; }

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
# Neither its template nor its fixed size allows resizing, maximising or minimising: the
# window asks for none (Motif functions: 2 resize, 8 minimise, 16 maximise), and the window
# manager offers neither resizing nor maximising.
functions="$(xprop -id "$main" _MOTIF_WM_HINTS | sed -n 's/.* = //p' | cut -d, -f2)"
[ -n "$functions" ] || fail "the window sets no Motif hints"
[ $((functions & 26)) -eq 0 ] || fail "the window asks for Motif functions $functions"
xprop -id "$main" _NET_WM_ALLOWED_ACTIONS | grep -qE '_NET_WM_ACTION_(RESIZE|MAXIMIZE)' &&
    fail "the window manager allows $(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS)"
open_about || fail "Shift+F10, A opened no About box"
off_taskbar "$about" "the About box"
# openbox minimises any window, whatever it asks: the window comes back at once, the About
# box with it.
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
xdotool windowminimize "$main"
sleep 1  # minimised by now, and back
viewable "$main" && viewable "$about" || fail "the window stayed minimised"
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
# without regard to case) and other than those given. Never a window the window manager
# does not manage (a pop-up of the toolkit's may carry the program's name).
box() {
    for _ in $(seq 100); do
        local id
        for id in $(xdotool search --onlyvisible --name '^varnok$' 2>/dev/null); do
            [ "$id" = "$main" ] && continue
            xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && continue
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


# The frame the window manager put around window $1, waited for: its extents (l r t b) and
# the client's place and size (x y w h), read once each. False when no frame came.
framed() {
    l="" r="" t="" b=""
    for _ in $(seq 50); do
        read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
        [ -n "$b" ] && break
        sleep 0.1
    done
    [ -n "$b" ] || return 1
    read -r x y w h < <(xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { print x, y, w, h }')
}

# The window's frame on the screen, as the window manager placed and framed it.
on_screen() {
    local x y w h l r t b
    framed "$1" || fail "$2: the window manager put no frame around it
$(xwininfo -id "$1" | grep -E 'Override|Map State'; xprop -id "$1" WM_CLASS _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR)
openbox $(kill -0 "$openbox_pid" 2>/dev/null && echo runs || echo "is gone"): $(cat "$tmp/openbox.log")"
    [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + w + r)) -le 1024 ] && [ $((y + h + b)) -le 768 ] ||
        fail "$2: its frame, $((l + w + r))x$((t + h + b)) at $((x - l)),$((y - t)), leaves the 1024x768 screen"
}

# The main window's process gone within 5 s, with exit code 0; $2 says how it was closed.
exited_with_0() {
    for _ in $(seq 50); do kill -0 "$vpid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$vpid" 2>/dev/null && fail "$1: $2 did not close the main window"
    wait "$vpid"
    rc=$?
    [ "$rc" -eq 0 ] || fail "$1: exit code $rc: $(cat "$tmp/out")"
}
closed_with_0() {
    # Again if the window manager had not handed the focus back yet.
    for _ in 1 2 3; do
        press "$main" Escape
        for _ in $(seq 30); do kill -0 "$vpid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$vpid" 2>/dev/null || break
    done
    exited_with_0 "$1" Escape
}

# The close button on the window's frame, clicked with the mouse: the window goes, exit code 0.
closed_by_frame() {
    local x y w h l r t b
    framed "$main" || fail "$1: the window manager put no frame around the window"
    # openbox puts the close button last on the title bar, about a title's height wide.
    xdotool mousemove $((x + w + r - t / 2 - 2)) $((y - t / 2)) click 1
    exited_with_0 "$1" "the close button"
}

# What a screen reader learns of each control: its role, its name (a box's and the tree's
# from the label before it, which is also its labelled-by relation), and its help pop-up
# text as its description. The tree lists no header of its own.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$varnok" >"$tmp/out" 2>&1 &
vpid=$!
pids+=($vpid)
main="$(window Varnok)" || fail "no main window for the screen reader"
probe controls Varnok >"$tmp/controls" || fail "AT-SPI: $(cat "$tmp/controls")"
while IFS= read -r line; do
    grep -qxF "$line" "$tmp/controls" || fail "AT-SPI has not: $line
it has:
$(cat "$tmp/controls")"
done <<'LINES'
tree|Folders|The drives and folders to choose from. Double-click a drive or folder to read its sub-folders; F5 reads the selected one again.|
text|Delete files over x days old|The age in days. A file is deleted only when it was last written before that many days ago.|Delete files over x days old
text|File Type|The file type: wildcard patterns separated by commas, such as *.tmp,*.bak. Letter case counts.|File Type
check box|Check sub-directories|Also sweep every folder below the selected one.|
check box|Delete Read-only files|Delete read-only files too; their attributes are never changed.|
push button|Delete!|Deletes the old files in the selected folder, after one confirmation.|
status bar|||
LINES
grep -q '^table column header|[^|]' "$tmp/controls" && fail "the tree lists a header: $(grep header "$tmp/controls")"
closed_with_0 "the screen reader's look"
echo "AT-SPI reads each control's name, labels and help text; the tree has no header to read"

# A folder dropped on the tree from another program is selected as a start path from the
# command line is (a name with a space, percent-encoded in the drag); a file is refused.
mkdir -p "$tmp/dropped/inner folder"
touch "$tmp/dropped/a file"
"$varnok" >"$tmp/out" 2>&1 &
vpid=$!
pids+=($vpid)
main="$(window Varnok)" || fail "no main window to drop on"
drag() {  # drag PATH: from drag_source onto the tree; the source's verdict in $tmp/drag
    local url X Y WIDTH HEIGHT SCREEN sx sy tx ty spid i
    if [ -n "${source_pid:-}" ]; then
        kill "$source_pid" 2>/dev/null
        wait "$source_pid" 2>/dev/null
        gone "drag source" || fail "the last drag source stays"
    fi
    url="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$1")"
    : >"$tmp/drag"
    "$drag_source" "$url" >"$tmp/drag" 2>&1 &
    spid=$!
    pids+=($spid)
    local source
    source="$(window "drag source")" || fail "no drag source"
    eval "$(xdotool getwindowgeometry --shell "$source")"
    sx=$((X + WIDTH / 2)) sy=$((Y + HEIGHT / 2))
    # Inside the tree, below its items, where the screen reader says the tree is now: the
    # window manager may still be placing the window when it is first seen.
    local tree
    tree="$(probe state Varnok | sed -n 's/^tree|//p')"
    [ -n "$tree" ] || fail "AT-SPI gives no place for the tree"
    read -r X Y WIDTH HEIGHT <<<"$tree"
    tx=$((X + WIDTH / 2)) ty=$((Y + HEIGHT * 3 / 4))
    xdotool mousemove "$sx" "$sy"
    sleep 0.3
    xdotool mousedown 1
    for i in $(seq 10); do
        xdotool mousemove $((sx + (tx - sx) * i / 10)) $((sy + (ty - sy) * i / 10))
        sleep 0.05
    done
    sleep 0.3
    xdotool mousemove $((tx + 2)) "$ty"
    sleep 0.3
    xdotool mouseup 1
    for i in $(seq 50); do [ -s "$tmp/drag" ] && break; sleep 0.1; done
    # The source stays, as a file manager does: the drag ends for it before the window has
    # asked it for the dropped path. It goes when the next drag starts.
    source_pid=$spid
}
drag "$tmp/dropped/inner folder"
grep -qx dropped "$tmp/drag" || fail "the folder's drop was refused: $(cat "$tmp/drag")"
for _ in $(seq 30); do
    probe state Varnok >"$tmp/state"
    grep -qx "selected|inner folder" "$tmp/state" && break
    sleep 0.1
done
grep -qx "selected|inner folder" "$tmp/state" || fail "the dropped folder is not selected: $(cat "$tmp/state")"
grep -qxF "status|$tmp/dropped/inner folder" "$tmp/state" || fail "the status line: $(cat "$tmp/state")"
drag "$tmp/dropped/a file"
grep -qx refused "$tmp/drag" || fail "a dropped file was taken: $(cat "$tmp/drag")"
probe state Varnok >"$tmp/state"
grep -qx "selected|inner folder" "$tmp/state" || fail "a dropped file changed the selection: $(cat "$tmp/state")"
closed_with_0 "the drop"
kill "$source_pid" 2>/dev/null
echo "a folder dropped on the tree is selected; a file is refused"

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
# What a screen reader hears meanwhile: the status line as it changes, the closing message.
probe listen 60 >"$tmp/heard" 2>&1 &
listener=$!
pids+=($listener)
for _ in $(seq 100); do grep -q listening "$tmp/heard" && break; sleep 0.1; done
press "$main" alt+d
sure="$(box)" || fail "Delete asked nothing"
press "$sure" Return
sleep 1
xdotool key --window "$main" Escape
done_box="$(box "$sure")" || fail "no closing message after Escape"
left=$(find "$many/t" -name '*.tmp' | wc -l)
[ "$left" -gt 0 ] || fail "Escape did not stop the sweep: every file went"
for _ in $(seq 30); do grep -q '^focus|varnok|.*Deleted' "$tmp/heard" && break; sleep 0.1; done
kill "$listener" 2>/dev/null
grep -q "^status|Deleting in $many/t/[^:]*: [0-9]* files\? and 0 folders so far\$" "$tmp/heard" ||
    fail "a screen reader heard no progress: $(cat "$tmp/heard")"
grep -q '^focus|varnok|.*|.*Deleted [0-9]* files\? and 0 folders\. The deletion was stopped before it was done\.' \
    "$tmp/heard" || fail "a screen reader heard no closing message: $(cat "$tmp/heard")"
press "$done_box" Return
no_box || fail "the closing message stayed"
kill -0 "$vpid" 2>/dev/null || fail "the window closed after the sweep was stopped"
# Still answering: the About box opens and closes.
open_about || fail "the window does not answer after the stopped sweep"
press "$about" Return
gone "About varnok" || fail "Return did not close the About box"
# Ended by the close button on its frame, not by a key: with a screen reader listening, Qt's
# bridge keeps a copy of each key event until the reader's registry answers, and one still
# waiting when the program ends is never freed (a leak reported under AddressSanitizer).
closed_by_frame "the stopped sweep"
echo "Escape stopped the sweep with $left of 300000 files left; the window stayed and answered;" \
    "a screen reader heard the progress and the closing message"
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON

# At each scale the tree keeps its frame on all four sides and the Delete bitmap is one drawn
# for that scale, not a stretched one: screenshots looked at (shot_check.py), kept as PNGs.
for scale in 1 1.5 2; do
    QT_SCALE_FACTOR=$scale "$varnok" >"$tmp/out" 2>&1 &
    vpid=$!
    pids+=($vpid)
    main="$(window Varnok)" || fail "no main window at the scale $scale"
    sleep 0.5  # drawn
    xwd -silent -id "$main" >"$tmp/main.xwd" || fail "no screenshot at the scale $scale"
    /usr/bin/python3 "$here/shot_check.py" "$tmp/main.xwd" "$shots/main-window-x$scale.png" "$scale" ||
        fail "at the scale $scale (see $shots/main-window-x$scale.png)"
    closed_with_0 "the scale $scale"
done
echo "at the scales 1, 1.5 and 2 the tree has its frame and the Delete bitmap its own drawing"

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

# A quiet run's box closes at a stop (systemd's TERM, Ctrl+C's INT, a closed session's HUP)
# and the run ends, its text on standard error: a refusal with its own code, a question
# with 3, answered as Cancel, and nothing deleted.
main=""
mkdir "$tmp/stop"
touch -d 2000-01-01 "$tmp/stop/old.tmp"
while IFS='|' read -r signal code args said; do
    # shellcheck disable=SC2086 # the options are words
    "$varnok" $args "$tmp/stop" >"$tmp/out" 2>&1 &
    vpid=$!
    pids+=($vpid)
    box >/dev/null || fail "$args: no box: $(cat "$tmp/out")"
    kill -"$signal" "$vpid"
    for _ in $(seq 50); do kill -0 "$vpid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$vpid" 2>/dev/null && fail "$args: the box outlived $signal"
    wait "$vpid"
    rc=$?
    [ "$rc" -eq "$code" ] || fail "$args: exit code $rc after $signal, not $code: $(cat "$tmp/out")"
    grep -qxF "varnok: $said" "$tmp/out" || fail "$args: said $(cat "$tmp/out")"
    [ -e "$tmp/stop/old.tmp" ] || fail "$args: a file went after $signal"
done <<'CASES'
TERM|2|-q --c -n:abc|Please enter an integer.
INT|2|-q --c -n:1 --dryrun|Unknown option --dryrun: nothing was deleted. -? lists the options.
HUP|3|-q -n:1|The deletion was stopped before it was done.
CASES
echo "a stop closes a quiet run's box and ends the run"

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
# That line alone: not Xlib's own before it.
[ "$(cat "$tmp/out")" = "varnok: the connection to the display was lost" ] || fail "said: $(cat "$tmp/out")"
echo "the display went away: exit code 2 and a word on standard error"
