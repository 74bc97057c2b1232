#include "base/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace morvane {
namespace {

// "00" to "99", two characters each. (The library's to_chars builds its
// table of digit pairs afresh on every call.)
constexpr std::array<char, 200> make_digit_pairs() {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> kDigitPairs = make_digit_pairs();

}  // namespace

char* decimal_digits(char* end, std::uint64_t n) {
  while (n >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs.data() + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs.data() + 2 * n, 2);
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

void append_u64(std::string& out, std::uint64_t n) {
  char buf[20];
  const char* begin = decimal_digits(buf + sizeof buf, n);
  out.append(begin, static_cast<std::size_t>(buf + sizeof buf - begin));
}

void append_i64(std::string& out, std::int64_t n) {
  if (n < 0) out.push_back('-');
  // The magnitude in unsigned arithmetic, which holds that of INT64_MIN too.
  append_u64(out, n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
}

void append_fixed(std::string& out, double x, int decimals) {
  if (std::isnan(x)) {
    out += "NaN";
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? "-inf" : "inf";
    return;
  }
  // 1e308 with six decimals needs 316 characters.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  out.append(buf, r.ptr);
}

}  // namespace morvane
