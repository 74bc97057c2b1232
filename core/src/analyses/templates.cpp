#include "analyses/templates.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "base/bytes.h"
#include "base/hash.h"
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

// What a token adds to its template's pattern: its placeholder or its
// literal text.
std::string_view pattern_text(const Token& t) {
  return is_variable_token(t.kind) ? placeholder(*variable_kind(t.kind)) : literal_text(t);
}

// Writes the shape key of a line as the tokenizer cuts it: per token, a
// variable as a zero byte and its kind, a word as its text and a zero byte,
// a blank as " " and a punctuation token as its character. A word holds no
// zero byte and starts with no separator, so the key reads back into the
// tokens in one way only, and equal keys mean equal templates. The
// variables' texts go to `texts` on the way.
//
// Every token takes at least one byte of the line and at most twice as many
// bytes of key, so a buffer of twice the line's size holds the key; words
// are copied 16 bytes at a time where the text they lie in has them, which
// may write up to 15 bytes past the key.
struct ShapeKeyWriter {
  static constexpr std::size_t kSlack = 15;

  char* out;
  const char* readable_end;  // of the text the line lies in, as far as known
  std::vector<std::string_view>& texts;

  void text(TokenKind kind, std::string_view text) {
    if (kind == TokenKind::Word) {
      word(text);
    } else {
      *out++ = '\0';
      *out++ = static_cast<char>(kind);
      texts.push_back(text);
    }
  }
  // A blank as " ", a punctuation character as itself, a zero byte as
  // nothing; with no branch, as the kinds of separators follow no pattern.
  void separator(token_scan::Cut cut, const char* at) {
    *out = cut == token_scan::Cut::Blank ? ' ' : *at;
    out += cut != token_scan::Cut::Nul;
  }
  void word(std::string_view text) {
    const char* const in = text.data();
    const std::size_t n = text.size();
    if (static_cast<std::size_t>(readable_end - in) >= n + kSlack) {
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
  // The pattern and the positions at their full size at once.
  std::size_t variables = 0;
  std::size_t pattern_size = 0;
  for (const Token& token : tokens) {
    variables += is_variable_token(token.kind);
    pattern_size += pattern_text(token).size();
  }
  t.variable_positions.reserve(variables);
  t.pattern.reserve(pattern_size);
  for (const Token& token : tokens) {
    if (is_variable_token(token.kind)) {
      t.variable_positions.push_back(static_cast<std::uint32_t>(t.tokens.size()));
      t.tokens.emplace_back(Variable{*variable_kind(token.kind)});
    } else {
      t.tokens.emplace_back(Literal{std::string(literal_text(token))});
    }
    t.pattern.append(pattern_text(token));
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

TemplateExtractor::TemplateExtractor() : slots_(1024), seed_(bytes::process_seed()) {}

void TemplateExtractor::add(const Entry& entry, const char* text_end) {
  // Only the first line takes part; every entry has one.
  const std::string_view line = entry.line(0);
  ++entry_count_;
  content_bytes_ += entry.content_size();
  if (!groups_.empty() && line == scanned_line_) {
    TemplateGroup& group = groups_[scanned_group_];
    rebased_texts_.clear();
    if (group.keeps_more()) {
      for (const std::string_view text : scanned_texts_) {
        rebased_texts_.push_back(
            line.substr(static_cast<std::size_t>(text.data() - scanned_line_.data()), text.size()));
      }
    }
    record(scanned_group_, entry, rebased_texts_);
    return;
  }
  scanned_texts_.clear();
  const std::size_t key_room = 2 * line.size() + ShapeKeyWriter::kSlack;
  if (key_buffer_.size() < key_room) key_buffer_.resize(std::max(key_room, 2 * key_buffer_.size()));
  ShapeKeyWriter writer{key_buffer_.data(), text_end != nullptr ? text_end : line.data() + line.size(), scanned_texts_};
  token_scan::scan<true>(line, writer);
  const std::string_view key(key_buffer_.data(), static_cast<std::size_t>(writer.out - key_buffer_.data()));
  scanned_line_ = line;
  scanned_group_ = group_of(line, key);
  record(scanned_group_, entry, scanned_texts_);
}

void TemplateExtractor::record(std::uint32_t g, const Entry& entry, std::span<const std::string_view> texts) {
  place_pending();
  const TemplateGroup& group = groups_[g];
  __builtin_prefetch(group.line_ranges.data() + group.line_ranges.size(), 1);
  pending_texts_.clear();
  if (group.keeps_more()) {
    __builtin_prefetch(group.first_members.data() + group.first_members.size(), 1);
    __builtin_prefetch(group.first_texts.data() + group.first_texts.size(), 1);
    pending_texts_.assign(texts.begin(), texts.end());
  }
  pending_ = true;
  pending_group_ = g;
  pending_entry_ = entry;
}

void TemplateExtractor::place_pending() {
  if (pending_) groups_[pending_group_].add_member(pending_entry_, pending_texts_);
  pending_ = false;
}

std::uint32_t TemplateExtractor::group_of(std::string_view line, std::string_view key) {
  const std::uint64_t hash = hash::text(key, seed_) & shape_hash_mask;
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  for (; slots_[slot].group != 0; slot = (slot + 1) & mask) {
    if (slots_[slot].tag == tag && shape_key_of(slots_[slot].group - 1) == key) return slots_[slot].group - 1;
  }
  if (groups_.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("template extraction makes at most 2^32 - 1 groups");
  }
  const auto g = static_cast<std::uint32_t>(groups_.size());
  TemplateGroup& group = groups_.emplace_back();
  Tokenizer::tokenize_into(line, tokens_);
  group.template_ = Template::from_tokens(tokens_);
  // At their full size at once: the blocks that growing them would free
  // scatter the report's small allocations that come after.
  group.first_members.reserve(TemplateGroup::kKeptMembers);
  group.first_texts.reserve(TemplateGroup::kKeptMembers * group.variable_count());
  key_starts_.push_back(key_bytes_.size());
  key_bytes_.append(key);
  key_hashes_.push_back(hash);
  slots_[slot] = {tag, g + 1};
  if (2 * groups_.size() > slots_.size()) grow_slots();
  return g;
}

void TemplateExtractor::process(const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) add(entry, nullptr);
  place_pending();
}

void TemplateExtractor::process(std::string_view text, const EntryParser& parser) {
  const char* const text_end = text.data() + text.size();
  parser.for_each_entry(text, [this, text_end](Entry&& entry) { add(entry, text_end); });
  place_pending();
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

std::vector<TemplateGroup> TemplateExtractor::ranked_groups() && {
  // Positions are sorted, and each group then moved once.
  std::vector<std::uint32_t> order(groups_.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return groups_[a].count > groups_[b].count; });
  std::vector<TemplateGroup> ranked;
  ranked.reserve(order.size());
  for (const std::uint32_t g : order) ranked.push_back(std::move(groups_[g]));
  groups_.clear();
  return ranked;
}

}  // namespace morvane
