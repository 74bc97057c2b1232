"""The Markdown report agrees with the JSON document of the same call."""

import json
import pathlib

import pytest

from morvane import process

DATA = pathlib.Path(__file__).resolve().parents[2].parent / "shared" / "data"

UNITS = {"grouped": "group", "outlier_focused": "outlier", "schema_grouped": "schema", "path_grouped": "pattern"}
MAIN_LIST = {"grouped": "groups", "outlier_focused": "outliers", "schema_grouped": "schemas", "path_grouped": "patterns"}

CASES = [
    ("logs/OpenSSH_2k.log", "line", None),
    ("logs/HDFS_2k.log", "line", "similar(0.3)"),
    ("logs/Apache_2k.log", "line", "outliers"),
    ("logs/Spark_2k.log", "block", "group_by(slot[0])"),
    ("json/twitter.json", "json", None),
    ("json/twitter.json", "json", ".statuses[] | schemas"),
    ("json/citm_catalog.json", "json", None),
]


def thousands(n):
    return f"{n:,}"


@pytest.mark.parametrize("path, kind, pipeline", CASES)
def test_markdown_counts_and_names_match_the_json_document(path, kind, pipeline):
    file = DATA / path
    if not file.exists():
        pytest.skip(f"shared data absent: {file}")
    text = file.read_text(encoding="utf-8")
    doc = json.loads(process(text, kind, pipeline=pipeline, budget=200))
    md = process(text, kind, pipeline=pipeline, budget=200, format="markdown")

    meta, results = doc["metadata"], doc["results"]
    layout = results["type"]
    n = len(results[MAIN_LIST[layout]])
    total = meta["total_entries"]
    unit = UNITS[layout] + ("" if n == 1 else "s")
    summary = f"{thousands(total)} {'entry' if total == 1 else 'entries'} \u2192 {n} {unit}  ({meta['algorithm']})"
    assert md.startswith("# morvane output\n\n" + summary)
    if meta.get("budget_applied") and "budget_lines" in meta:
        assert md.startswith("# morvane output\n\n" + summary + f"  [budget: {meta['budget_lines']} lines]\n\n")

    if layout == "grouped":
        for g in results["groups"]:
            assert f"### {g['name']} ({g['count']} entries, " in md
    elif layout == "schema_grouped":
        for s in results["schemas"]:
            assert f"### {s['name']} ({s['count']} entries, " in md
    elif layout == "path_grouped":
        for p in results["patterns"]:
            assert f"### Pattern {p['id']} ({p['count']} objects, " in md
        for s in results["singletons"]:
            assert f"- **{s['id']}**: {s['reason']}\n" in md
    for o in results.get("outliers", []):
        assert f"### {o['id']} (" in md


IDENTICAL_CASES = [
    # One group of 8 lines whose 3 samples are all "user login ok".
    ("line", "group_by(slot[0])", ["(all 3 samples identical)"]),
    # Two clusters: the 5 equal lines show 3 samples, the 3 equal lines all of theirs.
    ("line", "similar(0.3)", ["(all 3 samples identical)", "(all 3 entries identical)"]),
    ("json", "group_by(.user)", ["(all 3 samples identical)"]),
]


@pytest.mark.parametrize("kind, pipeline, notes", IDENTICAL_CASES)
def test_identical_samples_claim_only_what_the_samples_show(kind, pipeline, notes):
    entries = ["user login ok"] * 3 + ["user login failed badly"] * 5
    if kind == "json":
        entries = [json.dumps({"user": "u1", "event": e}) for e in entries]
        text = "[" + ",".join(entries) + "]"
    else:
        text = "\n".join(entries) + "\n"
    md = process(text, kind, pipeline=pipeline, format="markdown")
    assert [line for line in md.splitlines() if "identical)" in line] == [f"  {n}" for n in notes]
