#include "json/reader.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "json/writer.h"
#include "testing/shared_data.h"

namespace morvane::json {
namespace {

namespace fs = std::filesystem;

std::string compact_or_error(std::string_view text, std::size_t max_size = kMaxSize) {
  Result<Value> r = parse_with_max_size(text, max_size);
  return r.ok() ? to_compact(r.value()) : "error: " + r.error();
}

// The conformance suite: y_ files read, n_ files are rejected; our rules turn
// none of them around. Each i_ file's outcome is pinned here: the compact text
// of what it reads as, or the description it is rejected with. Lone
// surrogates and bytes that are not UTF-8 are rejected, since a string holds
// UTF-8; a byte-order mark is not JSON whitespace.
TEST(JsonReader, ConformanceSuite) {
  const fs::path dir = fs::path(MORVANE_DATA_DIR) / "json-parsing";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "conformance suite not found at " << dir;
  const std::map<std::string, std::string> implementation_defined = {
      {"i_number_double_huge_neg_exp.json", "[0.0]"},
      {"i_number_huge_exp.json", "number out of range"},
      {"i_number_neg_int_huge_exp.json", "number out of range"},
      {"i_number_pos_double_huge_exp.json", "number out of range"},
      {"i_number_real_neg_overflow.json", "number out of range"},
      {"i_number_real_pos_overflow.json", "number out of range"},
      {"i_number_real_underflow.json", "[0.0]"},
      {"i_number_too_big_neg_int.json", "[-1.2312312312312312e+29]"},
      {"i_number_too_big_pos_int.json", "[1e+20]"},
      {"i_number_very_big_negative_int.json", "[-2.374623746732769e+47]"},
      {"i_object_key_lone_2nd_surrogate.json", "invalid unicode code point"},
      {"i_string_1st_surrogate_but_2nd_missing.json", "lone leading surrogate in hex escape"},
      {"i_string_1st_valid_surrogate_2nd_invalid.json", "lone leading surrogate in hex escape"},
      {"i_string_UTF-16LE_with_BOM.json", "expected value"},
      {"i_string_UTF-8_invalid_sequence.json", "invalid unicode code point"},
      {"i_string_UTF8_surrogate_U+D800.json", "invalid unicode code point"},
      {"i_string_incomplete_surrogate_and_escape_valid.json", "unexpected end of hex escape"},
      {"i_string_incomplete_surrogate_pair.json", "invalid unicode code point"},
      {"i_string_incomplete_surrogates_escape_valid.json", "lone leading surrogate in hex escape"},
      {"i_string_invalid_lonely_surrogate.json", "lone leading surrogate in hex escape"},
      {"i_string_invalid_surrogate.json", "lone leading surrogate in hex escape"},
      {"i_string_invalid_utf-8.json", "invalid unicode code point"},
      {"i_string_inverted_surrogates_U+1D11E.json", "invalid unicode code point"},
      {"i_string_iso_latin_1.json", "invalid unicode code point"},
      {"i_string_lone_second_surrogate.json", "invalid unicode code point"},
      {"i_string_lone_utf8_continuation_byte.json", "invalid unicode code point"},
      {"i_string_not_in_unicode_range.json", "invalid unicode code point"},
      {"i_string_overlong_sequence_2_bytes.json", "invalid unicode code point"},
      {"i_string_overlong_sequence_6_bytes.json", "invalid unicode code point"},
      {"i_string_overlong_sequence_6_bytes_null.json", "invalid unicode code point"},
      {"i_string_truncated-utf-8.json", "invalid unicode code point"},
      {"i_string_utf16BE_no_BOM.json", "expected value"},
      {"i_string_utf16LE_no_BOM.json", "expected value"},
      {"i_structure_500_nested_arrays.json", "recursion limit exceeded"},
      {"i_structure_UTF-8_BOM_empty_object.json", "expected value"},
  };
  std::set<std::string> seen;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json") continue;
    Result<Value> r = parse(morvane::testing::read_file(entry.path()));
    switch (name[0]) {
      case 'y': EXPECT_TRUE(r.ok()) << name << ": " << r.error(); break;
      case 'n': EXPECT_FALSE(r.ok()) << name << " read as " << to_compact(r.value()); break;
      case 'i': {
        seen.insert(name);
        auto it = implementation_defined.find(name);
        ASSERT_NE(it, implementation_defined.end()) << name << " has no pinned outcome";
        if (r.ok()) {
          EXPECT_EQ(to_compact(r.value()), it->second) << name;
        } else {
          EXPECT_EQ(r.error().substr(0, r.error().find(" at line ")), it->second) << name;
        }
        break;
      }
    }
  }
  EXPECT_EQ(seen.size(), implementation_defined.size());
}

// Every description once, with the place where reading stopped.
TEST(JsonReader, ErrorMessages) {
  const std::string deepest(128, '[');
  const std::pair<std::string, std::string> cases[] = {
      {"[1", "EOF while parsing a list at line 1 column 3"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 7"},
      {"\"abc", "EOF while parsing a string at line 1 column 5"},
      {" \n ", "EOF while parsing a value at line 2 column 2"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"[tru]", "expected ident at line 1 column 5"},
      {"[1,\n  2,\r\n  x]", "expected value at line 3 column 3"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"-a", "invalid number at line 1 column 2"},
      {"[01]", "invalid number at line 1 column 3"},
      {"[1e400]", "number out of range at line 1 column 7"},
      {"\"\\udc00\"", "invalid unicode code point at line 1 column 8"},
      {"\"a\x1F\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"\"\\ud800x\"", "lone leading surrogate in hex escape at line 1 column 8"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[] x", "trailing characters at line 1 column 4"},
      {"\"\\ud800\\x\"", "unexpected end of hex escape at line 1 column 9"},
      {deepest, "recursion limit exceeded at line 1 column 128"},
      // Columns count characters, not bytes; bytes that are not UTF-8 are
      // refused inside strings and cannot appear anywhere else.
      {"[\"\xC3\xA9\", x]", "expected value at line 1 column 7"},
      {"[\"a\xFF\"]", "invalid unicode code point at line 1 column 4"},
      {"[\"\xE6\x97\"]", "invalid unicode code point at line 1 column 3"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
  };
  for (const auto& [text, message] : cases) {
    Result<Value> r = parse(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error(), message) << text;
  }
}

TEST(JsonReader, NestingStopsAtTheLimit) {
  std::string deepest;
  for (int i = 0; i < 127; ++i) deepest += i % 2 ? "{\"k\":" : "[";
  std::string closing;
  for (int i = 126; i >= 0; --i) closing += i % 2 ? "}" : "]";
  EXPECT_TRUE(parse(deepest + closing).ok());
  EXPECT_EQ(parse(deepest + "[]" + closing).error(), "recursion limit exceeded at line 1 column 380");
  // Far past the limit: stops there instead of exhausting the stack.
  EXPECT_EQ(parse(std::string(1'000'000, '[')).error(), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonReader, NumberForms) {
  struct Case {
    const char* text;
    Value expected;
  };
  constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
  constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
  const Case cases[] = {
      {"0", Value(std::uint64_t{0})},
      {"18446744073709551615", Value(kU64Max)},
      {"18446744073709551616", Value(18446744073709551616.0)},
      {"-1", Value(std::int64_t{-1})},
      {"-9223372036854775808", Value(kI64Min)},
      {"-9223372036854775809", Value(-9223372036854775809.0)},
      {"1.0", Value(1.0)},
      {"1E2", Value(100.0)},
      {"1e+2", Value(100.0)},
      {"25e-1", Value(2.5)},
      {"0.000", Value(0.0)},
      {"0e999999999999999999999", Value(0.0)},
      {"1e-999999999999999999999", Value(0.0)},
      {"123456789012345678901234567890", Value(1.2345678901234568e+29)},
  };
  for (const Case& c : cases) {
    Result<Value> r = parse(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
    EXPECT_EQ(r.value(), c.expected) << c.text << " read as " << to_compact(r.value());
  }
}

// Floats are the double nearest to the whole text, an exact half going to
// the even one; the values are Python's float() of the same texts.
TEST(JsonReader, FloatsCorrectlyRounded) {
  // Halfway between 1 and the next double, then digits up to the 800th.
  const std::string half_above_one = "1.00000000000000011102230246251565404236316680908203125";
  const std::string long_zeros(800 - half_above_one.size(), '0');
  const std::pair<std::string, double> cases[] = {
      // Halfway cases, and just above halfway past the digits a u64 holds.
      {"9007199254740993.0", 9007199254740992.0},
      {"9007199254740995.0", 9007199254740996.0},
      {"9007199254740993.0000000000000000000000000001", 9007199254740994.0},
      {half_above_one, 1.0},
      {half_above_one + long_zeros, 1.0},
      {half_above_one + long_zeros + "1", 1.0000000000000002},
      // 17 to 21 significant digits, and exponents a power of ten cannot take at once.
      {"1e23", 1e23},
      {"1e-23", 1e-23},
      {"0.00000000000000000000001", 1e-23},
      {"237962e23", 2.37962e+28},
      {"5.756589e-305", 5.756589e-305},
      {"7.2057594037927933e16", 7.205759403792794e+16},
      {"1.2345678901234567e-300", 1.2345678901234568e-300},
      {"78424175982630892e-312", 7.842417598263089e-296},
      {"12345678901234567890e-10", 1234567890.1234567},
      {"123456789012345678901e-321", 1.2345678901234567e-301},
      {"18446744073709551615.9", 18446744073709551616.0},
      // The top of the range, the smallest normal doubles, the subnormals and below.
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"1.7976931348623158e308", std::numeric_limits<double>::max()},
      {"-1.7976931348623158e308", -std::numeric_limits<double>::max()},
      {"2.2250738585072011e-308", 2.225073858507201e-308},
      {"2.2250738585072012e-308", 2.2250738585072014e-308},
      {"4.4501477170144023e-308", 4.4501477170144023e-308},
      {"1e-323", 1e-323},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
      {"2.4703282292062327e-324", 0.0},
      {"1e-400", 0.0},
  };
  for (const auto& [text, expected] : cases) {
    Result<Value> r = parse(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.error();
    EXPECT_EQ(r.value(), Value(expected)) << text << " read as " << to_compact(r.value());
  }
  // Below the least subnormal a number is zero of its sign.
  for (const char* text : {"-0", "-1e-400", "-2.4703282292062327e-324"}) {
    Result<Value> r = parse(text);
    ASSERT_EQ(r.value().kind(), Value::Kind::F64) << text;
    EXPECT_EQ(*r.value().as_f64(), 0.0) << text;
    EXPECT_TRUE(std::signbit(*r.value().as_f64())) << text;
  }
  // Whatever rounds to infinity is refused.
  const std::pair<const char*, const char*> out_of_range[] = {
      {"1.7976931348623159e308", "number out of range at line 1 column 23"},
      {"-1.7976931348623159e308", "number out of range at line 1 column 24"},
      {"1e309", "number out of range at line 1 column 6"},
      {"[-1.8e308]", "number out of range at line 1 column 10"},
      {"1e999999999999999999999", "number out of range at line 1 column 24"},
  };
  for (const auto& [text, message] : out_of_range) EXPECT_EQ(parse(text).error(), message) << text;
}

// Texts, arrays and objects larger than a value holds are refused where
// they stand; here the limit is 3.
TEST(JsonReader, SizeLimits) {
  const std::pair<std::string, std::string> cases[] = {
      {"[\"abc\",[1,2,3],{\"a\":1,\"b\":2,\"c\":3}]", "[\"abc\",[1,2,3],{\"a\":1,\"b\":2,\"c\":3}]"},
      {"\"\\u0041bc\"", "\"Abc\""},  // the bytes held count, not those written
      {"[\"abcd\"]", "error: string too long at line 1 column 2"},
      {"\"\\u00e9bc\"", "error: string too long at line 1 column 1"},
      {"{\"abc\":1,\n \"abcd\":2}", "error: string too long at line 2 column 2"},
      {"[1,2,3,4]", "error: too many elements in a list at line 1 column 1"},
      {"[[],[[], [], [], []]]", "error: too many elements in a list at line 1 column 5"},
      {"{\"a\":1,\"b\":2,\"c\":3,\"d\":4}", "error: too many members in an object at line 1 column 1"},
      {"[{\"d\":1,\"c\":2,\"b\":3,\"a\":4}]", "error: too many members in an object at line 1 column 2"},
      // A repeated key is held once.
      {"{\"a\":1,\"b\":2,\"a\":3,\"c\":4}", "{\"a\":3,\"b\":2,\"c\":4}"},
  };
  for (const auto& [text, compact] : cases) EXPECT_EQ(compact_or_error(text, 3), compact) << text;
}

TEST(JsonReader, LiteralsStringsAndWhitespace) {
  const std::pair<std::string, std::string> cases[] = {
      {" \t\r\n[true,false,null] \t\r\n", "[true,false,null]"},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\\"\\\\/\\b\\f\\n\\r\\t\""},
      {"\"\\u00e9\\u00C9\\u20ac\"", "\"\xC3\xA9\xC3\x89\xE2\x82\xAC\""},
      {"\"\\ud83d\\ude00 \xF0\x9F\x98\x80\"", "\"\xF0\x9F\x98\x80 \xF0\x9F\x98\x80\""},
      {"\"a\\u0000b\"", "\"a\\u0000b\""},
      {"\"\x7F long enough to pass the eight-byte scan\"", "\"\x7F long enough to pass the eight-byte scan\""},
  };
  for (const auto& [text, compact] : cases) EXPECT_EQ(compact_or_error(text), compact) << text;
  EXPECT_EQ(parse("\"a\\u0000b\"").value(), Value(std::string("a\0b", 3)));
  // Anything but JSON whitespace after the value is refused.
  EXPECT_EQ(parse("1\f").error(), "trailing characters at line 1 column 2");
  EXPECT_EQ(parse("{}\xC2\xA0").error(), "trailing characters at line 1 column 3");
}

// Whitespace in the forms indented text has (one space after a colon, a line
// break and indentation) and in others, and where it stops before a byte
// that is not whitespace.
TEST(JsonReader, WhitespaceForms) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\"a\": 1, \"b\":  [ 2 ]}", "{\"a\":1,\"b\":[2]}"},
      {"[1,\n2,\n\n  3,\n \t\r\n        4\n]", "[1,2,3,4]"},
      {"1 ", "1"},
      {"1\n", "1"},
      {"[\n\n", "error: EOF while parsing a list at line 3 column 1"},
      {"[1,\n x]", "error: expected value at line 2 column 2"},
      {"{\"a\": \x01}", "error: expected value at line 1 column 7"},
      {" \x01", "error: expected value at line 1 column 2"},
      {"\n\x01", "error: expected value at line 2 column 1"},
  };
  for (const auto& [text, compact] : cases) EXPECT_EQ(compact_or_error(text), compact) << text;
}

// Members end sorted by key in byte order, the last of a repeated key kept,
// Checked against a plain map on objects of many sizes, with repeated keys.
TEST(JsonReader, ObjectsSortedLastDuplicateWins) {
  EXPECT_EQ(compact_or_error("{\"b\":1,\"a\":2,\"b\":3,\"\xC3\xA9\":4,\"B\":5}"),
            "{\"B\":5,\"a\":2,\"b\":3,\"\xC3\xA9\":4}");
  // Keys alike in their first eight bytes, or apart only by a NUL.
  EXPECT_EQ(
      compact_or_error("{\"profile_image\":1,\"profile_bg\":2,\"profile_\":3,\"a\\u0000\":4,\"a\":5,\"profile_bg\":6}"),
      "{\"a\":5,\"a\\u0000\":4,\"profile_\":3,\"profile_bg\":6,\"profile_image\":1}");
  std::uint64_t seed = 7;
  for (int size : {0, 1, 2, 5, 24, 25, 60, 300}) {
    std::string text = "{";
    std::map<std::string, std::uint64_t> expected;
    for (int i = 0; i < size; ++i) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      const std::string key = "k" + std::to_string((seed >> 33) % (size / 2 + 1));
      text += (i ? "," : "") + ("\"" + key + "\":") + std::to_string(i);
      expected[key] = static_cast<std::uint64_t>(i);
    }
    text += "}";
    Object object;
    for (const auto& [key, value] : expected) object.push_back({key, Value(value)});
    Result<Value> r = parse(text);
    ASSERT_TRUE(r.ok()) << text;
    EXPECT_EQ(r.value(), Value(object)) << text;
  }
}

// Objects in one document whose keys come in many orders, repeated or not,
// alike in number and in their first and last keys, some with a key twice.
TEST(JsonReader, ObjectsOfOneKindInManyOrders) {
  const std::string middle[] = {"b", "x", "a", "profile_link_url_https", "profile_image_url_https", "n"};
  std::uint64_t seed = 11;
  std::string text = "[";
  Array expected;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> keys(std::begin(middle), std::end(middle));
    for (std::size_t i = keys.size() - 1; i > 0 && round % 4 != 0; --i) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      std::swap(keys[i], keys[(seed >> 33) % (i + 1)]);
    }
    if (round % 3 == 0) keys[2] = keys[4];
    keys.insert(keys.begin(), "m");
    keys.push_back("c");
    Object object;
    text += round ? ",{" : "{";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      text += (i ? ",\"" : "\"") + keys[i] + "\":" + std::to_string(i);
      set_member(object, keys[i], Value(std::uint64_t{i}));
    }
    text += "}";
    expected.push_back(Value(std::move(object)));
  }
  text += "]";
  EXPECT_EQ(parse(text).value(), Value(std::move(expected)));
}

