"""`pip wheel .` gives one abi3 wheel that works on its own in a fresh venv.

The wheel is built through scikit-build-core's build folder of the checkout,
which `make python-module` has already filled, so only changed sources are
compiled again.
"""

import json
import pathlib
import re
import subprocess
import sys
import zipfile

import pytest

import morvane

ROOT = pathlib.Path(__file__).resolve().parents[2]
PIP = ["-m", "pip", "--disable-pip-version-check", "--quiet"]

pytestmark = pytest.mark.wheel

# (function, positional arguments, keyword arguments), as JSON for the venv.
CALLS = [
    ("process", ["a 1\na 2\nb\n", "line"], {"pipeline": "top(1)", "budget": 40}),
    ("process", ['[{"k": 1}, {"k": 2}]', "json"], {"format": "markdown"}),
    ("discover", ["a 1\na 2\n", "line"], {}),
    ("cost_preview", ['{"a": [1, 2]}', "json"], {"depth": 2, "format": "md"}),
]

IN_VENV = """
import json, sys
import morvane
calls = json.loads(sys.argv[1])
print(json.dumps([morvane.__file__] + [getattr(morvane, f)(*a, **k) for f, a, k in calls]))
"""


def run(*command):
    """The command's output; its stderr goes to pytest's capture, shown on failure."""
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout


def test_wheel_installs_into_a_fresh_venv_and_runs_there(tmp_path):
    wheels = tmp_path / "wheels"
    run(sys.executable, *PIP, "wheel", "--no-build-isolation", "--no-deps", "--no-index",
        "--wheel-dir", str(wheels), str(ROOT))
    (wheel,) = wheels.iterdir()
    assert re.fullmatch(r"morvane-0\.1\.0-cp310-abi3-linux_\w+\.whl", wheel.name)
    names = set(zipfile.ZipFile(wheel).namelist())
    package = {n for n in names if n.startswith("morvane/")}
    assert package == {"morvane/__init__.py", "morvane/_morvane.abi3.so", "morvane/_morvane.pyi",
                       "morvane/py.typed"}

    venv = tmp_path / "venv"
    run(sys.executable, "-m", "venv", str(venv))
    assert "include-system-site-packages = false" in (venv / "pyvenv.cfg").read_text()
    python = str(venv / "bin" / "python")
    run(python, *PIP, "install", "--no-index", "--no-deps", str(wheel))

    # -I: neither the checkout nor PYTHON* variables reach the venv's module.
    file, *outputs = json.loads(run(python, "-I", "-c", IN_VENV, json.dumps(CALLS)))
    assert pathlib.Path(file).is_relative_to(venv)
    assert outputs == [getattr(morvane, f)(*a, **k) for f, a, k in CALLS]
