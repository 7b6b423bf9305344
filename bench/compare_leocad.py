#!/usr/bin/env python3
"""Start-to-PNG time and peak memory of zarvo_render_bench beside LeoCAD, in interleaved pairs.

compare_leocad.py --bench <zarvo_render_bench> --folder <unpacked library folder>
                  [--library <folder or .zip for zarvo>] [--pairs 5] [--size 800x600]
                  <model file> [<model file> ...]

Both programs run on the display of the environment (one Xvfb), one after the other, for
each pair. The wall time runs from the process start to its exit (the PNG written), the
peak memory is the child's maximum resident set (getrusage). Prints per model the medians,
the time ratio LeoCAD/Zarvo and the memory ratio Zarvo/LeoCAD, and the load average before
and after. LeoCAD: the Debian package (`leocad -l <folder> -i <png> -w <w> -h <h> <model>`).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(argv, env):
    """Runs argv; answers (seconds, peak RSS in MB, exit code)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    proc.returncode = code
    return seconds, usage.ru_maxrss / 1024.0, code


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--library")
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--size", default="800x600")
    parser.add_argument("models", nargs="+")
    args = parser.parse_args()
    leocad = shutil.which("leocad")
    if not leocad:
        sys.exit("leocad is not installed (Debian package leocad)")
    width, height = args.size.split("x")
    library = args.library or args.folder
    out_dir = tempfile.mkdtemp(prefix="zarvo-compare-")
    env = dict(os.environ)
    env.setdefault("HOME", out_dir)
    print(f"load before {os.getloadavg()[0]:.2f}")
    for model in args.models:
        ours, theirs = [], []
        for pair in range(args.pairs):
            zarvo_png = os.path.join(out_dir, "zarvo.png")
            leo_png = os.path.join(out_dir, "leocad.png")
            z = run([args.bench, "--library", library, "--size", args.size, "--out", zarvo_png,
                     "--frames", "0", model], env)
            l = run([leocad, "-l", args.folder, "-i", leo_png, "-w", width, "-h", height, model], env)
            if z[2] != 0 or l[2] != 0:
                print(f"  pair {pair}: exit codes zarvo {z[2]} leocad {l[2]}")
            ours.append(z)
            theirs.append(l)
        zt = statistics.median(s for s, _, _ in ours)
        lt = statistics.median(s for s, _, _ in theirs)
        zm = max(m for _, m, _ in ours)
        lm = max(m for _, m, _ in theirs)
        name = os.path.basename(model)
        print(f"{name}: zarvo {zt:.2f} s {zm:.0f} MB, leocad {lt:.2f} s {lm:.0f} MB, "
              f"time ratio {lt / zt:.2f}x, memory ratio {zm / lm:.2f}")
    print(f"load after {os.getloadavg()[0]:.2f}")
    shutil.rmtree(out_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
