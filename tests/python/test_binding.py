"""The Python surface of morvane._morvane: binding, conversions, module."""

import importlib
import json
import math
import random
import shutil
import struct
import subprocess
import sys

import pytest

import morvane
from morvane import _morvane
from morvane import cost_preview, discover, process

DASH = "\u2014"


class Index:
    """An object that converts to an int only through __index__."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class Raises:
    """__index__ and __float__ that raise the given exception."""

    def __init__(self, exc):
        self.exc = exc

    def __index__(self):
        raise self.exc

    def __float__(self):
        raise self.exc


class MyTypeError(TypeError):
    pass


class NamedBy(type):
    """A metaclass whose classes answer `__name__` with their `fake`, or raise it."""

    @property
    def __name__(cls):
        if isinstance(cls.fake, BaseException):
            raise cls.fake
        return cls.fake


def of_odd_type(fake):
    return NamedBy("Odd", (), {"fake": fake})()


def chained_type_error():
    err = TypeError("inner")
    err.__cause__ = KeyError("root")
    return err


# ---- Binding -------------------------------------------------------------------

BINDING_ERRORS = [
    # missing required arguments: count, "argument"/"arguments", name list
    (lambda: process("x"), "process() missing 1 required positional argument: 'input_format'"),
    (lambda: process(input_format="line"),
     "process() missing 1 required positional argument: 'input'"),
    (lambda: process(), "process() missing 2 required positional arguments: 'input' and 'input_format'"),
    (lambda: discover(), "discover() missing 2 required positional arguments: 'input' and 'input_format'"),
    (lambda: cost_preview(format="json"),
     "cost_preview() missing 2 required positional arguments: 'input' and 'input_format'"),
    # too many positional arguments, for each parameter count
    (lambda: discover("x", "line", "json", 1), "discover() takes from 2 to 3 positional arguments but 4 were given"),
    (lambda: process(*["x"] * 9), "process() takes from 2 to 8 positional arguments but 9 were given"),
    (lambda: cost_preview(*["x"] * 8), "cost_preview() takes from 2 to 7 positional arguments but 8 were given"),
    # keywords
    (lambda: cost_preview("x", "line", budget=5), "cost_preview() got an unexpected keyword argument 'budget'"),
    (lambda: discover("x", "line", pipeline="top(1)"), "discover() got an unexpected keyword argument 'pipeline'"),
    (lambda: process("x", "line", input="y"), "process() got multiple values for argument 'input'"),
    (lambda: process("x", "line", "top(1)", pipeline="top(2)"),
     "process() got multiple values for argument 'pipeline'"),
    (lambda: process("x", **{"not a name": 1}), "process() got an unexpected keyword argument 'not a name'"),
    # order: surplus positionals, then keywords in the order given, then missing
    (lambda: discover("x", "line", "json", 1, bogus=2),
     "discover() takes from 2 to 3 positional arguments but 4 were given"),
    (lambda: process("x", "line", bogus=1, input="y"), "process() got an unexpected keyword argument 'bogus'"),
    (lambda: process("x", "line", input="y", bogus=1), "process() got multiple values for argument 'input'"),
    (lambda: process(bogus=1), "process() got an unexpected keyword argument 'bogus'"),
    (lambda: process("x", ngram_size="a"), "process() missing 1 required positional argument: 'input_format'"),
]


@pytest.mark.parametrize("call,message", BINDING_ERRORS)
def test_binding_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert type(info.value) is TypeError
    assert str(info.value) == message


# ---- Conversions ----------------------------------------------------------------

# (keyword arguments of process("x", "line", ...), exception type, message prefix)
CONVERSION_ERRORS = [
    ({"input": b"x"}, TypeError, "argument 'input': "),
    ({"input": None}, TypeError, "argument 'input': "),
    ({"input_format": None}, TypeError, "argument 'input_format': "),
    ({"format": None}, TypeError, "argument 'format': "),
    ({"format": b"json"}, TypeError, "argument 'format': "),
    ({"pipeline": 5}, TypeError, "argument 'pipeline': "),
    ({"ngram_size": 2.0}, TypeError, "argument 'ngram_size': "),
    ({"ngram_size": None}, TypeError, "argument 'ngram_size': "),
    ({"ngram_size": "2"}, TypeError, "argument 'ngram_size': "),
    ({"depth": 1.5}, TypeError, "argument 'depth': "),
    ({"budget": 3.0}, TypeError, "argument 'budget': "),
    ({"outlier_threshold": None}, TypeError, "argument 'outlier_threshold': "),
    ({"outlier_threshold": "0.5"}, TypeError, "argument 'outlier_threshold': "),
    ({"ngram_size": -1}, OverflowError, ""),
    ({"ngram_size": 2**64}, OverflowError, ""),
    ({"depth": -1}, OverflowError, ""),
    ({"budget": -1}, OverflowError, ""),
    ({"budget": 2**64}, OverflowError, ""),
    ({"ngram_size": Index(-5)}, OverflowError, ""),
    ({"input": "\ud800"}, UnicodeEncodeError, ""),
    ({"pipeline": "top(\udfff)"}, UnicodeEncodeError, ""),
    # the type of a refused text value may have a __name__ that is no str
    ({"input": of_odd_type(5)}, TypeError, "argument 'input': '5' object cannot be converted to a string"),
    ({"format": of_odd_type(TypeError("no name"))}, TypeError, "argument 'format': no name"),
    ({"pipeline": of_odd_type(KeyError("k"))}, KeyError, ""),
    # exceptions raised by __index__ / __float__: only exactly TypeError is wrapped
    ({"ngram_size": Raises(KeyError("k"))}, KeyError, ""),
    ({"depth": Raises(MyTypeError("sub"))}, MyTypeError, "sub"),
    ({"outlier_threshold": Raises(ValueError("v"))}, ValueError, "v"),
    ({"outlier_threshold": Raises(TypeError("plain"))}, TypeError, "argument 'outlier_threshold': plain"),
    # conversions run in parameter order, whatever the keyword order
    ({"depth": 2.0, "ngram_size": -1}, OverflowError, ""),
    ({"budget": -1, "input": b"x"}, TypeError, "argument 'input': "),
    # every conversion comes before the input kind is looked at
    ({"input_format": "bogus", "ngram_size": "a"}, TypeError, "argument 'ngram_size': "),
    ({"input_format": "bogus", "format": None}, TypeError, "argument 'format': "),
]


@pytest.mark.parametrize("kwargs,exc,prefix", CONVERSION_ERRORS)
def test_conversion_errors(kwargs, exc, prefix):
    args = {"input": "x", "input_format": "line"}
    args.update(kwargs)
    with pytest.raises(BaseException) as info:
        process(**args)
    assert type(info.value) is exc
    assert str(info.value).startswith(prefix)


def test_text_conversion_names_the_type():
    with pytest.raises(TypeError) as info:
        process(b"x", "line")
    assert str(info.value) == "argument 'input': 'bytes' object cannot be converted to a string"


def test_wrapped_type_error_keeps_the_cause():
    with pytest.raises(TypeError) as info:
        process("x", "line", ngram_size=Raises(chained_type_error()))
    assert str(info.value) == "argument 'ngram_size': inner"
    assert isinstance(info.value.__cause__, KeyError)


def test_numeric_conversion_carries_the_interpreter_text():
    with pytest.raises(TypeError) as info:
        process("x", "line", ngram_size=2.0)
    assert str(info.value) == "argument 'ngram_size': 'float' object cannot be interpreted as an integer"


class Text(str):
    pass


class Threshold:
    def __float__(self):
        return 1.0


# Calls that must give exactly the same text as the plain call beside them.
SAMPLE = "alpha 1\nalpha 2\nbeta x\n"
EQUIVALENT_CALLS = [
    (lambda: process(SAMPLE, "line", pipeline=None, budget=None), lambda: process(SAMPLE, "line")),
    (lambda: process(Text(SAMPLE), Text("line"), format=Text("json")), lambda: process(SAMPLE, "line")),
    (lambda: process(SAMPLE, "text"), lambda: process(SAMPLE, "line")),
    (lambda: process(SAMPLE, "log"), lambda: process(SAMPLE, "line")),
    (lambda: process(SAMPLE, "multiline"), lambda: process(SAMPLE, "block")),
    (lambda: process(SAMPLE, "line", budget=Index(40)), lambda: process(SAMPLE, "line", budget=40)),
    (lambda: process(SAMPLE, "line", budget=True), lambda: process(SAMPLE, "line", budget=1)),
    (lambda: process(SAMPLE, "line", "outliers", 2, 1), lambda: process(SAMPLE, "line", "outliers", 2, 1.0)),
    (lambda: process(SAMPLE, "line", pipeline="outliers", outlier_threshold=Threshold()),
     lambda: process(SAMPLE, "line", pipeline="outliers", outlier_threshold=1.0)),
    (lambda: process(SAMPLE, "line", pipeline="outliers", ngram_size=Index(3)),
     lambda: process(SAMPLE, "line", pipeline="outliers", ngram_size=3)),
    (lambda: process(input=SAMPLE, format="json", input_format="line", depth=1),
     lambda: process(SAMPLE, "line")),
]


@pytest.mark.parametrize("call,plain", EQUIVALENT_CALLS)
def test_accepted_values(call, plain):
    got = call()
    assert type(got) is str
    assert got == plain()


def test_outlier_threshold_int_reaches_the_detector_as_float():
    out = process(SAMPLE, "line", pipeline="outliers", outlier_threshold=1)
    assert '"value": 1.0' in out
    assert '"auto_detected": false' in out


# ---- Input kinds and core errors --------------------------------------------------

CORE_ERRORS = [
    (lambda: process("x", "csv"), "Unknown input format: 'csv'. Use 'json', 'line', or 'block'"),
    (lambda: process("x", "JSON"), "Unknown input format: 'JSON'. Use 'json', 'line', or 'block'"),
    (lambda: discover("x", " line"), "Unknown input format: ' line'. Use 'json', 'line', or 'block'"),
    (lambda: cost_preview("x", ""), "Unknown input format: ''. Use 'json', 'line', or 'block'"),
    (lambda: process("x", "line", pipeline=""), "parse error at position 0: empty pipeline expression"),
    (lambda: process("x", "line", format="xml"), "Unknown format: xml. Use 'json' or 'markdown'"),
    (lambda: process("x", "line", format="JSON"), "Unknown format: JSON. Use 'json' or 'markdown'"),
    (lambda: cost_preview("x", "line", format="html"), "Unknown format: html. Use 'json' or 'markdown'"),
    (lambda: process("[]", "json", format="xml"), "No JSON objects found in input"),
    (lambda: process("x", "line", pipeline="outliers", ngram_size=0), "ngram_size must be at least 1"),
]


@pytest.mark.parametrize("call,message", CORE_ERRORS)
def test_core_errors_become_value_error(call, message):
    with pytest.raises(ValueError) as info:
        call()
    assert type(info.value) is ValueError
    assert info.value.args == (message,)


def test_formats():
    doc = process("a\nb", "line")
    assert doc.startswith("{\n  \"metadata\": {\n")
    assert not doc.endswith("\n")
    md = process("a\nb", "line", format="md")
    assert md == process("a\nb", "line", format="markdown")
    assert md != doc and not md.startswith("{")


def test_ngram_size_zero_is_refused_only_for_outliers():
    assert process("x", "line", ngram_size=0).startswith("{")


def test_json_numbers_read_as_float_reads_them():
    # Each number is the double nearest to its text, as float() has it: the
    # repr of random doubles, and texts of up to 25 digits down among the
    # subnormals. A group is named by its value's shortest text.
    rng = random.Random(5)
    texts = []
    while len(texts) < 3000:
        x = struct.unpack("<d", rng.getrandbits(64).to_bytes(8, "little"))[0]
        if math.isfinite(x):
            texts.append(repr(x))
    for _ in range(3000):
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(2, 25)))
        texts.append(f"{digits[0]}.{digits[1:]}e{rng.randint(-345, 300)}")
    doc = json.loads(process("[" + ",".join('{"v": %s}' % t for t in texts) + "]", "json", pipeline="group_by(.v)"))
    assert {float(group["name"]) for group in doc["results"]["groups"]} == {float(t) for t in texts}
    # A where test meets the same double however the number is written.
    doc = json.loads(process('[{"v": 1e-23}, {"v": 2}]', "json", pipeline="where(.v == 0.00000000000000000000001)"))
    assert doc["metadata"]["total_entries"] == 1


# ---- Module --------------------------------------------------------------------------

PROCESS_DOC = f"""Run an analysis on text or JSON input.

