#include "analyses/templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "input/entry_parser.h"
#include "testing/line_entries.h"
#include "testing/pattern_words.h"
#include "testing/shared_data.h"
#include "words/tokenizer.h"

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
std::string show(std::string_view pattern, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
                 std::uint64_t count, std::size_t variables, std::size_t kept,
                 const std::vector<std::string_view>& texts) {
  std::string out = std::string(pattern) + " |";
  std::uint64_t numbers = 0;
  for (const auto& [first, last] : ranges) {
    for (std::uint64_t n = first; n <= last; ++n, ++numbers) out += " " + std::to_string(n);
  }
  if (numbers != count) out += " (count " + std::to_string(count) + ")";
  for (std::size_t k = 0; k < variables; ++k) {
    out += " | var_" + std::to_string(k) + ":";
    for (std::size_t m = 0; m < kept; ++m) out += " " + std::string(texts[m * variables + k]);
  }
  return out;
}

// The kept members' texts at the variables, member by member.
std::vector<std::string_view> kept_texts(const TemplateExtractor& extractor, std::size_t g) {
  const std::size_t variables = template_key::read(extractor.shape_key(g)).variables;
  std::vector<std::string_view> texts;
  for (std::size_t m = 0; m < extractor.kept_count(g); ++m) {
    const std::span<const std::string_view> member = extractor.kept_texts(g, m, variables);
    texts.insert(texts.end(), member.begin(), member.end());
  }
  return texts;
}

std::string show(const TemplateExtractor& extractor, const TemplateExtractor::LineRanges& ranges, std::size_t g) {
  const TemplateText text = template_key::read(extractor.shape_key(g));
  return show(text.pattern, ranges.of(g), extractor.count(g), text.variables, extractor.kept_count(g),
              kept_texts(extractor, g));
}

std::vector<std::string> show_groups(const TemplateExtractor& extractor) {
  const TemplateExtractor::LineRanges ranges = extractor.line_ranges();
  std::vector<std::string> out;
  for (std::size_t g = 0; g < extractor.group_count(); ++g) out.push_back(show(extractor, ranges, g));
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

TEST(TemplateExtractor, NumbersGroupsInCreationOrder) {
  // Groups created with counts 1, 3, 3 and 2 (the build ranks them).
  const LineEntries input({"a", "b", "c", "b", "c", "d", "b", "c", "d"});
  TemplateExtractor extractor;
  extractor.process(input.entries());
  std::vector<std::string> ranked;
  for (std::size_t g = 0; g < extractor.group_count(); ++g) {
    ranked.push_back(template_key::read(extractor.shape_key(g)).pattern + std::to_string(extractor.count(g)));
  }
  EXPECT_EQ(ranked, (std::vector<std::string>{"a1", "b3", "c3", "d2"}));
}

TEST(TemplateKey, NameTakesUpToFiveMeaningfulLiterals) {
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
    ASSERT_EQ(extractor.group_count(), 1u);
    EXPECT_EQ(template_key::read(extractor.shape_key(0)).name, c.name) << c.line;
  }
}

// The plain algorithm: a template as a list of positions, each a literal
// text or a variable kind, and a scan of the groups so far for the first
// whose template matches; each group keeps every member and value.
struct Template {
  std::vector<std::variant<std::string, TokenKind>> positions;  // a literal's text or a variable's kind

