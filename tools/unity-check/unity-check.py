#!/usr/bin/env python3
"""Parse every unity batch of a build tree (g++ -fsyntax-only) and print, for each batch that does not compile,
the ky_unity_alone() line for its first failing source, to add to cmake/KyUnityAlone.cmake. Re-run after adding
them: batches shift when a source leaves them.

    tools/unity-check/unity-check.py [build-dir] [--jobs N]
"""
import argparse, concurrent.futures, json, os, re, subprocess, sys

top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ap = argparse.ArgumentParser()
ap.add_argument("build", nargs="?", default=os.path.join(top, "build"))
ap.add_argument("--jobs", type=int, default=3)
args = ap.parse_args()
subprocess.run(["cmake", args.build], check=True, stdout=subprocess.DEVNULL)
batches = []
for e in json.load(open(os.path.join(args.build, "compile_commands.json"))):
    m = re.search(r"CMakeFiles/([^/]+)\.dir/Unity/unity_", e["file"])
    if m:
        out = e["command"].split(" -o ")[1].split()[0]
        batches.append((m[1], e["directory"], e["command"].replace(" -o " + out, " -fsyntax-only")))

def check(batch):
    target, cwd, command = batch
    r = subprocess.run(command, shell=True, cwd=cwd, capture_output=True, text=True)
    if r.returncode == 0:
        return None
    m = re.search(r"^(" + re.escape(top) + r"/[^:\n]+\.cpp):\d+:\d+: error", r.stderr, re.M)
    return f"ky_unity_alone({target} {os.path.relpath(m[1], top)})" if m else f"# {target}: {r.stderr[:300]}"

with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
    lines = [line for line in pool.map(check, batches) if line]
print("\n".join(lines) if lines else f"all {len(batches)} batches compile")
sys.exit(1 if lines else 0)
