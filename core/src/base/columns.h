// Padded columns of the text reports. A column's width is measured in UTF-8
// bytes (the widest value's byte length) while the filling spaces count
// characters, so a value with multi-byte characters gets more spaces than the
// byte difference suggests. A value wider than its column is written whole.
// Widths are plain sizes: a very long key gives a very wide column, with no
// limit of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane {

// `value`, then spaces up to `width` characters.
void append_left(std::string& out, std::string_view value, std::size_t width);

// Spaces up to `width` characters, then `value`.
void append_right(std::string& out, std::string_view value, std::size_t width);

}  // namespace morvane
