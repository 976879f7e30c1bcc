#!/usr/bin/env bash
# Installs what Varnok needs to build and test on Debian 12, if anything is missing.
# Further packages named as arguments are installed with them (scripts/package, scripts/fuzz).
#   scripts/setup.sh [--build-deps SOURCE_FOLDER] [package...]
# --build-deps also installs the Build-Depends of SOURCE_FOLDER/debian/control that are
# missing (for the build profiles in DEB_BUILD_PROFILES).
set -euo pipefail
source_dir=""
if [ "${1:-}" = "--build-deps" ]; then
    source_dir="$2"
    shift 2
fi

# xvfb, openbox, xdotool, x11-utils and x11-apps (xwd): the test that drives the real window;
# dbus-x11, at-spi2-core and python3-pyatspi: what a screen reader hears of it, read back there.
packages=(cmake make g++ qt6-base-dev libgl-dev libxcb1-dev libgtest-dev libchm-dev libchm1 fp-utils
    fonts-dejavu-core xvfb openbox xdotool x11-utils x11-apps dbus-x11 at-spi2-core python3-pyatspi "$@")
# openssh-server and sshfs: the network-drive test, on a loopback SSHFS mount. strace: the
# test that a start path's file type is never looked up by name.
packages+=(openssh-server sshfs strace)
# systemd (systemd-analyze), bubblewrap and python3-seccomp: the example service run with its
# hardening emulated, where systemd is not PID 1.
packages+=(systemd bubblewrap python3-seccomp)
[ -n "$source_dir" ] && packages+=(dpkg-dev)  # dpkg-checkbuilddeps
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
unmet=""
build_deps_missing() {
    [ -n "$source_dir" ] || return 1
    unmet="$(dpkg-checkbuilddeps "$source_dir/debian/control" 2>&1 | sed -n 's/.*Unmet build dependencies: //p')"
    [ -n "$unmet" ]
}
if [ ${#missing[@]} -eq 0 ] && ! build_deps_missing; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    if [ ${#missing[@]} -gt 0 ]; then
        echo "varnok setup: these packages are missing: ${missing[*]}" >&2
        echo "Install them as root:  apt-get install --no-install-recommends ${missing[*]}" >&2
    fi
    if [ -n "$unmet" ]; then
        echo "varnok setup: these build dependencies are missing: $unmet" >&2
        echo "Install them as root:  apt-get build-dep --no-install-recommends $(cd "$source_dir" && pwd)/" >&2
    fi
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
source "$(dirname "${BASH_SOURCE[0]}")/apt.sh"  # apt_get: waits while another apt holds the lock
apt_get update -qq
if [ ${#missing[@]} -gt 0 ]; then
    echo "varnok setup: installing ${missing[*]}" >&2
    apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if build_deps_missing; then
    echo "varnok setup: installing the build dependencies $unmet" >&2
    # apt reads them from the folder's debian/control, as dpkg-buildpackage will.
    apt_get build-dep -y -qq --no-install-recommends ${DEB_BUILD_PROFILES:+-P "$DEB_BUILD_PROFILES"} \
        "$(cd "$source_dir" && pwd)/" >/dev/null
fi
