#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "analyses/templates.h"
#include "base/first_k.h"
#include "report/budget.h"
#include "report/build.h"
#include "report/cost_preview.h"

namespace morvane {
namespace {

// Values shown per template variable in a sample.
constexpr std::size_t kSampleValues = 5;
// Line numbers shown per sample: those of the group's first members.
constexpr std::size_t kSampleLineNumbers = 3;

static_assert(kSampleValues <= TemplateExtractor::kKeptMembers);

GroupOutput group_output(const TemplateExtractor& extractor, const TemplateExtractor::LineRanges& ranges, std::size_t g,
                         std::size_t position, std::uint64_t total) {
  // A key that is its pattern is viewed where it lies, as the document
  // keeps the keys.
  const std::string_view key = extractor.shape_key(g);
  GroupOutput out;
  out.id = make_id("group_", position);
  std::size_t variables = 0;
  if (template_key::is_pattern(key)) {
    out.name = template_key::name(key);
    out.pattern = DocumentText::viewing(key);
  } else {
    TemplateText text = template_key::read(key);
    out.name = std::move(text.name);
    out.pattern = std::move(text.pattern);
    variables = text.variables;
  }
  out.count = extractor.count(g);
  out.percentage = percentage(out.count, total);
  out.line_ranges = ranges.of(g);

  SampleEntry& sample = out.samples.emplace_back();
  sample.content = entry_text(extractor.kept_member(g, 0));
  // The first members' line numbers are the first numbers of the ranges.
  sample.line_numbers.reserve(std::min<std::uint64_t>(out.count, kSampleLineNumbers));
  for (const auto& [first, last] : out.line_ranges) {
    for (std::uint64_t k = 0; k <= last - first && sample.line_numbers.size() < kSampleLineNumbers; ++k) {
      sample.line_numbers.push_back(first + k);
    }
    if (sample.line_numbers.size() == kSampleLineNumbers) break;
  }
  if (variables > 0) {
    const std::size_t shown = std::min(extractor.kept_count(g), kSampleValues);
    sample.variable_values.reserve(variables);
    for (std::size_t k = 0; k < variables; ++k) {
      sample.variable_values.emplace_back(make_id("var_", k), std::vector<std::string>()).second.reserve(shown);
    }
    for (std::size_t m = 0; m < shown; ++m) {
      const std::span<const std::string_view> texts = extractor.kept_texts(g, m, variables);
      for (std::size_t k = 0; k < variables; ++k) sample.variable_values[k].second.emplace_back(texts[k]);
    }
  }
  return out;
}

// The positions of the first `n` groups by member count, largest first; ties
// in creation order. Fewer than all are picked with a heap of the best so
// far, with no list of every group.
std::vector<std::uint32_t> ranked_groups(const TemplateExtractor& extractor, std::size_t n) {
  const auto before = [&extractor](std::uint32_t a, std::uint32_t b) {
    const std::uint64_t ca = extractor.count(a);
    const std::uint64_t cb = extractor.count(b);
    return ca != cb ? ca > cb : a < b;
  };
  const auto groups = static_cast<std::uint32_t>(extractor.group_count());
  std::vector<std::uint32_t> order;
  if (n >= groups) {
    // The single-member groups, most of them where groups are many, rank
    // last in creation order: only the others are sorted.
    order.reserve(groups);
    for (std::uint32_t g = 0; g < groups; ++g) {
      if (extractor.count(g) > 1) order.push_back(g);
    }
    std::sort(order.begin(), order.end(), before);
    for (std::uint32_t g = 0; g < groups; ++g) {
      if (extractor.count(g) == 1) order.push_back(g);
    }
    return order;
  }
  FirstK<std::uint32_t, decltype(before)> first(n, before);
  for (std::uint32_t g = 0; g < groups; ++g) first.offer(g);
  return std::move(first).take();
}

// The texts of the groups and outliers priced, summed by field as
// CostMeasure::add_group and add_outliers sum those of their records, read
// straight from the extractor: a group's pattern, its sample's content and
// the values shown per variable, an outlier's content.
struct Prices {
  std::size_t groups = 0;
  std::uint64_t pattern_bytes = 0;
  std::uint64_t content_bytes = 0;
  std::vector<std::uint64_t> variable_bytes;  // by variable position
  std::size_t outliers = 0;
  std::uint64_t outlier_bytes = 0;

