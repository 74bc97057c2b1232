"""The cost of the Python layer: process(text, "line") on 100 MB of the shared
logs through morvane._morvane, beside the C++ core's BM_Process on the same
text in the same run, and the peak memory of the call as a multiple of the
input size.

Then the shapes: inputs made of many tiny items, the shared logs and a large
JSON document, and inputs that make many groups, each call in a fresh
interpreter. Peak resident memory beyond the built input and twice the report
(the core's text and the Python str made from it), as a multiple of the
input's UTF-8 size, and time as a multiple of a plain Python pass over the
same input in the same run (str.splitlines() for text, orjson.loads() for
JSON), each beside its target, and each as RATIO lines for the targets table.

usage: python_bench.py PATH/TO/process_bench [--case SUBSTRING]
       python_bench.py --shapes-only [--case SUBSTRING]

--shapes-only runs the shapes alone; --case keeps the shapes rows whose name
holds SUBSTRING (such as "unique_lines/process" or ":outliers").
"""

import argparse
import json
import pathlib
import random
import re
import subprocess
import sys
import time

import morvane

MIB = 1024 * 1024
ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT.parent / "shared" / "data"
LOGS = DATA / "logs"
ROUNDS = 5


def logs_text(min_bytes):
    """The text of the C++ benchmarks' logs_text: every .log in name order,
    each ending with a line break, repeated until min_bytes is reached."""
    once = b""
    for path in sorted(LOGS.glob("*.log")):
        data = path.read_bytes()
        once += data if data.endswith(b"\n") or not data else data + b"\n"
    copies = max(1, -(-min_bytes // len(once)))
    return b"".join([once] * copies).decode("utf-8")


def python_seconds(text):
    start = time.perf_counter()
    morvane.process(text, "line")
    return time.perf_counter() - start


SMALL = "connect from 10.0.0.1\ndisk full\n"
SMALL_CALLS = 20000


def python_small_seconds():
    start = time.perf_counter()
    for _ in range(SMALL_CALLS):
        morvane.process(SMALL, "line")
    return (time.perf_counter() - start) / SMALL_CALLS


def core_seconds(program, name, min_time="1x"):
    out = subprocess.run(
        [program, f"--benchmark_filter=^{name}$", f"--benchmark_min_time={min_time}",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return min(b["real_time"] * scale[b["time_unit"]] for b in runs)


def peak_memory_ratio():
    """Measured in a fresh interpreter so that nothing else has raised the peak."""
    code = f"""
import resource, sys
sys.path[:0] = {sys.path!r}
import python_bench, morvane
text = python_bench.logs_text(100 * python_bench.MIB)
morvane.process("warm up", "line")
with open("/proc/self/statm") as f:
    before = int(f.read().split()[1]) * resource.getpagesize()
morvane.process(text, "line")
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
print((peak - before) / len(text.encode()))
"""
    out = subprocess.run([sys.executable, "-c", code], check=True, capture_output=True, text=True,
                         cwd=pathlib.Path(__file__).parent).stdout
    return float(out)


# ---- Shapes ---------------------------------------------------------------

MB = 1000 * 1000


def repeated_items(item, size, opening="", closing=""):
    """item repeated until the text reaches size bytes (JSON items joined by commas)."""
    if opening:
        count = max(1, (size - 2) // (len(item) + 1))
        return opening + ",".join([item] * count) + closing
    return item * max(1, size // len(item))


def numbered_items(pattern, size, separator=""):
    """pattern % 0, pattern % 1, ... joined by separator until size bytes."""
    items, total, i = [], 0, 0
    while total < size:
        items.append(pattern % i)
        total += len(items[-1]) + len(separator)
        i += 1
    return separator.join(items)


def twitter_array(size):
    once = (DATA / "json" / "twitter.json").read_text(encoding="utf-8")
    return "[" + ",".join([once] * -(-size // len(once.encode()))) + "]"


def hdfs_like(size):
    """HDFS_2k.log repeated to size bytes, every block id replaced by a fresh
    one drawn from a fixed seed, so that hardly any two lines share one."""
    once = (LOGS / "HDFS_2k.log").read_text(encoding="utf-8")
    rng = random.Random(2000)
    return re.sub(r"blk_-?[0-9]+", lambda _: f"blk_{'-' if rng.getrandbits(1) else ''}{rng.getrandbits(63)}",
                  once * -(-size // len(once.encode())))


# name -> the text of that input at a given size in bytes, made the same way
# in every interpreter
INPUTS = {
    "line_breaks": lambda size: repeated_items("\n", size),
    "a_lines": lambda size: repeated_items("a\n", size),
    "unique_lines": lambda size: numbered_items("w%07dq x\n", size),
    "hdfs_like": hdfs_like,
    "ab_one_line": lambda size: repeated_items("ab ", size),
    "shared_logs": logs_text,
    "ones": lambda size: repeated_items("1", size, "[", "]"),
    "empty_objects": lambda size: repeated_items("{}", size, "[", "]"),
    "a_objects": lambda size: repeated_items('{"a":1}', size, "[", "]"),
    "key_per_object": lambda size: "[" + numbered_items('{"k%d":1}', size - 2, ",") + "]",
    "twitter_array": twitter_array,
}

# (input, MB, input format, call, pipeline, budget, peak target, time target or None);
# budget only for process
SHAPES = [
    ("line_breaks", 50, "line", "process", None, 80, 24, 2),
    ("line_breaks", 50, "line", "discover", None, None, 24, 2),
    ("line_breaks", 50, "line", "cost_preview", None, None, 24, 3),
    ("a_lines", 50, "line", "process", None, 80, 12, 2),
    ("a_lines", 50, "line", "discover", None, None, 12, 2),
    ("a_lines", 50, "line", "cost_preview", None, None, 12, 3),
    ("ones", 20, "json", "process", None, 80, 12, 2),
    ("ones", 20, "json", "discover", None, None, 12, 2),
    ("ones", 20, "json", "cost_preview", None, None, 12, 3),
    ("empty_objects", 20, "json", "process", None, 80, 12, 2),
    ("empty_objects", 20, "json", "discover", None, None, 12, 2),
    ("empty_objects", 20, "json", "cost_preview", None, None, 12, 3),
    ("a_objects", 20, "json", "process", None, 80, 12, 2),
    ("a_objects", 20, "json", "discover", None, None, 12, 2),
    ("a_objects", 20, "json", "cost_preview", None, None, 12, 3),
    ("shared_logs", 44, "line", "process", None, 80, 3, None),
    ("shared_logs", 44, "line", "cost_preview", None, None, 4, None),
    ("twitter_array", 25, "json", "process", None, 80, 3, None),
    ("twitter_array", 25, "json", "discover", None, None, 3, None),
    ("twitter_array", 25, "json", "cost_preview", None, None, 4, None),
    # many groups, or many tiny entries in one
    ("unique_lines", 20, "line", "process", None, 80, 12, 4),
    ("unique_lines", 20, "line", "process", None, None, 12, None),
    ("unique_lines", 20, "line", "cost_preview", None, None, 12, 5),
    ("hdfs_like", 20, "line", "process", None, 80, 6, 4),
    ("a_lines", 20, "line", "process", "outliers", 80, 24, 5),
    ("a_lines", 20, "line", "process", "similar(0.3)", 80, 12, 5),
    ("line_breaks", 20, "line", "process", "group_by(slot[0])", 80, 24, 4),
    ("line_breaks", 20, "line", "process", "outliers", 80, 32, 5),
    ("ab_one_line", 6, "line", "discover", None, None, 48, None),
    ("ab_one_line", 6, "line", "process", None, 80, 16, 4),
    ("ones", 20, "json", "process", "group_by(.a)", 80, 12, 4),
    ("key_per_object", 2, "json", "process", "schemas", 80, 16, None),
    ("key_per_object", 2, "json", "process", None, 80, 16, None),
]

# One call in a fresh interpreter: the peak is read from VmHWM after the
# kernel's peak was reset to the resident size of the built input, and the
# report is taken out of it twice (the core's text and the Python str made
# from it); the call and the baseline then run once more and the faster of
# each counts.
SHAPE_CALL = """
import os, sys, time
sys.path[:0] = {path!r}
import orjson, python_bench, morvane

def status(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024

text = python_bench.INPUTS[{shape!r}]({size!r})
call = getattr(morvane, {call!r})
kwargs = {kwargs!r}
baseline = text.splitlines if {fmt!r} != "json" else lambda: orjson.loads(text)
call("[1]" if {fmt!r} == "json" else "warm up", {fmt!r})
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
before = status("VmRSS")
seconds = float("inf")
for round in range(2):
    start = time.perf_counter()
    report = call(text, {fmt!r}, **kwargs)
    seconds = min(seconds, time.perf_counter() - start)
    if round == 0:
        peak = status("VmHWM")
        report_size = len(report.encode())
    del report
base = float("inf")
for _ in range(2):
    start = time.perf_counter()
    baseline()
    base = min(base, time.perf_counter() - start)
size = len(text.encode())
print((peak - before - 2 * report_size) / size, seconds, base, size)
"""


def shape_call(shape, size, fmt, call, kwargs):
    code = SHAPE_CALL.format(path=sys.path, shape=shape, size=size, call=call, fmt=fmt, kwargs=kwargs)
    out = subprocess.run([sys.executable, "-c", code], check=True, capture_output=True, text=True,
                         cwd=pathlib.Path(__file__).parent).stdout
    peak, seconds, base, size = out.split()
    return float(peak), float(seconds), float(base), int(size)


def met(value, target):
    if target is None:
        return ""
    return "met" if value <= target else "MISSED"


def case_name(shape, call, pipeline, budget):
    """The name of one row in the RATIO lines, e.g. "a_lines/process:outliers"."""
    parts = [call]
    if pipeline:
        parts.append(pipeline.replace(" ", ""))
    if call == "process" and budget is None:
        parts.append("no_budget")
    return f"{shape}/{':'.join(parts)}"


# A peak under the table's resolution (the call reused memory that was
# already resident) counts as this much in the RATIO lines.
PEAK_FLOOR = 0.1


def shapes_table(case_filter):
    """Each row beside its target, then the RATIO lines of the targets table:
    target over figure, so that 1.0 or more is met."""
    print("== python: shapes, each call in a fresh interpreter; peak beyond the input and twice the report")
    print(f"{'case':42} {'MB':>5} {'peak/input':>10} {'target':>6} {'':6}"
          f" {'ms':>8} {'base ms':>8} {'time/base':>9} {'target':>6}")
    for shape, mb, fmt, call, pipeline, budget, peak_target, time_target in SHAPES:
        name = case_name(shape, call, pipeline, budget)
        if case_filter and case_filter not in name:
            continue
        kwargs = {k: v for k, v in dict(pipeline=pipeline, budget=budget).items() if v is not None}
        peak, seconds, base, size = shape_call(shape, mb * MB, fmt, call, kwargs)
        ratio = seconds / base
        time_goal = f"{time_target:5}x" if time_target is not None else f"{'-':>6}"
        print(f"{name:42} {size / MB:5.0f} {peak:9.1f}x {peak_target:5}x {met(peak, peak_target):6}"
              f" {seconds * 1000:8.0f} {base * 1000:8.0f} {ratio:8.2f}x {time_goal} {met(ratio, time_target)}")
        print(f"RATIO shape_peak/{name} {peak_target / max(peak, PEAK_FLOOR):.3f}")
        if time_target is not None:
            print(f"RATIO shape_time/{name} {time_target / ratio:.3f}")
        sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("process_bench", nargs="?")
    parser.add_argument("--shapes-only", action="store_true")
    parser.add_argument("--case")
    args = parser.parse_args()
    if args.process_bench is None and not args.shapes_only:
        sys.exit(__doc__)
    if not LOGS.is_dir():
        sys.exit(f"benchmark data missing: {LOGS}")
    if args.shapes_only:
        shapes_table(args.case)
        return
    text = logs_text(100 * MIB)
    morvane.process("warm up", "line")
    # Alternate the two so that a change in machine load hits both alike;
    # the best round of each counts.
    py = core = py_small = core_small = float("inf")
    for _ in range(ROUNDS):
        py = min(py, python_seconds(text))
        core = min(core, core_seconds(args.process_bench, "BM_Process"))
        py_small = min(py_small, python_small_seconds())
        core_small = min(core_small, core_seconds(args.process_bench, "BM_ProcessSmall", "0.5s"))
    print(f"== python: process(text, \"line\") on {len(text.encode()) / MIB:.0f} MiB of logs")
    print(f"core (C++ process)       {core * 1000:9.1f} ms   1.000")
    print(f"Python morvane.process   {py * 1000:9.1f} ms   {py / core:.3f}  "
          f"(overhead {100 * (py / core - 1):+.1f}%)")
    print(f"peak memory of the call  {peak_memory_ratio():.2f} x the input size")
    print("== python: process on a two-line text, per call")
    print(f"core (C++ process)       {core_small * 1e6:9.2f} us   1.000")
    print(f"Python morvane.process   {py_small * 1e6:9.2f} us   {py_small / core_small:.3f}")
    shapes_table(args.case)


if __name__ == "__main__":
    main()
