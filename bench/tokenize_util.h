// The passes over log lines that the log benchmarks time on their own: the
// plain word split, the floor for any pass that must look at every word and
// the baseline of the line road's ratios, and tokenizing.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "input/entry.h"
#include "words/tokenizer.h"

namespace morvane::bench {

// Cuts the first line of every entry into its blank-separated words, kept in
// `words` (reused) as the tokenizer keeps its tokens; returns the number of
// words.
std::size_t split_first_lines(const std::vector<Entry>& entries, std::vector<std::string_view>& words);

// Tokenizes the first line of every entry into `tokens` (reused); returns
// the number of tokens made.
std::size_t tokenize_first_lines(const std::vector<Entry>& entries, std::vector<Token>& tokens);

}  // namespace morvane::bench
