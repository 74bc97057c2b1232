/*
 * Splits one line into typed Tokens: token_scan::scan walks the line and reports each word and cut
 * to the TokenList sink, which appends them to the caller's vector. preprocess_timestamps
 * separately rewrites a line so that each timestamp match sits between two NUL characters.
 */
#include "words/tokenizer.h"

#include <string>
#include <vector>

#include "words/timestamp.h"
#include "words/token_scan.h"

namespace morvane {
namespace {

using patterns::next_timestamp;
using patterns::npos;
using patterns::Span;

// The Token list sink of the scan.
struct TokenList {
  std::vector<Token>& out;
  void text(TokenKind kind, std::string_view text) { out.push_back({kind, text}); }
  // A Blank cut gives one Whitespace token with empty text, and a Punctuation cut gives a one-byte
  // view at `at` into the line; any other cut kind adds no token.
  void separator(token_scan::Cut cut, const char* at) {
    if (cut == token_scan::Cut::Blank) {
      out.push_back({TokenKind::Whitespace, {}});
    } else if (cut == token_scan::Cut::Punctuation) {
      out.push_back({TokenKind::Punctuation, std::string_view(at, 1)});
    }
  }
};

}  // namespace

void Tokenizer::tokenize_into(std::string_view line, std::vector<Token>& out) {
  out.clear();
  TokenList sink{out};
  token_scan::scan<true>(line, sink);
}

Token Tokenizer::classify_word(std::string_view word) { return {kind_of(PatternMatcher::classify(word)), word}; }

std::vector<Token> Tokenizer::tokenize(std::string_view line) {
  std::vector<Token> tokens;
  tokenize_into(line, tokens);
  return tokens;
}

std::string Tokenizer::preprocess_timestamps(std::string_view line) {
  std::string out;
  // Each match adds two NULs, so the four spare bytes cover two matches before the string has to
  // grow.
  out.reserve(line.size() + 4);
  std::size_t done = 0;
  for (Span m = next_timestamp<true>(line, 0); m.begin != npos; m = next_timestamp<true>(line, m.end)) {
    out.append(line.substr(done, m.begin - done));
    out.push_back('\0');
    out.append(line.substr(m.begin, m.end - m.begin));
    out.push_back('\0');
    done = m.end;
  }
  // Appends the tail after the last match, or the whole line when nothing matched.
  out.append(line.substr(done));
  return out;
}

// The pointers aim into `tokens`, which must outlive them and must not reallocate while they are
// in use.
std::vector<const Token*> value_tokens(const std::vector<Token>& tokens) {
  std::vector<const Token*> values;
  for (const Token& t : tokens) {
    if (t.carries_text()) values.push_back(&t);
  }
  return values;
}

}  // namespace morvane
