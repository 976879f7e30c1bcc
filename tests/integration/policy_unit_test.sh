#!/usr/bin/env bash
# The policy service's confinement (unit_sandbox.py: bubblewrap and a seccomp filter) with
# a policy that sweeps where admins clean up: /tmp, /var/tmp, /srv and every home's
# Downloads, each in a folder of its own made for the test. All four are swept as root
# with only the capabilities the unit keeps; a line outside them (/var/lib) fails with
# "read-only file system", exit code 3, and the other lines still run. Needs root.
# Usage: policy_unit_test.sh UNIT_FILE VARNOK_BINARY
set -euo pipefail
unit=$1
varnok=$2
here="$(cd "$(dirname "$0")" && pwd)"
if [ "$(id -u)" -ne 0 ] || ! command -v bwrap >/dev/null || ! command -v systemd-analyze >/dev/null ||
    ! /usr/bin/python3 -c 'import seccomp' 2>/dev/null || [ ! -d /srv ] || [ ! -d /home ]; then
    echo "policy_unit_test: skipped: needs root, bwrap, systemd-analyze, python3-seccomp, /srv and /home (CI has them)"
    exit 77
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
name="varnok-policy-$$"
folders=("/tmp/$name" "/var/tmp/$name" "/srv/$name" "/home/$name" "/var/lib/$name")
trap 'rm -rf "${folders[@]}"' EXIT
old=200001010000
mkdir -p "/tmp/$name/sub" "/tmp/$name/.X11-unix" "/var/tmp/$name" "/srv/$name/uploads" \
    "/home/$name/ann/Downloads" "/home/$name/bob/Downloads" "/var/lib/$name"
touch -t $old "/tmp/$name/old" "/tmp/$name/sub/old" "/tmp/$name/.X11-unix/X0" "/var/tmp/$name/x.old" \
    "/srv/$name/uploads/old.part" "/home/$name/ann/Downloads/old.iso" "/home/$name/bob/Downloads/old.iso" \
    "/var/lib/$name/old"
touch "/tmp/$name/new" "/srv/$name/uploads/new.part"
# Other users' files, in a sticky folder too, as in /tmp.
chown -R 65534:65534 "/home/$name/bob" "/tmp/$name/sub" "/tmp/$name/old"
chmod 1777 "/tmp/$name"
chmod 700 "/home/$name/bob"

policy="/var/tmp/$name/policy.conf"
(umask 022 && cat >"$policy") <<POLICY
--c -s -n:10 -X:.X11-unix '/tmp/$name/*'
--c -n:30 '/var/tmp/$name/*.old'
--c -n:30 '/var/lib/$name/*'
--c -n:2 '/srv/$name/uploads/*.part'
--c -n:90 '/home/$name/*/Downloads/*.iso'
POLICY

failed=0
check() {  # what, wanted, got
    [ "$2" = "$3" ] || { echo "policy_unit_test: $1: wanted $2, got $3" >&2; failed=1; }
}
status=0
/usr/bin/python3 "$here/unit_sandbox.py" "$unit" -- "$varnok" --policy="$policy" >"/var/tmp/$name.out" 2>&1 || status=$?
out="$(cat "/var/tmp/$name.out")"
rm -f "/var/tmp/$name.out"
check "exit status (output: $out)" 3 $status
grep -q "^varnok: $policy:3: .*Read-only file system" <<<"$out" ||
    { echo "policy_unit_test: line 3 did not fail on a read-only file system: $out" >&2; failed=1; }
left="$(find "${folders[@]}" -mindepth 1 ! -type d | LC_ALL=C sort | tr '\n' ' ')"
check "left" "/srv/$name/uploads/new.part /tmp/$name/.X11-unix/X0 /tmp/$name/new /var/lib/$name/old /var/tmp/$name/policy.conf " "$left"
[ $failed -eq 0 ] && echo "policy_unit_test: the sandboxed policy swept /tmp, /var/tmp, /srv and the homes' Downloads, and nothing in /var/lib"
exit $failed
