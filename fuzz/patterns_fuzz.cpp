// The word classifier and the line tokenizer against the same patterns
// compiled by RE2: the scanners must agree with the reference on every
// word and on every line's timestamp marking, and the tokenizer's pieces
// must view the line and carry the kind their word classifies as.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "testing/classify_oracle.h"
#include "words/classify.h"
#include "words/tokenizer.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (PatternMatcher::classify(text) != oracle::classify(text)) std::abort();
  if (Tokenizer::preprocess_timestamps(text) != oracle::preprocess_timestamps(text)) std::abort();

  const std::vector<Token> tokens = Tokenizer::tokenize(text);
  const char* begin = text.data();
  const char* end = begin + text.size();
  const char* last = begin;
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::Whitespace) {
      if (!token.text.empty()) std::abort();
      continue;
    }
    if (token.text.empty() || token.text.data() < last || token.text.data() + token.text.size() > end) std::abort();
    last = token.text.data() + token.text.size();
    if (token.kind == TokenKind::Punctuation) {
      if (token.text.size() != 1) std::abort();
    } else if (Tokenizer::classify_word(token.text).kind != token.kind) {
      std::abort();
    }
  }
  std::vector<Token> reused = {Token{TokenKind::Word, "stale"}};
  Tokenizer::tokenize_into(text, reused);
  if (reused != tokens) std::abort();
  return 0;
}
