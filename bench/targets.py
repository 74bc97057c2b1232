"""The targets table of a benchmark run: reads the "RATIO <name> <value>"
lines that the benchmark programs print (higher is better) and prints every
target beside its figure, met or not. A target measured on several inputs
("json_read_vs_rapidjson/twitter.json") has a row for each.

usage: targets.py RUN_OUTPUT
"""

import re
import sys

# name, target, what is measured
TARGETS = [
    ("templates_vs_word_split", 0.45, "template extraction on 100 MiB of logs, beside the word split"),
    ("process_line_vs_word_split", 0.30, 'process(text, "line") to the JSON report, beside the word split'),
    ("discover_lines_vs_word_split", 0.45, "discovery on 100 MiB of logs, beside the word split"),
    ("json_read_vs_rapidjson", 0.80, "reading, beside RapidJSON's DOM parse"),
    ("write_indented_vs_rapidjson", 1.0, "the templates report as indented JSON, beside RapidJSON's PrettyWriter"),
    ("write_compact_vs_rapidjson", 1.0, "compact writing of the 50 MiB document, beside RapidJSON's Writer"),
    ("schemas_first_fit_speedup", 25.0, "schema first fit on the 10k slice, beside plain first fit"),
    ("subtree_first_fit_speedup", 25.0, "subtree first fit on the 10k slice, beside plain first fit"),
    # python_bench's shapes give each row's target over its figure, both lower-is-better multiples
    ("shape_peak", 1.0, "peak memory of the call beyond its input and report, as a multiple of the input: target / figure"),
    ("shape_time", 1.0, "time of the call beside a plain Python pass over the input: target / figure"),
]


# A console's colour codes may come before a line's text.
RATIO_LINE = re.compile(r"RATIO (\S+) ([0-9.]+)$")


def read_ratios(path):
    ratios = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            found = RATIO_LINE.search(line.rstrip())
            if found:
                ratios[found.group(1)] = float(found.group(2))
    return ratios


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    ratios = read_ratios(sys.argv[1])
    rows = []
    for name, target, what in TARGETS:
        measured = [n for n in ratios if n == name or n.startswith(name + "/")]
        if not measured:
            rows.append((name, "-", f">= {target:g}", "not measured", what))
        for n in measured:
            rows.append((n, f"{ratios[n]:.3f}", f">= {target:g}", "met" if ratios[n] >= target else "NOT MET", what))
    widths = [max(len(r[i]) for r in rows + [("name", "value", "target", "", "")]) for i in range(4)]
    print("== targets (same-run ratios, higher is better)")
    print(f"{'name':<{widths[0]}}  {'value':>{widths[1]}}  {'target':>{widths[2]}}  {'':<{widths[3]}}  what")
    for r in rows:
        print(f"{r[0]:<{widths[0]}}  {r[1]:>{widths[1]}}  {r[2]:>{widths[2]}}  {r[3]:<{widths[3]}}  {r[4]}")


if __name__ == "__main__":
    main()
