#!/usr/bin/env bash
# On a network drive (an SSHFS mount of a loopback SSH server, bench/netdrive.sh), a sweep
# on many workers leaves exactly what one worker leaves, and what find leaves: links and
# read-only files included; a canary outside the start folder stays. Needs root.
# Usage: network_drive_test.sh VARNOK_BINARY
set -euo pipefail
varnok=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
if [ "$(id -u)" -ne 0 ] || ! command -v sshfs >/dev/null || [ ! -e /dev/fuse ]; then
    echo "network_drive_test: skipped: needs root, sshfs and /dev/fuse (CI has them)"
    exit 77
fi
work=$(mktemp -d /tmp/varnok-nettest-XXXXXX)
trap 'bash "$root/bench/netdrive.sh" stop "$work" >/dev/null 2>&1; rm -rf "$work"' EXIT
bash "$root/bench/netdrive.sh" start "$work" 0
old=200001010000
lay_out() {
    local t=$work/remote/t
    rm -rf "$t"
    for d in $(seq 12); do
        mkdir -p "$t/d$d/sub"
        for f in $(seq 30); do
            touch -t "$old" "$t/d$d/f$f.tmp" "$t/d$d/sub/g$f.tmp"
            touch "$t/d$d/new$f.tmp" "$t/d$d/f$f.dat"
        done
        chmod 444 "$t/d$d/f1.tmp"
    done
    for f in $(seq 700); do touch -t "$old" "$t/flat$f.tmp"; done  # shared out among the workers
    mkdir -p "$work/remote/canary"
    touch -t "$old" "$work/remote/canary/keep.tmp"
    ln -s "$work/remote/canary" "$t/link.tmp"
    touch -h -t "$old" "$t/link.tmp"
}
survivors() { (cd "$work/remote/t" && find . | sort); }
declare -A left
for run in one many find; do
    lay_out
    case $run in
    one) VARNOK_THREADS=1 "$varnok" -q --c -s -r -n:30 "$work/mnt/t/*.tmp" </dev/null ;;
    many) "$varnok" -q --c -s -r -n:30 "$work/mnt/t/*.tmp" </dev/null ;;
    find) find "$work/mnt/t" -name '*.tmp' -mtime +30 -delete ;;
    esac || { code=$?; [ "$run" != find ] && [ $code -eq 1 ] || { echo "$run: exit code $code" >&2; exit 1; }; }
    left[$run]=$(survivors)
    [ -e "$work/remote/canary/keep.tmp" ] || { echo "$run: the canary outside was deleted" >&2; exit 1; }
done
[ "$(grep -c 'tmp$' <<<"${left[one]}")" -eq 360 ] || { echo "one worker left $(grep -c 'tmp$' <<<"${left[one]}") .tmp, not 360" >&2; exit 1; }
[ "${left[many]}" = "${left[one]}" ] || { echo "many workers left other files than one:" >&2; diff <(echo "${left[one]}") <(echo "${left[many]}") >&2; exit 1; }
[ "${left[find]}" = "${left[one]}" ] || { echo "find left other files than varnok:" >&2; diff <(echo "${left[one]}") <(echo "${left[find]}") >&2; exit 1; }
echo "network_drive_test: one worker, many workers and find leave the same $(wc -l <<<"${left[one]}") entries"

# The same server through a client that calls itself smbnetfs and caches listings, as
# smbnetfs and the SMB and cloud clients do: still a network drive, with its 64 workers.
bash "$root/bench/netdrive.sh" stop "$work" >/dev/null 2>&1
bash "$root/bench/netdrive.sh" start "$work" 1 subtype=smbnetfs,dir_cache=yes,dcache_timeout=60
grep -q " $work/mnt .* - fuse.smbnetfs " /proc/self/mountinfo || { echo "the mount is no fuse.smbnetfs" >&2; exit 1; }
lay_out
"$varnok" -q --c -s -r -n:30 "$work/mnt/t/*.tmp" </dev/null &
pid=$! most=0
while n=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status" 2>/dev/null) && [ -n "$n" ]; do
    [ "$n" -gt "$most" ] && most=$n
done
code=0 && wait "$pid" || code=$?
[ $code -eq 1 ] || { echo "on smbnetfs: exit code $code" >&2; exit 1; }
[ "$most" -ge 64 ] || { echo "on smbnetfs the sweep ran $most threads, not 64" >&2; exit 1; }
# A folder made on the server after the client listed its parent is missing from the
# client's cached listing, but there: found by name and swept.
ls "$work/mnt/t" >/dev/null
mkdir "$work/remote/t/fresh"
touch -t "$old" "$work/remote/t/fresh/old.tmp"
ls "$work/mnt/t" | grep -qx fresh && echo "network_drive_test: the client's listing was not stale here"
code=0 && "$varnok" -q --c -n:30 "$work/mnt/t/fresh/*.tmp" </dev/null || code=$?
[ $code -eq 1 ] || { echo "a fresh folder: exit code $code" >&2; exit 1; }
[ ! -e "$work/remote/t/fresh/old.tmp" ] || { echo "the fresh folder was not swept" >&2; exit 1; }
echo "network_drive_test: on smbnetfs $most threads; a folder missing from the cached listing swept"
