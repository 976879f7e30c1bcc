#!/usr/bin/env bash
# Varnok's quiet run against GNU find on identical trees of several shapes, the order of
# the two alternating from round to round. Every run's survivors are checked against the
# list of files that must stay; a run that left the wrong files fails the benchmark.
# Usage: bench/sweep_vs_find.sh [rounds] [shape...]
#   shapes: wide (100,000 files in 1,000 folders under the start folder), one (the same
#   under its one sub-folder), flat (100,000 files in one folder), chain (30,000 nested
#   folders); all four by default. BENCH_DIR chooses where the trees go (/dev/shm: tmpfs).
# Prints per shape the median times, the ratio varnok/find and both peak memories; then
# the system calls per deleted file on one thread (strace -c), with the files counted.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds=${1:-3}
shift || true
shapes=("$@")
[ ${#shapes[@]} -gt 0 ] || shapes=(wide one flat chain)
varnok="$root/build/varnok"
[ -x "$varnok" ] || bash "$root/scripts/build.sh" default
work=$(mktemp -d "${BENCH_DIR:-/dev/shm}/varnok-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# A fresh tree of the shape: copied from the master, or made again (a chain is too deep
# for cp).
fresh() {
    rm -rf "$work/t"
    if [ "$shape" = chain ]; then
        python3 "$root/bench/make_tree.py" chain "$work/t" 30000 0
    else
        cp -a "$work/master" "$work/t"
    fi
}
# Runs a command on a fresh tree; prints "seconds peak-KiB".
run() {
    fresh
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$work/time"  # after "Command exited with non-zero status" if it was
}
# Every file name is unique in its tree: the names stand for the files.
survivors() { find "$work/t" -type f -printf '%f\n' | sort; }
expected() { find "$1" -type f ! \( -name '*.tmp' -mtime +30 \) -printf '%f\n' | sort >"$work/expected"; }
check() {
    if ! survivors | cmp -s - "$work/expected"; then
        echo "$1 left the wrong files ($(survivors | wc -l) instead of $(wc -l <"$work/expected"))" >&2
        exit 1
    fi
}

printf '%-6s %10s %10s %7s %12s %12s\n' shape varnok/s find/s ratio "varnok KiB" "find KiB"
for shape in "${shapes[@]}"; do
    rm -rf "$work/master"
    case $shape in
    chain) python3 "$root/bench/make_tree.py" chain "$work/master" 30000 0 ;;
    *) python3 "$root/bench/make_tree.py" "$shape" "$work/master" 1000 100000 ;;
    esac
    expected "$work/master"
    tv=() tf=() mv=() mf=()
    for r in $(seq "$rounds"); do
        for tool in $([ $((r % 2)) -eq 1 ] && echo "varnok find" || echo "find varnok"); do
            if [ "$tool" = varnok ]; then
                read -r t m < <(run "$varnok" -q --c -s -n:30 "$work/t/*.tmp")
                tv+=("$t") mv+=("$m")
            else
                read -r t m < <(run find "$work/t" -name '*.tmp' -mtime +30 -delete)
                tf+=("$t") mf+=("$m")
            fi
            check "$tool"
        done
    done
    a=$(printf '%s\n' "${tv[@]}" | median) b=$(printf '%s\n' "${tf[@]}" | median)
    printf '%-6s %10s %10s %7s %12s %12s\n' "$shape" "$a" "$b" "$(echo "scale=2; $a / $b" | bc)" \
        "$(printf '%s\n' "${mv[@]}" | median)" "$(printf '%s\n' "${mf[@]}" | median)"
done

if command -v strace >/dev/null; then
    shape=wide
    rm -rf "$work/master"
    python3 "$root/bench/make_tree.py" wide "$work/master" 1000 100000
    expected "$work/master"
    deleted=$(($(find "$work/master" -type f | wc -l) - $(wc -l <"$work/expected")))
    for tool in varnok find; do
        fresh
        if [ $tool = varnok ]; then
            VARNOK_THREADS=1 strace -f -c -o "$work/strace" "$varnok" -q --c -s -n:30 "$work/t/*.tmp" >/dev/null 2>&1 || true
        else
            strace -f -c -o "$work/strace" find "$work/t" -name '*.tmp' -mtime +30 -delete >/dev/null 2>&1
        fi
        check $tool
        total=$(awk '/^100.00/ {print $4}' "$work/strace")
        echo "$tool, one thread: $total system calls for $deleted deleted files: $(echo "scale=2; $total / $deleted" | bc) per file"
    done
fi
