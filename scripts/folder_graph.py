#!/usr/bin/env python3
"""Folder-level include graph of the sources, and its cycles.

    scripts/folder_graph.py [SRC] [--check] [--edges A B]

An edge A -> B(n) says that n '#include "..."' lines of files in folder A name
a file in folder B (a name is looked up below SRC, then beside the including
file; a header the build generates counts for the folder of its generator,
e.g. zuvparser.hh for language/grammar). Files of a folder's subfolders belong
to the subfolders, not to the folder. Edges that lie on a cycle are marked
[CYCLE]; each cycle (a set of folders that all reach each other) is listed
after the graph with the include lines of its edges.

--check fails (status 1) when the cycles differ from the allow-list below,
printing the include lines of a new cycle: a new cycle must not appear, and a
cycle that is gone must leave the list, so the list only shrinks. --edges A B prints the include lines
of the edge A -> B.
"""

import argparse
import collections
import os
import re
import sys

# The folder cycles that remain, each a set of folders that include each other.
ALLOWED_CYCLES = [
]

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".lex", ".yy", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(rel):
    return os.path.dirname(rel) or "."


def read_sources(src):
    """Relative paths of the source files below src, and the headers the build
    makes from them (a bison grammar X.yy gives X.hh beside it)."""
    files = set()
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in filenames:
            if name.endswith(SOURCE_SUFFIXES):
                files.add(os.path.relpath(os.path.join(dirpath, name), src))
    generated = {}
    for rel in files:
        if rel.endswith(".yy"):
            generated[os.path.basename(rel)[:-3] + ".hh"] = folder_of(rel)
    return files, generated


def include_graph(src):
    """edges[A][B] = list of (including file, line number, included name)."""
    files, generated = read_sources(src)
    edges = collections.defaultdict(lambda: collections.defaultdict(list))
    for rel in sorted(files):
        here = folder_of(rel)
        with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                beside = os.path.normpath(os.path.join(os.path.dirname(rel), name))
                if name in files:
                    there = folder_of(name)
                elif beside in files:
                    there = folder_of(beside)
                elif name in generated:
                    there = generated[name]
                else:
                    continue  # a system or third-party header
                if there != here:
                    edges[here][there].append((rel, number, name))
    return edges


def cycles(edges):
    """Strongly connected components of more than one folder (Tarjan), each
    as a sorted list, in sorted order."""
    nodes = sorted(set(edges) | {b for a in edges for b in edges[a]})
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(max(1000, 10 * len(nodes)))
    for v in nodes:
        if v not in index:
            visit(v)
    return sorted(found)


def print_graph(edges, components):
    on_cycle = {f: i for i, c in enumerate(components) for f in c}
    for a in sorted(edges):
        parts = []
        for b in sorted(edges[a]):
            mark = " [CYCLE]" if a in on_cycle and on_cycle.get(b) == on_cycle[a] else ""
            parts.append(f"{b}({len(edges[a][b])}){mark}")
        print(f"{a} -> {', '.join(parts)}")


def print_cycles(edges, components):
    for component in components:
        print(f"cycle: {' <-> '.join(component)}")
        members = set(component)
        for a in component:
            for b in sorted(edges.get(a, {})):
                if b in members:
                    lines = edges[a][b]
                    print(f"  {a} -> {b} ({len(lines)} include lines)")
                    for rel, number, name in lines:
                        print(f"    {rel}:{number}: {name}")


def check(edges, components):
    allowed = [frozenset(c) for c in ALLOWED_CYCLES]
    present = [frozenset(c) for c in components]
    ok = True
    for component in components:
        if frozenset(component) not in allowed:
            print(f"folder_graph: new include cycle between folders: {', '.join(component)}"
                  " (break it: move what both sides need into the lower folder)")
            print_cycles(edges, [component])
            ok = False
    for c in allowed:
        if c not in present:
            print(f"folder_graph: the cycle {', '.join(sorted(c))} is gone:"
                  " remove it from ALLOWED_CYCLES in scripts/folder_graph.py")
            ok = False
    return ok


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("src", nargs="?", default=os.path.join(root, "src"),
                        help="the source folder (default: src/ of this tree)")
    parser.add_argument("--check", action="store_true",
                        help="fail when the cycles differ from the allow-list")
    parser.add_argument("--edges", nargs=2, metavar=("A", "B"),
                        help="print the include lines of the edge A -> B")
    args = parser.parse_args()
    if not os.path.isdir(args.src):
        print(f"folder_graph: no such folder: {args.src}", file=sys.stderr)
        return 2

    edges = include_graph(args.src)
    components = cycles(edges)
    if args.edges:
        a, b = args.edges
        for rel, number, name in edges.get(a, {}).get(b, []):
            print(f"{rel}:{number}: {name}")
        return 0
    if args.check:
        if not check(edges, components):
            return 1
        names = "; ".join(" <-> ".join(c) for c in components)
        print(f"folder_graph: {len(components)} cycle(s), all in the allow-list"
              + (f": {names}" if names else ""))
        return 0
    print_graph(edges, components)
    print()
    folders = set(edges) | {b for a in edges for b in edges[a]}
    count = sum(len(edges[a]) for a in edges)
    print(f"{len(folders)} folders, {count} edges, {len(components)} cycle(s)")
    print_cycles(edges, components)
    return 0


if __name__ == "__main__":
    sys.exit(main())
