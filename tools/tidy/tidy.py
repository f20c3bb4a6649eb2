#!/usr/bin/env python3
"""Run clang-tidy 14 with the checks of tools/tidy/checks.yaml over the project's sources, as the build compiles them
(BUILD/compile_commands.json: one entry per unity batch or lone source), and print each finding once, by file and
line, with a count per check at the end. Outside the test run: a full run takes some CPU minutes.

    tools/tidy/tidy.py [-j N] [--build DIR] [PATTERN...]

PATTERN keeps the compile entries whose source (or, for a batch, one of its sources) has it in its path. A finding
that stays is marked in the source with a NOLINT(check) and its reason; a check that finds nothing real here is
turned off in checks.yaml with its reason.
Exit status: 0 without findings, 1 with some, 2 when clang-tidy or the build's compile commands are missing.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
FINDING = re.compile(r"^(/[^:]+):(\d+):(\d+): (warning|error): (.*) \[([\w.,-]+)\]$")
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.M)


def sources_of(entry):
    """The project's sources an entry compiles: a unity batch's included files, or the file itself."""
    path = os.path.join(entry["directory"], entry["file"])
    if "/Unity/unity_" in path:
        with open(path, encoding="utf-8") as f:
            return UNITY_INCLUDE.findall(f.read())
    return [path]


def clang_arguments(entry, scratch):
    """The entry's compiler arguments for clang. gcc's precompiled header is no use to it: clang reads the header's
    text instead, through a header of the scratch folder (an -include of the header itself finds gcc's .gch beside
    it and fails on it)."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, i = [], 0
    while i < len(args):
        a = args[i]
        if a == "-include" and i + 1 < len(args) and args[i + 1].endswith("cmake_pch.hxx"):
            text = os.path.join(scratch, "pch-text.h")
            with open(text, "w", encoding="utf-8") as f:
                f.write(f'#include "{args[i + 1]}"\n')
            kept += ["-include", text]
            i += 2
            continue
        if a not in ("-Winvalid-pch", "-fpch-preprocess", "-Werror"):
            kept.append(a)
        i += 1
    return kept


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count(), help="clang-tidy processes at once")
    parser.add_argument("--build", default=os.path.join(TOP, "build"), help="build tree (default: build)")
    parser.add_argument("patterns", nargs="*", metavar="PATTERN", help="only entries with this in a source's path")
    opts = parser.parse_args()

    tidy = shutil.which("clang-tidy-14") or shutil.which("clang-tidy")
    database = os.path.join(opts.build, "compile_commands.json")
    if not tidy or not os.path.isfile(database):
        print(f"clang-tidy 14 or {database} missing (build first)", file=sys.stderr)
        return 2
    build = os.path.realpath(opts.build)
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)
    chosen = []
    for e in entries:
        sources = [s for s in sources_of(e) if s.startswith(TOP + "/") and not s.startswith(build + "/")]
        if sources and (not opts.patterns or any(p in s for p in opts.patterns for s in sources)):
            chosen.append(e)

    # Findings are shown in the project's own files only, not in the build tree's generated ones.
    folders = sorted(d for d in os.listdir(TOP) if os.path.isdir(os.path.join(TOP, d)) and not d.startswith(("build", ".")))
    header_filter = "^" + re.escape(TOP) + "/(" + "|".join(folders) + ")/"
    config = os.path.join(HERE, "checks.yaml")

    def run(entry):
        with tempfile.TemporaryDirectory() as db:
            arguments = clang_arguments(entry, db)
            with open(os.path.join(db, "compile_commands.json"), "w", encoding="utf-8") as f:
                json.dump([{"directory": entry["directory"], "file": entry["file"], "arguments": arguments}], f)
            r = subprocess.run([tidy, "-p", db, "--quiet", f"--config-file={config}", f"--header-filter={header_filter}",
                                "--extra-arg=-Wno-unknown-warning-option", entry["file"]],
                               capture_output=True, text=True, cwd=entry["directory"])
        return entry["file"], r.stdout

    findings = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for done, (name, out) in enumerate(pool.map(run, chosen), 1):
            for line in out.splitlines():
                m = FINDING.match(line)
                if m and not m[1].startswith(build + "/"):
                    path = os.path.relpath(m[1], TOP)
                    findings[(path, int(m[2]), int(m[3]), m[6])] = f"{path}:{m[2]}:{m[3]}: {m[4]}: {m[5]} [{m[6]}]"
            print(f"[{done}/{len(chosen)}] {os.path.relpath(name, build)}", file=sys.stderr, flush=True)

    for key in sorted(findings):
        print(findings[key])
    counts = collections.Counter(k[3] for k in findings)
    for check, n in counts.most_common():
        print(f"{n:6} {check}", file=sys.stderr)
    print(f"{len(findings)} findings in {len(chosen)} compile entries", file=sys.stderr)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
