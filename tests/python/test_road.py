"""One call from end to end: the order of the checks and whole documents."""

import json

import pytest

from morvane import cost_preview, discover, process

PATH_ON_TEXT = (
    "path selection (e.g. '.foo[]') is only valid for JSON input; "
    "use --format json or omit path stages for line/block input"
)
SCHEMAS_ON_TEXT = "the 'schemas' and 'subtree' algorithms require JSON input; use --format json"
PATTERNS_ON_JSON = "the 'patterns' algorithm requires line or block input; use --format line or --format block"
OUTLIERS_ON_JSON = "the 'outliers' algorithm requires line or block input; use --format line or --format block"
GROUP_BY_ON_TEXT = "group_by(.level) requires JSON input; use group_by(slot[N]) for line/block format"
NOT_JSON = "Failed to parse JSON array: JSON parse error: "

# The messages of a run in the order in which they can arise. Each case also
# carries the faults of every later step, so the earlier message must win.
ORDERED_FAILURES = [
    # 1. pipeline syntax, before the input is read
    (dict(input="{", input_format="json", pipeline="", format="xml"),
     "parse error at position 0: empty pipeline expression"),
    (dict(input="", input_format="line", pipeline="", format="xml"),
     "parse error at position 0: empty pipeline expression"),
    # 2. the input's syntax
    (dict(input="{", input_format="json", pipeline="patterns", format="xml"), NOT_JSON),
    (dict(input="[1] 2", input_format="json", pipeline=".a | outliers"), NOT_JSON),
    (dict(input="42", input_format="json", pipeline="patterns"),
     "Failed to parse JSON array: Expected JSON array or object, got other type"),
    # 3. empty input
    (dict(input="[]", input_format="json", pipeline="patterns", format="xml"), "No JSON objects found in input"),
    (dict(input="  [ ]\n", input_format="json", format="xml"), "No JSON objects found in input"),
    (dict(input="", input_format="line", pipeline=".a | schemas", format="xml"), "Input is empty"),
    (dict(input="", input_format="block", format="xml"), "Input is empty"),
    # 4. the pipeline's stages
    (dict(input="x", input_format="line", pipeline=".a | schemas", format="xml"), PATH_ON_TEXT),
    (dict(input="x", input_format="block", pipeline="del(.a) | subtree"), "del() is only valid for JSON input"),
    # 5. the choice of the analysis, before the format name
    (dict(input="x", input_format="line", pipeline="schemas", format="xml"), SCHEMAS_ON_TEXT),
    (dict(input="x", input_format="line", pipeline="subtree"), SCHEMAS_ON_TEXT),
    (dict(input="x", input_format="line", pipeline="top(1) | group_by(.level)", format="xml"), GROUP_BY_ON_TEXT),
    (dict(input='[{"a": 1}]', input_format="json", pipeline="patterns", format="xml"), PATTERNS_ON_JSON),
    (dict(input='[{"a": 1}]', input_format="json", pipeline="outliers"), OUTLIERS_ON_JSON),
    # 6. the output format name, only after a complete run
    (dict(input="x", input_format="line", format="xml"), "Unknown format: xml. Use 'json' or 'markdown'"),
    (dict(input='{"a": 1}', input_format="json", format="Markdown"),
     "Unknown format: Markdown. Use 'json' or 'markdown'"),
]


@pytest.mark.parametrize("kwargs,message", ORDERED_FAILURES)
def test_failures_in_order(kwargs, message):
    with pytest.raises(ValueError) as info:
        process(**kwargs)
    text = info.value.args[0]
    if message.endswith(": "):
        assert text.startswith(message)
    else:
        assert text == message


@pytest.mark.parametrize("kwargs,message", [c for c in ORDERED_FAILURES if "budget" not in c[0]])
def test_cost_preview_fails_alike(kwargs, message):
    with pytest.raises(ValueError) as info:
        cost_preview(**kwargs)
    assert info.value.args[0].startswith(message)


def test_group_by_overrides_the_verb():
    # group_by wins over any verb, so "patterns" on JSON input is not refused
    doc = json.loads(process('[{"level": "a"}, {"level": "b"}, {"level": "a"}]', "json",
                             pipeline="patterns | group_by(.level)"))
    assert doc["metadata"]["algorithm"] == "group_by(.level)"


def test_slot_selector_is_a_field_name_on_json_input():
    doc = json.loads(process('[{"slot[2]": "x"}, {"other": 1}]', "json", pipeline="group_by(slot[2])"))
    assert doc["metadata"]["algorithm"] == "group_by(.slot[2])"


# ---- Documents ---------------------------------------------------------------------

LINES = "connect from 10.0.0.1\nconnect from 10.0.0.2\ndisk full\nconnect from 10.0.0.3\n"


def test_line_input_document():
    text = process(LINES, "line")
    assert text.startswith('{\n  "metadata": {\n    "input_file": null,\n    "total_entries": 4,\n'
                           '    "algorithm": "template_extraction",\n')
    doc = json.loads(text)
    assert list(doc) == ["metadata", "summary", "results"]
    meta = doc["metadata"]
    assert list(meta) == ["input_file", "total_entries", "algorithm", "reduction_ratio"]
    assert doc["summary"] == {"unique_patterns": 2, "outliers": 1, "largest_cluster": 3}
    results = doc["results"]
    assert list(results) == ["type", "groups", "outliers"]
    assert results["type"] == "grouped"
    first, second = results["groups"]
    assert (first["id"], first["count"], first["percentage"]) == ("group_0", 3, 75.0)
    assert first["line_ranges"] == [[1, 2], [4, 4]]
    assert first["samples"][0]["content"] == "connect from 10.0.0.1"
    assert first["samples"][0]["line_numbers"] == [1, 2, 4]
    assert first["samples"][0]["variable_values"] == {"var_0": ["10.0.0.1", "10.0.0.2", "10.0.0.3"]}
    assert (second["id"], second["count"], second["percentage"]) == ("group_1", 1, 25.0)
    assert results["outliers"] == [
        {"id": "outlier_0", "content": "disk full", "line_number": 3, "reason": "rare_pattern", "score": 0.25}]
    assert (first["name"], first["pattern"]) == ("connect from", "connect from <IP>")
    assert meta["reduction_ratio"] == 1.0
    assert '"line_ranges": [\n          [\n            1,\n            2\n          ],' in text


