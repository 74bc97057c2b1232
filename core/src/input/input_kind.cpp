/*
 * Maps an input format's kind to how its text is cut: no parser for JSON, a line-mode parser, or a
 * block-mode parser carrying the format's entry pattern when it names one.
 */
#include "input/input_kind.h"

#include <utility>
#include <variant>

namespace morvane {

Result<std::optional<EntryParser>> entry_parser_for(const InputFormat& format) {
  struct Visitor {
    Result<std::optional<EntryParser>> operator()(const InputFormat::Json&) const {
      return std::optional<EntryParser>();
    }
    Result<std::optional<EntryParser>> operator()(const InputFormat::Line&) const {
      return std::optional<EntryParser>(EntryParser(ParseMode::Line));
    }
    Result<std::optional<EntryParser>> operator()(const InputFormat::Block& block) const {
      EntryParser parser(ParseMode::Block);
      if (!block.entry_pattern) return std::optional<EntryParser>(std::move(parser));
      Result<EntryParser> with_pattern = parser.with_entry_pattern(*block.entry_pattern);
      // A pattern that does not compile returns the parser's error, message kept, instead of any
      // parser.
      if (!with_pattern.ok()) return std::move(with_pattern).take_error();
      return std::optional<EntryParser>(std::move(with_pattern).value());
    }
  };
  return std::visit(Visitor{}, format.kind);
}

}  // namespace morvane
