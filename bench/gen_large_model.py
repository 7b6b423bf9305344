#!/usr/bin/env python3
"""Writes a large multi-part model for the benchmarks from a library zip.

gen_large_model.py --library <library.zip> --out <model.mpd> [--refs 30000] [--parts 550]
                   [--subfiles 150] [--seed 1234]

The main model places each submodel once on a grid; every submodel holds an equal share of
the part references, drawn from one pool of distinct library parts, in plausible colours
and the four quarter-turn orientations. The same arguments always give the same file.
"""
import argparse
import random
import sys
import zipfile

COLOURS = [0, 1, 2, 4, 7, 8, 14, 15, 19, 25, 28, 70, 71, 72, 320, 484]
TURNS = [
    "1 0 0 0 1 0 0 0 1",
    "0 0 1 0 1 0 -1 0 0",
    "-1 0 0 0 1 0 0 0 -1",
    "0 0 -1 0 1 0 1 0 0",
]


def library_parts(path):
    with zipfile.ZipFile(path) as archive:
        names = []
        for info in archive.infolist():
            name = info.filename.replace("\\", "/")
            low = name.lower()
            marker = low.find("parts/")
            if marker < 0 or not low.endswith(".dat"):
                continue
            rest = name[marker + len("parts/"):]
            if "/" in rest:  # subparts and textures
                continue
            names.append(rest)
    return sorted(set(names))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--refs", type=int, default=30000)
    parser.add_argument("--parts", type=int, default=550)
    parser.add_argument("--subfiles", type=int, default=150)
    parser.add_argument("--seed", type=int, default=1234)
    args = parser.parse_args()
    if args.refs < 1 or args.parts < 1 or args.subfiles < 1:
        parser.error("--refs, --parts and --subfiles take positive numbers")

    names = library_parts(args.library)
    if len(names) < args.parts:
        sys.exit("the library holds only %d parts" % len(names))
    rng = random.Random(args.seed)
    pool = rng.sample(names, args.parts)

    per_sub = [args.refs // args.subfiles] * args.subfiles
    for i in range(args.refs % args.subfiles):
        per_sub[i] += 1
    # Every pool part is used at least once: the first pass walks the pool in order.
    order = pool + [rng.choice(pool) for _ in range(max(0, args.refs - len(pool)))]
    rng.shuffle(order)

    out = []
    side = int(args.subfiles ** 0.5) + 1
    out.append("0 FILE main.ldr")
    out.append("0 Generated benchmark model")
    out.append("0 Name: main.ldr")
    out.append("0 Author: gen_large_model.py")
    for s in range(args.subfiles):
        x, z = (s % side) * 800, (s // side) * 800
        out.append("1 16 %d 0 %d 1 0 0 0 1 0 0 0 1 sub%03d.ldr" % (x, z, s))
    taken = 0
    for s in range(args.subfiles):
        out.append("0 NOFILE")
        out.append("0 FILE sub%03d.ldr" % s)
        out.append("0 sub%03d" % s)
        out.append("0 Name: sub%03d.ldr" % s)
        count = per_sub[s]
        row = int(count ** 0.5) + 1
        for i in range(count):
            part = order[taken]
            taken += 1
            x, z = (i % row) * 40, (i // row) * 40
            y = -24 * rng.randrange(4)
            out.append("1 %d %d %d %d %s %s" % (rng.choice(COLOURS), x, y, z, rng.choice(TURNS), part))
    out.append("0 NOFILE")
    with open(args.out, "w", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")
    print("wrote %s: %d references to %d distinct parts in %d subfiles"
          % (args.out, args.refs, len(set(order)), args.subfiles))


if __name__ == "__main__":
    main()
