// Number texts of the pipeline language.
#include "pipeline/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace morvane::pipeline {
namespace {

// Whole values keep a trailing ".0". Exponent form starts at 1e-5 and at 1e16, with no plus sign
// or zero padding, while 9999999999999998 still prints in full.
TEST(PipelineNumbers, DebugFloats) {
  const struct {
    double x;
    std::string rendering;
  } cases[] = {
      {0.5, "0.5"},
      {1.0, "1.0"},
      {200.0, "200.0"},
      {0.0, "0.0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-5"},
      {0.000015, "1.5e-5"},
      {123.456, "123.456"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.2345e20, "1.2345e20"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(debug_float(c.x), c.rendering) << c.rendering;
}

// A leading sign is accepted, as is either exponent letter with an optional sign, a bare leading
// or trailing dot, and inf or infinity in any case. Overflow gives infinity and underflow gives 0.
// Surrounding spaces, hex, underscores, doubled signs or dots, partial words, nan with a payload
// and a non-ASCII byte sequence all give nullopt.
TEST(PipelineNumbers, LeafReadsAsNumber) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::string leaf;
    std::optional<double> number;
  } cases[] = {
      {"200", 200.0},
      {"+200", 200.0},
      {"-2.5", -2.5},
      {"2E2", 200.0},
      {"2e+2", 200.0},
      {"5e-1", 0.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"5.e3", 5000.0},
      {".5E1", 5.0},
      {"007", 7.0},
      {"inf", inf},
      {"-Infinity", -inf},
      {"+INF", inf},
      {"1e400", inf},
      {"1e-400", 0.0},
      {"0.0e999999999999", 0.0},
      {"", std::nullopt},
      {"+", std::nullopt},
      {".", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1..2", std::nullopt},
      {"1.2.3", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"--1", std::nullopt},
      {"0x10", std::nullopt},
      {"infinit", std::nullopt},
      {"nan(1)", std::nullopt},
      {"1_000", std::nullopt},
      {"e5", std::nullopt},
      {"\xd9\xa1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_number(c.leaf), c.number) << c.leaf;
  // NaN never equals itself, so the NaN result is checked with std::isnan rather than in the
  // table.
  EXPECT_TRUE(std::isnan(read_number("nAn").value()));
}

// The plain form never uses an exponent. Whole numbers drop ".0", 1e21 is written out with all its
// zeros, and infinity prints as "inf". This is the text that contains and starts_with search for
// in the apply tests.
TEST(PipelineNumbers, PlainNumberForm) {
  const struct {
    double n;
    std::string text;
  } cases[] = {
      {200.0, "200"},
      {0.5, "0.5"},
      {1e16, "10000000000000000"},
      {0.0000001, "0.0000001"},
      {0.0, "0"},
      {123.25, "123.25"},
      {1e21, "1000000000000000000000"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_number(c.n), c.text);
}

}  // namespace
}  // namespace morvane::pipeline
