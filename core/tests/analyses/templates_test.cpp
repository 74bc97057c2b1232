#include "analyses/templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "input/entry_parser.h"
#include "testing/line_entries.h"
#include "testing/pattern_words.h"
#include "testing/shared_data.h"

namespace morvane {
namespace {

// Line entries over lines that it keeps alive (entries view their text).
class LineEntries {
 public:
  explicit LineEntries(std::vector<std::string> lines) : lines_(std::move(lines)) {
    for (std::size_t i = 0; i < lines_.size(); ++i) entries_.push_back(Entry::from_line(lines_[i], i + 1));
  }
  LineEntries(const LineEntries&) = delete;
  LineEntries& operator=(const LineEntries&) = delete;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<std::string> lines_;
  std::vector<Entry> entries_;
};

// A group as text: "pattern | 1 2 | var_0: 42 7", with its members' line
// numbers and its kept members' texts, and its count where the numbers do
// not give it.
std::string show(const TemplateGroup& g) {
  std::string out = g.template_.pattern + " |";
  std::uint64_t numbers = 0;
  for (const auto& [first, last] : g.line_ranges) {
    for (std::uint64_t n = first; n <= last; ++n, ++numbers) out += " " + std::to_string(n);
  }
  if (numbers != g.count) out += " (count " + std::to_string(g.count) + ")";
  for (std::size_t k = 0; k < g.variable_count(); ++k) {
    out += " | var_" + std::to_string(k) + ":";
    for (std::size_t m = 0; m < g.first_members.size(); ++m) out += " " + std::string(g.variable_value(k, m));
  }
  return out;
}

std::vector<std::string> show_groups(const TemplateExtractor& extractor) {
  std::vector<std::string> out;
  for (const TemplateGroup& g : extractor.groups()) out.push_back(show(g));
  return out;
}

TEST(TemplateExtractor, GroupsLinesOfExactlyTheSameShape) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> groups;
  };
  const Case cases[] = {
      {{"user 42 logged in", "user 7 logged in"}, {"user <NUM> logged in | 1 2 | var_0: 42 7"}},
      {{"user 42 logged in", "user  42 logged in"},
       {"user <NUM> logged in | 1 | var_0: 42", "user  <NUM> logged in | 2 | var_0: 42"}},
      {{"a\tb", "a b"}, {"a b | 1 2"}},
      {{"took 5ms", "took 5"}, {"took <DURATION> | 1 | var_0: 5ms", "took <NUM> | 2 | var_0: 5"}},
      {{"status=ok", "status=fail"}, {"status=ok | 1", "status=fail | 2"}},
      {{std::string("a\0b", 3), "ab", "a b", std::string("a\0b", 3)}, {"ab | 1 4", "ab | 2", "a b | 3"}},
      {{"", "x", ""}, {" | 1 3", "x | 2"}},
      {{"at 10:00:00 from 10.0.0.1", "at 2024-01-01 from ::1", "at 11:00:00 from 10.0.0.2"},
       {"at <TIME> from <IP> | 1 3 | var_0: 10:00:00 11:00:00 | var_1: 10.0.0.1 10.0.0.2",
        "at <DATE> from ::1 | 2 | var_0: 2024-01-01"}},
      {{"[10:00:00] ERROR: connection refused (code 42)"},
       {"[<TIME>] ERROR: connection refused (code <NUM>) | 1 | var_0: 10:00:00 | var_1: 42"}},
  };
  for (const Case& c : cases) {
    const LineEntries input(c.lines);
    TemplateExtractor extractor;
    extractor.process(input.entries());
    EXPECT_EQ(show_groups(extractor), c.groups) << c.lines.front();
  }
}

