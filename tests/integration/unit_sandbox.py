#!/usr/bin/python3
"""Runs a service unit's ExecStart as systemd would confine it, where bubblewrap and a
seccomp filter can: for machines (CI containers) whose PID 1 is not systemd.

  unit_sandbox.py UNIT [--binary PATH] [--folder OLD=NEW] [-- COMMAND...]

--binary runs another build of the program; --folder moves the unit's folder (ExecStart and
ReadWritePaths= alike); a COMMAND runs in the same sandbox instead of ExecStart (probes).
Every [Service] setting must be emulated or named below as not needing it: a new hardening
line cannot slip past untried. Exits with the command's exit status.
"""
import argparse
import errno
import os
import shlex
import subprocess
import sys
import tempfile

import seccomp  # python3-seccomp

PROT_WRITE, PROT_EXEC = 0x2, 0x4
SHM_EXEC = 0o100000
S_ISUID, S_ISGID = 0o4000, 0o2000
CLONE_NEW = 0x00020000 | 0x02000000 | 0x04000000 | 0x08000000 | 0x10000000 | 0x20000000 | 0x40000000 | 0x00000080


def syscall_groups():
    """systemd's named sets (@system-service ...), as systemd-analyze lists them."""
    groups, name = {}, None
    out = subprocess.run(["systemd-analyze", "syscall-filter", "--no-pager"], capture_output=True, text=True, check=True)
    for line in out.stdout.splitlines():
        if line.startswith("@"):
            name = line.strip()
            groups[name] = []
        elif name and line.strip() and not line.strip().startswith("#"):
            groups[name].append(line.strip())
    return groups


def expand(names, groups):
    result = set()
    for n in names:
        result |= expand(groups[n], groups) if n.startswith("@") else {n}
    return result


def read_service(path):
    settings, section = [], None
    for raw in open(path, encoding="utf-8"):
        line = raw.strip()
        if not line or line[0] in "#;":
            continue
        if line.startswith("["):
            section = line
        elif section == "[Service]":
            key, _, value = line.partition("=")
            settings.append((key.strip(), value.strip()))
    return settings


