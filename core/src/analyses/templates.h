// Template extraction: entries grouped by the exact shape of their first
// line. Words, blanks and punctuation must be equal; typed values (numbers,
// timestamps, dates, identifiers, durations, IP addresses) only need the
// same type and become placeholders such as "<NUM>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "input/entry.h"
#include "words/tokenizer.h"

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
  std::vector<TemplateToken> tokens;              // one per token of the line
  std::string pattern;                            // literals and placeholders, concatenated
  std::vector<std::uint32_t> variable_positions;  // where the Variable tokens stand, in order

  static Template from_tokens(const std::vector<Token>& tokens);
  // True exactly for the token lists that from_tokens turns into this template.
  bool matches(const std::vector<Token>& tokens) const;
};

// The texts that the members of template groups had at their variables,
// appended in arrival order into blocks that never move.
class VariableTexts {
 public:
  void push_back(std::string_view text) {
    if (size_ % kBlock == 0) blocks_.push_back(std::make_unique_for_overwrite<Text[]>(kBlock));
    blocks_.back()[size_++ % kBlock] = {text.data(), text.size()};
  }
  std::string_view operator[](std::size_t i) const {
    const Text& text = blocks_[i / kBlock][i % kBlock];
    return {text.data, text.size};
  }
  std::size_t size() const { return size_; }

 private:
  // A view as plain data, so that a new block is not cleared before it is
  // written (it holds millions of texts in a large input).
  struct Text {
    const char* data;
    std::size_t size;
  };
  static constexpr std::size_t kBlock = std::size_t{1} << 14;
  std::vector<std::unique_ptr<Text[]>> blocks_;
  std::size_t size_ = 0;
};

struct TemplateGroup {
  Template template_;                        // from the first line of the group's first entry
  std::vector<std::uint32_t> entry_indices;  // member positions, arrival order
  // The members' texts at the template's variables: member m's texts, one
  // per variable ordinal k (the k-th Variable of the template, from 0), lie
  // from `value_starts[m]` on in `texts` (empty for a template without
  // variables, which has no texts to find). The groups of one extraction share
  // one list of texts, kept in arrival order, so recording an entry touches
  // no group. The texts view the entries' lines.
  std::vector<std::size_t> value_starts;
  std::shared_ptr<VariableTexts> texts;

  std::size_t variable_count() const { return template_.variable_positions.size(); }
  std::string_view variable_value(std::size_t k, std::size_t member) const {
    return (*texts)[value_starts[member] + k];
  }

  // Records a member; `tokens` must match the group's template.
  void add_entry(std::size_t position, const std::vector<Token>& tokens);
  // Up to five of the template's meaningful literal texts joined with
  // spaces, or "Pattern" when it has none.
  std::string derive_name() const;
};

class TemplateExtractor {
 public:
  // Groups the entries by the template of their first line. Call once; the
  // entries' text must outlive the extractor. Member positions are 32-bit
  // (lines come by the billion in large logs, each costing its position):
  // more than 2^32 - 1 entries throw std::length_error.
  void process(const std::vector<Entry>& entries);

  // The groups by member count, largest first; ties in creation order.
  std::vector<const TemplateGroup*> get_groups() const;

  // The groups in creation order.
  const std::vector<TemplateGroup>& groups() const { return groups_; }

  // The shape hash is ANDed with this before use. Tests narrow it to make
  // distinct shapes collide; leave it whole otherwise.
  std::uint64_t shape_hash_mask = ~std::uint64_t{0};

 private:
  std::string_view shape_key_of(std::size_t group) const;
  void grow_slots();

  std::vector<TemplateGroup> groups_;
  // Groups are found by their template's shape key (an encoding of its
  // literal texts and variable kinds that two token lists share exactly when
  // they match the same template) in an open-addressing table, probed by the
  // key's hash. The keys lie end to end in one string.
  std::string key_bytes_;
  std::vector<std::size_t> key_starts_;    // per group: where its key begins
  std::vector<std::uint64_t> key_hashes_;  // per group
  struct Slot {
    std::uint32_t tag = 0;    // high half of the hash
    std::uint32_t group = 0;  // group position + 1, or 0 when free
  };
  std::vector<Slot> slots_;
};

}  // namespace morvane