TEST(TemplateExtractor, WordsOfEveryLengthAreComparedWhole) {
  // Words that differ in one byte, at either end or in the middle, around
  // the lengths where the shape key copies or prefixes a text differently,
  // both at the end of the line and before more of it.
  for (const std::size_t n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 253, 254, 255, 300}) {
    for (const std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
      for (const std::string rest : {"", " z", " 0123456789abcdefghij"}) {
        std::string a(n, 'x');
        std::string b = a;
        b[at] = 'y';
        const LineEntries input({"w " + a + rest, "w " + b + rest, "w " + a + rest});
        TemplateExtractor extractor;
        extractor.process(input.entries());
        EXPECT_EQ(show_groups(extractor),
                  (std::vector<std::string>{"w " + a + rest + " | 1 3", "w " + b + rest + " | 2"}))
            << n << " " << at << " " << rest;
      }
    }
  }
}

TEST(TemplateExtractor, OnlyTheFirstLineOfABlockEntryCounts) {
  std::vector<Entry> entries;
  entries.push_back(testing::block_entry({"2024-01-01 10:00:00 start", "  detail one"}, 1));
  entries.push_back(testing::block_entry({"2024-01-02 11:00:00 start", "something else entirely", "and more"}, 3));
  TemplateExtractor extractor;
  extractor.process(entries);
  EXPECT_EQ(show_groups(extractor),
            (std::vector<std::string>{
                "<DATE> <TIME> start | 1 3 | var_0: 2024-01-01 2024-01-02 | var_1: 10:00:00 11:00:00"}));
}

TEST(TemplateExtractor, RanksGroupsByCountKeepingCreationOrderForTies) {
  // Groups created with counts 1, 3, 3 and 2.
  const LineEntries input({"a", "b", "c", "b", "c", "d", "b", "c", "d"});
  TemplateExtractor extractor;
  extractor.process(input.entries());
  std::vector<std::string> ranked;
  for (const TemplateGroup& g : std::move(extractor).ranked_groups()) ranked.push_back(g.template_.pattern);
  EXPECT_EQ(ranked, (std::vector<std::string>{"b", "c", "d", "a"}));
}

TEST(TemplateGroup, NameTakesUpToFiveMeaningfulLiterals) {
  struct Case {
    std::string line;
    std::string name;
  };
  const Case cases[] = {
      {"[10:00:00] ERROR: connection refused (code 42)", "ERROR: connection refused code"},
      {"a b c d e f", "a b c d e"},
      {"10:00:00 42 (7)", "Pattern"},
      {"", "Pattern"},
      {"x : y {z}", "x y z"},            // a lone ":" is structural
      {"\xC2\xA0 key=v", "key=v"},       // a blank literal is skipped
      {"\xC2\xA0x ::", "\xC2\xA0x ::"},  // taken texts are not trimmed; "::" is two bytes
  };
  for (const Case& c : cases) {
    const LineEntries input({c.line});
    TemplateExtractor extractor;
    extractor.process(input.entries());
    ASSERT_EQ(extractor.groups().size(), 1u);
    EXPECT_EQ(extractor.groups()[0].derive_name(), c.name) << c.line;
  }
}

TEST(Template, MatchesExactlyTheTokenListsItWasMadeFrom) {
  const Template t = Template::from_tokens(Tokenizer::tokenize("id 42 (x)\tdone"));
  EXPECT_EQ(t.pattern, "id <NUM> (x) done");
  struct Case {
    std::string line;
    bool matches;
  };
  const Case cases[] = {
      {"id 7 (x) done", true},   {"id 7 (x)\tdone", true},  {"id 7.5 (x) done", true},
      {"id 7s (x) done", false}, {"id x (x) done", false},  {"id 7 (y) done", false},
      {"id 7 [x] done", false},  {"id 7 (x) done ", false}, {"id 7 (x)done", false},
  };
  for (const Case& c : cases) EXPECT_EQ(t.matches(Tokenizer::tokenize(c.line)), c.matches) << c.line;
}

// Lines from a small vocabulary, so that many share a template.
std::string random_template_line(std::mt19937_64& rng) {
  static const char* const pieces[] = {"user",       "a",       "=",   "42",      "7",        "10:00:00",
                                       "2024-01-01", "fe80::1", "5ms", "1.2.3.4", "deadbeef", " ",
                                       " ",          "\t",      "(",   ",",       "]",        "x=1"};
  std::string line;
  const std::size_t n = rng() % 6;
  for (std::size_t i = 0; i < n; ++i) line += pieces[rng() % std::size(pieces)];
  return line;
}

