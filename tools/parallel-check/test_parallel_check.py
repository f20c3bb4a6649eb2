#!/usr/bin/env python3
"""Cases of the parallel check: small trees with a planted region, and a copy of this checkout's sources with one."""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "parallel-check.py")
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
from checkcases import run_check, write  # noqa: E402
WHY = "opens a team without Ky::Parallel::Worth in its if clause or a Ky::Parallel::Team size"


def run(root):
    return run_check(SCRIPT, root)


class SmallTrees(unittest.TestCase):
    # Each case: the files of the tree, the exit status and the fault lines expected (exactly).
    CASES = [
        ("a region with the policy's clause",
         {"core/a/src/A.cpp": "void f(long n) {\n#pragma omp parallel for schedule(static) if (Parallel::Worth(n, 8))\n"
                              "    for (long i = 0; i < n; ++i) {}\n}\n"}, 0, []),
        ("the clause on a continuation line, spelt with Ky::",
         {"core/a/src/A.cpp": "#pragma omp parallel for schedule(static) reduction(+ : s) \\\n"
                              "    if (Ky::Parallel::Worth(n, kThreshold))\n"}, 0, []),
        ("a region without a clause",
         {"core/a/src/A.cpp": "void f() {\n#pragma omp parallel for schedule(static)\n    for (;;) {}\n}\n"}, 1,
         [f'core/a/src/A.cpp:2: "#pragma omp parallel for schedule(static)" {WHY}']),
        ("a clause of its own",
         {"ui/b/src/B.cpp": "  #  pragma omp parallel if (n > 1024)\n"}, 1,
         [f'ui/b/src/B.cpp:1: "#  pragma omp parallel if (n > 1024)" {WHY}']),
        ("the policy's name in another clause only",
         {"hlr/src/C.h": "#pragma omp parallel num_threads(Ky::Parallel::Worth(n, 2) ? 4 : 1)\n"}, 1,
         [f'hlr/src/C.h:1: "#pragma omp parallel num_threads(Ky::Parallel::Worth(n, 2) ? 4 : 1)" {WHY}']),
        ("sections and a plain region are regions too",
         {"mesh/src/D.cpp": "#pragma omp parallel sections num_threads(2)\n{\n}\n#pragma omp parallel\n{\n}\n"}, 1,
         [f'mesh/src/D.cpp:1: "#pragma omp parallel sections num_threads(2)" {WHY}',
          f'mesh/src/D.cpp:4: "#pragma omp parallel" {WHY}']),
        ("a team sized by Team",
         {"core/a/src/E.cpp": "    const int team = Ky::Parallel::Team(n, kShare, 4);\n"
                              "#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)\n"}, 0, []),
        ("a team last set from somewhere else",
         {"core/a/src/E.cpp": "    int team = Parallel::Team(n, kShare);\n    team = omp_get_max_threads();\n"
                              "#pragma omp parallel for num_threads(team) if (team > 1)\n"}, 1,
         [f'core/a/src/E.cpp:3: "#pragma omp parallel for num_threads(team) if (team > 1)" {WHY}']),
        ("a team size without its clause",
         {"core/a/src/E.cpp": "    const int team = Parallel::Team(n, kShare);\n#pragma omp parallel for num_threads(team)\n"},
         1, [f'core/a/src/E.cpp:2: "#pragma omp parallel for num_threads(team)" {WHY}']),
        ("worksharing, simd and comments open no team",
         {"core/a/src/F.cpp": "#pragma omp for schedule(static)\n#pragma omp simd\n#pragma omp single\n"
                              "// #pragma omp parallel for\n"}, 0, []),
        ("tests, benchmarks, fuzz targets, fixtures and the build folder are not looked at",
         {"core/a/tests/T.cpp": "#pragma omp parallel\n", "core/a/benchmarks/B.cpp": "#pragma omp parallel\n",
          "core/a/fuzz/Z.cpp": "#pragma omp parallel\n", "testing/X.cpp": "#pragma omp parallel\n",
          "build/gen/G.cpp": "#pragma omp parallel\n", "build-asan/gen/G.cpp": "#pragma omp parallel\n"}, 0, []),
        ("a folder named build below the top is looked at",
         {"core/a/src/build/G.cpp": "#pragma omp parallel\n"}, 1,
         [f'core/a/src/build/G.cpp:1: "#pragma omp parallel" {WHY}']),
    ]

    def tree(self, files):
        root = tempfile.mkdtemp(prefix="parallel-check-")
        self.addCleanup(shutil.rmtree, root)
        for rel, text in files.items():
            write(root, rel, text)
        return root

    def test_cases(self):
        for name, files, status, faults in self.CASES:
            with self.subTest(name):
                code, out = run(self.tree(files))
                self.assertEqual(code, status, out)
                self.assertEqual(out.splitlines()[:-1] if status == 0 else out.splitlines(), faults)

    def test_missing_tree(self):
        code, _ = run(os.path.join(tempfile.gettempdir(), "parallel-check-no-such-tree"))
        self.assertEqual(code, 2)


class ThisCheckout(unittest.TestCase):
    def test_passes_as_it_is(self):
        code, out = run(TOP)
        self.assertEqual(code, 0, out)

    def test_planted_region_is_named(self):
        root = tempfile.mkdtemp(prefix="parallel-check-tree-")
        self.addCleanup(shutil.rmtree, root)
        for top in ("core", "hlr"):
            shutil.copytree(os.path.join(TOP, top), os.path.join(root, top),
                            ignore=shutil.ignore_patterns("tests", "benchmarks", "fuzz"))
        self.assertEqual(run(root)[0], 0)
        planted = os.path.join(root, "core", "geometry", "src", "PointGridMesh.cpp")
        with open(planted, encoding="utf-8") as f:
            lines = f.read().split("\n")
        at = next(i for i, line in enumerate(lines) if "#pragma omp parallel for" in line)
        lines[at] = "#pragma omp parallel for schedule(static)"
        with open(planted, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        code, out = run(root)
        self.assertEqual(code, 1, out)
        self.assertEqual(out.splitlines(),
                         [f'core/geometry/src/PointGridMesh.cpp:{at + 1}: "#pragma omp parallel for schedule(static)" {WHY}'])


if __name__ == "__main__":
    unittest.main()
