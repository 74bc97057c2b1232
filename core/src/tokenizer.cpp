#include "tokenizer.h"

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

Span next_timestamp(std::string_view s, std::size_t from) {
  // Every match begins with a digit; skip the bytes that cannot begin one
  // (non-ASCII bytes may begin a non-ASCII digit). Starts are taken on
  // character boundaries, a malformed byte counting as one character.
  for (std::size_t i = from; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b >= '0' && b <= '9') {
        std::size_t n = patterns::iso_timestamp_length(s, i);
        if (n == 0) n = patterns::time_of_day_length(s, i);
        if (n != 0) return {i, i + n};
      }
      ++i;
    } else {
      const text::Decoded d = text::decode(s, i);
      if (text::is_decimal_digit(d.cp)) {
        std::size_t n = patterns::iso_timestamp_length(s, i);
        if (n == 0) n = patterns::time_of_day_length(s, i);
        if (n != 0) return {i, i + n};
      }
      i += d.length;
    }
  }
  return {npos, npos};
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

enum class ByteClass : std::uint8_t { Word, Blank, Punctuation, Nul };

constexpr std::array<ByteClass, 256> make_byte_classes() {
  std::array<ByteClass, 256> t{};
  t[' '] = t['\t'] = ByteClass::Blank;
  for (char c : {'(', ')', ',', ';', '[', ']', '{', '}'}) t[static_cast<unsigned char>(c)] = ByteClass::Punctuation;
  t[0] = ByteClass::Nul;
  return t;
}
constexpr std::array<ByteClass, 256> byte_classes = make_byte_classes();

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
  Span mark = next_timestamp(line, 0);
  std::size_t word_start = 0;
  auto flush = [&](std::size_t end) {
    if (end > word_start) out.push_back(classify_word(line.substr(word_start, end - word_start)));
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i == mark.begin || i == mark.end) {
      flush(i);
      word_start = i;
      if (i == mark.end) mark = next_timestamp(line, i);
    }
    switch (byte_classes[static_cast<unsigned char>(line[i])]) {
      case ByteClass::Word:
        break;
      case ByteClass::Blank:
        flush(i);
        out.push_back({TokenKind::Whitespace, {}});
        word_start = i + 1;
        break;
      case ByteClass::Punctuation:
        flush(i);
        out.push_back({TokenKind::Punctuation, line.substr(i, 1)});
        word_start = i + 1;
        break;
      case ByteClass::Nul:
        flush(i);
        word_start = i + 1;
        break;
    }
  }
  flush(line.size());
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
  for (Span m = next_timestamp(line, 0); m.begin != npos; m = next_timestamp(line, m.end)) {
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
