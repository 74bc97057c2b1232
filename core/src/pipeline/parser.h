// The pipeline language: a short text such as
//   .items[] | del(.meta.raw) | where(.status == 500) | top(10)
// that selects, deletes and filters JSON values and picks the analysis.
//
// parse_pipeline turns the text into stages, lexing the whole text first,
// then parsing the tokens by recursive descent; apply_pipeline (apply.h)
// carries them out. Both are pure functions of their arguments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pipeline/lexer.h"
#include "pipeline/stages.h"

namespace morvane::pipeline {

struct Parser {
  Tokens tokens;
  std::size_t pos = 0;  // index of the next token

  ParseResult<Stage> parse_stage();
  ParseResult<std::string> parse_field_expr();
  ParseResult<KeyPath> parse_del_path_expr();
  // Consumes the next token, even when it is not `token`.
  ParseResult<std::monostate> expect(const Token& token);
};

ParseResult<std::vector<Stage>> parse_pipeline(std::string_view text);

}  // namespace morvane::pipeline
