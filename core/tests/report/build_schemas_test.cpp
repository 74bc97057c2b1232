/*
 * Runs the schema clusterer over parsed JSON arrays and checks the schema-grouped layout the
 * builder makes from its groups. It covers ids, names, descriptions, field lists, entry indices
 * and up to five sample texts per field, with each single-member group listed again as a
 * "unique_schema" outlier. Percentages and total_entries count every array element, objects or
 * not. The ratio sets descriptions, sample texts and outlier contents against the compact input
 * bytes. A line budget drops groups and then outliers, while the summary and ratio keep the uncut
 * counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/schema_clustering.h"
#include "json/writer.h"
#include "report/build.h"
#include "testing/shapes_oracle.h"

namespace morvane {
namespace {

using oracle::parsed;

// Keeps the parsed values next to the output so tests can serialize them again for the ratio's
// input side.
struct Built {
  std::vector<json::Value> values;
  AnalysisOutput output;
  const AlgorithmResults::SchemaGrouped& results() const {
    return std::get<AlgorithmResults::SchemaGrouped>(output.results.layout);
  }
};

// The values are taken out of the parsed array, and the clusterer processes them before the
// builder gets them with the budget set through its field.
Built build(const char* array_text, std::optional<std::uint64_t> budget = std::nullopt) {
  Built built;
  built.values = parsed(array_text).take_elements();
  SchemaClusterer clusterer;
  clusterer.process(built.values);
  OutputBuilder builder;
  builder.budget = budget;
  built.output = std::move(builder).build_from_schemas(clusterer, built.values);
  return built;
}

TEST(BuildFromSchemas, SingleMemberGroupsAreAlsoOutliers) {
  const Built built = build(R"([{"a":1}, 7, {"b":"x","c":null}, {"d":[1]}])");
  const auto& results = built.results();
  ASSERT_EQ(results.schemas.size(), 3u);
  const SchemaGroupOutput& second = results.schemas[1];
  EXPECT_EQ(second.id, "schema_1");
  EXPECT_EQ(second.name, "b, c");
  EXPECT_EQ(second.schema_description, "{ b: string, c: null }");
  EXPECT_EQ(second.fields, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(second.count, 1u);
  EXPECT_EQ(second.percentage, 25.0);  // the number 7 counts in the total
  // Index 2 is the array position of the object with keys b and c.
  EXPECT_EQ(second.entry_indices, (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(second.sample_values, (TextListMap{{"b", {"x"}}, {"c", {"null"}}}));

  ASSERT_EQ(results.outliers.size(), 3u);
  const std::uint64_t lines[] = {1, 3, 4};
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(results.outliers[j].id, "outlier_" + std::to_string(j));
    // Outlier lines are array positions plus one: 0, 2 and 3 become 1, 3 and 4.
    EXPECT_EQ(results.outliers[j].line_number, lines[j]);
    EXPECT_EQ(results.outliers[j].reason, "unique_schema");
    EXPECT_EQ(results.outliers[j].score, 0.0);
  }
  // Outlier content is the object printed with two-space indentation.
  EXPECT_EQ(results.outliers[1].content, "{\n  \"b\": \"x\",\n  \"c\": null\n}");

  const AnalysisMetadata& metadata = built.output.metadata;
  EXPECT_EQ(metadata.total_entries, 4u);
  EXPECT_EQ(metadata.algorithm, "schema_clustering");
  // The default builder has no input file and no budget, so these fields stay empty.
  EXPECT_FALSE(metadata.input_file);
  EXPECT_FALSE(metadata.budget_lines);
  EXPECT_FALSE(metadata.budget_applied);
  // Descriptions, sample texts and outlier contents over the compact input.
  std::uint64_t report = 0, input = 0;
  for (const SchemaGroupOutput& group : results.schemas) {
    report += group.schema_description.size();
    for (const auto& [key, texts] : group.sample_values) {
      for (const std::string& text : texts) report += text.size();
    }
  }
  for (const OutlierOutput& outlier : results.outliers) report += outlier.content.size();
  for (const json::Value& value : built.values) input += json::to_compact(value).size();
  // Names and field lists are not counted.
  EXPECT_EQ(metadata.reduction_ratio, static_cast<double>(report) / static_cast<double>(input));
  EXPECT_EQ(built.output.summary.unique_patterns, 3u);
  EXPECT_EQ(built.output.summary.outliers, 3u);
  EXPECT_EQ(built.output.summary.largest_cluster, 1u);
}

TEST(BuildFromSchemas, NamesBySizeOfTheKeyList) {
  const Built built = build(R"([{"a":1,"b":1,"c":1,"d":1}, {"a":1,"b":1,"c":1,"d":1},
                                {"a":"s","b":"s","c":"s"}, {"a":"s","b":"s","c":"s"}, {"q":1}, {}])");
  const auto& schemas = built.results().schemas;
  ASSERT_EQ(schemas.size(), 4u);
  // Four keys are cut to the first two plus the count, three are listed in full, a single key
  // stands alone, and an object with no keys is named by its group index, 3.
  EXPECT_EQ(schemas[0].name, "a, b, ... (4 fields)");
  EXPECT_EQ(schemas[1].name, "a, b, c");
  EXPECT_EQ(schemas[2].name, "q");
  EXPECT_EQ(schemas[3].name, "Schema 3");
  EXPECT_EQ(schemas[3].schema_description, "{  }");
}

TEST(BuildFromSchemas, SamplesAreTheFiveSmallestDistinctTexts) {
  std::string values = "[";
  for (int i = 1; i <= 100; ++i)
    values += (i > 1 ? "," : "") + std::string(R"({"n":)") + std::to_string(i) + R"(,"k":"same"})";
  values += "]";
  const Built built = build(values.c_str());
  // Texts are distinct and in byte order, so "10" and "100" come before "11", and all 100 "same"
  // values give one text.
  EXPECT_EQ(built.results().schemas[0].sample_values,
            (TextListMap{{"k", {"same"}}, {"n", {"1", "10", "100", "11", "12"}}}));
  EXPECT_EQ(built.results().schemas[0].percentage, 100.0);
}

TEST(BuildFromSchemas, EmptyClusterListStillCountsTheValues) {
  const Built built = build("[1, 2]");
  // Numbers are not objects, so there are no groups, but both values still count; with nothing
  // reported the ratio is 0.
  EXPECT_TRUE(built.results().schemas.empty());
  EXPECT_TRUE(built.results().outliers.empty());
  EXPECT_EQ(built.output.metadata.total_entries, 2u);
  EXPECT_EQ(built.output.metadata.reduction_ratio, 0.0);
  EXPECT_EQ(built.output.summary.largest_cluster, 0u);
}

TEST(BuildFromSchemas, BudgetCutsGroupsThenOutliersButNotTheSummary) {
  struct Case {
    const char* values;
    std::uint64_t budget;
    std::size_t groups, outliers;
    bool applied;
  };
  const char* one_group = R"([{"a":1}, {"a":2}, {"b":1}, {"c":1}, {"d":1}])";  // 1 pair + 3 singles
  const char* three_groups = R"([{"a":1}, {"a":2}, {"b":1}, {"b":2}, {"c":1}, {"c":2}])";
  // In the schema cut, groups cost 12 lines after 6, and outliers 9 each after 3 more. For
  // example, one_group at 66 keeps all 4 groups and (66 - 6 - 48 - 3) / 9 = 1 outlier.
  const Case cases[] = {
      {R"([{"a":1}])", 40, 1, 1, false},  // room for 2 outliers beside one group
      {one_group, 40, 2, 0, true},        // 2 groups, then (40 - 24 - 9) / 9 outliers
      {one_group, 66, 4, 1, true},       {one_group, 75, 4, 2, true},     {three_groups, 30, 2, 0, true},
      {three_groups, 5, 0, 0, true},     {three_groups, 42, 3, 0, false}, {one_group, 1000, 4, 3, false},
  };
  for (const Case& c : cases) {
    const Built built = build(c.values, c.budget);
    EXPECT_EQ(built.results().schemas.size(), c.groups) << c.values << " budget " << c.budget;
    EXPECT_EQ(built.results().outliers.size(), c.outliers) << c.values << " budget " << c.budget;
    EXPECT_EQ(built.output.metadata.budget_lines, c.budget);
    EXPECT_EQ(built.output.metadata.budget_applied, c.applied) << c.values << " budget " << c.budget;
    // Each case builds again without a budget to compare the summary and ratio against.
    const Built uncut = build(c.values);
    EXPECT_EQ(built.output.summary.unique_patterns, uncut.output.summary.unique_patterns);
    EXPECT_EQ(built.output.summary.outliers, uncut.output.summary.outliers);
    EXPECT_EQ(built.output.summary.largest_cluster, uncut.output.summary.largest_cluster);
    EXPECT_EQ(built.output.metadata.reduction_ratio, uncut.output.metadata.reduction_ratio);
  }
}

}  // namespace
}  // namespace morvane
