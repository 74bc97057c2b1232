// Template extraction: entries grouped by the exact shape of their first
// line. Words, blanks and punctuation must be equal; typed values (numbers,
// timestamps, dates, identifiers, durations, IP addresses) only need the
// same type and become placeholders such as "<NUM>".
//
// A log may make a group of nearly every line, so a group is a flat record
// of a few tens of bytes beside its template's shape key: no list of tokens,
// no text of its own, views of its values for its kept members only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/block_list.h"
#include "input/entry.h"
#include "input/entry_parser.h"

namespace morvane {

enum class VariableKind { Number, Timestamp, Date, Identifier, Duration, IpAddress };

// "<NUM>", "<TIME>", "<DATE>", "<ID>", "<DURATION>", "<IP>".
std::string_view placeholder(VariableKind kind);

// A template as its report shows it.
struct TemplateText {
  // The literals' texts and the variables' placeholders, concatenated.
  std::string pattern;
  // Up to five of the meaningful literal texts joined with spaces, or
  // "Pattern" when there is none.
  std::string name;
  std::size_t variables = 0;  // the number of variable positions
};

// The sizes of a template as its report shows it, without its texts.
struct TemplateSize {
  std::size_t pattern = 0;  // of the pattern, in bytes
  std::size_t variables = 0;
};

// A template as its shape key: per token of the line, a variable as a zero
// byte and its token kind, a word as its text, a blank as " " and a
// punctuation token as its character, and a zero byte and Word's kind
// between two words that nothing separates. A word holds no zero byte and no
// separator, so a key reads back into its positions in one way only, and two
// lines have the same key exactly when they have the same template; a key
// of no variables and no such breaks is its pattern. These read the template
// back from its key.
namespace template_key {

// All three.
TemplateText read(std::string_view key);
// The name alone.
std::string name(std::string_view key);
// The pattern's size and the variable count, without making the pattern.
TemplateSize size(std::string_view key);
// Whether the key is its pattern: it holds no zero byte.
inline bool is_pattern(std::string_view key) { return key.find('\0') == std::string_view::npos; }

}  // namespace template_key

class TemplateExtractor {
 public:
  // The members a group keeps whole, the first ones to arrive: the report
  // samples no more. Of the others it keeps only the count and line numbers.
  static constexpr std::size_t kKeptMembers = 5;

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

  // Groups are numbered from 0 in creation order.
  std::size_t group_count() const { return groups_.size(); }
  std::uint64_t count(std::size_t g) const { return groups_[g].count; }
  std::string_view shape_key(std::size_t g) const;
  // The buffer the shape keys lie in, given up so that views of them may
  // outlive the extractor; shape_key may not be called after.
  std::shared_ptr<const char[]> release_shape_keys() &&;
  // The kept members, the first min(count, kKeptMembers) in arrival order.
  std::size_t kept_count(std::size_t g) const;
  const Entry& kept_member(std::size_t g, std::size_t m) const;
  // Kept member m's texts at the template's `variables` variables (as
  // template_key::read counts them), viewing the member's line.
  std::span<const std::string_view> kept_texts(std::size_t g, std::size_t m, std::size_t variables) const;

  // The members' first line numbers of each group as inclusive runs of
  // consecutive numbers, in arrival order (ascending, as entries come in
  // line order).
  class LineRanges {
   public:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> of(std::size_t g) const;

   private:
    friend class TemplateExtractor;
    explicit LineRanges(const TemplateExtractor& extractor) : extractor_(&extractor) {}
    const TemplateExtractor* extractor_;
    // The breaks sorted by group, as (run end, next run start), and where
    // each group's begin; both empty where no group has a break.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> breaks_;
    std::vector<std::uint64_t> starts_;
  };
  // Sorts the breaks between the runs of all groups by group, in one pass.
  LineRanges line_ranges() const;

  // The shape hash is ANDed with this before use. Tests narrow it to make
  // distinct shapes collide; leave it whole otherwise.
  std::uint64_t shape_hash_mask = ~std::uint64_t{0};

 private:
  struct Group {
    Entry first_member;
    std::uint64_t count = 0;
    std::uint64_t last_line_number = 0;  // the last member's first line
    // Where its shape key begins in key_bytes_; with the bit kKeyIsLine
    // set, the key is its first member's line itself (see add).
    std::uint64_t key_start = 0;
    std::uint64_t texts = 0;  // where its first member's texts begin in kept_texts_
    // 1 + the position in later_members_ of its kept members after the
    // first; 0 while it has one member.
    std::uint32_t later_members = 0;
  };
  // The kept members after the first, and where their texts begin in
  // kept_texts_, member after member.
  struct LaterMembers {
    std::array<Entry, kKeptMembers - 1> entries;
    std::uint64_t texts = 0;
  };
  // Where a group's run of consecutive line numbers ends and its next one
  // starts. The breaks of all groups lie in one list in arrival order, which
  // is cheap to add to: its end is always in the cache.
  struct Break {
    std::uint64_t run_end;
    std::uint64_t next_start;
    std::uint32_t group;
  };

