/*
 * Tests the JSON writer: how doubles and floats are written, how strings are escaped, how integers
 * are written, and the streaming Writer in both layouts. The escape test compares write_string
 * against plain_escaped, a one-byte-at-a-time reference, with each byte value placed at each
 * position. write_record drives two Writers with the same calls, so the indented and compact texts
 * differ only in layout, and reading both back must give equal values.
 */
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "json/reader.h"

namespace morvane::json {
namespace {

// As the cases show, whole numbers keep a ".0" and stay in fixed notation up to 1e15, moving to an
// exponent at 1e16. Small values stay fixed down to 0.000012 and use an exponent from 1e-6.
// Positive exponents carry "+" and negative ones only "-". NaN and both infinities are written as
// null.
TEST(JsonWriter, Float64Forms) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},
      {1500.0, "1500.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1e20, "1e+20"},
      {12.5, "12.5"},
      {-12.5, "-12.5"},
      {0.25, "0.25"},
      {0.00001, "0.00001"},
      {0.000012, "0.000012"},
      {1e-6, "1e-6"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {0.1, "0.1"},
      {100.0, "100.0"},
      {33.33333333333333, "33.33333333333333"},
      {123456789.125, "123456789.125"},
      {1.2345678901234567e16, "1.2345678901234568e+16"},
      {5e-324, "5e-324"},
      {-1.7976931348623157e308, "-1.7976931348623157e+308"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [x, text] : cases) {
    std::string out;
    write_f64(out, x);
    EXPECT_EQ(out, text);
  }
}

// Floats use their own shortest digits: 1/3 gives 0.33333334, not the double's longer digits. The
// exponent form starts at 1e13 here, while for doubles it starts at 1e16.
TEST(JsonWriter, Float32Forms) {
  const std::pair<float, const char*> cases[] = {
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {0.000001f, "0.000001"},
      {1e-7f, "1e-7"},
      {1e12f, "1000000000000.0"},
      {1e13f, "1e+13"},
      {16777216.0f, "16777216.0"},
      {-2.5f, "-2.5"},
      {-0.0f, "-0.0"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
  };
  for (const auto& [x, text] : cases) {
    std::string out;
    write_f32(out, x);
    EXPECT_EQ(out, text);
  }
}

TEST(JsonWriter, StringsAndIntegers) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\0\x01\x1B\x1F", 4), "\"\\u0000\\u0001\\u001b\\u001f\""},
      {"\x7F/\xC3\xA9\xE6\x97\xA5", "\"\x7F/\xC3\xA9\xE6\x97\xA5\""},
      {"", "\"\""},
      // Past the eight-byte scan.
      {"0123456789\x1F"
       "abcdefgh\xC3\xA9\"ijklmnopq\\",
       "\"0123456789\\u001fabcdefgh\xC3\xA9\\\"ijklmnopq\\\\\""},
  };
  for (const auto& [text, written] : cases) {
    std::string out;
    write_string(out, text);
    EXPECT_EQ(out, written);
  }
  // Each integer writer appends to the same string, so the values follow one another in the order
  // they were written.
  std::string out;
  write_u64(out, std::numeric_limits<std::uint64_t>::max());
  out += ' ';
  write_i64(out, std::numeric_limits<std::int64_t>::min());
  out += ' ';
  write_i64(out, 0);
  EXPECT_EQ(out, "18446744073709551615 -9223372036854775808 0");
}

// Each byte by itself, as JSON escapes it.
std::string plain_escaped(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const char* const shorts = "\"\\\b\t\n\f\r";
    const char* const letters = "\"\\btnfr";
    if (const char* at = c != '\0' ? std::strchr(shorts, c) : nullptr; at != nullptr) {
      out += '\\';
      // letters is in step with shorts, so '\t' at index 3 of shorts becomes 't'.
      out += letters[at - shorts];
    } else if (byte < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

TEST(JsonWriter, EscapesEveryByteAtEveryPlaceOfTheBlockScanAsByteByByte) {
  // Each byte value at each place of texts that take the scan's whole
  // blocks, a part of one, or both, and beside another escaped byte.
  for (int byte = 0; byte < 256; ++byte) {
    // Sizes 15, 16 and 17 sit on either side of a length of 16, and 40 spans several such
    // stretches.
    for (const std::size_t size : {1, 15, 16, 17, 40}) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'a');
        text[at] = static_cast<char>(byte);
        // A second escaped byte three places on puts two escapes close together. It is left out
        // where it would fall past the end.
        if (at + 3 < size) text[at + 3] = '\n';
        std::string out;
        write_string(out, text);
        ASSERT_EQ(out, plain_escaped(text)) << byte << " " << size << " " << at;
      }
    }
  }
}

