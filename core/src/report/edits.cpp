/*
 * Edits a built document in place. apply_top truncates the main list of whichever layout the
 * variant holds and sets budget_applied when anything is dropped, and apply_label copies a sample
 * value into each schema group's name or each path pattern's description. Both act item by item,
 * so applying one before the other gives the same items either way.
 */
#include "report/edits.h"

#include <type_traits>
#include <variant>

namespace morvane {
namespace {

// The first text listed under `field`, or nullptr when there is none.
const std::string* first_value(const TextListMap& map, const std::string& field) {
  // The scan stops at the first key equal to field; a field listed with no texts counts as absent,
  // so the item keeps its built name.
  for (const auto& [key, texts] : map) {
    if (key == field) return texts.empty() ? nullptr : &texts.front();
  }
  return nullptr;
}

template <class Item>
void keep_first(std::vector<Item>& items, std::uint64_t n, AnalysisMetadata& metadata) {
  // With n at least the list's length nothing changes and the flag is left as it was: n = 5 on
  // three items does nothing, while n = 2 keeps items 0 and 1 and sets the flag. The cast below is
  // reached only when n is below the size, so it cannot narrow.
  if (items.size() <= n) return;
  items.resize(static_cast<std::size_t>(n));
  metadata.budget_applied = true;
}

}  // namespace

// Only the main list is cut: the grouped layout's outliers, the schema layout's outliers and the
// path layout's singletons stay whole, and the summary keeps its counts as built.
void apply_top(AnalysisOutput& output, std::uint64_t n) {
  AnalysisMetadata& metadata = output.metadata;
  std::visit(
      [&](auto& r) {
        using Layout = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<Layout, AlgorithmResults::Grouped>) {
          keep_first(r.groups, n, metadata);
        } else if constexpr (std::is_same_v<Layout, AlgorithmResults::OutlierFocused>) {
          keep_first(r.outliers, n, metadata);
        } else if constexpr (std::is_same_v<Layout, AlgorithmResults::SchemaGrouped>) {
          keep_first(r.schemas, n, metadata);
        } else {
          static_assert(std::is_same_v<Layout, AlgorithmResults::PathGrouped>);
          keep_first(r.patterns, n, metadata);
        }
      },
      output.results.layout);
}

void apply_label(AnalysisOutput& output, const std::string& field) {
  // Only these two layouts carry sample values to label by; for any other layout the document is
  // left unchanged.
  if (auto* r = std::get_if<AlgorithmResults::SchemaGrouped>(&output.results.layout)) {
    for (SchemaGroupOutput& g : r->schemas) {
      if (const std::string* label = first_value(g.sample_values, field)) g.name = *label;
    }
  } else if (auto* r = std::get_if<AlgorithmResults::PathGrouped>(&output.results.layout)) {
    for (PathPatternOutput& p : r->patterns) {
      if (const std::string* label = first_value(p.sample_values, field)) p.schema_description = *label;
    }
  }
}

}  // namespace morvane
