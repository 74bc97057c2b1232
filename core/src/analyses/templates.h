// Template extraction: entries grouped by the exact shape of their first
// line. Words, blanks and punctuation must be equal; typed values (numbers,
// timestamps, dates, identifiers, durations, IP addresses) only need the
// same type and become placeholders such as "<NUM>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "input/entry.h"
#include "input/entry_parser.h"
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

struct TemplateGroup {
  // The members the group keeps whole, the first ones to arrive: the report
  // samples no more. Of the others it keeps only the count and line numbers.
  static constexpr std::size_t kKeptMembers = 5;

  Template template_;  // from the first line of the group's first entry
  std::uint64_t count = 0;
  // The last member's first line number, beside the count: the end of the
  // last run, read for every member, lies in memory the group does not
  // otherwise touch.
  std::uint64_t last_line_number = 0;
  std::vector<Entry> first_members;  // the first kKeptMembers members, arrival order
  // The first members' texts at the template's variables, member by member:
  // variable_count() texts each. They view the members' lines.
  std::vector<std::string_view> first_texts;
  // The members' first line numbers as inclusive runs of consecutive
  // numbers, in arrival order (ascending, as entries come in line order).
  std::vector<std::pair<std::uint64_t, std::uint64_t>> line_ranges;

  std::size_t variable_count() const { return template_.variable_positions.size(); }
  // The text of variable ordinal k (the k-th Variable of the template, from
  // 0) of kept member `member`.
  std::string_view variable_value(std::size_t k, std::size_t member) const {
    return first_texts[member * variable_count() + k];
  }
  bool keeps_more() const { return first_members.size() < kKeptMembers; }

  // Records a member. `texts` are its texts at the template's variables, in
  // order; they are read only while the group keeps more members.
  void add_member(const Entry& entry, std::span<const std::string_view> texts) {
    ++count;
    const std::uint64_t n = entry.first_line_number();
    if (count > 1 && n == last_line_number + 1) {
      line_ranges.back().second = n;
    } else {
      line_ranges.emplace_back(n, n);
    }
    last_line_number = n;
    if (keeps_more()) {
      first_members.push_back(entry);
      first_texts.insert(first_texts.end(), texts.begin(), texts.end());
    }
  }
  // Up to five of the template's meaningful literal texts joined with
  // spaces, or "Pattern" when it has none.
  std::string derive_name() const;
};

class TemplateExtractor {
 public:
  TemplateExtractor();

  // Groups the entries by the template of their first line. Entries come in
  // line order; their text must outlive the extractor.
  void process(const std::vector<Entry>& entries);
  // process over the entries that `parser` cuts from `text`, taken one by
  // one with no list of them.
  void process(std::string_view text, const EntryParser& parser);

  // The entries added, and their content bytes summed.
  std::uint64_t entry_count() const { return entry_count_; }
  std::uint64_t content_bytes() const { return content_bytes_; }

  // The groups in creation order.
  const std::vector<TemplateGroup>& groups() const { return groups_; }
  // The groups by member count, largest first; ties in creation order.
  // Takes them from the extractor.
  std::vector<TemplateGroup> ranked_groups() &&;

  // The shape hash is ANDed with this before use. Tests narrow it to make
  // distinct shapes collide; leave it whole otherwise.
  std::uint64_t shape_hash_mask = ~std::uint64_t{0};

 private:
  // Groups one entry, whose lines lie in a text that ends at `text_end`, or
  // only their own bytes are known to be there when it is null.
  void add(const Entry& entry, const char* text_end);
  // Records an entry in group `g`, whose texts at the variables are
  // `texts`. The writes land at the ends of the group's lists, which are
  // seldom in the cache, and a store that misses holds up every store after
  // it, such as those of the next line's shape key. So the member is added
  // one entry later, once those ends have been fetched; place_pending adds
  // it.
  void record(std::uint32_t g, const Entry& entry, std::span<const std::string_view> texts);
  void place_pending();
  // The group of a line whose shape key is `key`, made when new.
  std::uint32_t group_of(std::string_view line, std::string_view key);
  std::string_view shape_key_of(std::size_t group) const;
  void grow_slots();

  std::vector<TemplateGroup> groups_;
  std::uint64_t entry_count_ = 0;
  std::uint64_t content_bytes_ = 0;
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
  std::uint64_t seed_;

  // The last scanned line, its group and its texts at the variables. Equal
  // lines cut into equal tokens, so a later entry whose first line equals it
  // joins the same group, with its texts at the same offsets within the
  // line; runs of equal lines are common (blank lines, repeated messages)
  // and skip the scan.
  std::string_view scanned_line_;
  std::uint32_t scanned_group_ = 0;
  std::vector<std::string_view> scanned_texts_;
  // The member that record leaves to place_pending: its group, entry and
  // texts (these only while the group keeps more members).
  bool pending_ = false;
  std::uint32_t pending_group_ = 0;
  Entry pending_entry_;
  std::vector<std::string_view> pending_texts_;
  // Scratch: the texts of an equal line, the shape key, the tokens of a
  // new group's line.
  std::vector<std::string_view> rebased_texts_;
  std::vector<char> key_buffer_;
  std::vector<Token> tokens_;
};

}  // namespace morvane
