#!/usr/bin/env python3
"""How much of a build recompiles when a file is touched.

    scripts/rebuild_share.py [--build DIR] [--list] FILE...

For each FILE, counts the compiled objects whose recorded dependencies
(ninja -t deps) name it, and gives their share of all compiled objects and of
the summed compile durations that the build folder's .ninja_log holds. The
durations are those of the last time each object was compiled, so measure
after a clean build with the compiler cache off:

    rm -rf build && cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    CCACHE_DISABLE=1 cmake --build build --parallel 8
    scripts/rebuild_share.py src/domain/ClassRegistry.h

Only ratios mean something: the durations of a loaded machine are inflated
alike. With several files, a last line counts the objects that name any of them.
"""

import argparse
import os
import subprocess
import sys


def read_log(build):
    """Compile duration in ms of each output, from its last entry in .ninja_log."""
    path = os.path.join(build, ".ninja_log")
    durations = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        header = f.readline()
        if not header.startswith("# ninja log v"):
            raise SystemExit(f"rebuild_share: {path} is not a ninja log")
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 4:
                continue
            start, end, output = int(fields[0]), int(fields[1]), fields[3]
            durations[output] = end - start
    return durations


def read_deps(build):
    """Dependencies (absolute, resolved paths) of each compiled object."""
    text = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                          capture_output=True, text=True).stdout
    deps, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            output = line.split(": #deps", 1)[0]
            current = deps.setdefault(output, set()) if output.endswith(".o") else None
        elif current is not None:
            current.add(os.path.realpath(os.path.join(build, line.strip())))
    return deps


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="+", metavar="FILE")
    parser.add_argument("--build", default=os.environ.get("VESK_BUILD_DIR", os.path.join(root, "build")),
                        help="the build folder (default: $VESK_BUILD_DIR, else build/ of this tree)")
    parser.add_argument("--list", action="store_true", help="also list the objects")
    args = parser.parse_args()

    if not os.path.isfile(os.path.join(args.build, "build.ninja")):
        print(f"rebuild_share: {args.build} is not a ninja build folder", file=sys.stderr)
        return 2
    durations = read_log(args.build)
    deps = read_deps(args.build)
    if not deps:
        print("rebuild_share: the build folder records no dependencies (build it first)", file=sys.stderr)
        return 2
    unlogged = [o for o in deps if o not in durations]
    total_time = sum(durations.get(o, 0) for o in deps)
    width = max(len(f) for f in args.files)

    def report(label, objects):
        time = sum(durations.get(o, 0) for o in objects)
        print(f"{label:<{width}}  {len(objects):5d} of {len(deps)} objects ({100 * len(objects) / len(deps):5.1f} %),"
              f" {100 * time / total_time if total_time else 0:5.1f} % of compile time")
        if args.list:
            for o in sorted(objects):
                print(f"    {o}  {durations.get(o, 0) / 1000:.1f} s")

    union = set()
    status = 0
    for name in args.files:
        path = os.path.realpath(name)
        if not os.path.exists(path):
            print(f"rebuild_share: no such file: {name}", file=sys.stderr)
            status = 2
            continue
        objects = {o for o, d in deps.items() if path in d}
        union |= objects
        report(name, objects)
    if len(args.files) > 1:
        report("any of them", union)
    if unlogged:
        print(f"rebuild_share: {len(unlogged)} objects have no entry in .ninja_log (counted as 0 s)",
              file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
