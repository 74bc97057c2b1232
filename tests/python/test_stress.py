"""Generated hostile calls: each returns a str or raises ValueError, TypeError
or OverflowError, JSON reports read back, and resident memory stays flat.

The quick mode runs with the other Python tests; MORVANE_STRESS=long (make
stress) runs many more calls over larger inputs.
"""

import gc
import json
import os
import random

import pytest

from morvane import cost_preview, discover, process

pytestmark = pytest.mark.stress

LONG = os.environ.get("MORVANE_STRESS") == "long"
CALLS = 20_000 if LONG else 2_500
BIG = 4 * 2**20 if LONG else 256 * 2**10  # bytes of the largest generated texts
ROUNDS = 40 if LONG else 8  # repetitions of the memory batch

U64_MAX = 2**64 - 1
ALLOWED = (ValueError, TypeError, OverflowError)

# ---- Inputs --------------------------------------------------------------------

LIMIT_NUMBERS = ["0", "-0", "-0.0", "1e308", "-1e308", "1.7976931348623157e308", "5e-324", "1e-400", "1e400",
                 "-1e400", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
                 "-9223372036854775809", "123456789012345678901234567890", "0.1e-99999", "9" * 400]
CONTROL = "".join(map(chr, range(32))) + "\x7f\x85\u2028\u2029\ufeff\ufffd"
WORDS = ["ERROR", "INFO", "warn", "2024-01-15T10:30:00.123Z", "10:00:00", "2024/01/01", "192.168.0.1", "fe80::1",
         "550e8400-e29b-41d4-a716-446655440000", "d41d8cd98f00b204e9800998ecf8427e", "12ms", "3GB", "-42.5",
         "Mon", "\u0661\u0662\u0663", "\U0001F600", "e\u0301", "[x]", "{", "}", "(", ")", ";", ",", "=", "\0"]


def nested(depth, rng):
    """A JSON document nested `depth` levels deep, arrays and objects mixed."""
    opens, closes = [], []
    for _ in range(depth):
        if rng.random() < 0.5:
            opens.append("[")
            closes.append("]")
        else:
            opens.append('{"k":')
            closes.append("}")
    return "".join(opens) + "1" + "".join(reversed(closes))


def scalar(rng):
    kind = rng.randrange(5)
    if kind == 0:
        return rng.choice(LIMIT_NUMBERS)
    if kind == 1:
        return json.dumps(rng.choice(WORDS))
    if kind == 2:
        return json.dumps("".join(rng.choice(CONTROL) for _ in range(rng.randrange(8))))
    return rng.choice(["true", "false", "null", "[]", "{}", str(rng.randrange(-5, 5))])


def record(rng, depth=0):
    keys = ["level", "status", "user", "msg", "tags", "slot[0]", "", "\0", "a.b", "k" * rng.randrange(1, 40)]
    members = []
    for _ in range(rng.randrange(6)):
        key = json.dumps(rng.choice(keys))
        value = record(rng, depth + 1) if depth < 3 and rng.random() < 0.3 else scalar(rng)
        members.append(f"{key}:{value}")
    return "{" + ",".join(members) + "}"


def json_input(rng):
    kind = rng.randrange(8)
    if kind == 0:
        return nested(rng.choice([126, 127, 128, 129]), rng)
    if kind == 1:  # a very long key and a very long string
        size = rng.randrange(1, BIG)
        return '[{"' + "k" * size + '": "' + "v" * size + '"}]'
    if kind == 2:
        return "[" + ",".join(scalar(rng) for _ in range(rng.randrange(50))) + "]"
    if kind == 3:  # a map of objects
        return "{" + ",".join(f'"{i}":{record(rng)}' for i in range(rng.randrange(2, 30))) + "}"
    if kind == 4:  # broken on purpose
        text = "[" + ",".join(record(rng) for _ in range(rng.randrange(1, 20))) + "]"
        cut = rng.randrange(len(text))
        return text[:cut] + rng.choice(["", "\0", ",", "]", "\ud7ff", "x"]) + text[cut + 1:]
    return "[" + ",".join(record(rng) for _ in range(rng.randrange(1, 60))) + "]"


def line(rng):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randrange(12)))


