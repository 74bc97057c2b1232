#include "discover/field_summary.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace morvane {

std::optional<std::string_view> nearest_array_path(std::string_view path) {
  const std::size_t at = path.rfind("[*]");
  if (at == std::string_view::npos) return std::nullopt;
  return path.substr(0, at + 3);
}

namespace {

FieldSummary summary_base(std::string path, FieldData& data) {
  FieldSummary s;
  s.path = std::move(path);
  s.types = data.types();
  s.cardinality = data.cardinality();
  s.samples = std::move(data.samples);
  return s;
}

}  // namespace

FieldSummary json_field_summary(const std::string& path, FieldData data, const ElementTotals& totals) {
  FieldSummary s = summary_base(path, data);
  s.present_in_pct = 1.0f;
  // The nearest "[*]" normally names an array the walk met. A key that
  // itself holds "[*]" forges one that no array made; the presence is then
  // measured against the nearest array that does exist, if any.
  std::string_view prefix = path;
  while (const std::optional<std::string_view> a = nearest_array_path(prefix)) {
    if (const auto it = totals.find(*a); it != totals.end()) {
      if (it->second > 0)
        s.present_in_pct = std::min(1.0f, static_cast<float>(data.count()) / static_cast<float>(it->second));
      break;
    }
    prefix = a->substr(0, a->size() - 3);
  }
  return s;
}

FieldSummary slot_field_summary(std::size_t position, FieldData data, std::uint64_t entry_count) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, position).ptr;
  std::string path = "slot[";
  path.append(digits, end).append("]");
  FieldSummary s = summary_base(std::move(path), data);
  s.present_in_pct = static_cast<float>(data.count()) / static_cast<float>(entry_count);
  return s;
}

PathSelection pipeline_selector(const LeafArrays& arrays) {
  // The pipeline runs over the elements of a top-level array already.
  if (arrays.empty() || arrays.contains("$[*]")) return {};
  std::optional<std::string_view> shortest;
  for (const auto& [path, nameable] : arrays) {
    if (!nameable || path.starts_with("$[*][*]")) continue;
    if (!shortest || path.size() < shortest->size()) shortest = path;
  }
  if (!shortest) return {.selector = std::nullopt, .unnamed = true};
  std::string_view rest = *shortest;
  if (rest.starts_with('$')) rest.remove_prefix(1);
  if (rest.starts_with("[*]")) rest.remove_prefix(3);
  std::string selector;
  for (std::size_t i = 0; i < rest.size();) {
    if (rest.substr(i).starts_with("[*]")) {
      selector += "[]";
      i += 3;
    } else {
      selector += rest[i++];
    }
  }
  return {.selector = std::move(selector), .unnamed = false};
}

}  // namespace morvane
