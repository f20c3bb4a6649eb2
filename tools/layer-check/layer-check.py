#!/usr/bin/env python3
"""Fail on any include in core/<layer>/src or core/<layer>/include that reaches a later layer of core/layers.txt
(the layers, lowest first), unless the layers file allows that edge; name each such include by file and line. An
allowance that no include uses any more fails too, so that the list only shrinks. Tests, benchmarks and fuzz
targets are not looked at.

    tools/layer-check/layer-check.py [--root DIR] [--layers FILE]

--root is the source tree (default: this checkout); --layers defaults to DIR/core/layers.txt.
Exit status: 0 when every include keeps to the order, 1 when some do not, 2 when the layers file cannot be read.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
SCANNED = ("src", "include")
SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx")


def read_layers(path):
    """The layers in order and the allowed (from, to) edges; raises ValueError on a line it cannot read."""
    layers, allowed = [], {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            m = re.fullmatch(r"allow ([a-z]+) -> ([a-z]+)", line)
            if m:
                allowed[(m[1], m[2])] = number
            elif re.fullmatch(r"[a-z]+", line):
                layers.append(line)
            else:
                raise ValueError(f"{path}:{number}: cannot read \"{line}\"")
    for (a, b), number in allowed.items():
        if a not in layers or b not in layers or layers.index(b) <= layers.index(a):
            raise ValueError(f"{path}:{number}: \"allow {a} -> {b}\" does not name a layer and a later one")
    return layers, allowed


def layer_of(path, core, layers):
    """The layer whose src or include folder holds path, or None."""
    rel = os.path.relpath(path, core).split(os.sep)
    if len(rel) >= 3 and rel[0] in layers and rel[1] in SCANNED:
        return rel[0]
    return None


def resolve(header, including_dir, core, layers):
    """Where the compiler would find a quoted or bracketed include of core: beside the includer, then in each
    layer's include folder. None for headers from elsewhere (the standard library, Boost, the platform)."""
    for base in [including_dir] + [os.path.join(core, layer, "include") for layer in layers]:
        candidate = os.path.join(base, header)
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    return None


def check(root, layers_path):
    core = os.path.realpath(os.path.join(root, "core"))
    layers, allowed = read_layers(layers_path)
    used = set()
    faults = []
    count = 0
    for layer in layers:
        for scanned in SCANNED:
            top = os.path.join(core, layer, scanned)
            for folder, dirs, files in os.walk(top):
                dirs.sort()
                for name in sorted(files):
                    if not name.endswith(SOURCE_SUFFIXES):
                        continue
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        for number, line in enumerate(f, 1):
                            m = INCLUDE.match(line)
                            if not m:
                                continue
                            target = resolve(m[1], folder, core, layers)
                            owner = layer_of(target, core, layers) if target else None
                            if owner is None or owner == layer:
                                continue
                            count += 1
                            if layers.index(owner) < layers.index(layer):
                                continue
                            if (layer, owner) in allowed:
                                used.add((layer, owner))
                                continue
                            rel = os.path.relpath(path, root)
                            faults.append(f"{rel}:{number}: {layer} includes \"{m[1]}\" of {owner}, a later layer")
    for (a, b), number in sorted(allowed.items(), key=lambda e: e[1]):
        if (a, b) not in used:
            faults.append(f"{os.path.relpath(layers_path, root)}:{number}: \"allow {a} -> {b}\" is no longer "
                          "needed: remove it")
    return layers, count, faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(here)), help="the source tree")
    ap.add_argument("--layers", help="the layers file (default: ROOT/core/layers.txt)")
    args = ap.parse_args()
    layers_path = args.layers or os.path.join(args.root, "core", "layers.txt")
    try:
        layers, count, faults = check(args.root, layers_path)
    except (OSError, ValueError) as e:
        print(f"layer-check: {e}", file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer-check: {len(faults)} fault(s); order, lowest first: {' '.join(layers)}", file=sys.stderr)
        return 1
    print(f"layer-check: {count} includes between layers keep to the order {' '.join(layers)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
