"""The README cannot drift from the module and the Makefile: its Python
examples run as doctests and give what it says, its signatures and table of
options are those of run time, and its target list is `make help`, which names
every target of the Makefile."""

import ast
import doctest
import inspect
import pathlib
import re
import subprocess

import morvane

ROOT = pathlib.Path(__file__).resolve().parents[2]
README = ROOT / "README.md"
TEXT = README.read_text(encoding="utf-8")


def fenced_blocks(language):
    """(0-based line of the block's first line, its text) of each ```language block."""
    blocks = []
    for match in re.finditer(rf"^```{language}\n(.*?)^```$", TEXT, re.M | re.S):
        blocks.append((TEXT.count("\n", 0, match.start(1)), match.group(1)))
    return blocks


def test_python_examples_give_what_the_readme_says():
    blocks = fenced_blocks("python")
    assert blocks
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    report = []
    globs = {"__name__": "readme"}
    for line, code in blocks:
        test = parser.get_doctest(code, globs, README.name, str(README), line)
        assert test.examples, f"README.md:{line + 1}: a python block with no >>> example"
        test.globs = globs  # one session: a block sees the names of the blocks before it
        runner.run(test, out=report.append, clear_globs=False)
    assert runner.failures == 0, "".join(report)


def test_signatures_and_options_are_those_of_run_time():
    functions = (morvane.process, morvane.discover, morvane.cost_preview)
    for function in functions:
        assert f"- `{function.__name__}{function.__text_signature__}`:" in TEXT
    rows = re.findall(r"^\| `(\w+)` \| `([^`]*)` \|", TEXT, re.M)
    table = {name: ast.literal_eval(default) for name, default in rows}
    defaults = {}
    for function in functions:
        for p in inspect.signature(function).parameters.values():
            if p.default is not p.empty:
                assert defaults.setdefault(p.name, p.default) == p.default
    assert table == defaults


def test_readme_shows_make_help_which_names_every_target():
    shown = [text for _, text in fenced_blocks("text") if text.startswith("$ make help\n")]
    assert len(shown) == 1
    output = subprocess.run(["make", "-s", "--no-print-directory", "-C", str(ROOT), "help"],
                            check=True, stdout=subprocess.PIPE, text=True).stdout
    assert shown[0] == "$ make help\n" + output
    listed = [line.split()[1] for line in output.splitlines()]
    makefile = (ROOT / "Makefile").read_text(encoding="utf-8")
    targets = re.findall(r"^([a-z][\w-]*)\s*:(?!=)", makefile, re.M)
    assert sorted(listed) == sorted(set(targets))
