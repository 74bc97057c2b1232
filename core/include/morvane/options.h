// What a call is asked to do: the kind of its input and the settings of its
// analysis.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace morvane {

// The kind of the input text.
struct InputFormat {
  struct Json {};  // one whole JSON document
  struct Line {};  // one entry per text line
  struct Block {   // multi-line entries
    // The regular expression that starts a new entry; absent means
    // "a line that begins with a timestamp".
    std::optional<std::string> entry_pattern;
  };
  std::variant<Json, Line, Block> kind;
};

// The settings of one analysis. The record has no defaults of its own: the
// caller fills every field.
struct ProcessOptions {
  std::optional<std::uint64_t> budget;  // maximum output lines
  std::optional<std::string> pipeline;  // pipeline expression
  InputFormat input_format;
  std::uint64_t ngram_size = 0;
  double outlier_threshold = 0.0;  // 0.0 or below: automatic
  std::uint64_t depth = 0;         // signature depth of schema clustering
};

}  // namespace morvane
