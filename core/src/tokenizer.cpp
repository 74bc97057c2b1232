#include "tokenizer.h"

#include <algorithm>
#include <array>

#include "text.h"

namespace morvane {
namespace {

// Start and end byte of the first timestamp match at or after `from`, or
// {npos, npos}.
struct Span {
  std::size_t begin;
  std::size_t end;
};
constexpr std::size_t npos = std::string_view::npos;

inline bool is_ascii_digit(unsigned char b) { return b >= '0' && b <= '9'; }

// Whether a timestamp can start at the ASCII digit at `i`, judged from the
// next few bytes: a time of day needs a second digit and then ":", a date a
// run of four digits and then "-". Non-ASCII bytes (perhaps digits) leave
// the question to the full test.
bool may_start_timestamp(std::string_view s, std::size_t i) {
  if (s.size() - i < 8) return false;  // "DD:DD:DD" is the shortest match
  const auto c1 = static_cast<unsigned char>(s[i + 1]);
  const auto c2 = static_cast<unsigned char>(s[i + 2]);
  const auto c3 = static_cast<unsigned char>(s[i + 3]);
  if (c1 >= 0x80) return true;
  if (!is_ascii_digit(c1)) return false;
  if (c2 >= 0x80 || c2 == ':') return true;
  if (!is_ascii_digit(c2)) return false;
  if (c3 >= 0x80) return true;
  return is_ascii_digit(c3) && s[i + 4] == '-';
}

// Length of the timestamp that starts at byte `i`, or 0.
inline std::size_t timestamp_at(std::string_view s, std::size_t i) {
  std::size_t n = patterns::iso_timestamp_length(s, i);
  if (n == 0) n = patterns::time_of_day_length(s, i);
  return n;
}

// Most bytes from the start of a match to its first ":": ten digits of up to
// four bytes, two "-" and a separator of up to three bytes.
constexpr std::size_t kMaxBytesBeforeColon = 45;
constexpr std::size_t kAsciiDateTimeColon = 13;  // "DDDD-DD-DDTDD" or with a blank for "T"
constexpr std::size_t kAsciiTimeColon = 2;       // "DD"

// `ascii_line` tells that no byte of `s` is above 0x7F.
Span next_timestamp(std::string_view s, std::size_t from, bool ascii_line) {
  // Every match holds a ":" at least two characters after its start and at
  // most kMaxBytesBeforeColon bytes after it. So for each ":" in turn only
  // the starts just before it need a test; a match found there is the
  // leftmost one. Starts are taken on character boundaries, a malformed byte
  // counting as one character (a scan that begins inside a character steps
  // over its continuation bytes one by one and so meets the same boundaries).
  for (std::size_t i = from;;) {
    const std::size_t colon = s.find(':', i);
    if (colon == npos) return {npos, npos};
    const std::size_t lo = std::max(i, colon >= kMaxBytesBeforeColon ? colon - kMaxBytesBeforeColon : 0);
    bool ascii = ascii_line;
    if (!ascii) {
      ascii = true;
      for (std::size_t k = lo; k < colon; ++k) ascii &= static_cast<unsigned char>(s[k]) < 0x80;
    }
    if (ascii) {
      // One byte per character: a date with time has its first ":" 13 bytes
      // after its start, a time of day 2 bytes after.
      for (const std::size_t back : {kAsciiDateTimeColon, kAsciiTimeColon}) {
        if (colon < lo + back) continue;
        const std::size_t j = colon - back;
        if (!is_ascii_digit(static_cast<unsigned char>(s[j]))) continue;
        if (const std::size_t n = timestamp_at(s, j)) return {j, j + n};
      }
      i = colon + 1;
      continue;
    }
    std::size_t j = lo;
    while (j + 2 <= colon) {
      const auto b = static_cast<unsigned char>(s[j]);
      if (b < 0x80) {
        if (is_ascii_digit(b) && may_start_timestamp(s, j)) {
          if (const std::size_t n = timestamp_at(s, j)) return {j, j + n};
        }
        ++j;
      } else {
        const text::Decoded d = text::decode(s, j);
        if (text::is_decimal_digit(d.cp)) {
          if (const std::size_t n = timestamp_at(s, j)) return {j, j + n};
        }
        j += d.length;
      }
    }
    i = colon + 1;
  }
}

constexpr TokenKind kind_of(PatternKind k) {
  switch (k) {
    case PatternKind::Timestamp: return TokenKind::Timestamp;
    case PatternKind::Date: return TokenKind::Date;
    case PatternKind::Number: return TokenKind::Number;
    case PatternKind::Identifier: return TokenKind::Identifier;
    case PatternKind::Duration: return TokenKind::Duration;
    case PatternKind::IpAddress: return TokenKind::IpAddress;
    case PatternKind::Unclassified: return TokenKind::Word;
  }
  return TokenKind::Word;
}

// Per byte: the tokenizer's class in the top two bits (0 for a word byte)
// and the classifier's byte class (patterns::byte_classes) below them, so
// the scan that finds a word's end also gathers what its classification
// needs.
enum : std::uint8_t { kBlank = 1 << 6, kPunctuation = 2 << 6, kNul = 3 << 6, kSeparator = 3 << 6 };

constexpr std::array<std::uint8_t, 256> make_byte_classes() {
  std::array<std::uint8_t, 256> t = patterns::byte_classes;
  t[' '] = t['\t'] = kBlank;
  for (char c : {'(', ')', ',', ';', '[', ']', '{', '}'}) t[static_cast<unsigned char>(c)] = kPunctuation;
  t[0] = kNul;
  return t;
}
constexpr std::array<std::uint8_t, 256> byte_classes = make_byte_classes();

// True when no byte of `s` is above 0x7F.
bool all_ascii(std::string_view s) {
  unsigned char acc = 0;
  for (char c : s) acc |= static_cast<unsigned char>(c);
  return acc < 0x80;
}

}  // namespace

Token Tokenizer::classify_word(std::string_view word) {
  return {kind_of(PatternMatcher::classify(word)), word};
}

// The separators are ASCII, and no byte of a multi-byte UTF-8 sequence (nor
// a malformed byte, which counts as one character) is ASCII, so walking the
// bytes cuts exactly where walking the characters would. The timestamp marks
// are not inserted: a match's start and end simply end the current word.
void Tokenizer::tokenize_into(std::string_view line, std::vector<Token>& out) {
  out.clear();
  const std::size_t n = line.size();
  const bool ascii = all_ascii(line);
  Span mark = next_timestamp(line, 0, ascii);
  std::size_t i = 0;
  std::size_t word_start = 0;
  unsigned mask = 0;
  auto flush = [&](std::size_t end) {
    if (end > word_start) {
      const std::string_view word = line.substr(word_start, end - word_start);
      out.push_back({kind_of(patterns::classify_by_classes(word, mask)), word});
    }
  };
  while (i < n) {
    // The next mark: the current match's start, or its end once inside it.
    const std::size_t cut = std::min(n, mark.begin > i ? mark.begin : mark.end);
    mask = 0;
    std::uint8_t c = 0;
    while (i < cut && ((c = byte_classes[static_cast<unsigned char>(line[i])]) & kSeparator) == 0) {
      mask |= c;
      ++i;
    }
    if (i == cut) {
      if (i == n) break;
      flush(i);
      word_start = i;
      if (i == mark.end) mark = next_timestamp(line, i, ascii);
      continue;
    }
    flush(i);
    switch (c & kSeparator) {
      case kBlank: out.push_back({TokenKind::Whitespace, {}}); break;
      case kPunctuation: out.push_back({TokenKind::Punctuation, line.substr(i, 1)}); break;
      default: break;  // NUL
    }
    word_start = ++i;
  }
  flush(n);
}

std::vector<Token> Tokenizer::tokenize(std::string_view line) {
  std::vector<Token> tokens;
  tokenize_into(line, tokens);
  return tokens;
}

std::string Tokenizer::preprocess_timestamps(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 4);
  std::size_t done = 0;
  const bool ascii = all_ascii(line);
  for (Span m = next_timestamp(line, 0, ascii); m.begin != npos; m = next_timestamp(line, m.end, ascii)) {
    out.append(line.substr(done, m.begin - done));
    out.push_back('\0');
    out.append(line.substr(m.begin, m.end - m.begin));
    out.push_back('\0');
    done = m.end;
  }
  out.append(line.substr(done));
  return out;
}

std::vector<const Token*> value_tokens(const std::vector<Token>& tokens) {
  std::vector<const Token*> values;
  for (const Token& t : tokens) {
    if (t.carries_text()) values.push_back(&t);
  }
  return values;
}

}  // namespace morvane
