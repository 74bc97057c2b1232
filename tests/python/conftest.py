import hashlib

import pytest

from morvane import cost_preview, discover, process


def pytest_configure(config):
    config.addinivalue_line("markers", "stress: generated hostile calls (MORVANE_STRESS=long for the long run)")


def digest_outputs(call, fmt, kind, text, pipelines, budgets):
    """The first 32 hex digits of the sha256 of one entry point's outputs in
    one format, each followed by a NUL: discover once, cost_preview with every
    pipeline, process with every pipeline and each budget, in that order (a
    ValueError counts as "ValueError: <message>")."""
    if call is discover:
        runs = [{}]
    elif call is cost_preview:
        runs = [dict(pipeline=p) for p in pipelines]
    else:
        runs = [dict(pipeline=p, budget=b) for p in pipelines for b in budgets]
    digest = hashlib.sha256()
    for kwargs in runs:
        kwargs = {k: v for k, v in kwargs.items() if v is not None}
        try:
            out = call(text, kind, format=fmt, **kwargs)
        except ValueError as error:
            out = f"ValueError: {error}"
        digest.update(out.encode("utf-8", "surrogatepass"))
        digest.update(b"\0")
    return digest.hexdigest()[:32]


def check_digests(kind, text, pipelines, budgets, expected):
    """Every entry point's outputs in both formats against `expected`, keyed
    by (entry point name, format)."""
    for call in (process, discover, cost_preview):
        for fmt in ("json", "markdown"):
            digest = digest_outputs(call, fmt, kind, text, pipelines, budgets)
            assert digest == expected[call.__name__, fmt], (call.__name__, fmt)


@pytest.fixture
def outputs_match():
    return check_digests
