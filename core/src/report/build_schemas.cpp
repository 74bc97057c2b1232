#include <algorithm>
#include <cstdint>
#include <string>

#include "report/document.h"
#include "analyses/schema_clustering.h"
#include "json/writer.h"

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
      outliers.push_back({make_id("outlier_", outliers.size()), json::to_indented(values[position]),
                          position + 1, "unique_schema", 0.0});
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
  std::uint64_t input_bytes = 0;
  std::string scratch;
  for (const json::Value& value : values) {
    scratch.clear();
    json::write_compact(scratch, value);
    input_bytes += scratch.size();
  }

  AnalysisOutput output;
  output.summary.unique_patterns = groups.size();
  output.summary.outliers = outliers.size();
  for (const SchemaGroupOutput& group : groups) {
    output.summary.largest_cluster = std::max(output.summary.largest_cluster, group.count);
  }

  if (budget) {
    const std::uint64_t b = *budget;
    const std::size_t groups_before = groups.size(), outliers_before = outliers.size();
    const std::uint64_t groups_allowed = b < 6 ? 0 : (b - 6) / 12;
    if (groups.size() > groups_allowed) groups.resize(groups_allowed);
    const std::uint64_t used = 12 * static_cast<std::uint64_t>(groups.size()) + 9;
    const std::uint64_t outliers_allowed = b < used ? 0 : (b - used) / 9;
    if (outliers.size() > outliers_allowed) outliers.resize(outliers_allowed);
    output.metadata.budget_lines = b;
    output.metadata.budget_applied = groups.size() < groups_before || outliers.size() < outliers_before;
  }

  output.metadata.input_file = std::move(input_file);
  output.metadata.total_entries = values.size();
  output.metadata.algorithm = "schema_clustering";
  output.metadata.reduction_ratio =
      input_bytes == 0 ? 0.0 : static_cast<double>(report_bytes) / static_cast<double>(input_bytes);
  output.results.layout = AlgorithmResults::SchemaGrouped{std::move(groups), std::move(outliers)};
  entries.clear();
  return output;
}

}  // namespace morvane
