#!/usr/bin/env python3
"""Writes a large multi-part model for the benchmarks from a library zip.

gen_large_model.py --library <library.zip> --out <model.mpd> [--refs 30000] [--parts 550]
                   [--subfiles 150] [--seed 1234] [--tri-vertices N --line-vertices N]
                   [--nested] [--profile town|real-town]

The main model places each submodel once on a grid; every submodel holds an equal share of
the part references, drawn from one pool of distinct library parts, in plausible colours
and the four quarter-turn orientations. The same arguments always give the same file.

With --tri-vertices and --line-vertices the pool is chosen so that its prepared meshes hold
about that many polygon and line vertices (the figures `zarvo_render_bench` prints as
"prepared meshes"), estimated from the parts' geometry lines. --profile town is a town
layout: 31,000 references to 551 parts, 2.66 M polygon and 2.38 M line vertices.

With --nested the file is laid out as a whole collaborative town file is: the main model
places districts, each district a share of the buildings (submodels of their own, each
placed once) and props (small submodels: trees, lamps, cars) placed in many districts, and a
few parts of its own; some references name a subpart with a backslash folder prefix
("s\\..."), and legacy metas (STEP, WRITE, CLEAR, PAUSE) stand between the lines. --refs then
counts the part references of the whole model with every placement of a submodel counted,
--subfiles the submodels of every kind; obsolete and moved library files are left out.
--profile real-town is such a file: 31,271 references to 551 parts in 177 subfiles, whose
prepared meshes hold about 150,000 polygon and 135,000 line vertices.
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


def in_use(archive, info):
    """Not an obsolete or moved file (those only point at another file or at nothing)."""
    lines = archive.read(info)[:200].decode("latin-1").splitlines()
    title = lines[0].lower() if lines else ""
    return "obsolete" not in title and "moved to" not in title


def library_subparts(path):
    """Subparts of parts/s that are in use."""
    with zipfile.ZipFile(path) as archive:
        names = set()
        for info in archive.infolist():
            low = info.filename.replace("\\", "/").lower()
            marker = low.find("parts/s/")
            if marker < 0 or not low.endswith(".dat") or "/" in low[marker + len("parts/s/"):]:
                continue
            if in_use(archive, info):
                names.add(info.filename.replace("\\", "/")[marker + len("parts/s/"):])
    return sorted(names)


def parts_in_use(path, names):
    """The names whose files are in use."""
    wanted = set(n.lower() for n in names)
    keep = set()
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            low = info.filename.replace("\\", "/").lower()
            marker = low.find("parts/")
            if marker >= 0 and low[marker + len("parts/"):] in wanted and in_use(archive, info):
                keep.add(low[marker + len("parts/"):])
    return [n for n in names if n.lower() in keep]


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


# Prepared meshes share vertices between faces and between lines; these are the shares of
# the raw per-line vertex counts (3 a triangle, 4 a quad; 2 an edge, 4 a conditional line)
# that remain, measured on a pool of the library's heavier parts.
TRI_SHARE = 0.331
LINE_SHARE = 0.1795

PROFILES = {
    "town": {"refs": 31000, "parts": 551, "subfiles": 150, "tri_vertices": 2660000,
             "line_vertices": 2380000},
    # LeoCAD needs about 0.54 GB for it, near what it needs for a real town file of that size.
    "real-town": {"refs": 31271, "parts": 551, "subfiles": 177, "tri_vertices": 150000,
                  "line_vertices": 135000, "nested": True},
}

# The nested layout: districts and props among the subfiles, parts of a prop, placements of
# each prop, parts a district holds itself; every SUBPART_EVERY-th part line of a building
# names a subpart ("s\\..."), every META_EVERY-th is followed by a legacy meta.
DISTRICTS = 12
PROPS = 25
PROP_PARTS = 10
PROP_PLACEMENTS = 6
DISTRICT_PARTS = 5
SUBPART_EVERY = 40
META_EVERY = 60
LEGACY_METAS = ["0 STEP", "0 WRITE checked", "0 CLEAR", "0 PAUSE"]


class Geometry:
    """Raw vertex counts of library files, subfiles included (primitives resolved)."""

    def __init__(self, archive):
        self.archive = archive
        self.files = {}
        for info in archive.infolist():
            name = info.filename.replace("\\", "/").lower()
            for root in ("parts/", "p/"):
                at = name.find(root)
                if at >= 0 and (at == 0 or name[at - 1] == "/"):
                    self.files.setdefault((root, name[at + len(root):]), info)
                    break
        self.counts = {}

    def find(self, name):
        name = name.replace("\\", "/").lower()
        for root in ("parts/", "p/"):
            if (root, name) in self.files:
                return (root, name)
        return None

    def count(self, key):
        if key in self.counts:
            return self.counts[key]
        self.counts[key] = (0, 0)  # a reference cycle adds nothing
        tri = line = 0
        for text in self.archive.read(self.files[key]).decode("latin-1").splitlines():
            fields = text.split()
            if not fields:
                continue
            kind = fields[0]
            if kind == "3":
                tri += 3
            elif kind == "4":
                tri += 4
            elif kind == "2":
                line += 2
            elif kind == "5":
                line += 4
            elif kind == "1" and len(fields) >= 15:
                sub = self.find(" ".join(fields[14:]))
                if sub:
                    a, b = self.count(sub)
                    tri += a
                    line += b
        self.counts[key] = (tri, line)
        return self.counts[key]

    def estimate(self, part):
        key = self.find(part)
        if key is None:
            return (0.0, 0.0)
        tri, line = self.count(key)
        return (tri * TRI_SHARE, line * LINE_SHARE)


def pick_pool(rng, names, size, tri_goal, line_goal, estimate):
    """A pool of distinct parts whose estimated vertices come near both goals: random swaps
    that lower the summed relative error, from a random start."""
    pool = rng.sample(names, size)
    taken = set(pool)
    tri = sum(estimate[p][0] for p in pool)
    line = sum(estimate[p][1] for p in pool)

    def error(t, l):
        return abs(t - tri_goal) / tri_goal + abs(l - line_goal) / line_goal

    err = error(tri, line)
    for _ in range(400000):
        if err < 0.002:
            break
        slot = rng.randrange(size)
        other = rng.choice(names)
        if other in taken:
            continue
        old = pool[slot]
        t = tri - estimate[old][0] + estimate[other][0]
        l = line - estimate[old][1] + estimate[other][1]
        e = error(t, l)
        if e < err:
            pool[slot] = other
            taken.discard(old)
            taken.add(other)
            tri, line, err = t, l, e
    return pool, tri, line


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--refs", type=int, default=30000)
    parser.add_argument("--parts", type=int, default=550)
    parser.add_argument("--subfiles", type=int, default=150)
    parser.add_argument("--seed", type=int, default=1234)
    parser.add_argument("--tri-vertices", type=int, default=0)
    parser.add_argument("--line-vertices", type=int, default=0)
    parser.add_argument("--nested", action="store_true")
    parser.add_argument("--profile", choices=sorted(PROFILES))
    args = parser.parse_args()
    if args.profile:
        for key, value in PROFILES[args.profile].items():
            setattr(args, key, value)
    if (args.tri_vertices > 0) != (args.line_vertices > 0):
        parser.error("--tri-vertices and --line-vertices go together")
    if args.refs < 1 or args.parts < 1 or args.subfiles < 1:
        parser.error("--refs, --parts and --subfiles take positive numbers")
    fixed = DISTRICTS * DISTRICT_PARTS + PROPS * PROP_PARTS * PROP_PLACEMENTS
    if args.nested and (args.subfiles <= DISTRICTS + PROPS or args.refs <= fixed):
        parser.error("--nested needs more than %d subfiles and %d references"
                     % (DISTRICTS + PROPS, fixed))

    names = library_parts(args.library)
    if args.nested:
        names = parts_in_use(args.library, names)
    if len(names) < args.parts:
        sys.exit("the library holds only %d parts" % len(names))
    rng = random.Random(args.seed)
    if args.tri_vertices > 0:
        with zipfile.ZipFile(args.library) as archive:
            geometry = Geometry(archive)
            estimate = {name: geometry.estimate(name) for name in names}
        pool, tri, line = pick_pool(rng, names, args.parts, args.tri_vertices, args.line_vertices,
                                    estimate)
        print("pool of %d parts: about %d polygon and %d line vertices"
              % (len(pool), tri, line))
        # As in a real layout, small parts are used far more often than big ones.
        by_size = sorted(pool, key=lambda p: (sum(estimate[p]), p))
        weights = [1.0 / (1 + rank) for rank in range(len(by_size))]
        extra = rng.choices(by_size, weights, k=max(0, args.refs - len(pool)))
    else:
        pool = rng.sample(names, args.parts)
        extra = [rng.choice(pool) for _ in range(max(0, args.refs - len(pool)))]

    if args.nested:
        write_nested(args, rng, pool + extra, library_subparts(args.library))
        return

    per_sub = [args.refs // args.subfiles] * args.subfiles
    for i in range(args.refs % args.subfiles):
        per_sub[i] += 1
    # Every pool part is used at least once: the first pass walks the pool in order.
    order = pool + extra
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


def write_nested(args, rng, order, subparts):
    """The nested town layout (see the module's text)."""
    buildings = args.subfiles - DISTRICTS - PROPS
    own = args.refs - DISTRICTS * DISTRICT_PARTS - PROPS * PROP_PARTS * PROP_PLACEMENTS
    per_building = [own // buildings] * buildings
    for i in range(own % buildings):
        per_building[i] += 1
    # Every pool part is used at least once: the pool comes first.
    pool, extra = order[:args.parts], order[args.parts:]
    rng.shuffle(pool)
    rng.shuffle(extra)
    parts = iter(pool + extra)
    lines_written = [0]

    def part_line(out, x, y, z, building):
        lines_written[0] += 1
        name = next(parts)
        if building and subparts and lines_written[0] % SUBPART_EVERY == 0:
            name = "s\\" + rng.choice(subparts)
        out.append("1 %d %d %d %d %s %s" % (rng.choice(COLOURS), x, y, z, rng.choice(TURNS), name))
        if lines_written[0] % META_EVERY == 0:
            out.append(rng.choice(LEGACY_METAS))

    def header(out, name, title):
        out.append("0 NOFILE")
        out.append("0 FILE %s" % name)
        out.append("0 %s" % title)
        out.append("0 Name: %s" % name)
        out.append("0 Author: gen_large_model.py")

    districts = [[] for _ in range(DISTRICTS)]
    for b in range(buildings):
        districts[b % DISTRICTS].append("building%03d.ldr" % b)
    for p in range(PROPS):
        for d in rng.sample(range(DISTRICTS), PROP_PLACEMENTS):
            districts[d].append("prop%02d.ldr" % p)

    out = ["0 FILE main.ldr", "0 Generated town", "0 Name: main.ldr", "0 Author: gen_large_model.py"]
    side = int(DISTRICTS ** 0.5) + 1
    for d in range(DISTRICTS):
        out.append("1 16 %d 0 %d 1 0 0 0 1 0 0 0 1 district%02d.ldr"
                   % ((d % side) * 4000, (d // side) * 4000, d))
    for d in range(DISTRICTS):
        header(out, "district%02d.ldr" % d, "District %d" % d)
        for i in range(DISTRICT_PARTS):
            part_line(out, i * 80, 0, -200, False)
        row = int(len(districts[d]) ** 0.5) + 1
        for i, name in enumerate(districts[d]):
            out.append("1 16 %d 0 %d %s %s"
                       % ((i % row) * 800, (i // row) * 800, rng.choice(TURNS), name))
    for p in range(PROPS):
        header(out, "prop%02d.ldr" % p, "Prop %d" % p)
        for i in range(PROP_PARTS):
            part_line(out, (i % 3) * 20, -24 * (i // 3), 0, False)
    for b in range(buildings):
        header(out, "building%03d.ldr" % b, "Building %d" % b)
        row = int(per_building[b] ** 0.5) + 1
        for i in range(per_building[b]):
            part_line(out, (i % row) * 40, -24 * rng.randrange(4), (i // row) * 40, True)
    out.append("0 NOFILE")
    with open(args.out, "w", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")
    print("wrote %s: %d references (submodel placements counted) in %d subfiles: %d districts, "
          "%d props, %d buildings" % (args.out, args.refs, args.subfiles, DISTRICTS, PROPS, buildings))


if __name__ == "__main__":
    main()
