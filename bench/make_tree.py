#!/usr/bin/env python3
"""Lays out a benchmark tree of one shape under ROOT:
  wide   FILES files in FOLDERS folders, the folders under ROOT (in groups of 50)
  one    the same under ROOT's one sub-folder
  flat   FILES files in ROOT itself
  chain  a chain of FOLDERS nested folders, one file in each
Of the files, half are *.tmp and half *.dat; in each half, every tenth is of the other age
(new *.tmp, old *.dat), so a tool that ignored the age or the pattern leaves the wrong files."""
import os
import sys

old = 946684800


def make_file(path, n, dir_fd=None):
    name = ("f%06d.tmp" if n % 2 == 0 else "f%06d.dat") % n  # unique in the whole tree
    fd = os.open(name if dir_fd is not None else os.path.join(path, name), os.O_CREAT | os.O_WRONLY, dir_fd=dir_fd)
    os.close(fd)
    aged = (n % 2 == 0) != (n % 20 in (0, 1))  # *.tmp old, *.dat new, every tenth the other way
    if aged:
        os.utime(name if dir_fd is not None else os.path.join(path, name), (old, old), dir_fd=dir_fd)


def spread(base, folders, files):
    per = files // folders
    for d in range(folders):
        path = os.path.join(base, "d%04d" % (d // 50), "s%04d" % d)
        os.makedirs(path, exist_ok=True)
        for f in range(per):
            make_file(path, d * per + f)


def chain(root, depth):
    fd = os.open(root, os.O_RDONLY)
    for level in range(depth):
        os.mkdir("d", dir_fd=fd)
        nfd = os.open("d", os.O_RDONLY, dir_fd=fd)
        make_file(None, level, dir_fd=fd)
        os.close(fd)
        fd = nfd
    os.close(fd)


shape, root, folders, files = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
os.makedirs(root, exist_ok=True)
if shape == "wide":
    spread(root, folders, files)
elif shape == "one":
    spread(os.path.join(root, "one"), folders, files)
elif shape == "flat":
    for f in range(files):
        make_file(root, f)
elif shape == "chain":
    chain(root, folders)
else:
    sys.exit("unknown shape " + shape)
