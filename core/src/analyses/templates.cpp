#include "analyses/templates.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/huge_pages.h"
#include "base/passing_list.h"
#include "base/text.h"
#include "words/token_scan.h"

namespace morvane {
namespace {

constexpr std::string_view kSpace = " ";

bool is_variable_token(TokenKind kind) { return kind != TokenKind::Word && kind < TokenKind::Whitespace; }

// The placeholder kind of a typed token; none for words, blanks and
// punctuation, which stay literal.
std::optional<VariableKind> variable_kind(TokenKind kind) {
  switch (kind) {
    case TokenKind::Number: return VariableKind::Number;
    case TokenKind::Timestamp: return VariableKind::Timestamp;
    case TokenKind::Date: return VariableKind::Date;
    case TokenKind::Identifier: return VariableKind::Identifier;
    case TokenKind::Duration: return VariableKind::Duration;
    case TokenKind::IpAddress: return VariableKind::IpAddress;
    case TokenKind::Word:
    case TokenKind::Whitespace:
    case TokenKind::Punctuation: return std::nullopt;
  }
  return std::nullopt;
}

// The literal text a non-variable token stands for.
std::string_view literal_text(const Token& t) { return t.kind == TokenKind::Whitespace ? kSpace : t.text; }

// Writes the shape key of a line as the tokenizer cuts it: per token, a
// variable as a zero byte and its kind, a word as its text and a zero byte,
// a blank as " " and a punctuation token as its character. A word holds no
// zero byte and starts with no separator, so the key reads back into the
// tokens in one way only, and equal keys mean equal templates. The
// variables' texts go to `texts` on the way.
//
// Every token takes at least one byte of the line and at most twice as many
// bytes of key, so a buffer of twice the line's size holds the key; words
// are copied 16 bytes at a time where the line has them, which may write up
// to 15 bytes past the key.
struct ShapeKeyWriter {
  static constexpr std::size_t kSlack = 15;

  char* out;
  const char* line_end;
  VariableTexts& texts;

