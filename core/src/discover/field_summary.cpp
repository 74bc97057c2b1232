#include "discover/field_summary.h"

#include <algorithm>
#include <charconv>
#include <set>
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

std::optional<std::string> pipeline_selector(const std::vector<FieldSummary>& fields) {
  std::set<std::string_view> arrays;
  for (const FieldSummary& f : fields)
    if (const auto a = nearest_array_path(f.path)) arrays.insert(*a);
  if (arrays.empty()) return std::nullopt;
  std::string_view shortest = *arrays.begin();
  for (std::string_view a : arrays)
    if (a.size() < shortest.size()) shortest = a;
  if (shortest == "$[*]") return std::nullopt;
  if (shortest.starts_with('$')) shortest.remove_prefix(1);
  std::string selector;
  for (std::size_t i = 0; i < shortest.size();) {
    if (shortest.substr(i).starts_with("[*]")) {
      selector += "[]";
      i += 3;
    } else {
      selector += shortest[i++];
    }
  }
  return selector;
}

}  // namespace morvane
