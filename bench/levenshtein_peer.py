"""Times RapidFuzz's Levenshtein distance on the pairs of textan_bench.

Usage: levenshtein_peer.py LOGS_DIR SAMPLE QUERIES
Builds the same sample of log lines as the C++ benchmark (SAMPLE lines spread
evenly over the 16 logs), takes every pair (query, line) for the first
QUERIES lines, and prints "<ns per pair, one extract call per query>
<ns per pair, one distance call per pair>
<sum of distances>" on one line.
"""
import os
import sys
import time

from rapidfuzz.distance import Levenshtein
from rapidfuzz.process import extract


def sample_lines(logs_dir, count):
    text = ""
    for name in sorted(os.listdir(logs_dir)):
        if not name.endswith(".log"):
            continue
        with open(os.path.join(logs_dir, name), "rb") as f:
            once = f.read().decode("utf-8")
        text += once
        if once and not once.endswith("\n"):
            text += "\n"
    lines = text.split("\n")[:-1]
    lines = [l[:-1] if l.endswith("\r") else l for l in lines]
    return [lines[j * len(lines) // count] for j in range(count)]


def main():
    logs_dir, sample, queries = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    lines = sample_lines(logs_dir, sample)
    pairs = len(lines) * queries

    # One call per query runs the whole row inside RapidFuzz.
    start = time.perf_counter()
    row_total = 0
    for q in lines[:queries]:
        row = extract(q, lines, scorer=Levenshtein.distance, limit=None)
        row_total += sum(score for _, score, _ in row)
    row_ns = (time.perf_counter() - start) * 1e9 / pairs

    start = time.perf_counter()
    total = 0
    for q in lines[:queries]:
        for l in lines:
            total += Levenshtein.distance(q, l)
    loop_ns = (time.perf_counter() - start) * 1e9 / pairs

    assert total == row_total
    print(f"{row_ns:.3f} {loop_ns:.3f} {total}")


if __name__ == "__main__":
    main()