  // Group g, whose key has `size` and whose first member `content_size`.
  void add_group(const TemplateExtractor& extractor, std::size_t g, TemplateSize size, std::uint64_t content_size) {
    ++groups;
    pattern_bytes += size.pattern;
    content_bytes += content_size;
    if (size.variables == 0) return;
    if (variable_bytes.size() < size.variables) variable_bytes.resize(size.variables);
    const std::size_t shown = std::min(extractor.kept_count(g), kSampleValues);
    for (std::size_t m = 0; m < shown; ++m) {
      const std::span<const std::string_view> texts = extractor.kept_texts(g, m, size.variables);
      for (std::size_t k = 0; k < size.variables; ++k) variable_bytes[k] += texts[k].size();
    }
  }
  void add_outlier(std::uint64_t content_size) {
    ++outliers;
    outlier_bytes += content_size;
  }
  void write_to(CostMeasure& measure) const {
    if (groups > 0) {
      measure.add("pattern", pattern_bytes);
      measure.add("content", content_bytes);
      for (std::size_t k = 0; k < variable_bytes.size(); ++k) measure.add(make_id("var_", k), variable_bytes[k]);
    }
    measure.add_outliers(outlier_bytes);
  }
};

}  // namespace

AnalysisOutput OutputBuilder::build_from_templates(TemplateExtractor&& extractor) && {
  const std::uint64_t total = extractor.entry_count();
  const std::size_t group_count = extractor.group_count();

  // The summary; the single-member groups are the outliers.
  std::size_t rare = 0;
  std::uint64_t largest = 0;
  for (std::size_t g = 0; g < group_count; ++g) {
    const std::uint64_t count = extractor.count(g);
    rare += count == 1;
    largest = std::max(largest, count);
  }
  const BudgetCut cut = grouped_budget_cut(budget, group_count, rare);

  // Every group's share of the ratio. Priced, the kept outliers, which come
  // in creation order, and, when the cut keeps them all, the groups are
  // priced in the same pass; only the items the cut keeps are made or priced.
  Prices prices;
  const bool price_every_group = priced != nullptr && cut.kept_first >= group_count;
  std::uint64_t output_bytes = 0;
  for (std::size_t g = 0; g < group_count; ++g) {
    const TemplateSize size = template_key::size(extractor.shape_key(g));
    const std::uint64_t content_size = extractor.kept_member(g, 0).content_size();
    output_bytes += group_output_bytes(size.pattern, content_size);
    if (priced == nullptr) continue;
    if (price_every_group) prices.add_group(extractor, g, size, content_size);
    if (extractor.count(g) == 1 && prices.outliers < cut.kept_second) prices.add_outlier(content_size);
  }

  std::vector<GroupOutput> groups;
  std::vector<OutlierOutput> outliers;
  if (priced != nullptr) {
    if (!price_every_group) {
      for (const std::uint32_t g : ranked_groups(extractor, cut.kept_first)) {
        prices.add_group(extractor, g, template_key::size(extractor.shape_key(g)),
                         extractor.kept_member(g, 0).content_size());
      }
    }
    prices.write_to(*priced);
  } else {
    groups.reserve(cut.kept_first);
    outliers.reserve(cut.kept_second);
    const std::vector<std::uint32_t> ranked = ranked_groups(extractor, cut.kept_first);
    const TemplateExtractor::LineRanges ranges = extractor.line_ranges();
    for (std::size_t i = 0; i < ranked.size(); ++i) {
      groups.push_back(group_output(extractor, ranges, ranked[i], i, total));
    }
    // The single-member groups come last in rank order, in creation order.
    for (std::size_t g = 0; g < group_count && outliers.size() < cut.kept_second; ++g) {
      if (extractor.count(g) != 1) continue;
      const Entry& entry = extractor.kept_member(g, 0);
      outliers.push_back({make_id("outlier_", outliers.size()), entry_text(entry), entry.first_line_number(),
                          "rare_pattern", 1.0 / static_cast<double>(total)});
    }
  }

  const AnalysisSummary summary{group_count, rare, largest};
  AnalysisOutput document =
      finish_document(*this, "template_extraction", total, reduction_ratio(output_bytes, extractor.content_bytes()),
                      summary, cut.applied, {AlgorithmResults::Grouped{std::move(groups), std::move(outliers)}});
  document.viewed_bytes = std::move(extractor).release_shape_keys();
  return document;
}

}  // namespace morvane
