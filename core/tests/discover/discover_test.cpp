/*
 * Tests discover end to end on JSON, line and block input: entry counts and root handling,
 * per-word slot fields, error texts, and the Markdown and JSON renderings. plain_slot_fields
 * recounts slots with ordinary sets, and discover must give the same fields on a generated text
 * and on the shared logs. The shared data files are then held to general rules any report must
 * keep.
 */
#include "discover/discover.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "discover/field_data.h"
#include "input/entry_parser.h"
#include "input/json_roots.h"
#include "json/reader.h"
#include "json/writer.h"
#include "testing/discovered_fields.h"
#include "testing/shared_data.h"
#include "words/tokenizer.h"

namespace morvane {
namespace {

using testing::BLOCK;
using testing::discovered;
using testing::expect_fields;
using testing::Field;
using testing::JSON;
using testing::LINE;
using testing::TOP_LEVEL_LINE;

// An empty array gives no entries and any other single value gives one. An object counts as a map,
// with one entry per member, only when it has at least two members and more than half of them hold
// objects.
TEST(Discover, RootsAndEntryCounts) {
  struct Case {
    std::string input;
    std::uint64_t entry_count;
    std::vector<Field> fields;
    std::string markdown;
  };
  // In the map case the three members are three entries, so c's number is present in 1 of 3 and x
  // in 2 of 3; 2.50 is sampled as its number text, 2.5.
  const Case cases[] = {
      {"[]", 0, {}, "Format: json  |  Entries: 0\nNo fields found.\n"},
      {"{}", 1, {}, "Format: json  |  Entries: 1\nNo fields found.\n"},
      {" 42 ",
       1,
       {{"$", {"number"}, 1, {"42"}, 1.0f}},
       "Format: json  |  Entries: 1\nPath  Types   Cardinality  Samples\n" + std::string(40, '-') +
           "\n$     number            1  \"42\"\n" + TOP_LEVEL_LINE},
      {"null", 1, {{"$", {"null"}, 1, {"null"}, 1.0f}}, ""},
      {R"("s")", 1, {{"$", {"string"}, 1, {"s"}, 1.0f}}, ""},
      // A map: more than half of at least two members hold objects.
      {R"({"a":{"x":1},"b":{"x":2.50},"c":-3})",
       3,
       {{"$[*]", {"number"}, 1, {"-3"}, 0.33333334f}, {"$[*].x", {"number"}, 2, {"1", "2.5"}, 0.6666667f}},
       ""},
      // Half is not more than half: one root object.
      {R"({"a":{"x":1},"b":2})", 1, {{"$.a.x", {"number"}, 1, {"1"}, 1.0f}, {"$.b", {"number"}, 1, {"2"}, 1.0f}}, ""},
      {R"({"only":{"x":1}})", 1, {{"$.only.x", {"number"}, 1, {"1"}, 1.0f}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const DiscoverOutput report = discovered(c.input);
    EXPECT_EQ(report.entry_count, c.entry_count);
    expect_fields(report, c.fields);
    if (!c.markdown.empty()) {
      EXPECT_EQ(report.to_markdown(), c.markdown);
    }
  }
  // The map's values in key order stand for an array.
  EXPECT_TRUE(is_json_map(json::parse(R"({"a":{"x":1},"b":{"x":2.50},"c":-3})").value()));
}

TEST(Discover, JsonThatDoesNotRead) {
  // 128 nested arrays, past the deepest nesting the reader accepts.
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  for (const std::string input : {"", "[1,", "{} x", "{\"a\" 1}", deep.c_str()}) {
    const Result<DiscoverOutput> r = discover(input, JSON);
    ASSERT_FALSE(r.ok()) << input;
    // The message is the reader's own error behind a fixed prefix, so discover adds nothing else
    // to it.
    EXPECT_EQ(r.error(), "Failed to parse JSON: " + json::parse(input).error());
  }
  // Pins the reader's wording for empty input, including its line and column.
  EXPECT_EQ(discover("", JSON).error(), "Failed to parse JSON: EOF while parsing a value at line 1 column 1");
}

TEST(Discover, LineSlots) {
  // The third line gives no word for a slot but still counts as an entry, so slot[0] is present in
  // 2 of 3 entries.
  const DiscoverOutput report = discovered("a b c\nd\n[;]\n", LINE);
  EXPECT_EQ(report.format, "line");
  EXPECT_EQ(report.entry_count, 3u);
  expect_fields(report, {{"slot[0]", {"literal"}, 2, {"a", "d"}, 0.6666667f},
                         {"slot[1]", {"literal"}, 1, {"b"}, 0.33333334f},
                         {"slot[2]", {"literal"}, 1, {"c"}, 0.33333334f}});
  EXPECT_EQ(report.to_markdown(),
            "Format: line  |  Entries: 3\n"
            "Path     Types    Cardinality  Samples\n" +
                std::string(44, '-') +
                "\n"
                "slot[0]  literal            2  \"a\", \"d\"\n"
                "slot[1]  literal            1  \"b\"\n"
                "slot[2]  literal            1  \"c\"\n");

  // Without a final newline the last line is still an entry: two entries, so slot[0] is in both
  // and the other slots in one of two.
  const DiscoverOutput two = discovered("a b c\nd", LINE);
  expect_fields(two, {{"slot[0]", {"literal"}, 2, {"a", "d"}, 1.0f},
                      {"slot[1]", {"literal"}, 1, {"b"}, 0.5f},
                      {"slot[2]", {"literal"}, 1, {"c"}, 0.5f}});

  // Every word kind, then slots 10 and 11 after 9.
  const DiscoverOutput kinds = discovered(
      "user 42 2024-01-01 10:00:00 deadbeefcafe 1.5s 10.0.0.1 Mon w8 w9 w10 w11\n"
      "2024-01-02T03:04:05Z x\n",
      LINE);
  // Types within a slot are listed by name; slot 0 meets user and the ISO timestamp, and slot 1
  // meets 42 and x.
  const std::vector<std::vector<std::string>> types = {
      {"literal", "timestamp"}, {"literal", "number"}, {"timestamp"}, {"timestamp"}, {"identifier"}, {"duration"},
      {"ip_address"},           {"timestamp"},         {"literal"},   {"literal"},   {"literal"},    {"literal"}};
  ASSERT_EQ(kinds.fields.size(), types.size());
  for (std::size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(kinds.fields[i].path, "slot[" + std::to_string(i) + "]");
    EXPECT_EQ(testing::type_names(kinds.fields[i].types), types[i]) << i;
  }
  // Samples keep the order in which values first appear.
  EXPECT_EQ(testing::texts(kinds.fields[1].samples), (std::vector<std::string>{"42", "x"}));

  // Past 10000 distinct words a slot still counts every word and its type.
  std::string lines;
  for (int i = 0; i < 10001; ++i) lines += "w" + std::to_string(i) + "\n";
  // The 150-character word and 42 come after slot 0 already holds 10000 distinct words, so
  // cardinality stops at 10000 yet the number type from 42 is still counted.
  lines += std::string(150, 'w') + "\n42\n";
  const DiscoverOutput full = discovered(lines, LINE);
  expect_fields(full, {{"slot[0]", {"literal", "number"}, 10000, {"w0", "w1", "w2", "w3", "w4"}, 1.0f}});
}

TEST(Discover, EmptyTextAndBlocks) {
  for (const auto& [format, name] : {std::pair{LINE, "line"}, std::pair{BLOCK, "block"}}) {
    const DiscoverOutput report = discovered("", format);
    EXPECT_EQ(report.entry_count, 0u);
    EXPECT_EQ(report.to_markdown(), std::string("Format: ") + name + "  |  Entries: 0\nNo fields found.\n");
    EXPECT_EQ(to_json(report),
              std::string("{\n  \"format\": \"") + name + "\",\n  \"entry_count\": 0,\n  \"fields\": []\n}");
  }

  // Only an entry's first line gives slots.
  const DiscoverOutput blocks =
      discovered("2024-01-01 10:00:00 start\n  detail here\n2024-01-01 10:00:01 next\n", BLOCK);
  EXPECT_EQ(blocks.format, "block");
  // Both timestamped lines open entries and the indented line joins the first; they share a date,
  // so slot[0] has one distinct value with presence 1.
  EXPECT_EQ(blocks.entry_count, 2u);
  expect_fields(blocks, {{"slot[0]", {"timestamp"}, 1, {"2024-01-01"}, 1.0f},
                         {"slot[1]", {"timestamp"}, 2, {"10:00:00", "10:00:01"}, 1.0f},
                         {"slot[2]", {"literal"}, 2, {"start", "next"}, 1.0f}});

  const DiscoverOutput patterned = discovered("x\nERROR a\ny\nERROR b\n", InputFormat{InputFormat::Block{"ERROR"}});
  // Two lines match ERROR, yet the count is three: the x before the first match forms an entry
  // too.
  EXPECT_EQ(patterned.entry_count, 3u);

  const Result<DiscoverOutput> bad = discover("x\n", InputFormat{InputFormat::Block{"("}});
  ASSERT_FALSE(bad.ok());
  const Result<EntryParser> parser = EntryParser(ParseMode::Block).with_entry_pattern("(");
  ASSERT_FALSE(parser.ok());
  // For an invalid pattern, discover passes the entry parser's error through unchanged.
  EXPECT_EQ(bad.error(), parser.error());
  EXPECT_TRUE(bad.error().starts_with("Invalid entry pattern '(': "));
}

// The slot fields of line or block input as a plain count gives them: every
// entry's first line tokenized on its own, and each word looked up in a set.
std::vector<Field> plain_slot_fields(std::string_view text, const EntryParser& parser) {
  // Date and Timestamp both map to timestamp, and any kind not named here maps to literal,
  // matching the type names discover reports.
  const auto type_of = [](TokenKind kind) -> std::string {
    switch (kind) {
      case TokenKind::Number: return "number";
      case TokenKind::Timestamp:
      case TokenKind::Date: return "timestamp";
      case TokenKind::Identifier: return "identifier";
      case TokenKind::Duration: return "duration";
      case TokenKind::IpAddress: return "ip_address";
      default: return "literal";
    }
  };
  // types sit in a std::set, so they come out sorted by name; samples keep first-seen order.
  struct Slot {
    std::set<std::string> types;
    std::unordered_set<std::string> distinct;
    std::vector<std::string> samples;
    std::uint64_t count = 0;
  };
  const std::vector<Entry> entries = parser.parse(text);
  std::vector<Slot> slots;
  std::string scratch;
  for (const Entry& entry : entries) {
    // Only the first line of each entry is tokenized, and only the tokens value_tokens keeps take
    // slots, the i-th word in slot i.
    const std::vector<Token> tokens = Tokenizer::tokenize(entry.line(0));
    const std::vector<const Token*> words = value_tokens(tokens);
    for (std::size_t i = 0; i < words.size(); ++i) {
      // i never passes slots.size(), so slots grow by one whenever an entry has more words than
      // any before it.
      if (i == slots.size()) slots.emplace_back();
      Slot& slot = slots[i];
      ++slot.count;
      slot.types.insert(type_of(words[i]->kind));
      // sample_text may give back a cut form of the word, using scratch as its buffer; distinct
      // values are counted on that form.
      const std::string sample(sample_text(words[i]->text, scratch));
      // Once distinct reaches MAX_DISTINCT_VALUES the insert is skipped, so no new value is
      // counted or sampled while count and types keep growing. Samples take only values new to the
      // set, up to MAX_SAMPLES.
      if (slot.distinct.size() < MAX_DISTINCT_VALUES && slot.distinct.insert(sample).second &&
          slot.samples.size() < MAX_SAMPLES)
        slot.samples.push_back(sample);
    }
  }
  std::vector<Field> fields;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const Slot& s = slots[i];
    // Presence is the slot's word count over all entries, e.g. 2 words in 3 entries gives
    // 0.6666667; with no entries there are no slots, so the division never sees zero.
    fields.push_back({"slot[" + std::to_string(i) + "]", std::vector<std::string>(s.types.begin(), s.types.end()),
                      s.distinct.size(), s.samples, static_cast<float>(s.count) / static_cast<float>(entries.size())});
  }
  return fields;
}

TEST(Discover, SlotsAgreeWithPlainCount) {
  // Lines from a few words of every kind, often repeated right away as a
  // whole or word by word, with long words around the sample cut, empty
  // lines, timestamped lines that open blocks, and a stretch that fills
  // slot 0's distinct values before its words repeat.
  std::string two_byte_hundred;
  // 100 two-byte characters, at the edge of the sample cut; with the trailing x the word gets cut.
  for (int i = 0; i < 100; ++i) two_byte_hundred += "\u00E9";
  const std::vector<std::string> words = {"INFO",
                                          "ERROR",
                                          "42",
                                          "3.5",
                                          "10.0.0.1",
                                          "1.5s",
                                          "deadbeefcafe",
                                          "2024-01-01",
                                          "10:00:00",
                                          "a,b",
                                          "x[1]",
                                          "\r",
                                          "",
                                          std::string(150, 'w'),
                                          two_byte_hundred,
                                          two_byte_hundred + "x"};
  std::mt19937 rng(5);
  std::string text;
  std::string line;
  for (int i = 0; i < 3000; ++i) {
    // When this is false the previous line is kept and repeated whole.
    if (rng() % 3 != 0) {
      line.clear();
      // A quarter of the new lines open with a timestamp, which starts a block in block input.
      if (rng() % 4 == 0) line = "2024-01-01 10:00:0" + std::to_string(rng() % 10) + " ";
      // Zero to five words, each followed by a space or a semicolon; zero gives an empty line.
      for (std::size_t n = rng() % 6; n > 0; --n) line += words[rng() % words.size()] + (rng() % 2 ? " " : ";");
    }
    text += line + (rng() % 5 == 0 ? "\r\n" : "\n");
  }
  // 10003 distinct first words overflow slot 0's 10000 distinct values before v0 and v1 come
  // again; each second word repeats three times.
  for (int i = 0; i < 10005; ++i) text += "v" + std::to_string(i % 10003) + " " + std::to_string(i / 3) + "\n";
  text += "v1 x\nv1 x\n" + std::string(150, 'w') + "\n";

  // Each format is paired with the entry parser that splits text the same way, for the plain
  // count.
  const std::vector<std::pair<InputFormat, EntryParser>> formats = {
      {LINE, EntryParser(ParseMode::Line)},
      {BLOCK, EntryParser(ParseMode::Block)},
      {InputFormat{InputFormat::Block{"ERROR"}}, EntryParser(ParseMode::Block).with_entry_pattern("ERROR").value()},
  };
  std::vector<std::string> texts = {text, "a\na\n\n\na\na", "\n\n"};
  for (const auto& [file, log] : testing::read_logs()) texts.push_back(log);
  for (const std::string& t : texts) {
    for (const auto& [format, parser] : formats) {
      SCOPED_TRACE(t.substr(0, 40));
      expect_fields(discovered(t, format), plain_slot_fields(t, parser));
    }
  }
}

// ---- Real documents -------------------------------------------------------------

void expect_sound(const DiscoverOutput& report) {
  // Rules any report must keep: some entries and fields, samples within MAX_SAMPLES, cardinality
  // within MAX_DISTINCT_VALUES and at least the sample count, and presence above 0 and at most 1.
  EXPECT_GT(report.entry_count, 0u);
  EXPECT_FALSE(report.fields.empty());
  for (const FieldSummary& f : report.fields) {
    EXPECT_LE(f.samples.size(), MAX_SAMPLES);
    EXPECT_LE(f.cardinality, MAX_DISTINCT_VALUES);
    EXPECT_GE(f.cardinality, f.samples.size());
    EXPECT_GT(f.present_in_pct, 0.0f);
    EXPECT_LE(f.present_in_pct, 1.0f);
  }
  EXPECT_TRUE(report.to_markdown().starts_with("Format: " + report.format + "  |  Entries: "));
}

TEST(DiscoverData, EveryJsonDocumentAndLog) {
  const std::filesystem::path data = MORVANE_DATA_DIR;
  if (!std::filesystem::exists(data / "json") || !std::filesystem::exists(data / "logs"))
    GTEST_SKIP() << "no shared data at " << data;
  std::size_t files = 0;
  for (const std::string dir : {"json", "logs"}) {
    for (const auto& file : std::filesystem::directory_iterator(data / dir)) {
      const std::string ext = file.path().extension().string();
      if (ext != ".json" && ext != ".ndjson" && ext != ".log") continue;
      SCOPED_TRACE(file.path().string());
      ++files;
      const std::string text = testing::read_file(file.path());
      if (ext == ".json") {
        expect_sound(discovered(text, JSON));
        continue;
      }
      expect_sound(discovered(text, LINE));
      expect_sound(discovered(text, BLOCK));
      if (ext == ".ndjson") {
        // One document per line is not one document.
        const Result<DiscoverOutput> r = discover(text, JSON);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().starts_with("Failed to parse JSON: trailing characters at line 2 ")) << r.error();
      }
    }
  }
  // The count must equal the number of data files expected, so a missing or extra file fails the
  // test.
  EXPECT_EQ(files, 19u);
}

}  // namespace
}  // namespace morvane