def build_filter(s, out):
    """The seccomp program of SystemCallFilter= and the settings systemd enforces with seccomp."""
    groups = syscall_groups()
    allowed = None
    for v in s.get("SystemCallFilter", []):
        if v.startswith("~"):
            allowed -= expand(v[1:].split(), groups)
        else:
            allowed = (allowed or set()) | expand(v.split(), groups)
    if allowed is None:
        sys.exit("unit_sandbox: no SystemCallFilter= allow list to emulate")
    denied = getattr(errno, s.get("SystemCallErrorNumber", ["EPERM"])[-1])
    # Only the native architecture's calls: libseccomp's filter holds no other (kills them).
    f = seccomp.SyscallFilter(defaction=seccomp.ERRNO(denied))
    conditional = {}  # calls allowed only for some arguments (the default denies the rest)

    def yes(key):
        return s.get(key, ["no"])[-1] in ("yes", "true", "1")

    if yes("MemoryDenyWriteExecute"):
        wx = PROT_WRITE | PROT_EXEC
        for call in ("mmap", "mprotect", "pkey_mprotect"):
            conditional[call] = [[seccomp.Arg(2, seccomp.MASKED_EQ, wx, v)] for v in (0, PROT_WRITE, PROT_EXEC)]
        conditional["shmat"] = [[seccomp.Arg(2, seccomp.MASKED_EQ, SHM_EXEC, 0)]]
    if yes("LockPersonality"):
        conditional["personality"] = [[seccomp.Arg(0, seccomp.EQ, v)] for v in (0, 0xFFFFFFFF)]
    if yes("RestrictSUIDSGID"):
        for call, arg in (("chmod", 1), ("fchmod", 1), ("fchmodat", 2)):
            conditional[call] = [[seccomp.Arg(arg, seccomp.MASKED_EQ, S_ISUID | S_ISGID, 0)]]
    if yes("RestrictRealtime"):
        # Stricter than systemd, which still allows the policies that are not realtime.
        allowed -= {"sched_setscheduler", "sched_setattr", "sched_setparam"}
    if yes("RestrictNamespaces"):
        allowed -= {"unshare", "setns"}
        conditional["clone"] = [[seccomp.Arg(0, seccomp.MASKED_EQ, CLONE_NEW, 0)]]
        # As systemd does: clone3's flags cannot be seen, and ENOSYS makes glibc use clone.
        allowed.discard("clone3")
        f.add_rule(seccomp.ERRNO(errno.ENOSYS), "clone3")
    families = s.get("RestrictAddressFamilies", [])
    if families and families[-1] == "none":
        allowed.discard("socket")
        f.add_rule(seccomp.ERRNO(errno.EAFNOSUPPORT), "socket")
    elif families:
        sys.exit("unit_sandbox: only RestrictAddressFamilies=none is emulated")
    for call in sorted(allowed):
        try:
            for conditions in conditional.get(call, [[]]):
                f.add_rule(seccomp.ALLOW, call, *conditions)
        except (RuntimeError, ValueError, OSError):
            pass  # a name of another architecture (setuid32 ...)
    f.export_bpf(out)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("unit")
    p.add_argument("--binary")
    p.add_argument("--folder", default="")
    argv = sys.argv[1:]
    cut = argv.index("--") if "--" in argv else len(argv)
    a = p.parse_args(argv[:cut])
    a.command = argv[cut + 1:]
    old, _, new = a.folder.partition("=")
    move = (lambda t: t.replace(old, new)) if old else (lambda t: t)

    s = {}
    for key, value in read_service(a.unit):
        s.setdefault(key, []).append(value)
    bwrap = ["bwrap", "--die-with-parent", "--ro-bind", "/", "/"]  # own mount namespace: PrivateMounts=
    wrap, umask, caps = [], None, None
    for key, values in s.items():
        v = values[-1]
        if key in ("Type", "ExecStart", "SuccessExitStatus", "SystemCallFilter", "SystemCallErrorNumber",
                   "SystemCallArchitectures", "MemoryDenyWriteExecute", "LockPersonality", "RestrictSUIDSGID",
                   "RestrictRealtime", "RestrictNamespaces", "RestrictAddressFamilies"):
            continue  # the run itself, or the seccomp filter
        elif key == "Nice":
            wrap += ["nice", "-n", v]
        elif key == "IOSchedulingClass":
            wrap += ["ionice", "-c", {"realtime": "1", "best-effort": "2", "idle": "3"}[v]]
        elif key == "ProtectSystem" and v == "strict":
            pass  # / is bound read-only
        elif key == "ReadWritePaths":
            for value in values:
                for path in value.split():
                    path = move(path.lstrip("-"))
                    if os.path.exists(path):  # "-": a missing one is left out
                        bwrap += ["--bind", path, path]
                    elif not value.startswith("-"):
                        sys.exit(f"unit_sandbox: {path} is missing")
        elif key == "PrivateTmp" and v == "no":
            pass
        elif key == "ProtectHome" and v in ("read-only", "no"):
            pass  # read-only with the rest (ProtectSystem=strict), or as ReadWritePaths= says
        elif key == "PrivateDevices" and v == "yes":
            bwrap += ["--dev", "/dev"]  # null, zero, random, tty ... and no device of the machine
        elif key in ("ProtectProc", "ProcSubset"):
            # Its own processes only; /proc's other files stay (subset= cannot be asked of bwrap).
            if "--unshare-pid" not in bwrap:
                bwrap += ["--unshare-pid", "--proc", "/proc"]
        elif key in ("PrivateNetwork", "IPAddressDeny") and v in ("yes", "any"):
            if "--unshare-net" not in bwrap:
                bwrap += ["--unshare-net"]  # a loopback that is down: no address at all
        elif key == "ProtectHostname" and v == "yes":
            bwrap += ["--unshare-uts"]
        elif key in ("ProtectKernelTunables", "ProtectKernelModules", "ProtectKernelLogs", "ProtectClock",
                     "ProtectControlGroups", "PrivateMounts") and v == "yes":
            pass  # /sys and the rest read-only, bwrap's /proc/sys read-only, the capabilities dropped
        elif key == "NoNewPrivileges" and v == "yes":
            pass  # bwrap always sets no_new_privs
        elif key == "UMask":
            umask = int(v, 8)
        elif key == "CapabilityBoundingSet":
            caps = v.split()
        else:
            sys.exit(f"unit_sandbox: {key}={v} is not emulated: emulate it here or say why it needs not be")
    # Root with the listed capabilities only (as the effective, permitted and ambient sets).
    bwrap += ["--cap-drop", "ALL"]
    for c in caps or []:
        bwrap += ["--cap-add", c]

    command = a.command or [move(t) for t in shlex.split(s["ExecStart"][-1])]
    if a.binary and not a.command:
        command[0] = a.binary
    with tempfile.TemporaryFile() as bpf:
        build_filter(s, bpf)
        bpf.seek(0)
        fd = bpf.fileno()
        if umask is not None:
            os.umask(umask)
        run = wrap + bwrap + ["--seccomp", str(fd), "--"] + command
        sys.exit(subprocess.run(run, pass_fds=(fd,)).returncode)


if __name__ == "__main__":
    main()