  static bool is_variable(TokenKind kind) { return kind != TokenKind::Word && kind < TokenKind::Whitespace; }
  static std::string literal_text(const Token& t) {
    return t.kind == TokenKind::Whitespace ? std::string(" ") : std::string(t.text);
  }
  static Template from_tokens(const std::vector<Token>& tokens) {
    Template t;
    for (const Token& token : tokens) {
      if (is_variable(token.kind)) {
        t.positions.emplace_back(token.kind);
      } else {
        t.positions.emplace_back(literal_text(token));
      }
    }
    return t;
  }
  std::string pattern() const {
    static const std::map<TokenKind, std::string> placeholders = {
        {TokenKind::Number, "<NUM>"},    {TokenKind::Timestamp, "<TIME>"},    {TokenKind::Date, "<DATE>"},
        {TokenKind::Identifier, "<ID>"}, {TokenKind::Duration, "<DURATION>"}, {TokenKind::IpAddress, "<IP>"},
    };
    std::string out;
    for (const auto& p : positions) {
      out +=
          std::holds_alternative<std::string>(p) ? std::get<std::string>(p) : placeholders.at(std::get<TokenKind>(p));
    }
    return out;
  }
  bool matches(const std::vector<Token>& line) const {
    if (line.size() != positions.size()) return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const Token& token = line[i];
      if (const auto* kind = std::get_if<TokenKind>(&positions[i])) {
        if (token.kind != *kind) return false;
      } else if (is_variable(token.kind) || std::get<std::string>(positions[i]) != literal_text(token)) {
        return false;
      }
    }
    return true;
  }
};

struct PlainGroup {
  Template t;
  std::vector<Entry> members;
  std::vector<std::vector<std::string_view>> values;  // per member: its texts at the variables

  // The members' first line numbers as runs of consecutive numbers.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> line_ranges() const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    for (const Entry& e : members) {
      const std::uint64_t n = e.first_line_number();
      if (!ranges.empty() && n == ranges.back().second + 1) {
        ranges.back().second = n;
      } else {
        ranges.emplace_back(n, n);
      }
    }
    return ranges;
  }
  std::size_t variable_count() const {
    return static_cast<std::size_t>(
        std::count_if(t.positions.begin(), t.positions.end(), [](const auto& p) { return p.index() == 1; }));
  }
};

std::string show(const PlainGroup& g) {
  std::vector<std::string_view> texts;
  const std::size_t kept = std::min(g.members.size(), TemplateExtractor::kKeptMembers);
  for (std::size_t m = 0; m < kept; ++m) texts.insert(texts.end(), g.values[m].begin(), g.values[m].end());
  return show(g.t.pattern(), g.line_ranges(), g.members.size(), g.variable_count(), kept, texts);
}

TEST(Template, MatchesExactlyTheTokenListsItWasMadeFrom) {
  const Template t = Template::from_tokens(Tokenizer::tokenize("id 42 (x)\tdone"));
  EXPECT_EQ(t.pattern(), "id <NUM> (x) done");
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
std::vector<PlainGroup> first_fit_groups(const std::vector<Entry>& entries) {
  std::vector<PlainGroup> plain;
  for (const Entry& entry : entries) {
    const std::vector<Token> tokens = Tokenizer::tokenize(entry.line(0));
    PlainGroup* match = nullptr;
    for (PlainGroup& g : plain) {
      if (g.t.matches(tokens)) {
        match = &g;
        break;
      }
    }
    if (match == nullptr) {
      plain.emplace_back().t = Template::from_tokens(tokens);
      match = &plain.back();
    }
    match->members.push_back(entry);
    match->values.push_back(variable_texts(tokens));
  }
  return plain;
}

// Checks that `extractor`, which has taken `entries`, groups them as the
// first-fit scan does.
void expect_first_fit_groups(const TemplateExtractor& extractor, const std::vector<Entry>& entries) {
  const std::vector<PlainGroup> plain = first_fit_groups(entries);
  ASSERT_EQ(extractor.group_count(), plain.size());
  const TemplateExtractor::LineRanges ranges = extractor.line_ranges();
  for (std::size_t g = 0; g < plain.size(); ++g) ASSERT_EQ(show(extractor, ranges, g), show(plain[g]));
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
    const std::vector<PlainGroup> plain = first_fit_groups(input.entries());
    TemplateExtractor extractor;
    extractor.shape_hash_mask = c.hash_mask;
    extractor.process(input.entries());
    ASSERT_EQ(extractor.group_count(), plain.size()) << c.hash_mask;
    const TemplateExtractor::LineRanges ranges = extractor.line_ranges();
    for (std::size_t g = 0; g < plain.size(); ++g) {
      ASSERT_EQ(show(extractor, ranges, g), show(plain[g])) << c.hash_mask;
      ASSERT_EQ(ranges.of(g), plain[g].line_ranges()) << c.hash_mask;
    }
  }
}