// Keys of up to a dozen bytes apart in any one byte, read in a scrambled
// order, end in byte order.
TEST(JsonReader, KeysOrderedByEveryByte) {
  std::map<std::string, std::uint64_t> expected;
  for (std::size_t size = 0; size <= 12; ++size) {
    expected[std::string(size, 'a')] = 0;
    for (std::size_t at = 0; at < size; ++at) {
      for (char c : {'A', 'b'}) {
        std::string key(size, 'a');
        key[at] = c;
        expected[key] = 0;
      }
    }
  }
  std::vector<std::string> keys;
  for (auto& [key, value] : expected) {
    value = keys.size();
    keys.push_back(key);
  }
  ASSERT_EQ(std::gcd(keys.size(), std::size_t{37}), 1u);
  std::string text = "{";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::size_t index = i * 37 % keys.size();  // each once
    text += (i ? ",\"" : "\"") + keys[index] + "\":" + std::to_string(index);
  }
  text += "}";
  Object object;
  for (const auto& [key, value] : expected) object.push_back({key, Value(value)});
  EXPECT_EQ(parse(text).value(), Value(object));
}

// Long keys repeated across objects read alike, also where they are alike in
// length and in their first and last eight bytes, and in turn with others.
TEST(JsonReader, RepeatedLongKeys) {
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("profile_" + std::to_string(1000 + i) + "_link_url");
  for (int i = 0; i < 400; ++i) keys.push_back("a key of its own, number " + std::to_string(i));
  std::string text = "[";
  Array expected;
  for (std::size_t round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string& first = keys[i];
      const std::string& second = keys[(i * 7 + round) % keys.size()];
      text += (text.size() > 1 ? ",{\"" : "{\"") + first + "\":1,\"" + second + "\":2}";
      Object object;
      set_member(object, first, Value(std::uint64_t{1}));
      set_member(object, second, Value(std::uint64_t{2}));
      expected.push_back(Value(std::move(object)));
    }
  }
  text += "]";
  EXPECT_EQ(parse(text).value(), Value(std::move(expected)));
}

