#!/usr/bin/env python3
"""Fail on an OpenMP team opened in the project's sources that does not go through the loop policy
(kyfoundation/ParallelPolicy.h); name each such region by file and line. A `#pragma omp parallel` region (with
`for`, `sections` or alone) goes through it when its `if` clause asks `Parallel::Worth(...)`, or when it is
`num_threads(T) if (T > 1)` and T was last set from `Parallel::Team(...)` above it in the same file. Worksharing
directives (`omp for`, `omp sections`, `omp single`, `omp task`) open no team: they run in the team of the region
around them, or on one thread outside any, so the region is what is looked at. oneTBB's loops are task-level work in
its own arena and are not regions of the policy. Tests, benchmarks, fuzz targets, the test fixtures and the build
folders are not looked at.

    tools/parallel-check/parallel-check.py [--root DIR]

--root is the source tree (default: this checkout).
Exit status: 0 when every region goes through the policy, 1 when some do not, 2 when the tree cannot be read.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx")
SKIPPED_FOLDERS = {"tests", "test", "benchmarks", "fuzz", "testing", ".git"}
REGION = re.compile(r"^\s*#\s*pragma\s+omp\s+parallel\b")
WORTH = re.compile(r"\bParallel::Worth\s*\(")


def skipped(name):
    return name in SKIPPED_FOLDERS


def clause(directive, name):
    """The text inside `name(...)` of a directive (parentheses balanced), or None."""
    m = re.search(r"\b" + name + r"\s*\(", directive)
    if not m:
        return None
    depth, start = 1, m.end()
    for i in range(start, len(directive)):
        if directive[i] == "(":
            depth += 1
        elif directive[i] == ")":
            depth -= 1
            if depth == 0:
                return directive[start:i]
    return None


def sized_by_team(directive, lines, number):
    """Whether the region is `num_threads(T) if (T > 1)` with T last set from Parallel::Team above it."""
    condition = clause(directive, "if")
    m = re.fullmatch(r"\s*(\w+)\s*>\s*1\s*", condition or "")
    if not m or (clause(directive, "num_threads") or "").strip() != m[1]:
        return False
    assignment = re.compile(r"\b" + m[1] + r"\s*=(?!=)(.*)")
    for line in reversed(lines[: number - 1]):
        a = assignment.search(line)
        if a:
            return re.search(r"\bParallel::Team\s*\(", a[1]) is not None
    return False


def regions(path):
    """(line number, directive joined over its continuation lines, whether it goes through the policy)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    found = []
    for index, line in enumerate(lines):
        if not REGION.match(line):
            continue
        directive, at = line, index
        while directive.endswith("\\") and at + 1 < len(lines):
            at += 1
            directive = directive[:-1] + " " + lines[at].strip()
        number = index + 1
        through = WORTH.search(clause(directive, "if") or "") is not None or sized_by_team(directive, lines, number)
        found.append((number, directive.strip(), through))
    return found


def check(root):
    faults, count = [], 0
    if not os.path.isdir(root):
        raise OSError(f"{root}: not a folder")
    for folder, dirs, files in os.walk(root):
        top = os.path.samefile(folder, root)
        dirs[:] = sorted(d for d in dirs if not skipped(d) and not (top and d.startswith("build")))
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            for number, directive, through in regions(path):
                count += 1
                if not through:
                    faults.append(f"{os.path.relpath(path, root)}:{number}: \"{directive}\" opens a team without "
                                  "Ky::Parallel::Worth in its if clause or a Ky::Parallel::Team size")
    return count, faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(here)), help="the source tree")
    args = ap.parse_args()
    try:
        count, faults = check(args.root)
    except OSError as e:
        print(f"parallel-check: {e}", file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    if faults:
        print(f"parallel-check: {len(faults)} of {count} parallel regions do not go through the loop policy "
              "(kyfoundation/ParallelPolicy.h)", file=sys.stderr)
        return 1
    print(f"parallel-check: {count} parallel regions go through the loop policy")
    return 0


if __name__ == "__main__":
    sys.exit(main())