void write_record(Writer& w) {
  w.begin_object();
  w.key("name");
  w.string("a\tb");
  w.key("ranges");
  w.begin_array();
  w.begin_array();
  w.u64(1);
  w.u64(3);
  w.end_array();
  w.end_array();
  w.key("samples");
  w.begin_array();
  w.end_array();
  w.key("values");
  w.begin_object();
  w.end_object();
  w.key("nested");
  w.begin_object();
  w.key("x");
  w.null();
  w.key("y");
  w.boolean(false);
  w.end_object();
  w.key("numbers");
  w.begin_array();
  w.value(Value(std::int64_t{-3}));
  w.f64(0.1);
  w.f32(0.1f);
  // parse sorts members by key, so "a" is written before "b" even though the text has them the
  // other way round.
  w.value(parse("{\"b\":[],\"a\":[2]}").value());
  w.end_array();
  w.end_object();
}

TEST(JsonWriter, StreamsRecordsIndentedAndCompact) {
  std::string indented;
  // The true argument selects the indented layout: two blanks per level and ": " after each key.
  // Empty arrays and objects stay on one line.
  Writer pretty(indented, true);
  write_record(pretty);
  EXPECT_EQ(indented,
            "{\n"
            "  \"name\": \"a\\tb\",\n"
            "  \"ranges\": [\n"
            "    [\n"
            "      1,\n"
            "      3\n"
            "    ]\n"
            "  ],\n"
            "  \"samples\": [],\n"
            "  \"values\": {},\n"
            "  \"nested\": {\n"
            "    \"x\": null,\n"
            "    \"y\": false\n"
            "  },\n"
            "  \"numbers\": [\n"
            "    -3,\n"
            "    0.1,\n"
            "    0.1,\n"
            "    {\n"
            "      \"a\": [\n"
            "        2\n"
            "      ],\n"
            "      \"b\": []\n"
            "    }\n"
            "  ]\n"
            "}");
  std::string compact;
  Writer tight(compact, false);
  write_record(tight);
  EXPECT_EQ(compact,
            "{\"name\":\"a\\tb\",\"ranges\":[[1,3]],\"samples\":[],\"values\":{},\"nested\":{\"x\":null,\"y\":false},"
            "\"numbers\":[-3,0.1,0.1,{\"a\":[2],\"b\":[]}]}");
  // A whole value through the writer reads back the same.
  EXPECT_EQ(parse(indented).value(), parse(compact).value());
  // A scalar or an empty array comes out with no line break at all.
  EXPECT_EQ(to_indented(parse("[]").value()), "[]");
  EXPECT_EQ(to_indented(parse("7").value()), "7");
}

// The writer gathers its text in a buffer of its own, writes integers from
// a table of digit pairs and indents from a fixed run of blanks: integers at
// every digit count, a text longer than the buffer, and nesting deeper than
// the run come out as the plain forms give them.
TEST(JsonWriter, BufferedTextMatchesThePlainForms) {
  std::string written;
  std::string expected;
  {
    Writer w(written, false);
    w.begin_array();
    // n runs 1, 10, …, 1e18, and the bound keeps n *= 10 from overflowing. Each n gives n-1, n and
    // 2n+1, so n=100 gives 99, 100, 201 and digit counts change at each step; n=1 also gives 0.
    for (std::uint64_t n = 1; n <= std::numeric_limits<std::uint64_t>::max() / 10; n *= 10) {
      for (const std::uint64_t m : {n - 1, n, 2 * n + 1}) {
        w.u64(m);
        expected += std::to_string(m) + ",";
      }
    }
    // The maximum has 20 digits, one more than anything the loop reaches.
    w.u64(std::numeric_limits<std::uint64_t>::max());
    expected += std::to_string(std::numeric_limits<std::uint64_t>::max());
    std::string text;
    // This gives 429 two-byte pieces and 2571 three-byte pieces, 8571 bytes in all, with a control
    // byte and a quote in every seventh piece.
    for (int i = 0; i < 3000; ++i) text += i % 7 == 0 ? "\"\x01" : "abc";
    w.string(text);
    expected += ",";
    // The expected text comes from the free write_string, so the Writer's buffered path must match
    // it.
    write_string(expected, text);
    w.end_array();
  }
  // written is compared only after the Writer's scope has closed.
  EXPECT_EQ(written, "[" + expected + "]");

  // At depth 90 the innermost 1 is indented by 180 blanks.
  const int depth = 90;
  std::string nested;
  for (int i = 0; i < depth; ++i) nested += "[";
  nested += "1";
  for (int i = 0; i < depth; ++i) nested += "]";
  std::string indented;
  for (int i = 0; i < depth; ++i) indented += std::string(2 * i, ' ') + "[\n";
  indented += std::string(2 * depth, ' ') + "1";
  for (int i = depth - 1; i >= 0; --i) indented += "\n" + std::string(2 * i, ' ') + "]";
  EXPECT_EQ(to_indented(parse(nested).value()), indented);
}

}  // namespace
}  // namespace morvane::json
