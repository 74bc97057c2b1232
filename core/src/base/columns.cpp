/*
 * Pads a value with spaces on the right or left, counting the width in characters rather than
 * bytes.
 */
#include "base/columns.h"

#include "base/text.h"

namespace morvane {

void append_left(std::string& out, std::string_view value, std::size_t width) {
  out += value;
  const std::size_t chars = text::char_count(value);
  // A value already at or past the width gets no spaces and is never cut.
  if (chars < width) out.append(width - chars, ' ');
}

void append_right(std::string& out, std::string_view value, std::size_t width) {
  const std::size_t chars = text::char_count(value);
  if (chars < width) out.append(width - chars, ' ');
  out += value;
}

}  // namespace morvane
