// The tokenizing pass that the log benchmarks time on its own.
#pragma once

#include <cstddef>
#include <vector>

#include "input/entry.h"
#include "words/tokenizer.h"

namespace morvane::bench {

// Tokenizes the first line of every entry into `tokens` (reused); returns
// the number of tokens made.
std::size_t tokenize_first_lines(const std::vector<Entry>& entries, std::vector<Token>& tokens);

}  // namespace morvane::bench
