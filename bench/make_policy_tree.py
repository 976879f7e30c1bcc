#!/usr/bin/env python3
"""Lays out an admin's four cleaned folders under ROOT, about FILES files in all, and writes
to SURVIVORS (one relative path a line, sorted as bytes) what the policy must leave:
  tmp/          40%: 100 files a folder, half 15 days old (the policy: 10 days), half 5;
                old files under .X11-unix, .ICE-unix, systemd-private-*, lost+found
  var_tmp/      30%: the same at 45 and 20 days (30), with systemd-private-*, lost+found
  srv/uploads/  10%: in 100 folders, *.part 4 days old (2) and 12 hours, old *.zip
  home/uNN/     20% over USERS homes: Downloads/ with *.iso 120 days old (90) and 30, old
                *.pdf, and old *.iso in Downloads/keep/ (the line takes no sub-folders)
Every age lies days away from its line's, so that find's whole days and Varnok's cutoff
agree. Folders are new, so no tool removes one."""
import os
import sys
import time

root, total, users, survivors_path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
now = time.time()
day = 86400
keep = []


def put(rel, age_days, stays):
    path = os.path.join(root, rel)
    os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o644))
    t = now - age_days * day
    os.utime(path, (t, t))
    if stays:
        keep.append(rel)


def folder(rel):
    os.makedirs(os.path.join(root, rel), exist_ok=True)


def mixed(rel, count, ext, other_ext, old, young):
    """count files in rel: half old (they go), a quarter young, a quarter old of another type."""
    for i in range(count):
        kind = i % 4
        if kind < 2:
            put(f"{rel}/f{i:05d}.{ext}", old, False)
        elif kind == 2:
            put(f"{rel}/f{i:05d}.{ext}", young, True)
        else:
            put(f"{rel}/f{i:05d}.{other_ext}", old, True)


def temp_tree(base, files, old, new, protected):
    for p in protected:
        folder(f"{base}/{p}")
        for i in range(5):
            put(f"{base}/{p}/x{i}", old, True)
    for d in range(max(1, files // 100)):
        rel = f"{base}/d{d // 50:03d}/s{d:05d}"
        folder(rel)
        for i in range(100):
            aged = i % 2 == 0
            put(f"{rel}/f{i:03d}", old if aged else new, not aged)


temp_tree("tmp", total * 40 // 100, 15, 5,
          [".X11-unix", ".ICE-unix", "systemd-private-0f3a-chronyd.service-Xy1", "lost+found"])
temp_tree("var_tmp", total * 30 // 100, 45, 20, ["systemd-private-0f3a-chronyd.service-Qz2", "lost+found"])

uploads = total * 10 // 100
for d in range(100):
    rel = f"srv/uploads/u{d:03d}"
    folder(rel)
    mixed(rel, uploads // 100, "part", "zip", 4, 0.5)

per_user = total * 20 // 100 // users
for u in range(users):
    rel = f"home/u{u:02d}/Downloads"
    folder(f"{rel}/keep")
    folder(f"home/u{u:02d}/Documents")
    for i in range(10):
        put(f"home/u{u:02d}/Documents/d{i}.iso", 120, True)
        put(f"{rel}/keep/k{i}.iso", 120, True)
    mixed(rel, per_user - 20, "iso", "pdf", 120, 30)

with open(survivors_path, "wb") as f:
    for rel in sorted(r.encode() for r in keep):
        f.write(rel + b"\n")
