/*
 * Tests cluster_label, which names a cluster from its representative's first line, cut before
 * "\r\n". The cases show these rules. A leading bracket group is dropped, along with a level word
 * written in any case, but not "WARN:". The name stops at the next ']' and is trimmed of spaces,
 * including ideographic ones. It is cut to 60 characters, not bytes. When nothing would be left,
 * the line is returned unchanged.
 */
#include "report/cluster_label.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

TEST(ClusterLabel, CutsTheNameFromTheFirstLine) {
  const std::string long_line(70, 'x');
  // There are 61 two-byte characters, so a cut at 60 characters ends at byte 120 without splitting
  // a character.
  const std::string long_accented = [] {
    std::string s;
    for (int i = 0; i < 61; ++i) s += "\xC3\xA9";
    return s;
  }();
  struct Case {
    std::string representative;
    std::string name;
  };
  const Case cases[] = {
      {"[2024-01-01 10:00:00] ERROR Connection refused by host", "Connection refused by host"},
      {"[2024-01-01] [ERROR] Connection refused", "[ERROR"},
      {"2024-01-01 INFO started", "2024-01-01 INFO started"},
      {"[x] warn Info disk full", "disk full"},
      {"[x] WARN: disk", "WARN: disk"},
      {"[x] error disk INFO full] ignored", "disk INFO full"},  // level words kept past the front
      {"[x] \xC4\xB1nfo up", "up"},                             // dotless i uppercases to I: a level word
      {"[abc]", "[abc]"},
      {"[t] INFO", "[t] INFO"},
      {"[t]   \t ", "[t]   \t "},
      {"[t] \xE3\x80\x80spaced\xE3\x80\x80 out ", "spaced out"},  // ideographic spaces
      {long_line, std::string(60, 'x')},
      {long_accented, long_accented.substr(0, 120)},  // 60 characters, 120 bytes
      {"[t] " + long_line, std::string(60, 'x')},
      {"[t] first line\r\n[u] second", "first line"},
      {"no bracket\r\nsecond]", "no bracket"},
      {"ends in cr\r", "ends in cr\r"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cluster_label(c.representative), c.name) << c.representative;
}

}  // namespace
}  // namespace morvane
