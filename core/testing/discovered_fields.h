// Discovery reports for the discovery tests: the report of an input that
// must be described, and its fields against the figures expected of them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "discover/discover.h"
#include "morvane/options.h"

namespace morvane::testing {

inline const InputFormat JSON{InputFormat::Json{}};
inline const InputFormat LINE{InputFormat::Line{}};
inline const InputFormat BLOCK{InputFormat::Block{}};

// The last line of a JSON report that suggests no path selection.
inline const std::string TOP_LEVEL_LINE =
    "\nPipeline selector: (top-level array \u2014 no path selection needed; use verbs directly)\n";

// The report of `input`, which must be described; an empty report otherwise.
inline DiscoverOutput discovered(std::string_view input, const InputFormat& format = JSON) {
  Result<DiscoverOutput> r = discover(input, format);
  EXPECT_TRUE(r.ok()) << input << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : DiscoverOutput{};
}

// The names of `types`, in ascending byte order.
inline std::vector<std::string> type_names(TypeSet types) {
  std::vector<std::string> names;
  for (std::size_t t = 0; t < VALUE_TYPE_COUNT; ++t)
    if ((types & type_bit(static_cast<ValueType>(t))) != 0) names.emplace_back(type_name(static_cast<ValueType>(t)));
  return names;
}

inline std::vector<std::string> texts(const SampleList& samples) { return {samples.begin(), samples.end()}; }

// The figures expected of one field.
struct Field {
  std::string path;
  std::vector<std::string> types;
  std::uint64_t cardinality;
  std::vector<std::string> samples;
  float present_in_pct;
};

inline void expect_fields(const DiscoverOutput& report, const std::vector<Field>& fields) {
  ASSERT_EQ(report.fields.size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSummary& got = report.fields[i];
    EXPECT_EQ(got.path, fields[i].path) << i;
    EXPECT_EQ(type_names(got.types), fields[i].types) << got.path;
    EXPECT_EQ(got.cardinality, fields[i].cardinality) << got.path;
    EXPECT_EQ(texts(got.samples), fields[i].samples) << got.path;
    EXPECT_EQ(got.present_in_pct, fields[i].present_in_pct) << got.path;
  }
}

}  // namespace morvane::testing