  // Groups one entry, whose lines lie in a text that ends at `text_end`, or
  // only their own bytes are known to be there when it is null.
  void add(const Entry& entry, const char* text_end);
  // Writes the shape key of `line` to `out`, which has room for
  // key_room(line), and its texts at the variables to scanned_texts_. With
  // `may_view_line` (a long line's), a key that is the line's own bytes is
  // not copied: the returned key is `line` itself.
  std::string_view scan_key(std::string_view line, const char* text_end, char* out, bool may_view_line);
  // Records an entry in group `g`; `texts` are its texts at the template's
  // variables, read only while the group keeps more members.
  void record(std::uint32_t g, const Entry& entry, std::span<const std::string_view> texts);
  // The pending line's group, found once the next line is scanned: its slot
  // was fetched meanwhile, as the slots of a table of many groups are seldom
  // in the cache. Then records the entry; `texts` hold its texts.
  void place_pending(std::span<const std::string_view> texts);
  // Where the key of a line being grouped lies: in a scratch buffer, to be
  // copied to the end of the keys; written into the room there (a long
  // line's); or the line itself, which the group's first member keeps.
  enum class KeyPlace { Scratch, Room, Line };
  static constexpr std::uint64_t kKeyIsLine = std::uint64_t{1} << 63;
  // The group of a line whose shape key is `key`, of hash `hash`, made when
  // new, its key kept as `place` says.
  std::uint32_t group_of(std::string_view key, std::uint64_t hash, KeyPlace place);
  void grow_slots();

  // A group is added at a time, and a list that regrew would hold its old
  // and new records at once.
  BlockList<Group> groups_;
  std::vector<Break> breaks_;
  std::vector<LaterMembers> later_members_;
  std::vector<std::string_view> kept_texts_;
  std::uint64_t entry_count_ = 0;
  std::uint64_t content_bytes_ = 0;
  // Groups are found by their shape key in an open-addressing table, probed
  // by the key's hash. The keys lie end to end in one buffer, whose room
  // past their end a long line's key is written into (see add); the room is
  // left unwritten where a key does not take it all. A long line's key that
  // is its own bytes stays in the line.
  class KeyBytes {
   public:
    std::string_view view() const { return {bytes_.get(), size_}; }
    std::size_t size() const { return size_; }
    // Room for `n` bytes past the end; growing may move the keys.
    char* room(std::size_t n);
    void append(std::string_view key);
    // Takes in the first `n` bytes written into the room.
    void take(std::size_t n) { size_ += n; }
    std::unique_ptr<char[]> release() && { return std::move(bytes_); }

   private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };
  KeyBytes key_bytes_;
  // What release_shape_keys shares the keys through, made with the
  // extractor. Made at the end, after a document's many small items, it
  // would sit at the top of the heap and, freed first with the document,
  // stay in glibc's cache of small chunks: the whole heap below it then
  // stayed resident after the call.
  std::shared_ptr<std::unique_ptr<char[]>> shared_keys_;
  // A slot's place is its tag's low bits (and the next free ones after),
  // so the table has at most 2^32 slots: twice kMaxGroups.
  struct Slot {
    std::uint32_t tag = 0;    // low half of the hash
    std::uint32_t group = 0;  // group position + 1, or 0 when free
  };
  static constexpr std::size_t kMaxGroups = std::size_t{1} << 31;
  std::vector<Slot> slots_;
  std::uint64_t seed_;

  // The last scanned line, its group and its texts at the variables. Equal
  // lines cut into equal tokens, so a later entry whose first line equals
  // it joins the same group, with its texts at the same offsets within the
  // line; runs of equal lines are common (blank lines, repeated messages)
  // and skip the scan.
  // The last scanned line may be pending, its group not yet looked up.
  std::string_view scanned_line_;
  std::uint32_t scanned_group_ = 0;
  std::vector<std::string_view> scanned_texts_;
  bool pending_ = false;
  Entry pending_entry_;
  std::string_view pending_key_;
  std::uint64_t pending_hash_ = 0;
  // Scratch: the texts of an equal line; the shape keys and texts of the
  // line being scanned and, in the other buffers, of the pending one (each
  // key written into the room of an empty buffer).
  std::vector<std::string_view> rebased_texts_;
  KeyBytes key_buffer_;
  KeyBytes pending_key_buffer_;
  std::vector<std::string_view> pending_texts_;
};

}  // namespace morvane