Returns a JSON string conforming to output-schema.json.

Args:
    input: Text or JSON content to analyze.
    input_format: Input format {DASH} "json", "line", or "block". Required.
    pipeline: Optional pipeline expression (e.g. "del(.x) | schemas").
              The terminal verb selects the algorithm.
    ngram_size: N-gram size for the 'outliers' verb.
    outlier_threshold: Outlier threshold for 'outliers' (0.0 = auto-detect).
    depth: Nesting depth for the 'subtree' verb.
    budget: Maximum output lines. Most important groups shown first.
    format: Output format {DASH} "json" or "markdown"."""

DISCOVER_DOC = f"""Run structural discovery on text or JSON input.

Returns either a JSON string (DiscoverOutput) or a markdown table.

Args:
    input: Text or JSON content to discover.
    input_format: Input format {DASH} "json", "line", or "block". Required.
    format: Output format {DASH} "json" or "markdown"."""

COST_PREVIEW_DOC = f"""Run full analysis then return a field-level token cost breakdown.

Returns either a JSON string (CostPreviewOutput) or a markdown table.

Args:
    input: Text or JSON content to analyze.
    input_format: Input format {DASH} "json", "line", or "block". Required.
    pipeline: Optional pipeline expression (e.g. "del(.x) | schemas").
    ngram_size: N-gram size for the 'outliers' verb.
    outlier_threshold: Outlier threshold for 'outliers' (0.0 = auto-detect).
    depth: Nesting depth for the 'subtree' verb.
    format: Output format {DASH} "json" or "markdown"."""

FUNCTIONS = [
    (process,
     '(input, input_format, pipeline=None, ngram_size=2, outlier_threshold=0.0, depth=1, budget=None, format="json")',
     PROCESS_DOC),
    (discover, '(input, input_format, format="json")', DISCOVER_DOC),
    (cost_preview,
     '(input, input_format, pipeline=None, ngram_size=2, outlier_threshold=0.0, depth=1, format="json")',
     COST_PREVIEW_DOC),
]


@pytest.mark.parametrize("function,signature,doc", FUNCTIONS)
def test_signatures_and_docstrings(function, signature, doc):
    assert function.__text_signature__ == signature
    assert function.__doc__ == doc
    assert function.__module__ == _morvane.__name__
    assert function.__self__ is _morvane


def test_module_attributes():
    assert _morvane.__all__ == ["process", "discover", "cost_preview"]
    assert _morvane.__doc__ == ""
    assert morvane.__all__ == ["process", "discover", "cost_preview"]
    assert (morvane.process, morvane.discover, morvane.cost_preview) == (
        _morvane.process, _morvane.discover, _morvane.cost_preview)
    assert _morvane.__file__.endswith(".abi3.so")


def test_init_entry_is_the_only_exported_symbol():
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm is not installed")
    out = subprocess.run([nm, "-D", "--defined-only", _morvane.__file__],
                         check=True, capture_output=True, text=True).stdout
    assert [line.split()[-1] for line in out.splitlines()] == ["PyInit__morvane"]


def test_reimport_gives_the_same_module():
    name = _morvane.__name__
    first = sys.modules.pop(name)
    try:
        again = importlib.import_module(name)
        assert again is first
    finally:
        sys.modules[name] = first


SUBINTERPRETER_CONFIGS = [
    # The legacy configuration lets single-phase modules load, so the
    # module's own check refuses; the isolated one is refused by CPython.
    ("legacy", "does not support sub-interpreters"),
    ("isolated", "does not support loading in subinterpreters"),
]


@pytest.mark.parametrize("config,message", SUBINTERPRETER_CONFIGS)
def test_import_in_a_subinterpreter_is_refused(config, message):
    interpreters = pytest.importorskip("_interpreters")
    interp = interpreters.create(interpreters.new_config(config))
    try:
        script = f"import sys\nsys.path[:0] = {sys.path!r}\nimport morvane._morvane\n"
        failure = interpreters.run_string(interp, script)
    finally:
        interpreters.destroy(interp)
    assert failure is not None
    assert failure.type.__name__ == "ImportError"
    assert message in failure.msg
