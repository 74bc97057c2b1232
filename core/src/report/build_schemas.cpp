/*
 * Builds the schema-grouped document: one group per schema cluster in the clusterer's order, with
 * the trailing one-member clusters repeated as outliers that show their value as indented JSON.
 * One pass over the clusters adds each one's description, sample texts and, for singles, the
 * indented text into report_bytes. The same pass keeps only the groups and outliers that
 * schema_budget_cut allows. The ratio divides those bytes by the compact size of all values.
 */
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "analyses/schema_clustering.h"
#include "analyses/schema_samples.h"
#include "json/writer.h"
#include "report/budget.h"
#include "report/build.h"

namespace morvane {
namespace {

// "Schema 3", "a, b, c" or "a, b, ... (4 fields)".
std::string schema_name(const std::vector<std::string>& fields, std::size_t position) {
  std::string name;
  // A signature with no fields is named by position: position 3 gives "Schema 3".
  if (fields.empty()) {
    name = "Schema ";
    json::write_u64(name, position);
  } else if (fields.size() <= 3) {
    for (const std::string& key : fields) {
      if (!name.empty()) name += ", ";
      name += key;
    }
  } else {
    // Five fields a to e give "a, b, ... (5 fields)".
    name = fields[0] + ", " + fields[1] + ", ... (";
    json::write_u64(name, fields.size());
    name += " fields)";
  }
  return name;
}

}  // namespace

// Each cluster's share of the ratio is added up as the cluster is written;
// only the groups and outliers the budget keeps are held.
AnalysisOutput OutputBuilder::build_from_schemas(const SchemaClusterer& clusterer,
                                                 const std::vector<json::Value>& values) && {
  const std::size_t count = clusterer.cluster_count();
  // The clusters of one member, the last ones, are also the outliers.
  std::size_t singles = 0;
  while (singles < count && clusterer.entry_indices(count - 1 - singles).size() == 1) ++singles;
  // The loop above counts one-member clusters back from the end, stopping at the first larger one;
  // sizes 5, 2, 1, 1 give singles 2 and first_single 2.
  const std::size_t first_single = count - singles;
  const BudgetCut cut = schema_budget_cut(budget, count, singles);

  std::vector<SchemaGroupOutput> groups;
  std::vector<OutlierOutput> outliers;
  groups.reserve(cut.kept_first);
  outliers.reserve(cut.kept_second);
  std::uint64_t report_bytes = 0;
  std::uint64_t largest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<const std::uint32_t> members = clusterer.entry_indices(i);
    // Taken over every cluster, kept or not, so the summary's largest ignores the budget.
    largest = std::max<std::uint64_t>(largest, members.size());
    const SchemaSignature signature = clusterer.signature(i);
    std::string description = signature.description();
    TextListMap samples = clusterer.sample_values(i);
    report_bytes += description.size();
    for (const auto& [key, texts] : samples) {
      for (const std::string& text : texts) report_bytes += text.size();
    }
    if (i < cut.kept_first) {
      SchemaGroupOutput group;
      group.id = make_id("schema_", i);
      group.fields = signature.fields();
      group.name = schema_name(group.fields, i);
      group.schema_description = std::move(description);
      group.count = members.size();
      group.percentage = percentage(group.count, values.size());
      group.sample_values = std::move(samples);
      group.entry_indices.assign(members.begin(), members.end());
      groups.push_back(std::move(group));
    }
    if (i >= first_single) {
      // A single's one member; its position plus 1 is reported as the outlier's line.
      const std::size_t position = members[0];
      // Made for every single, kept or not, because its bytes count toward the ratio.
      std::string content = json::to_indented(values[position]);
      report_bytes += content.size();
      if (i - first_single < cut.kept_second) {
        outliers.push_back(
            {make_id("outlier_", i - first_single), std::move(content), position + 1, "unique_schema", 0.0});
      }
    }
  }

  const AnalysisSummary summary{count, singles, largest};
  return finish_document(*this, "schema_clustering", values.size(),
                         reduction_ratio(report_bytes, compact_bytes(values)), summary, cut.applied,
                         {AlgorithmResults::SchemaGrouped{std::move(groups), std::move(outliers)}});
}

}  // namespace morvane
