#include "words/tokenizer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "testing/classify_oracle.h"
#include "testing/pattern_words.h"
#include "testing/shared_data.h"
#include "words/token_scan.h"

namespace morvane {
namespace {

// Tokens as text: "Word(user)", "WS", "P(,)".
std::string show(const std::vector<Token>& tokens) {
  static const char* const kinds[] = {"Word",     "Number",    "Timestamp", "Date", "Identifier",
                                      "Duration", "IpAddress", "WS",        "P"};
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += ' ';
    out += kinds[static_cast<int>(t.kind)];
    if (t.kind != TokenKind::Whitespace) out += "(" + std::string(t.text) + ")";
  }
  return out;
}

TEST(Tokenizer, CutsLinesIntoTypedTokens) {
  using namespace std::string_literals;
  struct Case {
    std::string line;
    std::string tokens;
  };
  const Case cases[] = {
      {"user 42 logged in from 10.0.0.1",
       "Word(user) WS Number(42) WS Word(logged) WS Word(in) WS Word(from) WS IpAddress(10.0.0.1)"},
      {"ts=2024-01-01T10:00:00Z level=info", "Word(ts=) Timestamp(2024-01-01T10:00:00Z) WS Word(level=info)"},
      {"2024-01-01 10:00:00 start", "Date(2024-01-01) WS Timestamp(10:00:00) WS Word(start)"},
      {"10:00:00.123Z", "Timestamp(10:00:00.123) Word(Z)"},
      {"2024-01-01T10:00:00,123", "Timestamp(2024-01-01T10:00:00) P(,) Number(123)"},
      {"id=123:45:67:89", "Word(id=1) Timestamp(23:45:67) Word(:89)"},
      {"[INFO] (a,b);", "P([) Word(INFO) P(]) WS P(() Word(a) P(,) Word(b) P()) P(;)"},
      {"a  b\t", "Word(a) WS WS Word(b) WS"},
      {"key: value", "Word(key:) WS Word(value)"},
      {"took 1.5s", "Word(took) WS Duration(1.5s)"},
      {"a\0b"s, "Word(a) Word(b)"},
      {"", ""},
      // Two timestamps back to back, and one right after a word.
      {"10:00:0011:00:00", "Timestamp(10:00:00) Timestamp(11:00:00)"},
      {"at10:00:00x", "Word(at) Timestamp(10:00:00) Word(x)"},
      // A non-blank White_Space inside a marked timestamp does not split it.
      {"2024-01-01\xC2\xA0"
       "10:00:00",
       "Timestamp(2024-01-01\xC2\xA0"
       "10:00:00)"},
      {"\xC3\xA9t\xC3\xA9 \xD9\xA4\xD9\xA2", "Word(\xC3\xA9t\xC3\xA9) WS Number(\xD9\xA4\xD9\xA2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(Tokenizer::tokenize(c.line)), c.tokens) << c.line;
}

TEST(Tokenizer, ClassifyWordGivesTheTokenOfTheWordsKind) {
  const std::pair<std::string_view, TokenKind> cases[] = {
      {"user", TokenKind::Word},
      {"42", TokenKind::Number},
      {"10:00:00", TokenKind::Timestamp},
      {"2024-01-15", TokenKind::Date},
      {"d41d8cd98f00b204e9800998ecf8427e", TokenKind::Identifier},
      {"250ms", TokenKind::Duration},
      {"10.0.0.1", TokenKind::IpAddress},
  };
  for (const auto& [word, kind] : cases) {
    const Token token = Tokenizer::classify_word(word);
    EXPECT_EQ(token.kind, kind) << word;
    EXPECT_EQ(token.text.data(), word.data()) << word;
    EXPECT_EQ(token.text.size(), word.size()) << word;
  }
}

TEST(Tokenizer, SlotsAreTheTextCarryingTokens) {
  const std::vector<Token> tokens = Tokenizer::tokenize("[INFO] user=bob 42");
  std::vector<std::string> slots;
  for (const Token* t : value_tokens(tokens)) slots.emplace_back(t->text);
  EXPECT_EQ(slots, (std::vector<std::string>{"INFO", "user=bob", "42"}));
}

// The tokenizer as plainly described: mark the timestamps with NULs, walk the
// marked text character by character, type each word by the regular
// expressions.
std::string reference_tokens(std::string_view line) {
  const std::string marked = oracle::preprocess_timestamps(line);
  std::string out;
  std::string word;
  auto flush = [&] {
    if (word.empty()) return;
    static const char* const kinds[] = {"Timestamp", "Date", "Number", "Identifier", "Duration", "IpAddress", "Word"};
    if (!out.empty()) out += ' ';
    out += kinds[static_cast<int>(oracle::classify(word))] + ("(" + word + ")");
    word.clear();
  };
  for (std::size_t i = 0; i < marked.size();) {
    const text::Decoded d = text::decode(marked, i);
    const std::string_view ch = std::string_view(marked).substr(i, d.length);
    i += d.length;
    if (d.cp == ' ' || d.cp == '\t') {
      flush();
      out += out.empty() ? "WS" : " WS";
    } else if (d.cp < 0x80 && std::string_view("(),;[]{}").find(static_cast<char>(d.cp)) != std::string_view::npos) {
      flush();
      out += (out.empty() ? "P(" : " P(") + std::string(ch) + ")";
    } else if (d.cp == 0) {
      flush();
    } else {
      word += ch;
    }
  }
  flush();
  return out;
}

// A text of `shape` with every "D" replaced by `digit`.
std::string with_digits(std::string_view shape, std::string_view digit) {
  std::string out;
  for (char c : shape) {
    if (c == 'D') {
      out += digit;
    } else {
      out += c;
    }
  }
  return out;
}

// The tokens of the scan with its plain byte-by-byte scans in place of the
// vector ones, which the tokenizer takes where they are built.
void tokenize_portable(std::string_view line, std::vector<Token>& out) {
  struct Sink {
    std::vector<Token>& out;
    void text(TokenKind kind, std::string_view text) { out.push_back({kind, text}); }
    void separator(token_scan::Cut cut, const char* at) {
      if (cut == token_scan::Cut::Blank) {
        out.push_back({TokenKind::Whitespace, {}});
      } else if (cut == token_scan::Cut::Punctuation) {
        out.push_back({TokenKind::Punctuation, std::string_view(at, 1)});
      }
    }
  } sink{out};
  out.clear();
  token_scan::scan<false>(line, sink);
}

// The same kinds, viewing the same bytes of the line.
bool same_views(const std::vector<Token>& a, const std::vector<Token>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].text.data() != b[i].text.data() || a[i].text.size() != b[i].text.size()) {
      return false;
    }
  }
  return true;
}

