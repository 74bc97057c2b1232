"""A short look at what morvane does: one log folded into a report.

Reads one of the shared system logs beside the checkout, or the small sample
log of this repository when they are absent, and prints the Markdown report
of its line templates, then its five rarest lines.
"""

import pathlib
import sys

import morvane

ROOT = pathlib.Path(__file__).resolve().parent.parent
SHARED_LOG = ROOT.parent / "shared" / "data" / "logs" / "OpenSSH_2k.log"
SAMPLE_LOG = ROOT / "scripts" / "sample.log"


def main():
    path = SHARED_LOG if SHARED_LOG.exists() else SAMPLE_LOG
    text = path.read_text(encoding="utf-8", errors="replace")
    print(f"# {path.name}: {len(text.splitlines())} lines, {len(text)} characters\n")
    print(morvane.process(text, "line", budget=60, format="markdown"))
    print()
    print(morvane.process(text, "line", pipeline="outliers | top(5)", format="markdown"))


if __name__ == "__main__":
    sys.exit(main())
