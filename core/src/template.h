// Template extraction: entries grouped by the exact shape of their first
// line. Words, blanks and punctuation must be equal; typed values (numbers,
// timestamps, dates, identifiers, durations, IP addresses) only need the
// same type and become placeholders such as "<NUM>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "entry.h"
#include "tokenizer.h"

namespace morvane {

enum class VariableKind { Number, Timestamp, Date, Identifier, Duration, IpAddress };

// "<NUM>", "<TIME>", "<DATE>", "<ID>", "<DURATION>", "<IP>".
std::string_view placeholder(VariableKind kind);

struct Literal {
  std::string text;
  bool operator==(const Literal&) const = default;
};
struct Variable {
  VariableKind kind;
  bool operator==(const Variable&) const = default;
};
using TemplateToken = std::variant<Literal, Variable>;

struct Template {
  std::vector<TemplateToken> tokens;  // one per token of the line
  std::string pattern;                // literals and placeholders, concatenated

  static Template from_tokens(const std::vector<Token>& tokens);
  // True exactly for the token lists that from_tokens turns into this template.
  bool matches(const std::vector<Token>& tokens) const;
};

struct TemplateGroup {
  Template template_;  // from the first line of the group's first entry
  std::vector<std::size_t> entry_indices;  // member positions, arrival order
  // Indexed by variable ordinal (the k-th Variable of the template, from 0):
  // the members' texts at that position, arrival order. The texts view the
  // entries' lines.
  std::vector<std::vector<std::string_view>> variable_values;

  // Records a member; `tokens` must match the group's template.
  void add_entry(std::size_t position, const std::vector<Token>& tokens);
  // Up to five of the template's meaningful literal texts joined with
  // spaces, or "Pattern" when it has none.
  std::string derive_name() const;
};

class TemplateExtractor {
 public:
  // Groups the entries by the template of their first line. Call once; the
  // entries' text must outlive the extractor.
  void process(const std::vector<Entry>& entries);

  // The groups by member count, largest first; ties in creation order.
  std::vector<const TemplateGroup*> get_groups() const;

  // The groups in creation order.
  const std::vector<TemplateGroup>& groups() const { return groups_; }

 private:
  std::vector<TemplateGroup> groups_;
  // Groups are found by a hash of the template's shape. A hash names its
  // first group; further groups with the same hash are chained.
  std::unordered_map<std::uint64_t, std::uint32_t> first_with_shape_;
  std::vector<std::uint32_t> next_with_shape_;
};

// Hash of the template a token list makes: equal for token lists that match
// the same template.
std::uint64_t shape_hash(const std::vector<Token>& tokens);

}  // namespace morvane
