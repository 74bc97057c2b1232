/*
 * Each pass walks the first line of every entry and refills a caller-owned vector for that line,
 * so one buffer's capacity serves all entries; each returns the count summed over all lines.
 */
#include "tokenize_util.h"

namespace morvane::bench {

std::size_t split_first_lines(const std::vector<Entry>& entries, std::vector<std::string_view>& words) {
  std::size_t n = 0;
  for (const Entry& e : entries) {
    const std::string_view line = e.line(0);
    words.clear();
    std::size_t start = 0;
    // The loop runs up to and including line.size(), so a last word with no blank after it is
    // still pushed; runs of spaces or tabs push no empty words.
    for (std::size_t i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == ' ' || line[i] == '\t') {
        if (i > start) words.push_back(line.substr(start, i - start));
        start = i + 1;
      }
    }
    n += words.size();
  }
  return n;
}

std::size_t tokenize_first_lines(const std::vector<Entry>& entries, std::vector<Token>& tokens) {
  std::size_t n = 0;
  for (const Entry& e : entries) {
    Tokenizer::tokenize_into(e.line(0), tokens);
    n += tokens.size();
  }
  return n;
}

}  // namespace morvane::bench
