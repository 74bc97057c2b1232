// Random texts for the edit-distance tests: whole texts over a few
// alphabets, and near copies of a text a few character edits away.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "base/text.h"

namespace morvane::testing {

// Random texts over a few alphabets: few letters (many matches), ASCII, and
// multi-byte characters of every UTF-8 length plus line breaks.
class TextGenerator {
 public:
  explicit TextGenerator(unsigned seed) : rng_(seed) {}

  std::string random(std::size_t length, const std::vector<std::string>& alphabet) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += alphabet[pick(alphabet.size())];
    return s;
  }

  // `s` with up to `edits` random insertions, deletions and substitutions
  // of whole characters.
  std::string mutate(const std::string& s, std::size_t edits, const std::vector<std::string>& alphabet) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < s.size();) {
      const std::size_t n = text::decode(s, i).length;
      chars.push_back(s.substr(i, n));
      i += n;
    }
    for (std::size_t e = 0; e < edits; ++e) {
      const std::size_t at = pick(chars.size() + 1);
      const std::size_t kind = pick(3);
      if (kind == 0) {
        chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at), alphabet[pick(alphabet.size())]);
      } else if (at < chars.size() && kind == 1) {
        chars.erase(chars.begin() + static_cast<std::ptrdiff_t>(at));
      } else if (at < chars.size()) {
        chars[at] = alphabet[pick(alphabet.size())];
      }
    }
    std::string out;
    for (const auto& c : chars) out += c;
    return out;
  }

  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

 private:
  std::mt19937 rng_;
};

inline const std::vector<std::string> kFewLetters = {"a", "b"};
inline const std::vector<std::string> kFourLetters = {"a", "b", "c", "d"};
inline const std::vector<std::string> kAscii = [] {
  std::vector<std::string> a;
  for (char c = ' '; c <= '~'; ++c) a.emplace_back(1, c);
  return a;
}();
inline const std::vector<std::string> kMultiByte = {
    "a", "b", "\xC3\xA9", "\xE6\x97\xA5", "\xE6\x9C\xA8", "\xF0\x9F\x98\x80", "\n"};
// Hundreds of ideographs: many characters share a slot of the kernel's
// character table, and each comparison leaves it for the next one.
inline const std::vector<std::string> kManyIdeographs = [] {
  std::vector<std::string> a;
  for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c) text::append_utf8(a.emplace_back(), c);
  return a;
}();

}  // namespace morvane::testing
