#!/usr/bin/env python3
"""Cases of the layout check: small git trees with this checkout's .clang-format and a planted file."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "format-check.sh")
TOP = os.path.dirname(os.path.dirname(HERE))

LAID_OUT = "int Twice(int x)\n{\n    return 2 * x;\n}\n"
CRAMPED = "int Twice(int x) {return 2*x;}\n"


def write(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run(root):
    r = subprocess.run([SCRIPT, "--root", root, "--jobs", "2"], capture_output=True, text=True)
    return r.returncode, r.stdout


class SmallTrees(unittest.TestCase):
    # Each case: the files committed besides .clang-format, the files written after (not yet added; those under
    # build/ are ignored by git), the exit status and the files named (exactly).
    CASES = [
        ("laid out tree", {"src/Twice.cpp": LAID_OUT, "include/Twice.h": "#pragma once\nint Twice(int x);\n"}, {},
         0, []),
        ("a committed source that differs", {"src/Twice.cpp": CRAMPED, "src/Fine.cpp": LAID_OUT}, {}, 1,
         ["src/Twice.cpp"]),
        ("a new header not yet added that differs", {"src/Twice.cpp": LAID_OUT},
         {"include/Twice.h": "#pragma once\nint  Twice(int x);\n"}, 1, ["include/Twice.h"]),
        ("build trees and data files are not looked at", {"src/Twice.cpp": LAID_OUT, "fuzz/seeds/one": CRAMPED},
         {"build/gen/Moc.cpp": CRAMPED, "build-asan/Moc.cpp": CRAMPED}, 0, []),
        ("a .clang-format clang-format cannot read", {".clang-format": "BasedOnStyle: Nope\n",
                                                      "src/Twice.cpp": LAID_OUT}, {}, 2, []),
    ]

    def test_cases(self):
        for name, committed, added_after, status, named in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                subprocess.run(["git", "init", "-q", root], check=True)
                shutil.copy(os.path.join(TOP, ".clang-format"), root)
                shutil.copy(os.path.join(TOP, ".gitignore"), root)
                write(root, committed)
                subprocess.run(["git", "-C", root, "add", "-A"], check=True)
                write(root, added_after)
                code, out = run(root)
                self.assertEqual(code, status, out)
                self.assertEqual([line.split(":")[0] for line in out.splitlines()], named)


if __name__ == "__main__":
    if shutil.which("git") is None:
        sys.exit(77)
    unittest.main()