// Which bytes inside a string are UTF-8, and where reading stops on one that
// is not, as text::decode has it, for sequences at any distance from the end.
TEST(JsonReader, Utf8InStringsAsDecoded) {
  const unsigned char following[] = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
  std::string content(4, '\0');
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    content[0] = static_cast<char>(lead);
    for (unsigned char b1 : following) {
      for (unsigned char b2 : following) {
        for (unsigned char b3 : following) {
          content[1] = static_cast<char>(b1);
          content[2] = static_cast<char>(b2);
          content[3] = static_cast<char>(b3);
          for (std::size_t size = 1; size <= 4; ++size) {
            const std::string_view bytes(content.data(), size);
            // The column of the first byte that starts no sequence, after
            // the quote and the characters before it.
            std::size_t column = 2;
            std::size_t at = 0;
            while (at < size) {
              const text::Decoded d = text::decode(bytes, at);
              if (d.length == 1 && static_cast<unsigned char>(bytes[at]) >= 0x80) break;
              at += d.length;
              ++column;
            }
            const std::string text = "\"" + std::string(bytes) + "\"";
            const Result<Value> r = parse(text);
            if (at == size) {
              ASSERT_TRUE(r.ok()) << r.error();
              EXPECT_EQ(r.value().as_string(), bytes);
            } else {
              ASSERT_FALSE(r.ok()) << text;
              EXPECT_EQ(r.error(), "invalid unicode code point at line 1 column " + std::to_string(column));
            }
          }
        }
      }
    }
  }
}

