// Number texts and the arithmetic of the reports' limits.
#pragma once

#include <cstdint>
#include <string>

namespace morvane {

// The decimal digits of `n`, written backwards so that they end at `end`;
// returns where they begin. `end` has 20 bytes of room before it.
char* decimal_digits(char* end, std::uint64_t n);

// The decimal digits of `n`, appended; a negative `n` after a "-".
void append_u64(std::string& out, std::uint64_t n);
void append_i64(std::string& out, std::int64_t n);

// A double with exactly `decimals` places, nearest to its exact value with
// ties to even; "NaN", "inf", "-inf" for the special values. Appended.
void append_fixed(std::string& out, double x, int decimals);

// a - b, or 0 when b is larger.
inline std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

}  // namespace morvane
