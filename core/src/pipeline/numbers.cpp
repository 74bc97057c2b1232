// Number texts of the pipeline language: the debug form of float literals,
// the plain form a where test searches for, and reading a leaf as a number.
#include "pipeline/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/numbers.h"
#include "base/text.h"

namespace morvane::pipeline {
namespace {

using text::is_ascii_digit;

// Shortest digits d1..dn (no trailing zeros) and exponent E with
// |x| = d1.d2...dn * 10^E, for a finite non-zero x.
struct Digits {
  std::string digits;
  int exponent = 0;
};

Digits shortest_digits(double x) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  std::size_t e = s.find('e');
  Digits d;
  for (char c : s.substr(0, e)) {
    if (c != '.') d.digits.push_back(c);
  }
  std::string_view exp = s.substr(e + 1);
  if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), d.exponent);
  return d;
}

// Positional digits without an exponent; `min_fraction` forces ".0" on whole
// numbers.
void append_positional(std::string& out, const Digits& d, bool min_fraction) {
  const long long n = static_cast<long long>(d.digits.size());
  const long long e = d.exponent;
  if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += d.digits;
  } else if (e >= n - 1) {
    out += d.digits;
    out.append(static_cast<std::size_t>(e - n + 1), '0');
    if (min_fraction) out += ".0";
  } else {
    out.append(d.digits, 0, static_cast<std::size_t>(e + 1));
    out += '.';
    out.append(d.digits, static_cast<std::size_t>(e + 1));
  }
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// Digits with at most one "." and at least one digit, then optionally an
// exponent with an optional sign and at least one digit; the whole text.
bool is_decimal(std::string_view s) {
  std::size_t i = 0, digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (is_ascii_digit(s[i])) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i == s.size()) return true;
  if (s[i] != 'e' && s[i] != 'E') return false;
  ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (!is_ascii_digit(s[i])) return false;
  }
  return true;
}

}  // namespace

std::string debug_float(double x) {
  if (std::isnan(x)) return "NaN";
  std::string out;
  if (std::signbit(x)) out += '-';
  if (std::isinf(x)) return out + "inf";
  if (x == 0.0) return out + "0.0";
  Digits d = shortest_digits(x);
  const double a = std::fabs(x);
  if (a >= 1e16 || a < 1e-4) {
    out += d.digits[0];
    if (d.digits.size() > 1) {
      out += '.';
      out.append(d.digits, 1);
    }
    out += 'e';
    append_i64(out, d.exponent);
  } else {
    append_positional(out, d, true);
  }
  return out;
}

std::string plain_number(double n) {
  if (std::isnan(n)) return "NaN";
  std::string out;
  if (n < 0) out += '-';
  if (std::isinf(n)) return out + "inf";
  if (n == 0.0) return out + "0";
  append_positional(out, shortest_digits(n), false);
  return out;
}

double decimal_to_double(std::string_view decimal) {
  double value = 0.0;
  auto r = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value, std::chars_format::general);
  if (r.ec != std::errc::result_out_of_range) return value;
  // Out of range: the order of magnitude tells overflow from underflow.
  std::size_t e = decimal.find_first_of("eE");
  std::string_view mantissa = decimal.substr(0, e);
  std::size_t point = mantissa.find('.');
  if (point == std::string_view::npos) point = mantissa.size();
  std::size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return 0.0;
  // Decimal exponent of the first non-zero digit, plus one.
  long long magnitude =
      first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point - 1);
  if (e != std::string_view::npos) {
    std::string_view exp = decimal.substr(e + 1);
    bool negative = !exp.empty() && exp.front() == '-';
    if (!exp.empty() && (exp.front() == '-' || exp.front() == '+')) exp.remove_prefix(1);
    long long n = 0;
    for (char c : exp) {
      n = n * 10 + (c - '0');
      if (n > 1'000'000'000) break;  // far beyond any double
    }
    magnitude += negative ? -n : n;
  }
  return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

std::optional<double> read_number(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  double value;
  if (ascii_iequals(text, "inf") || ascii_iequals(text, "infinity")) {
    value = std::numeric_limits<double>::infinity();
  } else if (ascii_iequals(text, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
  } else if (is_decimal(text)) {
    value = decimal_to_double(text);
  } else {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace morvane::pipeline
