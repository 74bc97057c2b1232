"""Every entry point's output on inputs of many tiny items, and on the shapes
around them that the records' representation must keep apart (line endings,
multi-line blocks, an object root, escaped strings), pinned by digest.

The digests are those of the outputs before the records were made compact;
any change of a single byte of output changes them. To find the output that
moved, compare the failing case's outputs with a build of the earlier code.
"""

import json
import pathlib

import pytest

DATA = pathlib.Path(__file__).resolve().parents[2].parent / "shared" / "data"


def shared_logs():
    """The first 150 lines of each shared log, one after another."""
    paths = sorted((DATA / "logs").glob("*.log"))
    if not paths:
        pytest.skip(f"shared data absent: {DATA / 'logs'}")
    return "".join("".join(p.read_text(encoding="utf-8").splitlines(True)[:150]) for p in paths)


def twitter_array(copies):
    path = DATA / "json" / "twitter.json"
    if not path.exists():
        pytest.skip(f"shared data absent: {path}")
    return "[" + ",".join([path.read_text(encoding="utf-8")] * copies) + "]"


BLOCKS = "".join(
    f"2024-01-0{i % 9 + 1} 10:00:0{i % 10} job {i} started\n  at step {i % 7}\r\n  done\n"
    if i % 3 else f"2024-01-0{i % 9 + 1}T10:00:00 ping {i}\n"
    for i in range(600))

# name -> (input format, text)
SHAPES = {
    "line breaks only": ("line", lambda: "\n" * 3000),
    "a": ("line", lambda: "a\n" * 3000),
    "crlf and lone cr": ("line", lambda: "".join(
        f"x{i % 5}\r\n" if i % 4 else f"r\r{i}\r\r\n" for i in range(2000)) + "tail\r"),
    "blank and short lines": ("line", lambda: "".join(
        ["\n", "a\n", " \n", "id 7\n", "\r\n", "b c\n"][i % 6] for i in range(3000))),
    "blocks": ("block", lambda: BLOCKS),
    "blocks without timestamps": ("block", lambda: "one\ntwo\r\n\nthree" * 50),
    "shared logs": ("line", shared_logs),
    "shared logs as blocks": ("block", shared_logs),
    "ones": ("json", lambda: "[" + ",".join(["1"] * 4000) + "]"),
    "empty objects": ("json", lambda: "[" + ",".join(["{}"] * 3000) + "]"),
    "one-member objects": ("json", lambda: "[" + ",".join(['{"a":1}'] * 2500) + "]"),
    "mixed items": ("json", lambda: "[" + ",".join(
        [f'{{"a":{i % 7},"b":"s{i % 3}","c":[{i % 2},null,true]}}', f'"t{i % 4}"', "-2.5e3", "[]",
         '{"b":{"x":"\\u00e9\\n","y":[{"z":1}]},"a":-1}'][i % 5] for i in range(2500)) + "]"),
    "object root": ("json", lambda: "{" + ",".join(
        f'"k{i}":{{"id":{i % 9},"name":"n{i % 4}","tags":{json.dumps(["a", "b"][:i % 3])}}}' for i in range(1500))
        + "}"),
    "object root with repeated keys": ("json", lambda: '{"b":{"x":1},"a":{"y":2},"b":{"z":3},"c":4}'),
    "twitter.json x3": ("json", lambda: twitter_array(3)),
}

LINE_PIPELINES = [None, "similar(0.4) | top(3)", "outliers | top(3)", "patterns | top(5)", "group_by(slot[0]) | top(4)",
                  "summarize | label(.x)"]
JSON_PIPELINES = [None, "schemas", "subtree", "similar(0.5) | top(3)", ".c[] | schemas", ".b | subtree",
                  "group_by(.a) | top(3)", "del(.a) | where(.b != 1) | schemas", "summarize | top(2)"]

