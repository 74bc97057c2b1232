// The timestamp search, as the tokenizer's marking shows it, against the
// regular expression compiled by RE2.
#include "words/timestamp.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "testing/classify_oracle.h"
#include "testing/pattern_words.h"
#include "testing/shared_data.h"
#include "words/tokenizer.h"

namespace morvane {
namespace {

// Stops the test at the first line where the tokenizer's NUL marking differs from the oracle's,
// printing that line with its control bytes escaped.
void expect_same_marks_as_oracle(std::string_view line) {
  ASSERT_EQ(Tokenizer::preprocess_timestamps(line), oracle::preprocess_timestamps(line))
      << ::testing::PrintToString(line);
}

TEST(TimestampMarking, TimestampPatternIsTheDocumentedText) {
  EXPECT_EQ(TIMESTAMP_PATTERN.size(), 94u);
  using namespace std::string_literals;
  // In "id=123:45:67:89" the match starts at "23", since "12" is followed by "3" rather than ":".
  // NULs then go before "23" and after "67", leaving ":89" unmarked.
  EXPECT_EQ(Tokenizer::preprocess_timestamps("id=123:45:67:89"),
            "id=1\0"s
            "23:45:67\0"s
            ":89");
}

TEST(TimestampMarking, AgreesWithTheRegularExpressionOnGeneratedLines) {
  // A fixed seed makes every failing line repeat from run to run.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 30000; ++i) expect_same_marks_as_oracle(testing::random_line(rng));
}

TEST(TimestampMarking, AgreesWithTheRegularExpressionOnEveryLineOfTheLogs) {
  const auto logs = testing::read_logs();
  if (logs.empty()) GTEST_SKIP() << "no logs in " << MORVANE_DATA_DIR;
  for (const auto& [file, text] : logs) {
    // Names the log file in any failure below.
    SCOPED_TRACE(file);
    for (std::string_view line : testing::log_lines(text)) expect_same_marks_as_oracle(line);
  }
}

}  // namespace
}  // namespace morvane
