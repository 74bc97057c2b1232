"""The README cannot drift from the module, the Makefile, the C++ tests and
scripts/env: its Python sessions run as doctests and give what it says, its
script runs as a script, its signatures and table of options are those of run
time, its target list is `make help`, which names every target of the
Makefile, its one-test commands name a test that exists, and its toolchain
table lists what scripts/env installs."""

import ast
import doctest
import inspect
import pathlib
import re
import subprocess
import sys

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


def section(title):
    """The text of the README section under the heading `title`, up to the next heading."""
    match = re.search(rf"^#+ {re.escape(title)}\n(.*?)(?=^##)", TEXT, re.M | re.S)
    assert match, title
    return match.group(1)


# A python block that starts with >>> is a doctest session; any other is a script.
SESSIONS = [(line, code) for line, code in fenced_blocks("python") if code.startswith(">>> ")]
SCRIPTS = [(line, code) for line, code in fenced_blocks("python") if not code.startswith(">>> ")]


def test_python_examples_give_what_the_readme_says():
    assert SESSIONS
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    report = []
    globs = {"__name__": "readme"}
    for line, code in SESSIONS:
        test = parser.get_doctest(code, globs, README.name, str(README), line)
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


def test_pool_example_runs_as_a_script(tmp_path):
    # The only script; its first line names its file. A pool's workers import
    # it again, so it must run from a file, as a user would run it.
    ((_, script),) = SCRIPTS
    name = re.match(r"# (\w+\.py):", script).group(1)
    (tmp_path / name).write_text(script, encoding="utf-8")
    logs = {
        "app.log": "2024-05-01 10:00:01 INFO request 101 served in 12ms\n"
                   "2024-05-01 10:00:02 INFO request 102 served in 8ms\n",
        "db.log": "2024-05-01 10:00:03 WARN disk /var at 91% capacity\n",
    }
    for log, text in logs.items():
        (tmp_path / log).write_text(text, encoding="utf-8")
    output = subprocess.run([sys.executable, name, *logs], cwd=tmp_path, check=True, stdout=subprocess.PIPE,
                            text=True, timeout=120).stdout
    assert output == "".join(f"== {log}\n{morvane.process(text, 'line', format='markdown')}\n"
                             for log, text in logs.items())


def test_one_test_commands_name_tests_that_exist():
    # The names as core/tests/CMakeLists.txt gives them, from the sources
    # alone, so that the check needs no build and no other suite run first.
    cmake = (ROOT / "core" / "tests" / "CMakeLists.txt").read_text(encoding="utf-8")
    for rule in ("file(GLOB_RECURSE MORVANE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)",
                 "set(name ${layer}_${module})", "add_executable(${name} ${source})",
                 "add_test(NAME ${name} COMMAND ${name})"):
        assert rule in cmake
    sources = {f"{path.parent.name}_{path.stem}": path for path in (ROOT / "core" / "tests").rglob("*_test.cpp")}

    text = section("One test at a time")
    (target,) = re.findall(r"--target (\w+)", text)
    (pattern,) = re.findall(r"-R '([^']+)'", text)
    (program, suite) = re.search(r"build/plain/core/tests/(\w+) --gtest_filter='(\w+)\.\*'", text).groups()
    assert target in sources
    assert [name for name in sources if re.search(pattern, name)] == [target]
    assert program == target
    assert re.search(rf"^TEST(_F|_P)?\({suite},", sources[program].read_text(encoding="utf-8"), re.M)
    # The example of an unanchored pattern that runs more than one test.
    loose, *caught = re.search(r"`-R (\w+)` runs both `(\w+)` and `(\w+)`", text).groups()
    assert sorted(name for name in sources if re.search(loose, name)) == sorted(caught)


def test_toolchain_table_lists_every_package_of_scripts_env():
    env = (ROOT / "scripts" / "env").read_text(encoding="utf-8")
    installed = re.search(r"^PACKAGES=\((.*?)^\)", env, re.M | re.S).group(1).split()
    rows = re.findall(r"^\| [^|]+ \| ([^|]+) \|", section("The toolchain, for building without scripts/env"), re.M)
    assert rows[0] == "Debian packages"  # the header; the rows below it name the packages
    listed = [package.strip() for row in rows[1:] for package in row.split(",")]
    assert not set(installed) - set(listed), "installed by scripts/env but not in the table"
