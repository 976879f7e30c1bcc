#!/usr/bin/env bash
# An admin's cleanup policy in one Varnok run (varnok --policy=FILE, four lines) against the
# same policy as find's commands (four find lines in one shell), on identical copies of one
# tree (bench/make_policy_tree.py): /tmp-like files after 10 days with the names programs
# keep there left alone, /var/tmp-like after 30, upload folders' *.part after 2, every home's
# Downloads/*.iso after 90. The two take turns going first; after every run the survivors
# are compared with the generator's list of what must stay.
# Usage: bench/policy.sh [rounds] [files] [users]   (5, 300000, 8)
#   BENCH_DIR chooses where the trees go (/dev/shm: tmpfs); VARNOK_THREADS as for any run.
# Prints both median times, the ratio varnok/find with the median of the per-round ratios,
# and both peak memories. Needs GNU time and bc.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds=${1:-5}
files=${2:-300000}
users=${3:-8}
varnok="${VARNOK:-$root/build/varnok}"
[ -x "$varnok" ] || bash "$root/scripts/build.sh" default
work=$(mktemp -d "${BENCH_DIR:-/dev/shm}/varnok-policy-XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM JOURNAL_STREAM
t="$work/t"

# The policy, once for each tool. A policy file must be writable by its owner only.
umask 022
cat >"$work/policy.conf" <<POLICY
--c -s -n:10 -X:.X11-unix,.ICE-unix,.XIM-unix,.font-unix,systemd-private-*,lost+found '$t/tmp/*'
--c -s -n:30 -X:systemd-private-*,lost+found '$t/var_tmp/*'
--c -s -n:2 '$t/srv/uploads/*.part'
--c -n:90 '$t/home/*/Downloads/*.iso'
POLICY
# find's -prune cannot go with -delete: a protected name is left out by name and by path
# (find still lists those folders).
spare() {
    local n e=""
    for n in "$@"; do e+="${e:+ -o }-name '$n' -o -path '*/$n/*'"; done
    echo "! \\( $e \\)"
}
cat >"$work/find.sh" <<FIND
find '$t/tmp' -mindepth 1 -mtime +10 -type f $(spare .X11-unix .ICE-unix .XIM-unix .font-unix 'systemd-private-*' lost+found) -delete
find '$t/var_tmp' -mindepth 1 -mtime +30 -type f $(spare 'systemd-private-*' lost+found) -delete
find '$t/srv/uploads' -name '*.part' -mtime +2 -type f -delete
find '$t'/home/*/Downloads -maxdepth 1 -name '*.iso' -mtime +90 -type f -delete
FIND

echo "making $files files for $users users in $work"
python3 "$root/bench/make_policy_tree.py" "$work/master" "$files" "$users" "$work/expected"
echo "$(find "$work/master" -type f | wc -l) files, $(wc -l <"$work/expected") to stay"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Runs a command on a fresh copy; prints "seconds peak-KiB exit-code".
run() {
    rm -rf "$t"
    cp -a "$work/master" "$t"
    sync
    local status=0
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out" 2>&1 || status=$?
    echo "$(tail -n 1 "$work/time") $status"
}
check() {
    if ! (cd "$t" && find . -type f -printf '%P\n' | LC_ALL=C sort | cmp -s - "$work/expected"); then
        echo "$1 left the wrong files ($(find "$t" -type f | wc -l) instead of $(wc -l <"$work/expected")):" >&2
        diff <(cd "$t" && find . -type f -printf '%P\n' | LC_ALL=C sort) "$work/expected" | head -n 10 >&2
        exit 1
    fi
}

tv=() tf=() mv=() mf=() ratios=()
for r in $(seq "$rounds"); do
    for tool in $([ $((r % 2)) -eq 1 ] && echo "varnok find" || echo "find varnok"); do
        if [ "$tool" = varnok ]; then
            read -r s m status < <(run "$varnok" --policy="$work/policy.conf")
            [ "$status" -eq 1 ] || { echo "varnok --policy ended with $status: $(cat "$work/out")" >&2; exit 1; }
            tv+=("$s") mv+=("$m")
        else
            read -r s m status < <(run sh -e "$work/find.sh")
            [ "$status" -eq 0 ] || { echo "find ended with $status: $(cat "$work/out")" >&2; exit 1; }
            tf+=("$s") mf+=("$m")
        fi
        check "$tool"
    done
    ratios+=("$(echo "scale=3; ${tv[-1]} / ${tf[-1]}" | bc)")
    echo "round $r: varnok ${tv[-1]} s, find ${tf[-1]} s"
done
a=$(printf '%s\n' "${tv[@]}" | median) b=$(printf '%s\n' "${tf[@]}" | median)
printf '%10s %10s %7s %13s %12s %12s\n' varnok/s find/s ratio "round ratio" "varnok KiB" "find KiB"
printf '%10s %10s %7s %13s %12s %12s\n' "$a" "$b" "$(echo "scale=2; $a / $b" | bc)" \
    "$(printf '%s\n' "${ratios[@]}" | median)" "$(printf '%s\n' "${mv[@]}" | median)" "$(printf '%s\n' "${mf[@]}" | median)"