def text_input(rng):
    kind = rng.randrange(7)
    if kind == 0:  # one huge line
        return "x" * rng.randrange(1, BIG) + " " + line(rng)
    if kind == 1:  # many tiny lines
        return "a\n" * rng.randrange(1, BIG // 2)
    if kind == 2:  # NUL and control characters
        return "".join(rng.choice(CONTROL + "ab ") for _ in range(rng.randrange(400)))
    if kind == 3:  # line ends of every kind, empty lines
        return "".join(line(rng) + rng.choice(["\n", "\r\n", "\r", "\n\n", ""]) for _ in range(rng.randrange(60)))
    if kind == 4:
        return rng.choice(["", "\n", "\r\n", " ", "\0"])
    if kind == 5:  # a timestamp on some lines: block input forms multi-line entries
        return "\n".join(("2024-01-01 10:00:0%d " % rng.randrange(10) if rng.random() < 0.3 else "  ") + line(rng)
                         for _ in range(rng.randrange(1, 200)))
    return "\n".join(line(rng) for _ in range(rng.randrange(1, 400)))


# ---- Pipelines and options -------------------------------------------------------

def path(rng):
    return "".join("." + rng.choice(["level", "user", "a", "msg", "tags", "x_1"]) for _ in range(rng.randrange(1, 4)))


def number(rng):
    return rng.choice(["0", "1", "5", "0.3", "1.5", "18446744073709551615", "18446744073709551616", "1e-5",
                       "0.00001", "99999999999999999999.5"])


def stage(rng):
    verb = rng.randrange(14)
    if verb == 0:
        return path(rng) + rng.choice(["[]", "[0]", "[*]", "[18446744073709551615]", ""])
    if verb == 1:
        return "del(" + ", ".join(path(rng) for _ in range(rng.randrange(1, 4))) + ")"
    if verb == 2:
        op = rng.choice(["==", "!=", "contains", "starts_with", "ends_with"])
        value = rng.choice([number(rng), json.dumps(rng.choice(WORDS)), '"\\""', '""'])
        return f"where({path(rng)} {op} {value})"
    if verb == 3:
        return "group_by(" + rng.choice([path(rng), f"slot[{rng.choice([0, 1, 2, 7, U64_MAX])}]"]) + ")"
    if verb == 4:
        return f"top({rng.choice([0, 1, 3, 1000, U64_MAX])})"
    if verb == 5:
        return f"label({path(rng)})"
    if verb == 6:
        return f"similar({rng.choice(['0', '0.0', '0.3', '0.5', '1', '1.0', '2', '1e-5', '0.999'])})"
    if verb == 7:  # garbage
        return "".join(rng.choice("|.()[]*,=!\"\\ az09é\0") for _ in range(rng.randrange(10)))
    return rng.choice(["summarize", "patterns", "outliers", "schemas", "subtree"])


def pipeline(rng):
    if rng.random() < 0.2:
        return None
    return " | ".join(stage(rng) for _ in range(rng.randrange(1, 5)))


def size_option(rng):
    """Mostly good sizes; sometimes the wrong type or out of range."""
    kind = rng.randrange(20)
    if kind == 0:
        return -1
    if kind == 1:
        return 2**64
    if kind == 2:
        return rng.choice([2.0, "3", b"1", None])
    return rng.choice([0, 1, 2, 3, 5, U64_MAX, True])


def options(rng, with_budget):
    chosen = {}
    if rng.random() < 0.7:
        chosen["pipeline"] = pipeline(rng)
    if rng.random() < 0.5:
        chosen["ngram_size"] = size_option(rng)
    if rng.random() < 0.5:
        chosen["depth"] = size_option(rng)
    if rng.random() < 0.5:
        chosen["outlier_threshold"] = rng.choice([0.0, -1.0, 0.5, 1e308, float("inf"), float("nan"), 1, "x"])
    if with_budget and rng.random() < 0.6:
        chosen["budget"] = rng.choice([None, 0, 1, 3, U64_MAX, -1, 2**64])
    if rng.random() < 0.8:
        chosen["format"] = rng.choice(["json", "json", "markdown", "md", "JSON", "xml", ""])
    return chosen


def generated_call(rng):
    kind = rng.choice(["json", "json", "line", "text", "log", "block", "multiline", "csv"])
    text = json_input(rng) if kind == "json" or rng.random() < 0.1 else text_input(rng)
    service = rng.randrange(3)
    if service == 0:
        return process, (text, kind), options(rng, True)
    if service == 1:
        chosen = {"format": rng.choice(["json", "markdown", "md", "yaml"])} if rng.random() < 0.5 else {}
        return discover, (text, kind), chosen
    return cost_preview, (text, kind), options(rng, False)


def check(call, args, kwargs):
    """One call: a str (a JSON document for the json format) or an allowed error."""
    try:
        out = call(*args, **kwargs)
    except ALLOWED as e:
        assert str(e), f"empty message from {call.__name__}{args[1:]} {kwargs}"
        return
    assert type(out) is str and out
    if kwargs.get("format", "json") == "json":
        json.loads(out)


# ---- Tests ---------------------------------------------------------------------------

def test_generated_hostile_calls():
    rng = random.Random(20261215)
    for _ in range(CALLS):
        call, args, kwargs = generated_call(rng)
        check(call, args, kwargs)


@pytest.mark.parametrize("depth,accepted", [(127, True), (128, False)])
def test_nesting_limit_through_every_service(depth, accepted):
    for shape in ("[" * depth + "]" * depth, '{"k":' * (depth - 1) + "[1]" + "}" * (depth - 1),
                  "[" + '{"k":' * (depth - 1) + "1" + "}" * (depth - 1) + "]"):
        for call in (process, discover, cost_preview):
            try:
                out = call(shape, "json")
            except ValueError as e:
                assert ("recursion limit exceeded" in str(e)) != accepted, str(e)
            else:
                assert accepted
                json.loads(out)


@pytest.mark.parametrize("budget", [0, 1, U64_MAX])
@pytest.mark.parametrize("kind,text", [("line", "a 1\nb 2\na 3\n" * 50), ("json", '[{"a":1},{"a":2,"b":[1]}]')])
def test_extreme_budgets_and_top(kind, text, budget):
    for pipe in (None, "top(0)", f"top({U64_MAX})", "top(0) | similar(0.5)"):
        json.loads(process(text, kind, pipeline=pipe, budget=budget))
        assert process(text, kind, pipeline=pipe, budget=budget, format="md")
    for pipe in ("top(0)", f"top({U64_MAX})"):
        json.loads(cost_preview(text, kind, pipeline=pipe))


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


@pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="needs /proc")
def test_resident_memory_flat_across_repetitions():
    rng = random.Random(7)
    batch = [generated_call(rng) for _ in range(150)]

    def repeat():
        for call, args, kwargs in batch:
            check(call, args, kwargs)

    for _ in range(3):  # warm up allocator pools and lazily built tables
        repeat()
    gc.collect()
    before = resident_bytes()
    for _ in range(ROUNDS):
        repeat()
    gc.collect()
    grown = resident_bytes() - before
    assert grown < 16 * 2**20, f"resident memory grew by {grown} bytes over {ROUNDS} repetitions"
