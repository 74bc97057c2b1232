"""Every path selection and del stage that the reports suggest parses as a
pipeline and selects what it names.

Discovery's Markdown ends in a path selection for JSON input, and the cost
preview may suggest a del stage. Each suggestion is fed back to process(), and
an independent walk of the document in Python checks that it reaches values:
the selection at least one, each key path of the del stage at least one member.
"""

import json
import pathlib
import re

import pytest

from morvane import cost_preview, discover, process

DATA = pathlib.Path(__file__).resolve().parents[2].parent / "shared" / "data"
SELECTOR = re.compile(r"^Pipeline selector: (\..*)$", re.MULTILINE)
SUGGESTION = re.compile(r"^del\((.+)\) \u2192 ~\d+ tokens$")
SEGMENT = re.compile(r"\.([A-Za-z_][A-Za-z0-9_]*)|\[\]")


def join(*stages):
    return " | ".join(s for s in stages if s) or None


def root_values(document):
    """The values a pipeline runs over: an array's elements, a map's member values in key order, or the one object."""
    if isinstance(document, list):
        return document
    if not isinstance(document, dict):
        return []
    members = list(document.values())
    if len(members) >= 2 and sum(isinstance(v, dict) for v in members) * 2 > len(members):
        return [document[k] for k in sorted(document, key=lambda k: k.encode("utf-8"))]
    return [document]


def select(values, selector):
    """The values a path selection made of ".key" and "[]" steps gives."""
    assert "".join(m.group(0) for m in SEGMENT.finditer(selector)) == selector, selector
    for m in SEGMENT.finditer(selector):
        if m.group(1):
            values = [v[m.group(1)] for v in values if isinstance(v, dict) and m.group(1) in v]
        else:
            values = [e for v in values if isinstance(v, list) for e in v]
    return values


def has_member(value, keys):
    for key in keys[:-1]:
        if not isinstance(value, dict) or key not in value:
            return False
        value = value[key]
    return isinstance(value, dict) and keys[-1] in value


def suggestions(text):
    """Discovery's path selection, and the del stages the cost preview suggests with and without it, each once
    as (pipeline before the stage, stage)."""
    found = []
    markdown = discover(text, "json", format="markdown")
    json.loads(discover(text, "json"))
    selectors = SELECTOR.findall(markdown)
    assert len(selectors) <= 1, markdown
    found += [(None, s) for s in selectors]
    for prefix in [None] + selectors:
        for verb in (None, "schemas", "subtree"):
            pipeline = join(prefix, verb)
            try:
                report = json.loads(cost_preview(text, "json", pipeline=pipeline))
            except ValueError:
                continue  # no values to analyse: an empty array or a scalar
            lines = cost_preview(text, "json", pipeline=pipeline, format="markdown").splitlines()
            assert [l for l in lines if l.startswith("Suggested: ")] == (
                ["Suggested: " + report["suggestion"]] if "suggestion" in report else []
            )
            if "suggestion" in report:
                match = SUGGESTION.match(report["suggestion"])
                assert match, report["suggestion"]
                found.append((prefix, f"del({match.group(1)})"))
    return sorted(set(found), key=str)


def check_suggestions(text):
    values = root_values(json.loads(text))
    found = suggestions(text)
    for prefix, stage in found:
        # Each parses, also with an analysis after it.
        doc = json.loads(process(text, "json", pipeline=join(prefix, stage)))
        process(text, "json", pipeline=join(prefix, stage, "subtree"))
        selected = values if prefix is None else select(values, prefix)
        if stage.startswith("del("):
            for arg in stage[4:-1].split(", "):
                keys = [m.group(1) for m in SEGMENT.finditer(arg)]
                assert all(keys) and "".join("." + k for k in keys) == arg, arg
                assert any(has_member(v, keys) for v in selected), (prefix, arg)
        else:
            assert doc["metadata"]["total_entries"] > 0, stage
            assert select(selected, stage), stage
    return found


def data_files():
    if not DATA.exists():
        return []
    return sorted(p for p in DATA.rglob("*") if p.suffix in (".log", ".json"))


@pytest.mark.parametrize("path", data_files(), ids=lambda p: p.name)
def test_suggestions_of_shared_data_parse_and_select(path):
    try:
        text = path.read_bytes().decode("utf-8")
    except UnicodeDecodeError:
        pytest.skip("not UTF-8: a str cannot hold it")
    if path.suffix == ".log":
        # Line input gets no selection and no del stage.
        assert "Pipeline selector" not in discover(text, "line", format="markdown")
        assert "suggestion" not in json.loads(cost_preview(text, "line"))
        return
    try:
        discover(text, "json")
        json.loads(text)
    except ValueError:
        return  # a document that is not read has nothing to suggest
    check_suggestions(text)


def array_of(element, n=4):
    return json.dumps([dict(element, id=i) for i in range(n)])


LONG = "x" * 60

# Keys holding "-", ".", a space, non-ASCII text or a leading digit are no
# identifiers: they are passed over, for the next array or key that can be named.
FIXTURES = [
    (array_of({"my.key": LONG, "user-agent": LONG, "msg": LONG}), [(None, "del(.msg)")]),
    (array_of({"my key": LONG, "caf\u00e9": LONG, "9lives": LONG}), []),
    (array_of({"items": [{"user-agent": LONG}, {"user-agent": LONG}]}), [(None, "del(.items)")]),
    (
        json.dumps({"my-list": [{"a": 1}, {"a": 2}], "ok": {"rows": [{"b": 1}, {"b": 2}]}}),
        [(None, ".ok.rows[]"), (".ok.rows[]", "del(.b)")],
    ),
    (json.dumps({"a.b": [{"x": 1}, {"x": 2}], "c": 1}), []),
    (json.dumps({"a": {"b": [{"x": 1}]}, "a.b": [{"y": 2}]}), [(None, ".a.b[]")]),
    (json.dumps({"r\u00e9sum\u00e9": [1, 2], "c": 1}), []),
    (json.dumps([{"id": 1, "tags": [1, 2]}]), []),
    (json.dumps([{"tags": [{"a b": LONG, "k": 1}, {"a b": LONG, "k": 2}]}]), [(None, ".tags[]"), (None, "del(.tags)")]),
]


@pytest.mark.parametrize("text, expected", FIXTURES)
def test_suggestions_pass_over_keys_no_path_can_write(text, expected):
    assert check_suggestions(text) == sorted(expected, key=str)