BLOCKS = (
    "2024-01-01 10:00:00 request start\n"
    "  detail one\n"
    "2024-01-01 10:00:05 request start\n"
    "  detail two\n"
    "  detail three\n"
)


def test_block_input_document():
    doc = json.loads(process(BLOCKS, "block"))
    assert doc["metadata"]["total_entries"] == 2
    (group,) = doc["results"]["groups"]
    assert group["count"] == 2 and group["percentage"] == 100.0
    sample = group["samples"][0]
    assert sample["content"] == "2024-01-01 10:00:00 request start\n  detail one"
    assert sample["line_numbers"] == [1, 3]
    # only the first line of each member entry counts
    assert group["line_ranges"] == [[1, 1], [3, 3]]
    assert doc["results"]["outliers"] == []
    # the same text as line input has one entry per line
    assert json.loads(process(BLOCKS, "line"))["metadata"]["total_entries"] == 5


def test_budget_top_and_label():
    plain = json.loads(process(LINES, "line"))
    assert "budget_applied" not in plain["metadata"]
    budget0 = json.loads(process(LINES, "line", budget=0))
    assert budget0["metadata"]["budget_lines"] == 0 and budget0["metadata"]["budget_applied"] is True
    assert budget0["results"]["groups"] == []
    top = json.loads(process(LINES, "line", pipeline="top(1)"))
    assert [g["id"] for g in top["results"]["groups"]] == ["group_0"]
    assert top["metadata"]["budget_applied"] is True
    assert top["summary"] == plain["summary"]
    top0 = json.loads(process(LINES, "line", pipeline="top(0)"))
    assert top0["results"]["groups"] == [] and top0["results"]["outliers"] == plain["results"]["outliers"]
    # the default analysis with a pipeline that names none
    assert process(LINES, "line", pipeline="summarize") == process(LINES, "line")
    assert process(LINES, "line", pipeline="patterns") == process(LINES, "line")


def test_json_defaults_to_subtrees():
    doc = json.loads(process('[{"a": 1}, {"a": 2}]', "json"))
    assert doc["metadata"]["algorithm"] == "subtree"
    assert doc["results"]["type"] == "path_grouped"
    # a where that matches nothing runs the analysis over an empty list
    empty = json.loads(process('[{"level": 1}]', "json", pipeline="where(.level == 5)"))
    assert empty["metadata"]["total_entries"] == 0


def test_similar_threshold_by_data_kind():
    values = '[{"a": 1, "b": 2}, {"a": 1, "c": 3}]'
    doc = json.loads(process(values, "json", pipeline="similar(0.3)"))
    assert doc["metadata"]["algorithm"] == "schema_clustering"
    text = json.loads(process(LINES, "line", pipeline="similar(0.3)"))
    assert text["metadata"]["algorithm"] == "edit_distance_clustering"


def test_slot_groups_order():
    lines = "ERROR a\nINFO b\nERROR c\nINFO d\nWARN e\nZeta f\nalpha g\n();\n"
    doc = json.loads(process(lines, "line", pipeline="group_by(slot[0])"))
    assert doc["metadata"]["algorithm"] == "group_by(slot[0])"
    groups = doc["results"]["groups"]
    assert [(g["count"], g["line_ranges"]) for g in groups] == [
        (2, [[1, 1], [3, 3]]), (2, [[2, 2], [4, 4]]), (1, [[5, 5]]), (1, [[6, 6]]), (1, [[7, 7]])]


# ---- Discovery and cost preview through the same entry points -------------------------

def test_discover_reports():
    doc = json.loads(discover("a b\nc d", "line"))
    assert (doc["format"], doc["entry_count"]) == ("line", 2)
    assert [f["path"] for f in doc["fields"]] == ["slot[0]", "slot[1]"]
    assert json.loads(discover('[{"a": 1}]', "json"))["fields"][0]["path"] == "$[*].a"
    assert discover("a b", "line", format="md") == discover("a b", "line", format="markdown")
    assert not discover("a b", "line", format="md").startswith("{")


def test_cost_preview_reports():
    doc = json.loads(cost_preview(LINES, "line"))
    assert list(doc)[:2] == ["estimated_tokens", "fields"]
    assert doc["estimated_tokens"] > 0 and doc["fields"]
    # the same analysis as process: a pipeline narrows what is priced
    top0 = json.loads(cost_preview(LINES, "line", pipeline="top(0)"))
    assert top0["estimated_tokens"] < doc["estimated_tokens"]
    assert cost_preview(LINES, "line", format="md") == cost_preview(LINES, "line", format="markdown")


@pytest.mark.parametrize("call,message", [
    (lambda: discover("{", "json", format="xml"), "Failed to parse JSON: "),
    (lambda: discover("a", "line", format="xml"), "Unknown format: xml. Use 'json' or 'markdown'"),
    (lambda: cost_preview("[]", "json", format="xml"), "No JSON objects found in input"),
    (lambda: cost_preview("x", "line", format="xml"), "Unknown format: xml. Use 'json' or 'markdown'"),
])
def test_report_errors_win_over_the_format_name(call, message):
    with pytest.raises(ValueError) as info:
        call()
    assert info.value.args[0].startswith(message)
