// Number texts of the pipeline language: the debug form of float literals,
// the plain form a where test searches for, and reading a text as a number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::pipeline {

// The debug form of a float literal, as in Float(1e-5): an exponent from
// 1e16 up and below 1e-4, else positional with at least one decimal; "inf".
std::string debug_float(double x);

// The whole text as a number: an optional sign, then a decimal with an
// optional exponent, or inf, infinity, nan in any case.
std::optional<double> read_number(std::string_view text);

// Shortest round-trip digits, no exponent, no fraction when whole; "inf".
std::string plain_number(double n);

// An unsigned decimal (digits with at most one ".", optional exponent) as
// the nearest double: infinity above the range, zero below it.
double decimal_to_double(std::string_view decimal);

}  // namespace morvane::pipeline
