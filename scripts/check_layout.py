#!/usr/bin/env python3
"""Fails on an include that goes against the layering of core/src.

Every quoted include in core/ is written from one of its roots: a layer of
core/src ("json/reader.h"), the public headers ("morvane/options.h") or, for
tests, benchmarks and fuzz targets, the shared helpers ("testing/..."). A layer
includes itself, the public headers and the layers it may use; the public
headers include only each other, and so does the Python binding. Benchmarks
and fuzz targets may also include the headers beside them by bare name.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Each layer and the layers below it that it may include.
MAY_USE = {
    "base": set(),
    "json": {"base"},
    "input": {"json", "base"},
    "words": {"base"},
    "pipeline": {"input", "json", "base"},
    "analyses": {"input", "words", "json", "base"},
    "discover": {"input", "words", "json", "base"},
    "report": {"analyses", "input", "words", "json", "base"},
    "api": {"report", "discover", "pipeline", "analyses", "input", "words", "json", "base"},
}
LAYERS = set(MAY_USE)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def allowed(path: pathlib.Path) -> tuple[set[str], bool]:
    """The roots a file may include from, and whether bare names beside it are allowed."""
    parts = path.relative_to(ROOT).parts
    if parts[:2] == ("core", "src"):
        layer = parts[2]
        return {layer, "morvane"} | MAY_USE[layer], False
    if parts[:2] == ("core", "include") or parts[:2] == ("bindings", "python"):
        return {"morvane"}, False
    if parts[0] == "core":  # testing/ and tests/
        return LAYERS | {"morvane", "testing"}, False
    return LAYERS | {"morvane", "testing"}, True  # bench/, fuzz/


def main() -> int:
    problems = []
    sources = [p for d in ("core", "bench", "fuzz", "bindings") for p in (ROOT / d).rglob("*")
               if p.suffix in (".h", ".cpp")]
    for path in sorted(sources):
        roots, bare_ok = allowed(path)
        for line_no, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            head, _, _ = target.partition("/")
            where = f"{path.relative_to(ROOT)}:{line_no}"
            if "/" not in target:
                if not (bare_ok and (path.parent / target).exists()):
                    problems.append(f'{where}: "{target}" is not written from a root')
            elif head not in LAYERS | {"morvane", "testing"}:
                problems.append(f'{where}: "{target}" is not written from a root')
            elif head not in roots:
                problems.append(f'{where}: "{target}" goes against the layering')
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
