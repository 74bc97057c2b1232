"""Every entry point's output on inputs that make many groups or many tiny
entries (unique lines, block ids that never repeat, one word per line, empty
lines, one long line of short words, a long array of numbers, objects that
each have a key of their own), pinned by digest.

The digests are those of the outputs before the analyses were made to keep
less per group and per entry, but for the Markdown note on identical samples,
which now claims "(all 3 samples identical)" where a group holds more entries
than its samples show; any change of a single byte of output changes them. To find the output that moved, compare the failing case's outputs with
a build of the earlier code.
"""

import pathlib
import random
import re

import pytest

DATA = pathlib.Path(__file__).resolve().parents[2].parent / "shared" / "data"


def hdfs_like():
    """HDFS_2k.log with every block id replaced by a fresh one, drawn from a
    fixed seed, so that hardly any two lines share one."""
    path = DATA / "logs" / "HDFS_2k.log"
    if not path.exists():
        pytest.skip(f"shared data absent: {path}")
    rng = random.Random(2000)
    return re.sub(r"blk_-?[0-9]+", lambda _: f"blk_{'-' if rng.getrandbits(1) else ''}{rng.getrandbits(63)}",
                  path.read_text(encoding="utf-8"))


# name -> (input format, text)
SHAPES = {
    "unique lines": ("line", lambda: "".join("w%07dq x\n" % i for i in range(20000))),
    "HDFS-like": ("line", hdfs_like),
    "a": ("line", lambda: "a\n" * 100000),
    "line breaks only": ("line", lambda: "\n" * 200000),
    "one line of short words": ("line", lambda: "ab " * 50000),
    "ones": ("json", lambda: "[" + ",".join(["1"] * 100000) + "]"),
    "a key per object": ("json", lambda: "[" + ",".join('{"k%d":1}' % i for i in range(10000)) + "]"),
}

LINE_PIPELINES = [None, "outliers", "similar(0.3)", "group_by(slot[0])"]
JSON_PIPELINES = [None, "schemas", "subtree", "similar(0.3)", "group_by(.a)"]
BUDGETS = (None, 80)

# (shape, entry point, format) -> digest of its outputs: for process and
# cost_preview every pipeline (and for process each budget) in the order above.
EXPECTED = {
    ('unique lines', 'process', 'json'): '448fe99504bd7d67323a91e9a284f11a',
    ('unique lines', 'process', 'markdown'): 'e1a2ce959fbe71570a5c77a1a5c32d01',
    ('unique lines', 'discover', 'json'): '3971c9f29f8d9dbf79043bdf62b59821',
    ('unique lines', 'discover', 'markdown'): '027ddf9e05d9735c85e81b95d480142a',
    ('unique lines', 'cost_preview', 'json'): '011e0b8b437fdd968a2bbc7f3585f195',
    ('unique lines', 'cost_preview', 'markdown'): '32c27b985991267d0d0729c8df37c285',
    ('HDFS-like', 'process', 'json'): 'eb8f115f385b079473842c4cf5231e45',
    ('HDFS-like', 'process', 'markdown'): '29223e392685d006067d2ab4dce0cc3b',
    ('HDFS-like', 'discover', 'json'): '996b71701cf0ce7e2fd314395ea5633e',
    ('HDFS-like', 'discover', 'markdown'): '233caaed321f1466f458480c857d953e',
    ('HDFS-like', 'cost_preview', 'json'): '737f0d403fed0e495b9bfb61732a0915',
    ('HDFS-like', 'cost_preview', 'markdown'): '2e140b82a680f54318149dfff4a2d848',
    ('a', 'process', 'json'): 'afe461e99afbdfa3e0081670a43c9224',
    ('a', 'process', 'markdown'): 'ba71688ffef3ca6b6c5e2e30768a13d2',
    ('a', 'discover', 'json'): '0db4d0ad1bc1d741ceec8ad208a7a5c1',
    ('a', 'discover', 'markdown'): 'c47e1a13c4e0ab507c482fcf41e7b8d2',
    ('a', 'cost_preview', 'json'): '2a609527cfc5f6f4a731d5e9f8b02290',
    ('a', 'cost_preview', 'markdown'): '638295995118bd1c8fa1a18d6e17dbc0',
    ('line breaks only', 'process', 'json'): '1426d67ec0b71169ebce73cb0d50192e',
    ('line breaks only', 'process', 'markdown'): '4e879e74db2527ae6484e8c6ae9c4ed4',
    ('line breaks only', 'discover', 'json'): '511441abe3f83cba35e6d9f5c98b46aa',
    ('line breaks only', 'discover', 'markdown'): '503b8c3c817815990fa393da95e37eb7',
    ('line breaks only', 'cost_preview', 'json'): '0f07f215d2153a990bf1b713eafcf24b',
    ('line breaks only', 'cost_preview', 'markdown'): '2dfbdca17a804d8c5bf175938946993b',
    ('one line of short words', 'process', 'json'): 'a3eb1b6a68ffccf84a4fe25231da68bc',
    ('one line of short words', 'process', 'markdown'): '175f9ab15253f9224c6f3c850832bdc4',
    ('one line of short words', 'discover', 'json'): '6e9a47513f6dd3a5fbe5eafa093ee749',
    ('one line of short words', 'discover', 'markdown'): '7a00f0ec29ddd1244f1b61bc455cb1cf',
    ('one line of short words', 'cost_preview', 'json'): '9652e377381affe863475c557a0b11c6',
    ('one line of short words', 'cost_preview', 'markdown'): '02745cf90e5e069cdd2a237551a4677b',
    ('ones', 'process', 'json'): '69533c22b665c383aca4d852f9e85323',
    ('ones', 'process', 'markdown'): '514a9ca1aa214d65c1e2f39bf4673571',
    ('ones', 'discover', 'json'): '2f2ccc11a5d0bf5f05b9a043afa09042',
    ('ones', 'discover', 'markdown'): '84277c08ff96115051bf9bab0f724b48',
    ('ones', 'cost_preview', 'json'): '12fb5536e952104036556b77fb7dc479',
    ('ones', 'cost_preview', 'markdown'): '0aa2a1321e9107b93d14e33b802346cc',
    ('a key per object', 'process', 'json'): '9c8aee418a900f94be5479fd0d2c1ec9',
    ('a key per object', 'process', 'markdown'): '5091719d1eff4667857b6dbb85eef76d',
    ('a key per object', 'discover', 'json'): '75190ec592a518c8319c9111c439fd93',
    ('a key per object', 'discover', 'markdown'): 'cdc44a310d7886fcf4ba1619184efe3d',
    ('a key per object', 'cost_preview', 'json'): '15109915f3889a143344536473d59cf3',
    ('a key per object', 'cost_preview', 'markdown'): 'b58e03ff9ea4ec7ae6552565a556e91b',
}


@pytest.mark.parametrize("shape", SHAPES)
def test_outputs_unchanged(shape, outputs_match):
    kind, make = SHAPES[shape]
    pipelines = JSON_PIPELINES if kind == "json" else LINE_PIPELINES
    expected = {(call, fmt): digest for (name, call, fmt), digest in EXPECTED.items() if name == shape}
    outputs_match(kind, make(), pipelines, BUDGETS, expected)
