/*
 * Checks presence, the share of the nearest enclosing array's elements that hold a field. Also
 * checks nearest_array_path and pipeline_selector on hand-built paths.
 */
#include "discover/field_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/discovered_fields.h"

namespace morvane {
namespace {

using testing::discovered;

// Linear search by path; returns nullptr when the field is absent, which the caller asserts
// against.
const FieldSummary* find_field(const DiscoverOutput& report, std::string_view path) {
  for (const FieldSummary& f : report.fields)
    if (f.path == path) return &f;
  return nullptr;
}

TEST(FieldSummary, PresenceAgainstNearestArray) {
  struct Case {
    std::string input;
    std::string path;
    float present_in_pct;
  };
  // Three of four elements hold a, so presence is 0.75; a field with no array above it has
  // presence 1.
  const Case cases[] = {
      {R"([{"a":1},{"a":2},{"a":3},{}])", "$[*].a", 0.75f},
      {R"([{"a":1},{},{}])", "$[*].a", 0.33333334f},
      {R"({"config":{"port":80}})", "$.config.port", 1.0f},
      // Empty arrays count their zero elements; the one element holds t.
      {R"([{"t":[]},{"t":[{"k":1}]},{"t":[]}])", "$[*].t[*].k", 1.0f},
      {R"([[1,2],[3],[]])", "$[*][*]", 1.0f},
      // A key that holds "." or "[*]" merges with the nesting it resembles.
      {R"([{"a.b":1},{"a":{"b":2}},{}])", "$[*].a.b", 0.6666667f},
      {R"({"t[*]":1})", "$.t[*]", 1.0f},
      {R"({"t":[],"t[*]":1})", "$.t[*]", 1.0f},
      {R"([{"k[*]":1},{}])", "$[*].k[*]", 0.5f},
      {R"({"t":[1,2],"t[*]":3})", "$.t[*]", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const DiscoverOutput report = discovered(c.input);
    const FieldSummary* f = find_field(report, c.path);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->present_in_pct, c.present_in_pct);
  }
}

TEST(FieldSummary, NearestArrayPathAndSelector) {
  // The path is cut right after its last [*]; a path with none has no nearest array.
  EXPECT_EQ(nearest_array_path("$.a[*].b[*].c"), "$.a[*].b[*]");
  EXPECT_EQ(nearest_array_path("$.a"), std::nullopt);
  EXPECT_EQ(nearest_array_path("$[*]"), "$[*]");

  struct Case {
    std::vector<std::string> paths;
    std::optional<std::string> selector;
  };
  // A selector drops the leading $ and writes each [*] as []; keys after the last array are left
  // off, as [].x[] from $[*].x[*].y shows.
  const Case cases[] = {
      {{"$.items[*].a", "$.data.rows[*].b"}, ".items[]"},
      {{"$.b[*].x", "$.a[*].y"}, ".a[]"},
      {{"$[*].x[*].y"}, "[].x[]"},
      {{"$[*].x", "$[*].y[*]"}, std::nullopt},
      {{"$.config.port"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<FieldSummary> fields;
    for (const std::string& p : c.paths) fields.emplace_back().path = p;
    // Only the path of each summary is set, so the selector depends on the paths alone.
    EXPECT_EQ(pipeline_selector(fields), c.selector) << ::testing::PrintToString(c.paths);
  }
}

}  // namespace
}  // namespace morvane
