# The three functions of the extension module, with the parameters, kinds and
# defaults of their run-time signatures.

__all__ = ["process", "discover", "cost_preview"]

def process(
    input: str,
    input_format: str,
    pipeline: str | None = None,
    ngram_size: int = 2,
    outlier_threshold: float = 0.0,
    depth: int = 1,
    budget: int | None = None,
    format: str = "json",
) -> str: ...
def discover(input: str, input_format: str, format: str = "json") -> str: ...
def cost_preview(
    input: str,
    input_format: str,
    pipeline: str | None = None,
    ngram_size: int = 2,
    outlier_threshold: float = 0.0,
    depth: int = 1,
    format: str = "json",
) -> str: ...
