"""What the tests of the tree checks (layer-check, parallel-check) share: a check run over a tree, a tree's file."""
import os
import subprocess
import sys


def run_check(script, root):
    """The check's exit status and standard output over the tree at root."""
    r = subprocess.run([sys.executable, script, "--root", root], capture_output=True, text=True)
    return r.returncode, r.stdout


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
