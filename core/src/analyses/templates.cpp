#include "analyses/templates.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/bytes.h"
#include "base/hash.h"
#include "base/huge_pages.h"
#include "base/text.h"
#include "words/token_scan.h"
#include "words/tokenizer.h"

namespace morvane {
namespace {

// The placeholder kind of the typed token kind that a shape key holds for a
// variable (never a word, blank or punctuation kind).
VariableKind variable_kind(TokenKind kind) {
  switch (kind) {
    case TokenKind::Number: return VariableKind::Number;
    case TokenKind::Timestamp: return VariableKind::Timestamp;
    case TokenKind::Date: return VariableKind::Date;
    case TokenKind::Identifier: return VariableKind::Identifier;
    case TokenKind::Duration: return VariableKind::Duration;
    case TokenKind::IpAddress: return VariableKind::IpAddress;
    case TokenKind::Word:
    case TokenKind::Whitespace:
    case TokenKind::Punctuation: break;
  }
  return VariableKind::Number;
}

// Calls run(text) for each stretch of the shape key `key` between its zero
// bytes, which the pattern shows as it is, and mark(kind) for the token kind
// after each zero byte: a variable's, or Word's for a break between two
// words. Most keys hold few zero bytes, so they are found by memchr.
template <class Run, class Mark>
void for_each_run(std::string_view key, Run&& run, Mark&& mark) {
  const char* p = key.data();
  const char* const end = p + key.size();
  for (;;) {
    const auto* zero = static_cast<const char*>(std::memchr(p, '\0', static_cast<std::size_t>(end - p)));
    if (zero == nullptr) break;
    run(std::string_view(p, static_cast<std::size_t>(zero - p)));
    mark(static_cast<TokenKind>(zero[1]));
    p = zero + 2;
  }
  run(std::string_view(p, static_cast<std::size_t>(end - p)));
}

// Calls word(text) for each word of the template whose shape key is `key`,
// in order, while it returns true.
template <class Word>
void for_each_word(std::string_view key, Word&& word) {
  const auto ends_word = [](char c) {
    return c == '\0' || token_scan::cuts[static_cast<unsigned char>(c)] != token_scan::Cut::None;
  };
  for (std::size_t i = 0; i < key.size();) {
    if (key[i] == '\0') {
      i += 2;  // a variable's kind, or a break between two words
    } else if (ends_word(key[i])) {
      ++i;  // a blank or a punctuation character
    } else {
      std::size_t end = i + 1;
      while (end < key.size() && !ends_word(key[end])) ++end;
      if (!word(key.substr(i, end - i))) return;
      i = end;
    }
  }
}

// Writes the shape key of a line as the tokenizer cuts it: per token, a
// variable as a zero byte and its kind, a word as its text, a blank as " "
// and a punctuation token as its character; a word that follows a word with
// nothing between (a NUL byte or a timestamp's end cut them) is led by a
// zero byte and Word's kind. A word holds no zero byte and no separator, so
// the key reads back into the tokens in one way only, and equal keys mean
// equal templates. The variables' texts go to `texts` on the way.
//
// Between the variables and the NUL bytes, the key is the line itself with
// its tabs turned into blanks: those stretches are copied whole, 16 bytes at
// a time, as each ends. Every token takes at least one byte of the line and
// at most three bytes of key, so a buffer of three times the line's size
// holds the key; a copy may write up to 15 bytes past it.
struct ShapeKeyWriter {
  static constexpr std::size_t kSlack = 15;
  // A word between separators is in the copied stretch, and after_word is
  // false after a separator whether or not a word came before it.
  static constexpr bool kSkipsPlainWords = true;

  char* out;
  const char* readable_end;  // of the text the line lies in, as far as known
  std::vector<std::string_view>& texts;
  const char* copied_to;  // the line's bytes before it are in the key
  bool after_word = false;

