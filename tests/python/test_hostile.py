"""Strange and hostile input: a result or a ValueError, never a crash or a leak."""

import gc

import pytest

from morvane import cost_preview, discover, process

HOSTILE = [
    ("", "line"),
    ("\0", "line"),
    ("a\0b\0\nc\0", "block"),
    ("\r", "line"),
    ("\r\r\n\r", "block"),
    ("\n" * 1000, "line"),
    ("x" * (10 * 1024 * 1024), "line"),
    ("[" * 100000, "json"),
    ("[" * 127 + "]" * 127, "json"),
    ('{"a":' * 5000, "json"),
    ('[{"a": 1e999}]', "json"),
    ('[{"a": "\\ud800"}]', "json"),
    ("\ufeff[1]", "json"),
    ("\u2028\u0085\u00a0 2024-01-01 10:00:00 x", "block"),
    ("(2024/01/01T10:00:00 a\n\tb", "block"),
    ("\U0001F600" * 1000, "line"),
    ("\u0301" * 100, "line"),
    ("%s%n%x {} {:?}", "line"),
]

PIPELINES = [None, "outliers", "similar(0.5)", "group_by(slot[0])", "group_by(slot[18446744073709551615])",
             "top(18446744073709551615)", "schemas", ".a[] | del(.b) | where(.c == 1)", "|||", "\0"]


def run(text, kind, pipeline):
    """Every service once; only ValueError may come out."""
    for call in (lambda: process(text, kind, pipeline=pipeline, budget=7),
                 lambda: process(text, kind, pipeline=pipeline, format="md"),
                 lambda: cost_preview(text, kind, pipeline=pipeline),
                 lambda: discover(text, kind)):
        try:
            assert type(call()) is str
        except ValueError:
            pass


@pytest.mark.parametrize("text,kind", HOSTILE, ids=range(len(HOSTILE)))
def test_hostile_input_gives_a_result_or_value_error(text, kind):
    for pipeline in PIPELINES:
        run(text, kind, pipeline)


@pytest.mark.parametrize("text", ["\ud800", "a\udfffb", "[\"\udbff\"]"])
def test_lone_surrogates_raise_unicode_encode_error(text):
    for kind in ("line", "json"):
        with pytest.raises(UnicodeEncodeError):
            process(text, kind)


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


@pytest.mark.skipif(not __import__("os").path.exists("/proc/self/statm"), reason="needs /proc")
def test_memory_does_not_grow_over_many_calls():
    small = [(t, k) for t, k in HOSTILE if len(t) < 200000]
    bad_args = [dict(ngram_size=-1), dict(input=b"x"), dict(depth=2.0), dict(pipeline="top(")]

    def round_():
        for text, kind in small:
            run(text, kind, None)
            run(text, kind, "group_by(slot[0]) | top(2)")
        for extra in bad_args:
            args = dict(input="a b\nc d", input_format="line")
            args.update(extra)
            try:
                process(**args)
            except (TypeError, OverflowError, ValueError):
                pass

    for _ in range(20):  # warm up allocator pools and lazily built tables
        round_()
    gc.collect()
    before = resident_bytes()
    for _ in range(60):  # several thousand calls
        round_()
    gc.collect()
    grown = resident_bytes() - before
    assert grown < 8 * 1024 * 1024, f"resident memory grew by {grown} bytes"


ALLOCATION_FAILURE = """
import resource, sys, morvane
# Two templates in turn: every line starts a line range of its own.
text = "word 1 2 3\\nother\\n" * 1_000_000
morvane.process("warm up", "line")
with open("/proc/self/statm") as f:
    mapped = int(f.read().split()[0]) * resource.getpagesize()
# Room for less than the text: the analysis runs out of memory.
resource.setrlimit(resource.RLIMIT_AS, (mapped + 16 * 2**20, resource.RLIM_INFINITY))
try:
    morvane.process(text, "line", pipeline={pipeline!r})
except MemoryError:
    print("MemoryError")
"""


@pytest.mark.skipif(not __import__("os").path.exists("/proc/self/statm"), reason="needs /proc")
@pytest.mark.parametrize("pipeline", [None, "similar(0.3)", "outliers", "group_by(slot[1])"])
def test_allocation_failure_becomes_memory_error(pipeline):
    import subprocess
    import sys

    run = subprocess.run([sys.executable, "-c", ALLOCATION_FAILURE.format(pipeline=pipeline)],
                         capture_output=True, text=True, timeout=300)
    assert (run.returncode, run.stdout) == (0, "MemoryError\n"), run.stderr
