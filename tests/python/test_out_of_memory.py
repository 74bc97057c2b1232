"""Running out of memory in a call raises MemoryError and the interpreter
goes on, in the main thread and in threads that never called before."""

import os
import subprocess
import sys

import pytest

# Each call runs under an address-space limit a little above what the process
# maps, so it runs out of memory somewhere in its work; the limits step
# through the range where that point moves across the analysis. Every call
# but the first runs in a thread of its own, whose per-thread storage nothing
# has set up yet.
CHILD = """
import resource, threading, morvane

line = "2024-01-01 10:00:00 " * 52_429  # one line of 1 MiB

def mapped():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[0]) * resource.getpagesize()

def attempt(room_mib):
    resource.setrlimit(resource.RLIMIT_AS, (mapped() + room_mib * 2**20, resource.RLIM_INFINITY))
    try:
        morvane.discover(line, "line")
        outcome = "ok"
    except MemoryError:
        outcome = "MemoryError"
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    print(room_mib, outcome, flush=True)

ROOMS = range(4, 92, 4)
attempt(ROOMS[0])
for room in ROOMS[1:]:
    thread = threading.Thread(target=attempt, args=(room,))
    thread.start()
    thread.join()
print("still running")
"""


@pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="needs /proc")
def test_out_of_memory_raises_memory_error_and_the_interpreter_goes_on():
    run = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    *outcomes, last = run.stdout.splitlines()
    assert last == "still running"
    assert [int(line.split()[0]) for line in outcomes] == list(range(4, 92, 4))
    assert {line.split()[1] for line in outcomes} <= {"MemoryError", "ok"}
    assert outcomes[0].endswith("MemoryError"), "the smallest room must run out"
