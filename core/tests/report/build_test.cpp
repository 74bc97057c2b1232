/*
 * Tests for the shared rules in report/build.h. They check make_id's prefix-plus-decimal
 * identifiers and percentage's divide-first arithmetic with a zero total. They also check that
 * AnalysisOutput keeps entry texts either as views into the input or as owned strings through
 * copies and moves.
 */
#include "report/build.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace morvane {
namespace {

TEST(SharedRules, Identifiers) {
  EXPECT_EQ(make_id("group_", 0), "group_0");
  EXPECT_EQ(make_id("outlier_", 12), "outlier_12");
  // The largest std::uint64_t index still prints in full.
  EXPECT_EQ(make_id("var_", 18446744073709551615u), "var_18446744073709551615");
}

TEST(SharedRules, PercentageDividesFirst) {
  struct Case {
    std::uint64_t count, total;
    double expected;
  };
  // A zero total gives 0.0, not a division by zero.
  const Case cases[] = {
      {1, 3, 33.33333333333333},  // multiplying first would give 33.333333333333336
      {2, 3, 66.66666666666666}, {3, 3, 100.0}, {0, 5, 0.0}, {4, 0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(percentage(c.count, c.total), c.expected) << c.count << "/" << c.total;
  }
}

// An entry that is one span of the input is viewed there, any other owned
// as its joined lines; copies and moves of a document read both alike.
TEST(SharedRules, DocumentTextsViewOrOwn) {
  // Offsets: "one line" is 0..8, "head" and "  at x" are 9..20 with the newline between them, and
  // "CR head" (21..28) is separated from "  at y" (30..36) by "\r\n". So the joined CRLF entry is
  // not one span of the input.
  const std::string text = "one line\nhead\n  at x\nCR head\r\n  at y";
  const std::string_view input = text;
  const Entry line = Entry::from_line(input.substr(0, 8), 1);
  Entry block = Entry::from_line(input.substr(9, 4), 2);
  block.append_line(input.substr(14, 6));
  Entry crlf = Entry::from_line(input.substr(21, 7), 4);
  crlf.append_line(input.substr(30, 6));

  auto original = std::make_unique<AnalysisOutput>();
  AlgorithmResults::Grouped grouped;
  // Samples are {content, line_numbers, variable_values}; only the content is checked.
  grouped.groups.emplace_back().samples = {{entry_text(line), {1}, {}}, {entry_text(block), {2, 3}, {}}};
  // Outliers are {id, content, line_number, reason, score}. The second is a literal that never lay
  // in the input.
  grouped.outliers = {{"outlier_0", entry_text(crlf), 4, "r", 0.0}, {"outlier_1", "short", 6, "r", 0.0}};
  original->results.layout = std::move(grouped);

  // Tells whether a text's first byte lies inside the input buffer, meaning it is a view rather
  // than an owned copy.
  const auto in_input = [&](std::string_view t) {
    return t.data() >= text.data() && t.data() < text.data() + text.size();
  };
  const auto check = [&](const AnalysisOutput& doc, const char* how) {
    const auto& r = std::get<AlgorithmResults::Grouped>(doc.results.layout);
    const std::string_view texts[] = {r.groups[0].samples[0].content, r.groups[0].samples[1].content,
                                      r.outliers[0].content, r.outliers[1].content};
    const std::string_view expected[] = {"one line", "head\n  at x", "CR head\n  at y", "short"};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(texts[i], expected[i]) << how;
      EXPECT_EQ(in_input(texts[i]), i < 2) << how << " " << expected[i];
    }
  };
  AnalysisOutput copy = *original;
  AnalysisOutput moved = std::move(*original);
  // Destroying the source shows that neither result still depends on the original's storage.
  original.reset();
  check(copy, "copied");
  check(moved, "moved");
  // Each item moved on its own, as a growing list moves them.
  auto& items = std::get<AlgorithmResults::Grouped>(copy.results.layout).outliers;
  std::vector<OutlierOutput> taken;
  // Moving each outlier on its own, then clearing the list, must leave the moved contents
  // readable.
  for (OutlierOutput& o : items) taken.push_back(std::move(o));
  items.clear();
  EXPECT_EQ(taken[0].content, "CR head\n  at y");
  EXPECT_EQ(taken[1].content, "short");
}

}  // namespace
}  // namespace morvane
