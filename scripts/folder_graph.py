#!/usr/bin/env python3
"""Folder-level include graph of the sources, its cycles, and its edges that
the libraries do not declare.

    scripts/folder_graph.py [SRC] [--check] [--edges A B]

An edge A -> B(n) says that n '#include "..."' lines of files in folder A name
a file in folder B (a name is looked up below SRC, then beside the including
file; a header the build generates counts for the folder of its generator,
e.g. zuvparser.hh for language/grammar). Files of a folder's subfolders belong
to the subfolders, not to the folder. Edges that lie on a cycle are marked
[CYCLE]; each cycle (a set of folders that all reach each other) is listed
after the graph with the include lines of its edges.

The libraries are read from the CMakeLists.txt files below SRC: each
vesk_library(NAME DIR ... DEPS ...) call and each add_library(vesk_NAME ...)
with its target_link_libraries(vesk_NAME ...). A folder belongs to the library
of the longest DIR that holds it (an add_library's DIR is the folder of its
CMakeLists.txt). An edge A -> B between folders of two libraries is declared
when B's library is among the libraries that A's library links, directly or
through the libraries those link.

--check fails (status 1) when the cycles differ from the allow-list below,
printing the include lines of a new cycle: a new cycle must not appear, and a
cycle that is gone must leave the list, so the list only shrinks. It also
fails on an edge that is not declared, printing its include lines; a tree
without a SRC/CMakeLists.txt has no libraries to check. --edges A B prints the
include lines of the edge A -> B.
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


LIBRARY_CALL = re.compile(r"\b(vesk_library|add_library|target_link_libraries)\s*\(([^)]*)\)", re.S)
OPTION_WORDS = {"REGISTERS", "DEPS", "SOURCES", "EXCLUDE", "EXCLUDE_FILES"}
SCOPE_WORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "OBJECT"}


def read_libraries(src):
    """{library: (folder, set of the vesk_ libraries it links)} from the
    CMakeLists.txt files below src, or None when src has none at its top."""
    if not os.path.isfile(os.path.join(src, "CMakeLists.txt")):
        return None
    libraries = {}
    links = collections.defaultdict(set)
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        if "CMakeLists.txt" not in filenames:
            continue
        here = os.path.relpath(dirpath, src)
        with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8", errors="replace") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for call, body in LIBRARY_CALL.findall(text):
            words = body.split()
            if not words:
                continue
            if call == "vesk_library" and len(words) >= 2:
                folder = re.sub(r"^\$\{\w+\}/?", "", words[1])
                folder = os.path.normpath(os.path.join(here, folder)) if folder else here
                libraries["vesk_" + words[0]] = folder
                if "DEPS" in words:
                    for w in words[words.index("DEPS") + 1:]:
                        if w in OPTION_WORDS:
                            break
                        if w.startswith("vesk_"):
                            links["vesk_" + words[0]].add(w)
            elif call == "add_library" and words[0].startswith("vesk_") and "IMPORTED" not in words \
                    and "INTERFACE" not in words:
                libraries[words[0]] = here
            elif call == "target_link_libraries" and words[0].startswith("vesk_"):
                links[words[0]].update(w for w in words[1:] if w.startswith("vesk_") and w not in SCOPE_WORDS)
    return {name: (folder, links[name]) for name, folder in libraries.items()}


def library_of(folder, libraries):
    """The library whose folder holds `folder` most closely, or None."""
    best, depth = None, -1
    for name, (root, _) in libraries.items():
        if root == "." or folder == root or folder.startswith(root + "/"):
            d = 0 if root == "." else root.count("/") + 1
            if d > depth:
                best, depth = name, d
    return best


def undeclared_edges(edges, libraries):
    """[(A, B, library of A, library of B)] for the edges between folders of
    two libraries that the first does not link, directly or not."""
    def reach(name):
        seen, todo = set(), [name]
        while todo:
            for dep in libraries.get(todo.pop(), (None, set()))[1]:
                if dep not in seen:
                    seen.add(dep)
                    todo.append(dep)
        return seen

    found = []
    for a in sorted(edges):
        for b in sorted(edges[a]):
            la, lb = library_of(a, libraries), library_of(b, libraries)
            if la and lb and la != lb and lb not in reach(la):
                found.append((a, b, la, lb))
    return found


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


def check(edges, components, libraries=None):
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
    if libraries is not None:
        if not libraries:
            print("folder_graph: no library found in the CMakeLists.txt files; the dependencies are not checked")
            return False
        for a, b, la, lb in undeclared_edges(edges, libraries):
            print(f"folder_graph: {a} includes {b}, but {la} does not link {lb}, directly or through the"
                  f" libraries it links: move what {a} needs into a folder that {la} links, or, where the"
                  f" order of the folders lets {a} build on {b}, add {lb} to the DEPS of {la}")
            for rel, number, name in edges[a][b]:
                print(f"    {rel}:{number}: {name}")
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
        libraries = read_libraries(args.src)
        if not check(edges, components, libraries):
            return 1
        names = "; ".join(" <-> ".join(c) for c in components)
        print(f"folder_graph: {len(components)} cycle(s), all in the allow-list"
              + (f": {names}" if names else "")
              + ("" if libraries is None else f"; every edge declared by the {len(libraries)} libraries"))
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
