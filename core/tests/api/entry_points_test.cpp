/*
 * Checks how input_format_from_str maps names onto InputFormat's variant: json to index 0, line,
 * text and log to index 1, and block and multiline to index 2.
 */
#include "morvane/morvane.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

namespace morvane {
namespace {

TEST(EntryPoints, InputFormatNames) {
  struct Case {
    std::string_view name;
    int kind;  // variant index, -1 for refused
  };
  // Names must match exactly. A change of case, a leading or trailing space, a plural or a NUL
  // byte inside the view is refused, and the message quotes the name as given.
  const Case cases[] = {{"json", 0},
                        {"line", 1},
                        {"text", 1},
                        {"log", 1},
                        {"block", 2},
                        {"multiline", 2},
                        {"JSON", -1},
                        {"Line", -1},
                        {" json", -1},
                        {"json ", -1},
                        {"", -1},
                        {"lines", -1},
                        {std::string_view("json\0", 5), -1}};
  for (const Case& c : cases) {
    auto format = input_format_from_str(c.name);
    if (c.kind < 0) {
      ASSERT_FALSE(format.ok()) << c.name;
      EXPECT_EQ(format.error(), "Unknown input format: '" + std::string(c.name) + "'. Use 'json', 'line', or 'block'");
    } else {
      ASSERT_TRUE(format.ok()) << c.name;
      EXPECT_EQ(static_cast<int>(format.value().kind.index()), c.kind) << c.name;
      if (c.kind == 2) {
        // A block format chosen by name carries no entry pattern.
        EXPECT_FALSE(std::get<InputFormat::Block>(format.value().kind).entry_pattern);
      }
    }
  }
}

}  // namespace
}  // namespace morvane