// The texts of the typed tokens, in order.
std::vector<std::string_view> variable_texts(const std::vector<Token>& tokens) {
  std::vector<std::string_view> texts;
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Word && t.kind < TokenKind::Whitespace) texts.push_back(t.text);
  }
  return texts;
}

// The groups by a scan of the groups so far for the first whose template
// matches.
std::vector<TemplateGroup> first_fit_groups(const std::vector<Entry>& entries) {
  std::vector<TemplateGroup> plain;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::vector<Token> tokens = Tokenizer::tokenize(entries[i].line(0));
    TemplateGroup* match = nullptr;
    for (TemplateGroup& g : plain) {
      if (g.template_.matches(tokens)) {
        match = &g;
        break;
      }
    }
    if (match == nullptr) {
      plain.emplace_back();
      plain.back().template_ = Template::from_tokens(tokens);
      match = &plain.back();
    }
    match->add_member(entries[i], variable_texts(tokens));
  }
  return plain;
}

TEST(TemplateExtractor, ShapeLookupGivesTheSameGroupsAsTheFirstFitScan) {
  // With the hash narrowed to one bit, or to none, distinct shapes share
  // hashes and the lookup must tell them apart by the shapes themselves
  // (fewer lines there: every lookup then compares against many groups).
  struct Case {
    std::uint64_t hash_mask;
    int lines;
  };
  const Case cases[] = {{~std::uint64_t{0}, 20000}, {1, 3000}, {0, 3000}};
  for (const Case& c : cases) {
    std::mt19937_64 rng(5);
    std::vector<std::string> lines;
    for (int i = 0; i < c.lines; ++i)
      lines.push_back(i % 4 == 0 ? testing::random_line(rng) : random_template_line(rng));
    const LineEntries input(std::move(lines));
    const std::vector<TemplateGroup> plain = first_fit_groups(input.entries());
    TemplateExtractor extractor;
    extractor.shape_hash_mask = c.hash_mask;
    extractor.process(input.entries());
    ASSERT_EQ(extractor.groups().size(), plain.size()) << c.hash_mask;
    for (std::size_t g = 0; g < plain.size(); ++g)
      ASSERT_EQ(show(extractor.groups()[g]), show(plain[g])) << c.hash_mask;
  }
}

TEST(TemplateExtractor, EqualLinesGiveTheSameGroupsAsTheFirstFitScanWithTextsInTheirOwnLine) {
  // Runs of equal lines, equal lines apart, lines with variables at several
  // offsets, and CRLF line ends. Equal lines have equal texts, so the texts
  // are also checked to view the member's own line, not an earlier one.
  // Runs past the kept members, and groups taking turns, end the member
  // kept last and the one after it in every order.
  const std::string texts[] = {
      "\n\n\n\nx\n\n",
      "n 1\nn 1\nn 1\nn 1\nn 1\nn 1\nn 1\nn 2\nn 1\n",
      "n 1\nk 1\nn 2\nk 2\nn 3\nk 3\nn 4\nk 4\nn 5\nn 5\nk 5\nk 5\nn 6\nk 6\nn 7",
      "a\na\na\nb\na\n",
      "user 42 at 10:00:00\nuser 42 at 10:00:00\nuser 7 at 10:00:00\nuser 42 at 10:00:00\nuser 42 at 10:00:00",
      "2024-01-01 10:00:00 took 5ms from 10.0.0.1 (id deadbeefdeadbeef)\n"
      "2024-01-01 10:00:00 took 5ms from 10.0.0.1 (id deadbeefdeadbeef)\n"
      "2024-01-01 10:00:00 took 5ms from 10.0.0.1 (id deadbeefdeadbeef) \n"
      "2024-01-01 10:00:00 took 5ms from 10.0.0.1 (id deadbeefdeadbeef)\n",
      "id 5 ok\r\nid 5 ok\r\nid 5 ok\nid 5 ok\r\n\r\n\r\n\n",
  };
  for (const std::string& text : texts) {
    const std::vector<Entry> entries = EntryParser(ParseMode::Line).parse(text);
    const std::vector<TemplateGroup> plain = first_fit_groups(entries);
    TemplateExtractor extractor;
    extractor.process(entries);
    ASSERT_EQ(extractor.groups().size(), plain.size()) << text;
    for (std::size_t g = 0; g < plain.size(); ++g) {
      const TemplateGroup& group = extractor.groups()[g];
      ASSERT_EQ(show(group), show(plain[g])) << text;
      for (std::size_t m = 0; m < group.first_members.size(); ++m) {
        for (std::size_t k = 0; k < group.variable_count(); ++k) {
          EXPECT_EQ(group.variable_value(k, m).data(), plain[g].variable_value(k, m).data()) << text;
        }
      }
    }
  }
}

