#include <cstdint>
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
  if (fields.empty()) {
    name = "Schema ";
    json::write_u64(name, position);
  } else if (fields.size() <= 3) {
    for (const std::string& key : fields) {
      if (!name.empty()) name += ", ";
      name += key;
    }
  } else {
    name = fields[0] + ", " + fields[1] + ", ... (";
    json::write_u64(name, fields.size());
    name += " fields)";
  }
  return name;
}

}  // namespace

AnalysisOutput OutputBuilder::build_from_schemas(const std::vector<SchemaCluster>& clusters,
                                                 const std::vector<json::Value>& values) && {
  std::vector<SchemaGroupOutput> groups;
  std::vector<OutlierOutput> outliers;
  groups.reserve(clusters.size());
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const SchemaCluster& cluster = clusters[i];
    SchemaGroupOutput group;
    group.id = make_id("schema_", i);
    group.name = schema_name(cluster.signature.fields, i);
    group.schema_description = cluster.signature.description();
    group.fields = cluster.signature.fields;
    group.count = cluster.entry_indices.size();
    group.percentage = percentage(group.count, values.size());
    group.sample_values = smallest_distinct_samples(cluster.sample_values);
    group.entry_indices.assign(cluster.entry_indices.begin(), cluster.entry_indices.end());
    groups.push_back(std::move(group));
    if (cluster.entry_indices.size() == 1 && cluster.entry_indices[0] < values.size()) {
      const std::size_t position = cluster.entry_indices[0];
      outliers.push_back({make_id("outlier_", outliers.size()), json::to_indented(values[position]), position + 1,
                          "unique_schema", 0.0});
    }
  }

  std::uint64_t report_bytes = 0;
  for (const SchemaGroupOutput& group : groups) {
    report_bytes += group.schema_description.size();
    for (const auto& [key, texts] : group.sample_values) {
      for (const std::string& text : texts) report_bytes += text.size();
    }
  }
  for (const OutlierOutput& outlier : outliers) report_bytes += outlier.content.size();

  const AnalysisSummary summary{groups.size(), outliers.size(), largest_count(groups)};
  const std::optional<bool> cut = apply_schema_budget(budget, groups, outliers);
  return finish_document(*this, "schema_clustering", values.size(),
                         reduction_ratio(report_bytes, compact_bytes(values)), summary, cut,
                         {AlgorithmResults::SchemaGrouped{std::move(groups), std::move(outliers)}});
}

}  // namespace morvane