TEST(TemplateExtractor, LongPlainLinesGiveTheSameGroupsAsTheFirstFitScan) {
  // Lines of words whose 64-byte blocks hold no digit, ":", NUL or
  // non-ASCII byte, where the scan only looks at the words of 3 bytes or of
  // more than 7 (a run of hex digits that long is an identifier), with such
  // a byte here and there, so that the blocks switch between the two ways
  // of scanning and words cross their bounds.
  using namespace std::string_literals;
  const std::string plain_pieces[] = {"a", "ab", "abc", "Mon", "jan", "DEC", "abcd", "words", "deadbeef", "face",
                                      "FACADEd", "Cafebabe", "plainword", " ", " ", "\t", "(", ")", ",", "{x}",
                                      // a run of hex digits longer than a block
                                      "abcdefABCDEFabcdefABCDEFabcdefABCDEFabcdefABCDEFabcdefABCDEFabcdefABCDEF"};
  const std::string typing_pieces[] = {"0",   "42",  "ab::c",    "\xD9\xA4" /* ARABIC-INDIC DIGIT FOUR */,
                                       "\0"s, "x-y", "10:00:00", "2024-01-01 10:00:00"};
  // Every tenth line is long enough to be grouped as it is scanned, and
  // some lines repeat the one before, as it is or with other numbers.
  std::mt19937_64 rng(17);
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    if (!lines.empty() && rng() % 4 == 0) {
      std::string again = lines.back();
      if (rng() % 2 == 0) std::replace(again.begin(), again.end(), '4', '5');
      lines.push_back(std::move(again));
      continue;
    }
    std::string line;
    const std::size_t length = i % 10 == 0 ? 4000 + rng() % 200 : 60 + rng() % 300;
    while (line.size() < length) {
      line += rng() % 40 == 0 ? typing_pieces[rng() % std::size(typing_pieces)]
                              : plain_pieces[rng() % std::size(plain_pieces)];
    }
    lines.push_back(std::move(line));
  }
  const LineEntries input(std::move(lines));
  TemplateExtractor extractor;
  extractor.process(input.entries());
  expect_first_fit_groups(extractor, input.entries());
}

