#!/usr/bin/env python3
"""Cases of the layer check: small trees with a planted include, and a copy of this checkout's core with one."""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "layer-check.py")
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
from checkcases import run_check, write  # noqa: E402

LAYERS = "# lowest first\nbase\nmiddle\ntop\n"


def run(root):
    return run_check(SCRIPT, root)


class SmallTrees(unittest.TestCase):
    # Each case: the files it adds to a clean three-layer tree, the extra layers-file lines, the exit status
    # and the fault lines expected (exactly).
    CASES = [
        ("clean tree", {}, "", 0, []),
        ("quoted include of a later layer's header",
         {"core/base/src/Low.cpp": '#include <vector>\n\n#include "kytop/Top.h"\n'}, "", 1,
         ['core/base/src/Low.cpp:3: base includes "kytop/Top.h" of top, a later layer']),
        ("bracketed include in a public header",
         {"core/middle/include/kymiddle/Up.h": "#pragma once\n#include <kytop/Top.h>\n"}, "", 1,
         ['core/middle/include/kymiddle/Up.h:2: middle includes "kytop/Top.h" of top, a later layer']),
        ("relative path into a later layer's sources",
         {"core/base/src/Rel.cpp": '// reaches over\n  #  include "../../top/src/TopPrivate.h"\n'}, "", 1,
         ['core/base/src/Rel.cpp:2: base includes "../../top/src/TopPrivate.h" of top, a later layer']),
        ("includes down the order and from outside core are fine",
         {"core/top/src/Fine.cpp": '#include "kybase/Base.h"\n#include "kymiddle/Middle.h"\n#include <map>\n'},
         "", 0, []),
        ("tests, benchmarks and fuzz targets are not looked at",
         {"core/base/tests/LowTest.cpp": '#include "kytop/Top.h"\n',
          "core/base/benchmarks/LowBench.cpp": '#include "kytop/Top.h"\n',
          "core/base/fuzz/LowFuzz.cpp": '#include "kytop/Top.h"\n'}, "", 0, []),
        ("an allowed edge passes",
         {"core/base/src/Low.cpp": '#include "kytop/Top.h"\n'}, "allow base -> top\n", 0, []),
        ("an allowance nothing uses fails", {}, "allow middle -> top\n", 1,
         ['core/layers.txt:5: "allow middle -> top" is no longer needed: remove it']),
        ("an allowance covers its own edge only",
         {"core/base/src/Low.cpp": '#include "kymiddle/Middle.h"\n#include "kytop/Top.h"\n'},
         "allow base -> top\n", 1,
         ['core/base/src/Low.cpp:1: base includes "kymiddle/Middle.h" of middle, a later layer']),
    ]

    def tree(self, files, extra):
        root = tempfile.mkdtemp(prefix="layer-check-")
        self.addCleanup(shutil.rmtree, root)
        write(root, "core/layers.txt", LAYERS + extra)
        for layer in ("base", "middle", "top"):
            write(root, f"core/{layer}/include/ky{layer}/{layer.capitalize()}.h", "#pragma once\n")
            write(root, f"core/{layer}/src/{layer.capitalize()}.cpp", f'#include "ky{layer}/{layer.capitalize()}.h"\n')
        write(root, "core/top/src/TopPrivate.h", "#pragma once\n")
        for rel, text in files.items():
            write(root, rel, text)
        return root

    def test_cases(self):
        for name, files, extra, status, faults in self.CASES:
            with self.subTest(name):
                code, out = run(self.tree(files, extra))
                self.assertEqual(code, status, out)
                self.assertEqual([line for line in out.splitlines() if not line.startswith("layer-check:")], faults)

    def test_unreadable_layers_file(self):
        for extra in ("allow top -> base\n", "Base Layer\n", "allow base -> nowhere\n"):
            with self.subTest(extra):
                code, _ = run(self.tree({}, extra))
                self.assertEqual(code, 2)


class ThisCheckout(unittest.TestCase):
    def copy(self):
        root = tempfile.mkdtemp(prefix="layer-check-core-")
        self.addCleanup(shutil.rmtree, root)
        core = os.path.join(TOP, "core")
        os.makedirs(os.path.join(root, "core"))
        shutil.copy(os.path.join(core, "layers.txt"), os.path.join(root, "core", "layers.txt"))
        for layer in sorted(os.listdir(core)):
            for sub in ("src", "include"):
                if os.path.isdir(os.path.join(core, layer, sub)):
                    shutil.copytree(os.path.join(core, layer, sub), os.path.join(root, "core", layer, sub))
        return root

    def test_passes_as_it_is(self):
        code, out = run(TOP)
        self.assertEqual(code, 0, out)

    def test_planted_back_edge_is_named(self):
        root = self.copy()
        self.assertEqual(run(root)[0], 0)
        planted = os.path.join(root, "core", "model", "src", "KymBody.cpp")
        with open(planted, encoding="utf-8") as f:
            lines = f.read().split("\n")
        lines.insert(2, '#include "kyrender/KyvView.h"')
        with open(planted, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        code, out = run(root)
        self.assertEqual(code, 1, out)
        self.assertIn('core/model/src/KymBody.cpp:3: model includes "kyrender/KyvView.h" of render, a later layer',
                      out.splitlines())


if __name__ == "__main__":
    unittest.main()
