/*
 * Groups entries by the shape of their first line. Each line is tokenized and hashed by shape, and
 * a map from hash to first group, plus a per-group next link, forms chains so that only groups
 * sharing that hash are compared token by token. A new group builds its template from the tokens
 * that opened it, and every member then appends its position and the texts at the template's
 * variable positions.
 */
#include "template.h"

#include <algorithm>
#include <functional>

#include "text.h"

namespace morvane {
namespace {

constexpr std::string_view kSpace = " ";
// Marks the end of a shape chain in next_with_shape_.
constexpr std::uint32_t kNone = UINT32_MAX;

// Depends on the order of TokenKind's enumerators: any kind ordered before Whitespace, except
// Word, counts as a variable.
bool is_variable_token(TokenKind kind) { return kind != TokenKind::Word && kind < TokenKind::Whitespace; }

VariableKind variable_kind(TokenKind kind) {
  switch (kind) {
    case TokenKind::Number: return VariableKind::Number;
    case TokenKind::Timestamp: return VariableKind::Timestamp;
    case TokenKind::Date: return VariableKind::Date;
    case TokenKind::Identifier: return VariableKind::Identifier;
    case TokenKind::Duration: return VariableKind::Duration;
    // Reached only for variable kinds not listed above, all of which become IpAddress.
    default: return VariableKind::IpAddress;
  }
}

// The literal text a non-variable token stands for.
std::string_view literal_text(const Token& t) { return t.kind == TokenKind::Whitespace ? kSpace : t.text; }

inline std::uint64_t mix(std::uint64_t h, std::uint64_t x) {
  // Multiplies by the 64-bit golden-ratio constant and folds high bits down, so the result depends
  // on the order of the inputs.
  h = (h ^ x) * 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 29);
}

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
  // Reached only for a value outside the enumerators.
  return "";
}

Template Template::from_tokens(const std::vector<Token>& tokens) {
  Template t;
  t.tokens.reserve(tokens.size());
  for (const Token& token : tokens) {
    if (is_variable_token(token.kind)) {
      const VariableKind kind = variable_kind(token.kind);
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
  // Lists of different length can never match, so this check is made before any per-token
  // comparison.
  if (line.size() != tokens.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Token& token = line[i];
    if (const auto* v = std::get_if<Variable>(&tokens[i])) {
      if (!is_variable_token(token.kind) || variable_kind(token.kind) != v->kind) return false;
    } else {
      // Whitespace compares as " ", so a tab-separated line matches a space-separated template.
      if (is_variable_token(token.kind) || std::get<Literal>(tokens[i]).text != literal_text(token)) return false;
    }
  }
  return true;
}

void TemplateGroup::add_entry(std::size_t position, const std::vector<Token>& tokens) {
  entry_indices.push_back(position);
  std::size_t k = 0;
  // Bounding by both sizes keeps a mismatched list from indexing past either vector.
  for (std::size_t i = 0; i < tokens.size() && i < template_.tokens.size(); ++i) {
    if (!std::holds_alternative<Variable>(template_.tokens[i])) continue;
    // The first member creates each slot, so afterwards every slot holds one text per member, in
    // entry_indices order.
    if (k == variable_values.size()) variable_values.emplace_back();
    variable_values[k++].push_back(tokens[i].text);
  }
}

std::string TemplateGroup::derive_name() const {
  static constexpr std::string_view structural = "(),:;[]{}";
  std::string name;
  int taken = 0;
  for (const TemplateToken& t : template_.tokens) {
    const auto* lit = std::get_if<Literal>(&t);
    if (lit == nullptr || text::trim(lit->text).empty()) continue;
    // Skips lone structural punctuation: for "Opened ( <NUM> )" the name is just "Opened".
    if (lit->text.size() == 1 && structural.find(lit->text[0]) != std::string_view::npos) continue;
    if (taken > 0) name.push_back(' ');
    name.append(lit->text);
    if (++taken == 5) break;
  }
  return taken == 0 ? std::string("Pattern") : name;
}

std::uint64_t shape_hash(const std::vector<Token>& tokens) {
  // Seeding with the token count separates lists of different length early; single-byte literals,
  // the common case, skip std::hash.
  std::uint64_t h = tokens.size();
  for (const Token& t : tokens) {
    if (is_variable_token(t.kind)) {
      // Variables hash by kind alone, so any text of the same kind gives the same hash.
      h = mix(h, static_cast<std::uint64_t>(t.kind));
    } else {
      const std::string_view text = literal_text(t);
      h = mix(h, text.size() == 1 ? 0x100 | static_cast<unsigned char>(text[0]) : std::hash<std::string_view>{}(text));
    }
  }
  return h;
}

void TemplateExtractor::process(const std::vector<Entry>& entries) {
  std::vector<Token> tokens;
  for (std::size_t position = 0; position < entries.size(); ++position) {
    // Only the first line takes part; every entry has one.
    Tokenizer::tokenize_into(entries[position].line(0), tokens);
    const std::uint64_t hash = shape_hash(tokens);
    // fresh is the index the group pushed at the end of this iteration would get; try_emplace
    // stores it only for an unseen hash.
    const auto fresh = static_cast<std::uint32_t>(groups_.size());
    auto [it, inserted] = first_with_shape_.try_emplace(hash, fresh);
    if (!inserted) {
      // Walk the chain of groups with this hash; at most one matches. A miss
      // links the new group at the chain's end.
      bool found = false;
      for (std::uint32_t g = it->second;; g = next_with_shape_[g]) {
        if (groups_[g].template_.matches(tokens)) {
          groups_[g].add_entry(position, tokens);
          found = true;
          break;
        }
        if (next_with_shape_[g] == kNone) {
          // The link is made before the group exists; the push below fills that index, so
          // next_with_shape_ stays parallel to groups_.
          next_with_shape_[g] = fresh;
          break;
        }
      }
      if (found) continue;
    }
    TemplateGroup group;
    group.template_ = Template::from_tokens(tokens);
    group.add_entry(position, tokens);
    groups_.push_back(std::move(group));
    next_with_shape_.push_back(kNone);
  }
}

std::vector<const TemplateGroup*> TemplateExtractor::get_groups() const {
  std::vector<const TemplateGroup*> ranked;
  ranked.reserve(groups_.size());
  for (const TemplateGroup& g : groups_) ranked.push_back(&g);
  // stable_sort keeps ties in creation order: sizes 2, 5, 2 rank as 5, then the first 2, then the
  // second.
  std::stable_sort(ranked.begin(), ranked.end(), [](const TemplateGroup* a, const TemplateGroup* b) {
    return a->entry_indices.size() > b->entry_indices.size();
  });
  return ranked;
}

}  // namespace morvane