  void text(TokenKind kind, std::string_view text) {
    if (kind == TokenKind::Word) {
      if (after_word) {
        static_assert(static_cast<char>(TokenKind::Word) == '\0');
        copy_to(text.data());
        *out++ = '\0';
        *out++ = '\0';
      }
      after_word = true;
    } else {
      copy_to(text.data());
      *out++ = '\0';
      *out++ = static_cast<char>(kind);
      copied_to = text.data() + text.size();
      texts.push_back(text);
      after_word = false;
    }
  }
  void separator(token_scan::Cut cut, const char* at) {
    if (cut == token_scan::Cut::Nul) {
      copy_to(at);
      copied_to = at + 1;
    } else {
      after_word = false;
    }
  }
  // Copies the line's bytes up to `end` into the key, a tab as a blank.
  void copy_to(const char* end) {
    const char* in = copied_to;
#if defined(__SSE2__)
    const auto blanks = [](__m128i v) {
      const __m128i tab = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
      return _mm_or_si128(_mm_andnot_si128(tab, v), _mm_and_si128(tab, _mm_set1_epi8(' ')));
    };
    if (readable_end - end >= 16) {
      // Whole blocks, the last one reading and writing past the end.
      for (; in < end; in += 16, out += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         blanks(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
      }
      out -= in - end;
      copied_to = end;
      return;
    }
    for (; end - in >= 16; in += 16, out += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), blanks(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
    }
#endif
    for (; in < end; ++in) *out++ = *in == '\t' ? ' ' : *in;
    copied_to = end;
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

namespace template_key {

TemplateSize size(std::string_view key) {
  TemplateSize size;
  for_each_run(
      key, [&size](std::string_view run) { size.pattern += run.size(); },
      [&size](TokenKind kind) {
        if (kind == TokenKind::Word) return;
        size.pattern += placeholder(variable_kind(kind)).size();
        ++size.variables;
      });
  return size;
}

TemplateText read(std::string_view key) {
  TemplateText out;
  out.pattern.reserve(size(key).pattern);
  advise_huge_pages(out.pattern.data(), out.pattern.capacity());
  for_each_run(
      key, [&out](std::string_view run) { out.pattern.append(run); },
      [&out](TokenKind kind) {
        if (kind == TokenKind::Word) return;
        out.pattern.append(placeholder(variable_kind(kind)));
        ++out.variables;
      });
  out.name = name(key);
  return out;
}

std::string name(std::string_view key) {
  // The name takes words alone: blanks and punctuation are no meaningful
  // literals, nor is a word of a lone ":" or of whitespace alone.
  std::string out;
  int taken = 0;
  for_each_word(key, [&](std::string_view word) {
    if (word == ":" || text::trim(word).empty()) return true;
    if (taken > 0) out.push_back(' ');
    out.append(word);
    return ++taken < 5;
  });
  if (taken == 0) out = "Pattern";
  return out;
}

}  // namespace template_key

TemplateExtractor::TemplateExtractor()
    : shared_keys_(std::make_shared<std::unique_ptr<char[]>>()), slots_(1024), seed_(bytes::process_seed()) {}

namespace {

// A line from this long on is grouped as it is scanned, its key written
// straight to the end of the keys, or not at all where it is the line's own
// bytes: beside its scan, the slot fetch that the pending step hides is
// worth nothing, and the copy of a new group's key into the keys would be as
// long again.
constexpr std::size_t kLongLine = 4096;

// The room that ShapeKeyWriter may take for the key of `line`.
std::size_t key_room(std::string_view line) { return 3 * line.size() + ShapeKeyWriter::kSlack; }

}  // namespace

void TemplateExtractor::add(const Entry& entry, const char* text_end) {
  // Only the first line takes part; every entry has one.
  const std::string_view line = entry.line(0);
  ++entry_count_;
  content_bytes_ += entry.content_size();
  if ((pending_ || !groups_.empty()) && line == scanned_line_) {
    place_pending(scanned_texts_);
    rebased_texts_.clear();
    if (groups_[scanned_group_].count < kKeptMembers) {
      for (const std::string_view text : scanned_texts_) {
        rebased_texts_.push_back(
            line.substr(static_cast<std::size_t>(text.data() - scanned_line_.data()), text.size()));
      }
    }
    record(scanned_group_, entry, rebased_texts_);
    return;
  }
  if (line.size() >= kLongLine) {
    place_pending(scanned_texts_);
    scanned_texts_.clear();
    const std::string_view key = scan_key(line, text_end, key_bytes_.room(key_room(line)), /*may_view_line=*/true);
    scanned_group_ = group_of(key, hash::text(key, seed_) & shape_hash_mask,
                              key.data() == line.data() ? KeyPlace::Line : KeyPlace::Room);
    record(scanned_group_, entry, scanned_texts_);
    scanned_line_ = line;
    return;
  }
  // The pending line's key and texts stay where they are while this line's
  // go to the other buffers.
  std::swap(key_buffer_, pending_key_buffer_);
  scanned_texts_.swap(pending_texts_);
  scanned_texts_.clear();
  const std::string_view key = scan_key(line, text_end, key_buffer_.room(key_room(line)), /*may_view_line=*/false);
  const std::uint64_t hash = hash::text(key, seed_) & shape_hash_mask;
  __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  place_pending(pending_texts_);
  pending_ = true;
  pending_entry_ = entry;
  pending_key_ = key;
  pending_hash_ = hash;
  scanned_line_ = line;
}

std::string_view TemplateExtractor::scan_key(std::string_view line, const char* text_end, char* out,
                                             bool may_view_line) {
  ShapeKeyWriter writer{out, text_end != nullptr ? text_end : line.data() + line.size(), scanned_texts_, line.data()};
  token_scan::scan<true>(line, writer);
  // Nothing written yet means no variable, NUL byte or break between words:
  // without a tab, the key is the line's bytes as they are.
  if (may_view_line && writer.copied_to == line.data() && std::memchr(line.data(), '\t', line.size()) == nullptr) {
    return line;
  }
  writer.copy_to(line.data() + line.size());
  return std::string_view(out, static_cast<std::size_t>(writer.out - out));
}

void TemplateExtractor::place_pending(std::span<const std::string_view> texts) {
  if (!pending_) return;
  pending_ = false;
  scanned_group_ = group_of(pending_key_, pending_hash_, KeyPlace::Scratch);
  record(scanned_group_, pending_entry_, texts);
}

void TemplateExtractor::record(std::uint32_t g, const Entry& entry, std::span<const std::string_view> texts) {
  Group& group = groups_[g];
  const std::uint64_t n = entry.first_line_number();
  if (group.count == 0) {
    group.first_member = entry;
    group.texts = kept_texts_.size();
    kept_texts_.insert(kept_texts_.end(), texts.begin(), texts.end());
  } else {
    if (n != group.last_line_number + 1) breaks_.push_back({group.last_line_number, n, g});
    if (group.count < kKeptMembers) {
      if (group.later_members == 0) {
        // Room for the texts of all the later kept members at once.
        later_members_.emplace_back().texts = kept_texts_.size();
        kept_texts_.resize(kept_texts_.size() + (kKeptMembers - 1) * texts.size());
        group.later_members = static_cast<std::uint32_t>(later_members_.size());
      }
      LaterMembers& later = later_members_[group.later_members - 1];
      later.entries[group.count - 1] = entry;
      std::copy(texts.begin(), texts.end(),
                kept_texts_.begin() + static_cast<std::ptrdiff_t>(later.texts + (group.count - 1) * texts.size()));
    }
  }
  ++group.count;
  group.last_line_number = n;
}

std::uint32_t TemplateExtractor::group_of(std::string_view key, std::uint64_t hash, KeyPlace place) {
  const auto tag = static_cast<std::uint32_t>(hash);
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = tag & mask;
  for (; slots_[slot].group != 0; slot = (slot + 1) & mask) {
    if (slots_[slot].tag == tag && shape_key(slots_[slot].group - 1) == key) return slots_[slot].group - 1;
  }
  if (groups_.size() >= kMaxGroups) throw std::length_error("template extraction makes at most 2^31 groups");
  const auto g = static_cast<std::uint32_t>(groups_.size());
  groups_.emplace_back().key_start = key_bytes_.size();
  switch (place) {
    case KeyPlace::Scratch: key_bytes_.append(key); break;
    case KeyPlace::Room: key_bytes_.take(key.size()); break;
    case KeyPlace::Line: groups_.back().key_start |= kKeyIsLine; break;
  }
  slots_[slot] = {tag, g + 1};
  if (2 * groups_.size() > slots_.size()) grow_slots();
  return g;
}

void TemplateExtractor::process(const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) add(entry, nullptr);
  place_pending(scanned_texts_);
}

void TemplateExtractor::process(std::string_view text, const EntryParser& parser) {
  const char* const text_end = text.data() + text.size();
  parser.for_each_entry(text, [this, text_end](Entry&& entry) { add(entry, text_end); });
  place_pending(scanned_texts_);
}

std::string_view TemplateExtractor::shape_key(std::size_t g) const {
  const Group& group = groups_[g];
  if ((group.key_start & kKeyIsLine) != 0) return group.first_member.line(0);
  const std::size_t begin = group.key_start;
  const std::size_t end = g + 1 < groups_.size() ? groups_[g + 1].key_start & ~kKeyIsLine : key_bytes_.size();
  return key_bytes_.view().substr(begin, end - begin);
}

std::shared_ptr<const char[]> TemplateExtractor::release_shape_keys() && {
  *shared_keys_ = std::move(key_bytes_).release();
  return std::shared_ptr<const char[]>(shared_keys_, shared_keys_->get());
}

char* TemplateExtractor::KeyBytes::room(std::size_t n) {
  // Made at the first call, as the keys' view must point somewhere even
  // when they are empty (memchr and memcpy take no null pointer).
  if (bytes_ == nullptr || capacity_ - size_ < n) {
    // Doubling from a page, so that the sizes freed do not hang on the size
    // of the first key: glibc's mmap threshold rises to the sizes freed, and
    // with some sizes, 5 bytes of heap per input byte stayed resident after
    // a call on lines of one template each. The new room is backed by huge
    // pages before the keys are copied in.
    const std::size_t capacity = std::max({2 * capacity_, size_ + n, std::size_t{4096}});
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    advise_huge_pages(bytes.get(), capacity);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  return bytes_.get() + size_;
}

void TemplateExtractor::KeyBytes::append(std::string_view key) {
  std::memcpy(room(key.size()), key.data(), key.size());
  size_ += key.size();
}

std::size_t TemplateExtractor::kept_count(std::size_t g) const {
  return static_cast<std::size_t>(std::min<std::uint64_t>(groups_[g].count, kKeptMembers));
}

const Entry& TemplateExtractor::kept_member(std::size_t g, std::size_t m) const {
  const Group& group = groups_[g];
  return m == 0 ? group.first_member : later_members_[group.later_members - 1].entries[m - 1];
}

std::span<const std::string_view> TemplateExtractor::kept_texts(std::size_t g, std::size_t m,
                                                                std::size_t variables) const {
  const Group& group = groups_[g];
  const std::size_t start = m == 0 ? group.texts : later_members_[group.later_members - 1].texts + (m - 1) * variables;
  return std::span<const std::string_view>(kept_texts_).subspan(start, variables);
}

TemplateExtractor::LineRanges TemplateExtractor::line_ranges() const {
  LineRanges ranges(*this);
  if (breaks_.empty()) return ranges;
  // A counting sort: the breaks per group, where each group's begin, then
  // each break to its place, which moves each begin to the next group's.
  std::vector<std::uint64_t>& starts = ranges.starts_;
  starts.assign(groups_.size() + 1, 0);
  for (const Break& b : breaks_) ++starts[b.group + 1];
  for (std::size_t g = 0; g < groups_.size(); ++g) starts[g + 1] += starts[g];
  ranges.breaks_.resize(breaks_.size());
  for (const Break& b : breaks_) ranges.breaks_[starts[b.group]++] = {b.run_end, b.next_start};
  std::copy_backward(starts.begin(), starts.end() - 1, starts.end());
  starts[0] = 0;
  return ranges;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> TemplateExtractor::LineRanges::of(std::size_t g) const {
  const Group& group = extractor_->groups_[g];
  const std::size_t begin = starts_.empty() ? 0 : starts_[g];
  const std::size_t end = starts_.empty() ? 0 : starts_[g + 1];
  std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
  runs.reserve(end - begin + 1);
  std::uint64_t start = group.first_member.first_line_number();
  for (std::size_t b = begin; b < end; ++b) {
    runs.emplace_back(start, breaks_[b].first);
    start = breaks_[b].second;
  }
  runs.emplace_back(start, group.last_line_number);
  return runs;
}

void TemplateExtractor::grow_slots() {
  // A slot's place is given by its tag, so the slots move over in order: the
  // writes go forward at two places of the new table, not all over it. The
  // probes of new shapes land all over it, one miss each, which huge pages
  // keep from also missing the page table.
  std::vector<Slot> old;
  old.reserve(2 * slots_.size());
  advise_huge_pages(old.data(), old.capacity() * sizeof(Slot));
  old.resize(old.capacity());
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.group == 0) continue;
    std::size_t slot = s.tag & mask;
    while (slots_[slot].group != 0) slot = (slot + 1) & mask;
    slots_[slot] = s;
  }
}

}  // namespace morvane
