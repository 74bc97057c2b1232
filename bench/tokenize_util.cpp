#include "tokenize_util.h"

namespace morvane::bench {

std::size_t tokenize_first_lines(const std::vector<Entry>& entries, std::vector<Token>& tokens) {
  std::size_t n = 0;
  for (const Entry& e : entries) {
    Tokenizer::tokenize_into(e.line(0), tokens);
    n += tokens.size();
  }
  return n;
}

}  // namespace morvane::bench