TEST(Tokenizer, AgreesWithThePlainAlgorithm) {
  // Timestamps whose first ":" lies as far from their start as it can: wide
  // digits (four bytes each) and a three-byte separator.
  const std::string wide = "\xF0\x9D\x9F\x96";  // MATHEMATICAL BOLD DIGIT EIGHT
  for (const std::string& line : {
           with_digits("xDDDD-DD-DD\xE3\x80\x80"
                       "DD:DD:DD.DD+DD:DDy",
                       wide),
           with_digits("DD:DDDD-DD-DD\xE2\x80\xA8"
                       "DD:DD:DD",
                       wide),
           with_digits("a:b DDDD-DD-DDTDD:DD:DD", wide),
           with_digits("1DDDD-DD-DD DD:DD:DDZ", "\xD9\xA3"),
           std::string("12:3412:34:56:78"),
       }) {
    EXPECT_EQ(show(Tokenizer::tokenize(line)), reference_tokens(line)) << line;
  }
  std::mt19937_64 rng(99);
  std::vector<Token> portable;
  for (int i = 0; i < 30000; ++i) {
    const std::string line = testing::random_line(rng);
    const std::vector<Token> tokens = Tokenizer::tokenize(line);
    ASSERT_EQ(show(tokens), reference_tokens(line)) << i;
    tokenize_portable(line, portable);
    ASSERT_TRUE(same_views(tokens, portable)) << i;
  }
  for (const auto& [file, text] : testing::read_logs()) {
    for (std::string_view line : testing::log_lines(text)) {
      ASSERT_EQ(show(Tokenizer::tokenize(line)), reference_tokens(line)) << file << ": " << line;
    }
  }
}

// The scans take a line 16 and 64 bytes at a time: every piece that stops
// or shapes a word, at every offset of lines around those lengths, over
// fillers of letters, digits and colons.
TEST(Tokenizer, VectorScanAgreesWithThePortableScan) {
  using namespace std::string_literals;
  const std::string pieces[] = {
      " ",
      "\t",
      "(",
      ")",
      ",",
      ";",
      "[",
      "]",
      "{",
      "}",
      "\0"s,
      ":",
      "-",
      "7",
      "e",
      "Q",
      "\xC3\xA9",  // é
      "\xD9\xA4",  // ARABIC-INDIC DIGIT FOUR
      "\xFF",
      "\xE2\x80",
      "\x80",  // malformed
      "10:00:00",
      "2024-01-01T10:00:00Z",
      "2024-01-01 10:00:00",
  };
  std::vector<Token> vector_tokens;
  std::vector<Token> portable;
  for (const std::string_view filler : {"x", "9", "ab ", "1:2"}) {
    for (const std::size_t length : {1, 8, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 80, 127, 128, 129}) {
      for (const std::string& piece : pieces) {
        for (std::size_t at = 0; at + piece.size() <= length; ++at) {
          std::string line;
          while (line.size() < length) line += filler;
          line.resize(length);
          line.replace(at, piece.size(), piece);
          Tokenizer::tokenize_into(line, vector_tokens);
          tokenize_portable(line, portable);
          ASSERT_TRUE(same_views(vector_tokens, portable)) << ::testing::PrintToString(line);
          ASSERT_EQ(show(vector_tokens), reference_tokens(line)) << ::testing::PrintToString(line);
        }
      }
    }
  }
}

#if defined(__SSE2__)
// The test of a block for bytes that could type a short word, 16 bytes at a
// time against byte by byte: every byte value at every place of a block.
TEST(Tokenizer, VectorPlainBlockTestAgreesWithThePortableOne) {
  for (int c = 0; c < 256; ++c) {
    for (std::size_t at = 0; at < token_scan::kBlock; ++at) {
      std::string line(token_scan::kBlock + 1, 'q');
      line[at + 1] = static_cast<char>(c);
      ASSERT_EQ(token_scan::plain_block_sse2(line, 1), token_scan::plain_block_portable(line, 1)) << c << " " << at;
    }
  }
}
#endif

}  // namespace
}  // namespace morvane