TEST(TemplateExtractor, LongLinesWhoseKeyIsTheLineKeepNoCopyOfIt) {
  // A long line of no variable, NUL byte or tab is its own key; a tab, a
  // number or a word break puts its key among the others. Groups on either
  // side of one whose key stays in the line read their keys whole.
  std::string plain;
  while (plain.size() < 6000) plain += "ab ";
  const LineEntries input({"short 1", plain, plain + "\tcd", plain + " 42", plain + "10:00:00x", "short 2", plain});
  const std::vector<Entry>& entries = input.entries();
  TemplateExtractor extractor;
  extractor.process(entries);
  expect_first_fit_groups(extractor, entries);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(extractor.shape_key(1).data(), entries[1].line(0).data());
  EXPECT_EQ(extractor.shape_key(2), plain + " cd");
  for (std::size_t g = 2; g < extractor.group_count(); ++g) {
    const std::string_view key = extractor.shape_key(g);
    const std::string_view line = entries[g].line(0);
    EXPECT_FALSE(key.data() >= line.data() && key.data() < line.data() + line.size()) << g;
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
    const std::vector<PlainGroup> plain = first_fit_groups(entries);
    TemplateExtractor extractor;
    extractor.process(entries);
    ASSERT_EQ(extractor.group_count(), plain.size()) << text;
    const TemplateExtractor::LineRanges ranges = extractor.line_ranges();
    for (std::size_t g = 0; g < plain.size(); ++g) {
      ASSERT_EQ(show(extractor, ranges, g), show(plain[g])) << text;
      EXPECT_EQ(ranges.of(g), plain[g].line_ranges()) << text;
      const std::vector<std::string_view> texts = kept_texts(extractor, g);
      const std::size_t variables = plain[g].variable_count();
      for (std::size_t m = 0; m < extractor.kept_count(g); ++m) {
        EXPECT_EQ(extractor.kept_member(g, m).content(), plain[g].members[m].content()) << text;
        for (std::size_t k = 0; k < variables; ++k) {
          EXPECT_EQ(texts[m * variables + k].data(), plain[g].values[m][k].data()) << text;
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
    const TemplateExtractor::LineRanges ranges = extractor.line_ranges();
    for (std::size_t g = 0; g < extractor.group_count(); ++g) {
      const TemplateText read = template_key::read(extractor.shape_key(g));
      const std::size_t variables = read.variables;
      const std::vector<std::string_view> texts = kept_texts(extractor, g);
      std::uint64_t members = 0;
      for (const auto& [first, last] : ranges.of(g)) {
        for (std::uint64_t n = first; n <= last; ++n, ++members) {
          ++seen[n - 1];
          const std::vector<Token> tokens = Tokenizer::tokenize(entries[n - 1].line(0));
          const Template plain = Template::from_tokens(tokens);
          ASSERT_EQ(plain.pattern(), read.pattern) << file << " " << n;
          const TemplateSize size = template_key::size(extractor.shape_key(g));
          ASSERT_EQ(size.pattern, read.pattern.size()) << file;
          ASSERT_EQ(size.variables, variables) << file;
          if (members >= extractor.kept_count(g)) continue;
          ASSERT_EQ(extractor.kept_member(g, members).first_line_number(), n) << file;
          const std::vector<std::string_view> values = variable_texts(tokens);
          ASSERT_EQ(values.size(), variables) << file;
          for (std::size_t k = 0; k < variables; ++k) {
            ASSERT_EQ(texts[members * variables + k], values[k]) << file << " " << n;
          }
        }
      }
      EXPECT_EQ(members, extractor.count(g)) << file;
      EXPECT_EQ(extractor.kept_count(g), std::min<std::uint64_t>(members, TemplateExtractor::kKeptMembers)) << file;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(entries.size())) << file;
  }
}

TEST(TemplateExtractor, TakesTheTextAsTheParserCutsItWithoutAListOfEntries) {
  // Line and block modes, with and without a pattern, on the logs and on
  // text whose entries span several lines.
  auto texts = testing::read_logs();
  texts.emplace_back("generated", "2024-01-01 10:00:00 a 1\n  more\nstill\n2024-01-01 10:00:01 a 2\n\nx\n");
  // Lines of tabs, NUL bytes and words at every offset, which the shape key
  // copies in stretches that here may read past the line.
  std::mt19937_64 rng(11);
  std::string random_lines;
  for (int i = 0; i < 3000; ++i) {
    random_lines += i % 2 == 0 ? testing::random_line(rng) : random_template_line(rng);
    random_lines += '\n';
  }
  texts.emplace_back("random", std::move(random_lines));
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
      for (std::size_t g = 0; g < listed.group_count() && g < streamed.group_count(); ++g) {
        ASSERT_EQ(streamed.kept_count(g), listed.kept_count(g)) << file;
        for (std::size_t m = 0; m < listed.kept_count(g); ++m) {
          EXPECT_EQ(streamed.kept_member(g, m).content(), listed.kept_member(g, m).content()) << file;
        }
      }
      EXPECT_EQ(streamed.entry_count(), listed.entry_count()) << file;
      EXPECT_EQ(streamed.content_bytes(), listed.content_bytes()) << file;
    }
  }
}

}  // namespace
}  // namespace morvane
