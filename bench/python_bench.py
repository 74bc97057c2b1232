"""The cost of the Python layer: process(text, "line") on 100 MB of the shared
logs through morvane._morvane, beside the C++ core's BM_Process on the same
text in the same run, and the peak memory of the call as a multiple of the
input size.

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
LOGS = ROOT.parent / "shared" / "data" / "logs"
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


if __name__ == "__main__":
    main()
