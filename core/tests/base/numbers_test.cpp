/*
 * Checks the number-to-text helpers against fixed expectations. Fixed-point output rounds half to
 * even on the double as stored, integer output matches std::to_string for every digit count and
 * both int64 extremes, and saturating_sub stops at zero.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace morvane {
namespace {

// 12.25 and 0.25 are exact in binary, so their ties go to the even digit (12.2, 0.2); 12.35 is
// stored just below 12.35, so it gives 12.3 rather than rounding up.
TEST(Numbers, FixedDecimalsRoundHalfToEvenOfTheStoredValue) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    int decimals;
    const char* text;
  } cases[] = {
      {12.25, 1, "12.2"},       {12.35, 1, "12.3"},   {0.25, 1, "0.2"},  {100.0, 1, "100.0"},
      {0.1, 6, "0.100000"},     {2.0, 6, "2.000000"}, {12.5, 0, "12"},   {-0.25, 1, "-0.2"},
      {std::nan(""), 1, "NaN"}, {inf, 6, "inf"},      {-inf, 6, "-inf"}, {1e300, 1, nullptr},
  };
  for (const auto& c : cases) {
    std::string got;
    append_fixed(got, c.x, c.decimals);
    if (c.text) {
      EXPECT_EQ(got, c.text) << c.x;
    } else {
      EXPECT_EQ(got.size(), 303u);  // 301 digits, ".", one decimal
    }
  }
}

TEST(Numbers, AppendU64AndSaturatingSub) {
  std::string out = "n=";
  append_u64(out, 0);
  out += ',';
  append_u64(out, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(out, "n=0,18446744073709551615");
  // Every digit count, against the library's own conversion.
  for (std::uint64_t n = 1, k = 0; k < 20; ++k, n *= 10) {
    // n is 10^k for k from 0 to 19, so one below, at and past it cover every length from 1 to 20
    // digits; k = 0 gives 0, 1 and 8.
    for (const std::uint64_t x : {n - 1, n, n + 7}) {
      std::string got;
      append_u64(got, x);
      EXPECT_EQ(got, std::to_string(x));
    }
  }
  // The int64 minimum is included because its magnitude does not fit in int64.
  for (const std::int64_t x : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{-1234567},
                               std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    std::string got;
    append_i64(got, x);
    EXPECT_EQ(got, std::to_string(x));
  }
  // 3 - 5 gives 0 rather than wrapping around.
  EXPECT_EQ(saturating_sub(5, 3), 2u);
  EXPECT_EQ(saturating_sub(3, 5), 0u);
  EXPECT_EQ(saturating_sub(3, 3), 0u);
}

}  // namespace
}  // namespace morvane
