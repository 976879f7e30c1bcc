#!/usr/bin/env bash
# A network drive on this machine, for the benchmark and the tests: an SSH server on the
# loopback address with a throw-away key, a relay that delays each direction by a fixed
# time, and an SSHFS mount of a folder over it. Needs root (sshd, a FUSE mount).
#   netdrive.sh start DIR DELAY_MS [OPTIONS]   mounts DIR/remote (the server's side) on
#                                    DIR/mnt; OPTIONS: more sshfs -o options, which win
#   netdrive.sh stop DIR             unmounts and stops everything it started; DIR stays
# Packages: openssh-server, sshfs (bench/README.md; scripts/setup.sh installs them in CI).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cmd=$1
dir=$(realpath "$2")
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
case "$cmd" in
start)
    delay=${3:-1}
    more=${4:+-o $4}
    mkdir -p "$dir/remote" "$dir/mnt" "$dir/ssh" /run/sshd
    ssh-keygen -q -t ed25519 -N '' -f "$dir/ssh/host" <<<y >/dev/null
    ssh-keygen -q -t ed25519 -N '' -f "$dir/ssh/user" <<<y >/dev/null
    cp "$dir/ssh/user.pub" "$dir/ssh/authorized_keys"
    chmod 700 "$dir/ssh"
    sshd_port=$(free_port)
    relay_port=$(free_port)
    cat >"$dir/ssh/sshd_config" <<CONF
ListenAddress 127.0.0.1:$sshd_port
HostKey $dir/ssh/host
AuthorizedKeysFile $dir/ssh/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile $dir/ssh/sshd.pid
Subsystem sftp internal-sftp
CONF
    /usr/sbin/sshd -f "$dir/ssh/sshd_config"
    python3 "$here/netdrive_relay.py" "$relay_port" "$sshd_port" "$delay" >/dev/null 2>&1 &
    echo $! >"$dir/ssh/relay.pid"
    for _ in $(seq 50); do
        python3 -c "import socket; socket.create_connection(('127.0.0.1', $relay_port), 1)" 2>/dev/null && break
        sleep 0.1
    done
    # No caches: every listing, stat and unlink is a round trip, as on a file server that
    # others change too.
    sshfs -p "$relay_port" -o IdentityFile="$dir/ssh/user",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null \
        -o cache=no,dir_cache=no,attr_timeout=0,entry_timeout=0,negative_timeout=0,LogLevel=ERROR $more \
        "root@127.0.0.1:$dir/remote" "$dir/mnt"
    ;;
stop)
    fusermount3 -u "$dir/mnt" 2>/dev/null || umount -l "$dir/mnt" 2>/dev/null || true
    [ -f "$dir/ssh/relay.pid" ] && kill "$(cat "$dir/ssh/relay.pid")" 2>/dev/null || true
    [ -f "$dir/ssh/sshd.pid" ] && kill "$(cat "$dir/ssh/sshd.pid")" 2>/dev/null || true
    rm -rf "$dir/ssh"
    ;;
*) echo "usage: netdrive.sh start DIR DELAY_MS [OPTIONS] | stop DIR" >&2; exit 2 ;;
esac
