"""Fold large log text or JSON into a short report of its repeated structure."""

from morvane._morvane import cost_preview, discover, process

__all__ = ["process", "discover", "cost_preview"]