  void text(TokenKind kind, std::string_view text) {
    if (kind == TokenKind::Word) {
      word(text);
    } else {
      *out++ = '\0';
      *out++ = static_cast<char>(kind);
      texts.push_back(text);
    }
  }
  void blank() { *out++ = ' '; }
  void punctuation(std::string_view character) { *out++ = character[0]; }
  void word(std::string_view text) {
    const char* const in = text.data();
    const std::size_t n = text.size();
    if (static_cast<std::size_t>(line_end - in) >= n + kSlack) {
      for (std::size_t k = 0; k < n; k += 16) std::memcpy(out + k, in + k, 16);
    } else {
      std::memcpy(out, in, n);
    }
    out[n] = '\0';
    out += n + 1;
  }
};

}  // namespace

std::string_view placeholder(VariableKind kind) {
  switch (kind) {
    case VariableKind::Number: return "<NUM>";
    case VariableKind::Timestamp: return "<TIME>";
    case VariableKind::Date: return "<DATE>";
    case VariableKind::Identifier: return "<ID>";
    case VariableKind::Duration: return "<DURATION>";
    case VariableKind::IpAddress: return "<IP>";
  }
  return "";
}

Template Template::from_tokens(const std::vector<Token>& tokens) {
  Template t;
  t.tokens.reserve(tokens.size());
  for (const Token& token : tokens) {
    if (is_variable_token(token.kind)) {
      const VariableKind kind = *variable_kind(token.kind);
      t.variable_positions.push_back(static_cast<std::uint32_t>(t.tokens.size()));
      t.tokens.emplace_back(Variable{kind});
      t.pattern.append(placeholder(kind));
    } else {
      const std::string_view text = literal_text(token);
      t.tokens.emplace_back(Literal{std::string(text)});
      t.pattern.append(text);
    }
  }
  return t;
}

bool Template::matches(const std::vector<Token>& line) const {
  if (line.size() != tokens.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Token& token = line[i];
    if (const auto* v = std::get_if<Variable>(&tokens[i])) {
      if (variable_kind(token.kind) != v->kind) return false;
    } else {
      if (is_variable_token(token.kind) || std::get<Literal>(tokens[i]).text != literal_text(token)) return false;
    }
  }
  return true;
}

void TemplateGroup::add_entry(std::size_t position, const std::vector<Token>& tokens) {
  if (texts == nullptr) texts = std::make_shared<VariableTexts>();
  entry_indices.push_back(static_cast<std::uint32_t>(position));
  if (variable_count() != 0) value_starts.push_back(texts->size());
  // The tokens match the template, so their typed ones stand exactly at its
  // variables.
  for (const Token& t : tokens) {
    if (is_variable_token(t.kind)) texts->push_back(t.text);
  }
}

std::string TemplateGroup::derive_name() const {
  static constexpr std::string_view structural = "(),:;[]{}";
  std::string name;
  int taken = 0;
  for (const TemplateToken& t : template_.tokens) {
    const auto* lit = std::get_if<Literal>(&t);
    if (lit == nullptr || text::trim(lit->text).empty()) continue;
    if (lit->text.size() == 1 && structural.find(lit->text[0]) != std::string_view::npos) continue;
    if (taken > 0) name.push_back(' ');
    name.append(lit->text);
    if (++taken == 5) break;
  }
  return taken == 0 ? std::string("Pattern") : name;
}

void TemplateExtractor::process(const std::vector<Entry>& entries) {
  // Entries are first only sorted to their groups, their texts kept in
  // arrival order; the groups then take their members at their exact sizes.
  // (Appending to lists per group as the entries come would touch a
  // scattered group, and regrow its lists, for every entry.)
  if (entries.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("template extraction takes at most 2^32 - 1 entries");
  }
  PassingList<std::uint32_t> arrival_groups;
  // The entries that joined the previous entry's group without a lookup
  // are not listed one by one: each run of them is counted after the listed
  // entry it follows (a large input of equal lines lists only its first).
  struct Repeats {
    std::uint32_t after;  // position in arrival_groups
    std::uint32_t count;
  };
  std::vector<Repeats> repeats;
  const auto texts = std::make_shared<VariableTexts>();
  std::vector<std::size_t> member_counts;
  std::vector<Token> tokens;
  std::vector<char> buffer;
  slots_.assign(1024, Slot{});
  const std::uint64_t seed = bytes::process_seed();
  // The previous entry's first line, its group and where its texts begin.
  // Equal lines cut into equal tokens, so an entry whose first line equals
  // the previous one's joins the same group, with its texts at the same
  // offsets within the line; runs of equal lines are common (blank lines,
  // repeated messages) and skip the scan.
  std::string_view previous_line;
  std::uint32_t previous_group = 0;
  std::size_t previous_texts = 0;
  for (const Entry& entry : entries) {
    // Only the first line takes part; every entry has one.
    const std::string_view line = entry.line(0);
    if (!groups_.empty() && line == previous_line) {
      const std::size_t begin = texts->size();
      for (std::size_t i = previous_texts; i < begin; ++i) {
        const std::string_view text = (*texts)[i];
        texts->push_back(line.substr(static_cast<std::size_t>(text.data() - previous_line.data()), text.size()));
      }
      previous_line = line;
      previous_texts = begin;
      const auto listed = static_cast<std::uint32_t>(arrival_groups.size() - 1);
      if (repeats.empty() || repeats.back().after != listed) repeats.push_back({listed, 0});
      ++repeats.back().count;
      ++member_counts[previous_group];
      continue;
    }
    previous_texts = texts->size();
    const std::size_t key_room = 2 * line.size() + ShapeKeyWriter::kSlack;
    if (buffer.size() < key_room) buffer.resize(std::max(key_room, 2 * buffer.size()));
    ShapeKeyWriter writer{buffer.data(), line.data() + line.size(), *texts};
    token_scan::scan<true>(line, writer);
    const std::string_view key(buffer.data(), static_cast<std::size_t>(writer.out - buffer.data()));
    const std::uint64_t hash = hash::text(key, seed) & shape_hash_mask;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    for (; slots_[slot].group != 0; slot = (slot + 1) & mask) {
      if (slots_[slot].tag == tag && shape_key_of(slots_[slot].group - 1) == key) break;
    }
    std::uint32_t g = slots_[slot].group - 1;
    if (slots_[slot].group == 0) {
      g = static_cast<std::uint32_t>(groups_.size());
      TemplateGroup& group = groups_.emplace_back();
      Tokenizer::tokenize_into(line, tokens);
      group.template_ = Template::from_tokens(tokens);
      group.texts = texts;
      member_counts.push_back(0);
      key_starts_.push_back(key_bytes_.size());
      key_bytes_.append(key);
      key_hashes_.push_back(hash);
      slots_[slot] = {tag, g + 1};
      if (2 * groups_.size() > slots_.size()) grow_slots();
    }
    previous_line = line;
    previous_group = g;
    arrival_groups.push_back(g);
    ++member_counts[g];
  }

  for (std::size_t g = 0; g < groups_.size(); ++g) {
    groups_[g].entry_indices.reserve(member_counts[g]);
    advise_huge_pages(groups_[g].entry_indices.data(), member_counts[g] * sizeof(std::uint32_t));
    if (groups_[g].variable_count() != 0) groups_[g].value_starts.reserve(member_counts[g]);
  }
  std::size_t start = 0;
  std::size_t position = 0;
  std::size_t next_repeats = 0;
  for (std::size_t listed = 0; listed < arrival_groups.size(); ++listed) {
    TemplateGroup& group = groups_[arrival_groups.take(listed)];
    std::size_t members = 1;
    if (next_repeats < repeats.size() && repeats[next_repeats].after == listed) {
      members += repeats[next_repeats++].count;
    }
    for (; members != 0; --members, ++position) {
      group.entry_indices.push_back(static_cast<std::uint32_t>(position));
      if (group.variable_count() != 0) {
        group.value_starts.push_back(start);
        start += group.variable_count();
      }
    }
  }
}

std::string_view TemplateExtractor::shape_key_of(std::size_t group) const {
  const std::size_t begin = key_starts_[group];
  const std::size_t end = group + 1 < key_starts_.size() ? key_starts_[group + 1] : key_bytes_.size();
  return std::string_view(key_bytes_).substr(begin, end - begin);
}

void TemplateExtractor::grow_slots() {
  slots_.assign(2 * slots_.size(), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    std::size_t slot = key_hashes_[g] & mask;
    while (slots_[slot].group != 0) slot = (slot + 1) & mask;
    slots_[slot] = {static_cast<std::uint32_t>(key_hashes_[g] >> 32), static_cast<std::uint32_t>(g + 1)};
  }
}

std::vector<const TemplateGroup*> TemplateExtractor::get_groups() const {
  std::vector<const TemplateGroup*> ranked;
  ranked.reserve(groups_.size());
  for (const TemplateGroup& g : groups_) ranked.push_back(&g);
  std::stable_sort(ranked.begin(), ranked.end(), [](const TemplateGroup* a, const TemplateGroup* b) {
    return a->entry_indices.size() > b->entry_indices.size();
  });
  return ranked;
}

}  // namespace morvane
