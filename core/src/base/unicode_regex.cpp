#include "base/unicode_regex.h"

#include <unicode/uset.h>

#include <charconv>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace morvane::regex {
namespace {

// The six classes as the inside of a bracket expression: "\x{30}-\x{39}...".
struct ClassTexts {
  std::string digit, not_digit, space, not_space, word, not_word;
};

void append_code_point(std::string& out, UChar32 cp) {
  char hex[8];
  const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<unsigned>(cp), 16).ptr;
  out.append("\\x{");
  out.append(hex, end);
  out.push_back('}');
}

std::string ranges_text(const USet* set) {
  std::string out;
  const int32_t count = uset_getItemCount(set);
  for (int32_t i = 0; i < count; ++i) {
    UChar32 start = 0;
    UChar32 end = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Sets built from properties hold ranges only (a string item reports a
    // non-zero length and is never produced here).
    if (uset_getItem(set, i, &start, &end, nullptr, 0, &status) != 0 || U_FAILURE(status)) continue;
    append_code_point(out, start);
    if (end != start) {
      out.push_back('-');
      append_code_point(out, end);
    }
  }
  return out;
}

// The set's ranges and those of its complement; surrogates are left out of
// both, as no UTF-8 text holds them.
std::pair<std::string, std::string> set_and_complement(const char16_t* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  USet* set = uset_openPattern(pattern, -1, &status);
  if (U_FAILURE(status)) throw std::runtime_error("Unicode class table could not be built");
  uset_removeRange(set, 0xD800, 0xDFFF);
  std::string inside = ranges_text(set);
  uset_complement(set);
  uset_removeRange(set, 0xD800, 0xDFFF);
  std::string outside = ranges_text(set);
  uset_close(set);
  return {std::move(inside), std::move(outside)};
}

const ClassTexts& class_texts() {
  static const ClassTexts texts = [] {
    ClassTexts t;
    std::tie(t.digit, t.not_digit) = set_and_complement(u"[\\p{Nd}]");
    std::tie(t.space, t.not_space) = set_and_complement(u"[\\p{White_Space}]");
    std::tie(t.word, t.not_word) = set_and_complement(u"[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\p{Join_Control}]");
    return t;
  }();
  return texts;
}

const std::string* class_for_escape(char letter) {
  const ClassTexts& t = class_texts();
  switch (letter) {
    case 'd': return &t.digit;
    case 'D': return &t.not_digit;
    case 's': return &t.space;
    case 'S': return &t.not_space;
    case 'w': return &t.word;
    case 'W': return &t.not_word;
    default: return nullptr;
  }
}

}  // namespace

std::string with_unicode_classes(std::string_view p) {
  std::string out;
  out.reserve(p.size());
  bool in_brackets = false;
  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\' && i + 1 < p.size()) {
      const char e = p[i + 1];
      if (e == 'Q' && !in_brackets) {
        // Quoted text runs to "\E" or the end of the pattern.
        const std::size_t close = p.find("\\E", i + 2);
        const std::size_t stop = close == std::string_view::npos ? p.size() : close + 2;
        out.append(p.substr(i, stop - i));
        i = stop;
        continue;
      }
      if (const std::string* ranges = class_for_escape(e)) {
        i += 2;
        if (in_brackets) {
          out.append(*ranges);
          // After a class escape a "-" is a literal; spliced ranges would
          // otherwise turn it into a range operator.
          if (i < p.size() && p[i] == '-') {
            out.append("\\-");
            ++i;
          }
        } else {
          out.push_back('[');
          out.append(*ranges);
          out.push_back(']');
        }
        continue;
      }
      out.append(p.substr(i, 2));
      i += 2;
      continue;
    }
    if (!in_brackets) {
      out.push_back(c);
      ++i;
      if (c == '[') {
        in_brackets = true;
        // A "]" right after "[" or "[^" is a literal member.
        if (i < p.size() && p[i] == '^') out.push_back(p[i++]);
        if (i < p.size() && p[i] == ']') out.push_back(p[i++]);
      }
      continue;
    }
    if (c == '[' && i + 1 < p.size() && p[i + 1] == ':') {
      const std::size_t close = p.find(":]", i + 2);
      if (close != std::string_view::npos) {
        out.append(p.substr(i, close + 2 - i));
        i = close + 2;
        continue;
      }
    }
    if (c == ']') in_brackets = false;
    out.push_back(c);
    ++i;
  }
  return out;
}

RE2::Options options() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingUTF8);
  o.set_longest_match(false);
  o.set_case_sensitive(true);
  o.set_never_nl(false);
  o.set_dot_nl(false);
  o.set_posix_syntax(false);  // Perl syntax: "^" and "$" anchor at the text ends only
  o.set_log_errors(false);
  return o;
}

Result<std::shared_ptr<const RE2>> compile(std::string_view pattern) {
  // The pattern is checked as written first, so that a syntax error names
  // the user's text rather than the expanded classes.
  auto as_written = std::make_shared<const RE2>(pattern, options());
  if (!as_written->ok()) return Error{as_written->error()};
  std::string rewritten = with_unicode_classes(pattern);
  if (rewritten == pattern) return std::shared_ptr<const RE2>(std::move(as_written));
  auto re = std::make_shared<const RE2>(rewritten, options());
  if (!re->ok()) return Error{re->error()};
  return std::shared_ptr<const RE2>(std::move(re));
}

}  // namespace morvane::regex