TEST(TemplateExtractor, AccountsForEveryEntryOfTheLogsOnceWithItsValues) {
  const auto logs = testing::read_logs();
  if (logs.empty()) GTEST_SKIP() << "no logs in " << MORVANE_DATA_DIR;
  for (const auto& [file, text] : logs) {
    const EntryParser parser(ParseMode::Line);
    const std::vector<Entry> entries = parser.parse(text);
    TemplateExtractor extractor;
    extractor.process(entries);
    EXPECT_EQ(extractor.entry_count(), entries.size()) << file;
    std::vector<int> seen(entries.size());
    for (const TemplateGroup& g : extractor.groups()) {
      std::uint64_t members = 0;
      for (const auto& [first, last] : g.line_ranges) {
        for (std::uint64_t n = first; n <= last; ++n, ++members) {
          ++seen[n - 1];
          const std::vector<Token> tokens = Tokenizer::tokenize(entries[n - 1].line(0));
          ASSERT_TRUE(g.template_.matches(tokens)) << file << " " << n;
          if (members >= g.first_members.size()) continue;
          ASSERT_EQ(g.first_members[members].first_line_number(), n) << file;
          for (std::size_t k = 0; k < g.variable_count(); ++k) {
            ASSERT_EQ(g.variable_value(k, members), tokens[g.template_.variable_positions[k]].text) << file << " " << n;
          }
        }
      }
      EXPECT_EQ(members, g.count) << file;
      EXPECT_EQ(g.first_members.size(), std::min<std::uint64_t>(g.count, TemplateGroup::kKeptMembers)) << file;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(entries.size())) << file;
  }
}

TEST(TemplateExtractor, TakesTheTextAsTheParserCutsItWithoutAListOfEntries) {
  // Line and block modes, with and without a pattern, on the logs and on
  // text whose entries span several lines.
  auto texts = testing::read_logs();
  texts.emplace_back("generated", "2024-01-01 10:00:00 a 1\n  more\nstill\n2024-01-01 10:00:01 a 2\n\nx\n");
  const EntryParser line(ParseMode::Line);
  const EntryParser block(ParseMode::Block);
  const EntryParser starts_with_a = block.with_entry_pattern("^a").value();
  for (const auto& [file, text] : texts) {
    for (const EntryParser* parser : {&line, &block, &starts_with_a}) {
      const std::vector<Entry> entries = parser->parse(text);
      TemplateExtractor listed;
      listed.process(entries);
      TemplateExtractor streamed;
      streamed.process(text, *parser);
      EXPECT_EQ(show_groups(streamed), show_groups(listed)) << file;
      for (std::size_t g = 0; g < listed.groups().size() && g < streamed.groups().size(); ++g) {
        const auto& kept = listed.groups()[g].first_members;
        ASSERT_EQ(streamed.groups()[g].first_members.size(), kept.size()) << file;
        for (std::size_t m = 0; m < kept.size(); ++m) {
          EXPECT_EQ(streamed.groups()[g].first_members[m].content(), kept[m].content()) << file;
        }
      }
      EXPECT_EQ(streamed.entry_count(), listed.entry_count()) << file;
      EXPECT_EQ(streamed.content_bytes(), listed.content_bytes()) << file;
    }
  }
}

}  // namespace
}  // namespace morvane
