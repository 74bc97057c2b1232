"""The cost of the Python layer: process(text, "line") on 100 MB of the shared
logs through morvane._morvane, beside the C++ core's BM_Process on the same
text in the same run, and the peak memory of the call as a multiple of the
input size.

Then the shapes: inputs made of many tiny items, the shared logs and a large
JSON document, each call in a fresh interpreter. Peak resident memory beyond
the built input, as a multiple of the input's UTF-8 size, and time as a
multiple of a plain Python pass over the same input in the same run
(str.splitlines() for text, orjson.loads() for JSON), each beside its target.

usage: python_bench.py PATH/TO/process_bench
"""

import json
import pathlib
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


def twitter_array(copies):
    once = (DATA / "json" / "twitter.json").read_text(encoding="utf-8")
    return "[" + ",".join([once] * copies) + "]"


def shape_input(name):
    """The text of one shape, made the same way in every interpreter."""
    if name == "line breaks only":
        return repeated_items("\n", 50 * MB)
    if name == '"a\\n"':
        return repeated_items("a\n", 50 * MB)
    if name == "[1,1,...]":
        return repeated_items("1", 20 * MB, "[", "]")
    if name == "[{},{},...]":
        return repeated_items("{}", 20 * MB, "[", "]")
    if name == '[{"a":1},...]':
        return repeated_items('{"a":1}', 20 * MB, "[", "]")
    if name == "shared logs":
        return logs_text(44 * MB)
    if name == "twitter.json x40":
        return twitter_array(40)
    raise ValueError(name)


TEXT_CALLS = ["process", "discover", "cost_preview"]
# (shape, input format, calls, peak target per call, time target per call or None)
SHAPES = [
    ("line breaks only", "line", TEXT_CALLS, (24, 24, 24), (2, 2, 3)),
    ('"a\\n"', "line", TEXT_CALLS, (12, 12, 12), (2, 2, 3)),
    ("[1,1,...]", "json", TEXT_CALLS, (12, 12, 12), (2, 2, 3)),
    ("[{},{},...]", "json", TEXT_CALLS, (12, 12, 12), (2, 2, 3)),
    ('[{"a":1},...]', "json", TEXT_CALLS, (12, 12, 12), (2, 2, 3)),
    ("shared logs", "line", ["process", "cost_preview"], (3, 4), (None, None)),
    ("twitter.json x40", "json", TEXT_CALLS, (3, 3, 4), (None, None, None)),
]

# One call in a fresh interpreter: the peak is read from VmHWM after the
# kernel's peak was reset to the resident size of the built input; the call
# and the baseline then run once more and the faster of each counts.
SHAPE_CALL = """
import os, sys, time
sys.path[:0] = {path!r}
import orjson, python_bench, morvane

def status(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024

text = python_bench.shape_input({shape!r})
call = getattr(morvane, {call!r})
kwargs = dict(budget=80) if {call!r} == "process" else {{}}
baseline = text.splitlines if {fmt!r} != "json" else lambda: orjson.loads(text)
call("[1]" if {fmt!r} == "json" else "warm up", {fmt!r})
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
before = status("VmRSS")
seconds = float("inf")
for round in range(2):
    start = time.perf_counter()
    call(text, {fmt!r}, **kwargs)
    seconds = min(seconds, time.perf_counter() - start)
    if round == 0:
        peak = status("VmHWM")
base = float("inf")
for _ in range(2):
    start = time.perf_counter()
    baseline()
    base = min(base, time.perf_counter() - start)
print((peak - before) / len(text.encode()), seconds, base, len(text.encode()))
"""


def shape_call(shape, fmt, call):
    code = SHAPE_CALL.format(path=sys.path, shape=shape, call=call, fmt=fmt)
    out = subprocess.run([sys.executable, "-c", code], check=True, capture_output=True, text=True,
                         cwd=pathlib.Path(__file__).parent).stdout
    peak, seconds, base, size = out.split()
    return float(peak), float(seconds), float(base), int(size)


def met(value, target):
    if target is None:
        return ""
    return "met" if value <= target else "MISSED"


def shapes_table():
    print("== python: shapes, each call in a fresh interpreter")
    print(f"{'input':18} {'call':13} {'MB':>5} {'peak/input':>10} {'target':>6} {'':6}"
          f" {'ms':>8} {'base ms':>8} {'time/base':>9} {'target':>6}")
    for shape, fmt, calls, peak_targets, time_targets in SHAPES:
        for call, peak_target, time_target in zip(calls, peak_targets, time_targets):
            peak, seconds, base, size = shape_call(shape, fmt, call)
            ratio = seconds / base
            time_goal = f"{time_target:6}" if time_target is not None else f"{'-':>6}"
            print(f"{shape:18} {call:13} {size / MB:5.0f} {peak:9.1f}x {peak_target:5}x {met(peak, peak_target):6}"
                  f" {seconds * 1000:8.0f} {base * 1000:8.0f} {ratio:8.2f}x {time_goal}"
                  f" {met(ratio, time_target)}", flush=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if not LOGS.is_dir():
        sys.exit(f"benchmark data missing: {LOGS}")
    text = logs_text(100 * MIB)
    morvane.process("warm up", "line")
    # Alternate the two so that a change in machine load hits both alike;
    # the best round of each counts.
    py = core = py_small = core_small = float("inf")
    for _ in range(ROUNDS):
        py = min(py, python_seconds(text))
        core = min(core, core_seconds(sys.argv[1], "BM_Process"))
        py_small = min(py_small, python_small_seconds())
        core_small = min(core_small, core_seconds(sys.argv[1], "BM_ProcessSmall", "0.5s"))
    print(f"== python: process(text, \"line\") on {len(text.encode()) / MIB:.0f} MiB of logs")
    print(f"core (C++ process)       {core * 1000:9.1f} ms   1.000")
    print(f"Python morvane.process   {py * 1000:9.1f} ms   {py / core:.3f}  "
          f"(overhead {100 * (py / core - 1):+.1f}%)")
    print(f"peak memory of the call  {peak_memory_ratio():.2f} x the input size")
    print("== python: process on a two-line text, per call")
    print(f"core (C++ process)       {core_small * 1e6:9.2f} us   1.000")
    print(f"Python morvane.process   {py_small * 1e6:9.2f} us   {py_small / core_small:.3f}")
    shapes_table()


if __name__ == "__main__":
    main()