# (shape, entry point, format) -> sha256 of its outputs: for process and
# cost_preview every pipeline (and for process each budget) in the order above.
EXPECTED = {
    ('line breaks only', 'process', 'json'): '8e4c572ba16eefd9e2d26c7020a92dc4',
    ('line breaks only', 'process', 'markdown'): '7bc51ef4ed18091672c6882d7c8cf257',
    ('line breaks only', 'discover', 'json'): 'c8a0dce646cc2d873a6811c7a397531b',
    ('line breaks only', 'discover', 'markdown'): '2a587323dafb84df94b7ecf1adf7e98d',
    ('line breaks only', 'cost_preview', 'json'): '2e6dfb101457050099247be68f5d8885',
    ('line breaks only', 'cost_preview', 'markdown'): 'c32a7552bc653b8023b2457dde9c3370',
    ('a', 'process', 'json'): '4170f48f6d178f884a40e7c7138c1533',
    ('a', 'process', 'markdown'): '63e8f2fba51efb231e8c5e93786b9a9b',
    ('a', 'discover', 'json'): 'd3199493d400b08fee8927a302b0d447',
    ('a', 'discover', 'markdown'): '4aa0cea3faac75a0e28533405a76ef32',
    ('a', 'cost_preview', 'json'): '0fe60414d82420b98186e0ea09f6bf51',
    ('a', 'cost_preview', 'markdown'): 'acf71f9c45b3398cba6a2a4000765d46',
    ('crlf and lone cr', 'process', 'json'): 'ab46cf87a362d2bcbe9dbe6d8039cb86',
    ('crlf and lone cr', 'process', 'markdown'): '4d6375ae0ad7ce9a403f58715a3d40ab',
    ('crlf and lone cr', 'discover', 'json'): 'bc820a75011d7179e35ff7bf9798f21b',
    ('crlf and lone cr', 'discover', 'markdown'): 'f3f74ef948831dfaa51b37e368d395d2',
    ('crlf and lone cr', 'cost_preview', 'json'): 'dc43774f6e59321d3f641bf339939656',
    ('crlf and lone cr', 'cost_preview', 'markdown'): '5e23ad643aeb44f3549ce5b1f2e39c1e',
    ('blank and short lines', 'process', 'json'): '97df491a60e9440ddc3ebebdf1d9e90e',
    ('blank and short lines', 'process', 'markdown'): '2e001cc4e1b85b8a5db7f58b4a637e2b',
    ('blank and short lines', 'discover', 'json'): '56cef8f1ba2e8635c0a44af38ff9851a',
    ('blank and short lines', 'discover', 'markdown'): 'f19fb5be86d40ca86f436ead0729c949',
    ('blank and short lines', 'cost_preview', 'json'): '7ab871e6140b93242463fe8d25aa2376',
    ('blank and short lines', 'cost_preview', 'markdown'): '6ab3f2da8091b69073a2e0aa1475f1fe',
    ('blocks', 'process', 'json'): 'dfa45750c775682e26c43acfefc5f0c5',
    ('blocks', 'process', 'markdown'): '0794af69e3591de449dc386728d64802',
    ('blocks', 'discover', 'json'): 'bcf6c522d3b1fdaeb385efe9e3ade3a2',
    ('blocks', 'discover', 'markdown'): '221cc5c63ca1344d5b1326af4a930662',
    ('blocks', 'cost_preview', 'json'): '531b64195864c60dc8b84e58b42135c5',
    ('blocks', 'cost_preview', 'markdown'): 'aa4b8ea0a8eb1b89613483211e399f81',
    ('blocks without timestamps', 'process', 'json'): '1f2018e774addd1b1e2891a277a36e30',
    ('blocks without timestamps', 'process', 'markdown'): '9176f554d5837c3fc950a8f4897b36a9',
    ('blocks without timestamps', 'discover', 'json'): '00633f33f21e524f7b6d3b0fa0a85483',
    ('blocks without timestamps', 'discover', 'markdown'): '530821e4532310f7bbae3c3187afdb86',
    ('blocks without timestamps', 'cost_preview', 'json'): '099a71d569e5e080ee1cefd89c98bbd4',
    ('blocks without timestamps', 'cost_preview', 'markdown'): '09962edbfc3aaffe454a775a60861578',
    ('shared logs', 'process', 'json'): '1b232eb533c3e21c551e781be92bf01a',
    ('shared logs', 'process', 'markdown'): '418ee5cd9f1d25477ab3643bca517a52',
    ('shared logs', 'discover', 'json'): 'df3e4b4d3236d4626f71fee5a1202f65',
    ('shared logs', 'discover', 'markdown'): '1260169b6faf6bd408af33ba1bdebb3a',
    ('shared logs', 'cost_preview', 'json'): '29a8190bfe7fa8f79d9b6a4454417416',
    ('shared logs', 'cost_preview', 'markdown'): '839096c834a5351e2e65b6dc084f50e9',
    ('shared logs as blocks', 'process', 'json'): 'c78138a2987d761c94008f573e5f2476',
    ('shared logs as blocks', 'process', 'markdown'): '5f24f9e0d35401f666281c9e5de55f9b',
    ('shared logs as blocks', 'discover', 'json'): '3884cf4f3be3f4f296c8c54858961f3c',
    ('shared logs as blocks', 'discover', 'markdown'): 'b3439697ec3c0f13809f2e13b4d95df7',
    ('shared logs as blocks', 'cost_preview', 'json'): 'e9fba08ecf332fa0b7fc983c1d3a80d2',
    ('shared logs as blocks', 'cost_preview', 'markdown'): 'a9249198a0b348216a0ab3151c2e0b71',
    ('ones', 'process', 'json'): '98d70167baf3f133e95d39f81081d1e4',
    ('ones', 'process', 'markdown'): 'ee33f0e93793d0d5f73ab2b5ebf719a4',
    ('ones', 'discover', 'json'): '872faeef685afa861be09555d891c05a',
    ('ones', 'discover', 'markdown'): '8c73395053b995cc31a3f6294d97ec2a',
    ('ones', 'cost_preview', 'json'): 'f8a158721e4ae28fae1963dc1205f4e3',
    ('ones', 'cost_preview', 'markdown'): 'c9e911ebbb0fe64165f9e1d8878b35ac',
    ('empty objects', 'process', 'json'): '7ddc037fff4937f5c02eb2a643c89946',
    ('empty objects', 'process', 'markdown'): '7c5c796c48f9b710da7c839c86689aa8',
    ('empty objects', 'discover', 'json'): '3fefb55c73aa9c874b5b6ac05717396f',
    ('empty objects', 'discover', 'markdown'): 'cf044a2f2e3929be4ba4bb0f12235963',
    ('empty objects', 'cost_preview', 'json'): '20942e7c549798fe9921b958c7f4f4d3',
    ('empty objects', 'cost_preview', 'markdown'): 'd61cd41611898ae601ed41f24f961c37',
    ('one-member objects', 'process', 'json'): 'ca7ea629a61d0cef1f5a203db59a6d98',
    ('one-member objects', 'process', 'markdown'): 'b8ad81fde4109f4f1cac4e05ffac4fec',
    ('one-member objects', 'discover', 'json'): 'cc48f7b4d905cbeea3facdbdc7b4a770',
    ('one-member objects', 'discover', 'markdown'): '6afd17c36bb86f1684d242cd56d666c2',
    ('one-member objects', 'cost_preview', 'json'): 'ded4580181dc041509e334459f034ae0',
    ('one-member objects', 'cost_preview', 'markdown'): 'eec5fee36d78524bfc800389c99876fb',
    ('mixed items', 'process', 'json'): '0449fc83c3ebf809cd2d795b80b41e3d',
    ('mixed items', 'process', 'markdown'): '62df3c4328b89ebbc07a315393dc4e56',
    ('mixed items', 'discover', 'json'): '6ca6d681679b642cf5b8adbdbe3c1ad2',
    ('mixed items', 'discover', 'markdown'): 'e4f45e2d613b085229648e0fc3270f7e',
    ('mixed items', 'cost_preview', 'json'): '973f2a1fb9e530e9c468378bd976a1b2',
    ('mixed items', 'cost_preview', 'markdown'): 'c84cda1b14736313c0383ce3ab1c8805',
    ('object root', 'process', 'json'): 'f67b60638cf5d36c5344d79b7183b2cc',
    ('object root', 'process', 'markdown'): 'e361dd36f2ee80b5261fa5252f5753e0',
    ('object root', 'discover', 'json'): '8819e379ad76f4ee75917109c9226b39',
    ('object root', 'discover', 'markdown'): 'e0653049e35a4dbf735d7d5b64c9f406',
    ('object root', 'cost_preview', 'json'): 'ce0fb4a1d2d0b3a3d76aca8123e78440',
    ('object root', 'cost_preview', 'markdown'): '958f8e7ab503ce3f9e851d45d546eab6',
    ('object root with repeated keys', 'process', 'json'): '874e789b146d0c2e3fa20b93848ff627',
    ('object root with repeated keys', 'process', 'markdown'): '26dc53edb1d56c45a052a765baabc9a7',
    ('object root with repeated keys', 'discover', 'json'): 'bc5979d01befdafbb759b634e7df709c',
    ('object root with repeated keys', 'discover', 'markdown'): '366d5113e4c24f1fe875daff87501130',
    ('object root with repeated keys', 'cost_preview', 'json'): 'f028f4f491989c4f4832b0fa2a810d4e',
    ('object root with repeated keys', 'cost_preview', 'markdown'): '99a977d95d158b29656b38d0b59dc0c6',
    ('twitter.json x3', 'process', 'json'): 'd364849cc6a89de9f23d1f7c40bc9db1',
    ('twitter.json x3', 'process', 'markdown'): '4265b6e273a0dd55b4d0cc3889e870eb',
    ('twitter.json x3', 'discover', 'json'): 'cbf6c7c574c26b9bb32380dec80e6886',
    ('twitter.json x3', 'discover', 'markdown'): 'f0976fc0fa31021d9516e850058fb766',
    ('twitter.json x3', 'cost_preview', 'json'): 'd0129ef20225f104e40e270248d728f9',
    ('twitter.json x3', 'cost_preview', 'markdown'): 'f901a633e467ee7014f4cf6f7472153a',
}


@pytest.mark.parametrize("shape", SHAPES)
def test_outputs_unchanged(shape, outputs_match):
    kind, make = SHAPES[shape]
    pipelines = JSON_PIPELINES if kind == "json" else LINE_PIPELINES
    expected = {(call, fmt): digest for (name, call, fmt), digest in EXPECTED.items() if name == shape}
    outputs_match(kind, make(), pipelines, (None, 40), expected)