// ---- Round trip over real documents ---------------------------------------

// A plain reference writer over RapidJSON's document: members sorted by key
// with the last repeated key kept, strings escaped one character at a time.
// Floats are written from RapidJSON's own value, so they compare by value.
void reference_string(std::string& out, const char* s, std::size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void reference_compact(std::string& out, const rapidjson::Value& v) {
  if (v.IsNull()) {
    out += "null";
  } else if (v.IsBool()) {
    out += v.GetBool() ? "true" : "false";
  } else if (v.IsUint64()) {
    out += std::to_string(v.GetUint64());
  } else if (v.IsInt64()) {
    out += std::to_string(v.GetInt64());
  } else if (v.IsDouble()) {
    write_f64(out, v.GetDouble());
  } else if (v.IsString()) {
    reference_string(out, v.GetString(), v.GetStringLength());
  } else if (v.IsArray()) {
    out += '[';
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
      if (i) out += ',';
      reference_compact(out, v[i]);
    }
    out += ']';
  } else {
    std::map<std::string, const rapidjson::Value*> members;  // a later key replaces
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
      members[std::string(it->name.GetString(), it->name.GetStringLength())] = &it->value;
    }
    out += '{';
    bool first = true;
    for (const auto& [key, value] : members) {
      if (!first) out += ',';
      first = false;
      reference_string(out, key.data(), key.size());
      out += ':';
      reference_compact(out, *value);
    }
    out += '}';
  }
}

TEST(JsonRoundTrip, RealDocumentsMatchAReferenceWriter) {
  const fs::path dir = fs::path(MORVANE_DATA_DIR) / "json";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "documents not found at " << dir;
  std::vector<std::string> documents;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string bytes = morvane::testing::read_file(entry.path());
    if (entry.path().extension() == ".ndjson") {
      std::istringstream lines(bytes);
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) documents.push_back(line);
      }
    } else if (entry.path().extension() == ".json") {
      documents.push_back(bytes);
    }
  }
  ASSERT_FALSE(documents.empty());
  for (const std::string& text : documents) {
    rapidjson::Document reference;
    reference.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    ASSERT_FALSE(reference.HasParseError()) << text.substr(0, 80);
    std::string expected;
    reference_compact(expected, reference);
    Result<Value> ours = parse(text);
    ASSERT_TRUE(ours.ok()) << ours.error();
    ASSERT_EQ(to_compact(ours.value()), expected) << text.substr(0, 80);
  }
}

}  // namespace
}  // namespace morvane::json
