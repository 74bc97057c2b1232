// The first-fit grouping of JSON objects by signature that schema
// clustering and repeated-subtree finding share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "analyses/signature.h"
#include "base/hash.h"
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
// threshold, found through an index of the founders' pairs.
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
  const SchemaSignature& shape(std::size_t shape) const { return shapes_[shape]; }

  // The founding signature of every group, in creation order; call once, last.
  std::vector<SchemaSignature> take_group_signatures() &&;

 private:
  struct Tokens {
    std::vector<std::uint64_t> sorted;
    std::vector<std::uint64_t> prefix;
  };
  Tokens tokens_of(const SchemaSignature& signature);
  std::size_t choose_group(const SchemaSignature& signature, const Tokens& tokens);
  void index_group(std::size_t group, const SchemaSignature& signature, const Tokens& tokens);

  double threshold_;
  std::size_t depth_;
  bool memoise_;  // false when no two objects can share a group

  std::vector<SchemaSignature> shapes_;
  std::vector<std::size_t> shape_group_;
  std::vector<std::size_t> shape_next_;  // chain of shapes with the same hash bucket
  std::unordered_map<std::uint64_t, std::size_t> shape_by_hash_;

  std::vector<std::size_t> group_shape_;
  std::optional<std::size_t> first_empty_group_;
  // Key ids, for the (key, kind) tokens.
  std::unordered_map<std::string, std::size_t, hash::TextHash, std::equal_to<>> key_ids_;
  // Per group: the tokens of its founding signature, ascending, laid out
  // group after group.
  std::vector<std::uint64_t> group_tokens_;
  std::vector<std::size_t> group_token_start_;
  // Per token: the groups whose founding signature has it in its prefix.
  std::vector<std::vector<std::uint32_t>> postings_;
  // Per group: the last comparison that listed it as a candidate.
  std::vector<std::uint64_t> seen_;
  std::uint64_t stamp_ = 0;
};

}  // namespace morvane
