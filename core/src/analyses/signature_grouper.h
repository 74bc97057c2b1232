// The first-fit grouping of JSON objects by signature that schema
// clustering and repeated-subtree finding share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "analyses/signature.h"
#include "json/value.h"

namespace morvane {

// First fit by signature: each object joins the first group, in creation
// order, whose founding signature is at least `threshold` similar to its own,
// or founds a new group.
//
// Objects of one signature always share a group (the founding signatures
// never change, so the first group that qualifies for one qualifies for the
// other), so each distinct signature is compared only once; and only with
// the groups that share enough of its (key, kind) pairs to possibly reach the
// threshold, found through an index of the founders' keys.
//
// Shapes come by the hundred thousand where every object has keys of its
// own, so each is kept as a few flat words: the object it was first seen in
// (its signature is read from there: the document must outlive the
// grouper), its group, and slots in flat tables; keys are the document's,
// by address.
class SignatureGrouper {
 public:
  SignatureGrouper(double threshold, std::size_t depth);

  struct Placement {
    std::size_t group;  // == group_count() - 1 when the object founded it
    std::size_t shape;  // the object's distinct signature
  };

  // `object` must be a JSON object.
  Placement place(const json::Value& object);

  std::size_t group_count() const { return group_shape_.size(); }
  // The object that founded `group`: the group's signature is its own.
  const json::Value& founder(std::size_t group) const { return *shapes_[group_shape_[group]].object; }

 private:
  static constexpr std::uint32_t kNoId = std::numeric_limits<std::uint32_t>::max();

  // Ids in open addressing with linear probing, at most three quarters
  // full. Each id's record keeps 32 bits of its hash, so that a probe
  // compares little and growing computes no hash again.
  class IdTable {
   public:
    // The id of `hash` that `equal(id)` accepts, or kNoId; `equal` is asked
    // only about ids whose short hash is `hash`'s, as `short_hash` gives it.
    template <class ShortHash, class Equal>
    std::uint32_t find(std::uint32_t hash, ShortHash short_hash, Equal equal) const {
      if (slots_.empty()) return kNoId;
      const std::size_t mask = slots_.size() - 1;
      for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t id = slots_[i];
        if (id == kNoId) return kNoId;
        if (short_hash(id) == hash && equal(id)) return id;
      }
    }
    // `id` must not be in the table yet.
    template <class ShortHash>
    void insert(std::uint32_t hash, std::uint32_t id, ShortHash short_hash) {
      if (4 * (used_ + 1) > 3 * slots_.size()) {
        std::vector<std::uint32_t> old(std::max<std::size_t>(16, 2 * slots_.size()), kNoId);
        old.swap(slots_);
        for (std::uint32_t held : old) {
          if (held != kNoId) place(short_hash(held), held);
        }
      }
      place(hash, id);
      ++used_;
    }

   private:
    void place(std::uint32_t hash, std::uint32_t id) {
      const std::size_t mask = slots_.size() - 1;
      std::size_t i = hash & mask;
      while (slots_[i] != kNoId) i = (i + 1) & mask;
      slots_[i] = id;
    }
    std::vector<std::uint32_t> slots_;  // a power of two of them, or none
    std::size_t used_ = 0;
  };

  // Records in pages of a fixed size, that grow without a copy of the
  // pages before (a vector's doubling leaves up to half of its room unused
  // and holds the old block beside the new meanwhile), and are found by a
  // shift and a mask.
  template <class T>
  class Pages {
   public:
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return pages_[i >> kShift][i & kMask]; }
    const T& operator[](std::size_t i) const { return pages_[i >> kShift][i & kMask]; }
    void push_back(const T& item) {
      if ((size_ & kMask) == 0) pages_.push_back(std::make_unique_for_overwrite<T[]>(kMask + 1));
      (*this)[size_++] = item;
    }

   private:
    static constexpr std::size_t kShift = 10;
    static constexpr std::size_t kMask = (std::size_t{1} << kShift) - 1;
    std::vector<std::unique_ptr<T[]>> pages_;
    std::size_t size_ = 0;
  };

  struct Shape {
    const json::Value* object;  // where it was first seen
    std::uint32_t group;
    std::uint32_t hash;  // short
  };

  // A key of the (key, kind) tokens: the document's text of it and the
  // groups whose founding signature has a token of the key in its prefix,
  // as a chain through `postings_` (kNoId ends it), each with its token:
  // one chain per key costs a word where one per token would cost a word
  // per kind.
  struct Key {
    const json::String* text;
    std::uint32_t hash;  // short
    std::uint32_t postings;
  };
  struct Posting {
    std::uint32_t group;
    std::uint32_t token;
    std::uint32_t next;
  };

  struct Tokens {
    std::vector<std::uint32_t> sorted;
    std::vector<std::uint32_t> prefix;
  };
  Tokens tokens_of(std::span<const json::Member> members);
  std::size_t choose_group(const SchemaSignature& signature, const Tokens& tokens);
  void index_group(std::size_t group, const SchemaSignature& signature, const Tokens& tokens);

  double threshold_;
  std::size_t depth_;
  bool memoise_;  // false when no two objects can share a group

  // The records that grow one by one are held in pages.
  Pages<Shape> shapes_;
  IdTable shape_ids_;  // by the hash of the signature

  Pages<std::uint32_t> group_shape_;
  std::optional<std::size_t> first_empty_group_;
  Pages<Key> keys_;  // by key id
  IdTable key_ids_;
  // Per group: the tokens of its founding signature, ascending, laid out
  // group after group.
  std::vector<std::uint32_t> group_tokens_;
  Pages<std::uint32_t> group_token_start_;
  Pages<Posting> postings_;
  std::vector<std::uint32_t> candidates_;  // scratch of choose_group
};

}  // namespace morvane
