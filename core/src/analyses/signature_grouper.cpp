#include "analyses/signature_grouper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// A (key, kind) token is key id * kTypeSlots + kind.
constexpr std::size_t kTypeSlots = 8;

// A fixed bijection of the token ids, that orders the prefix tokens apart
// from the order in which keys were first met.
std::uint64_t scramble(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Agrees with `same_shape`: objects of one signature hash alike.
std::uint64_t shape_hash(std::span<const json::Member> object, std::size_t depth) {
  const std::uint64_t seed = bytes::process_seed();
  std::uint64_t h = hash::combine(seed, object.size());
  for (const json::Member& member : object) {
    h = hash::combine(h, hash::text(member.key, seed));
    h = hash::combine(h, static_cast<std::uint64_t>(json_type_of(member.value)) + 1);
    if (depth > 0) {
      if (const json::Value* sub = nested_source(member.value)) {
        h = hash::combine(h, shape_hash(*sub->as_object(), depth - 1));
      }
    }
  }
  return h;
}

// Whether `object` has the signature `signature` at `depth`, without
// building it.
bool same_shape(const SchemaSignature& signature, std::span<const json::Member> object, std::size_t depth) {
  if (signature.fields.size() != object.size()) return false;
  std::size_t next_nested = 0;
  for (std::size_t i = 0; i < object.size(); ++i) {
    const json::Member& member = object[i];
    if (member.key != signature.fields[i] || json_type_of(member.value) != signature.field_types[i]) {
      return false;
    }
    if (depth == 0) continue;
    const json::Value* sub = nested_source(member.value);
    const bool has_nested = next_nested < signature.nested.size() && signature.nested[next_nested].field == i;
    if ((sub != nullptr) != has_nested) return false;
    if (sub != nullptr) {
      if (!same_shape(signature.nested[next_nested].signature, *sub->as_object(), depth - 1)) {
        return false;
      }
      ++next_nested;
    }
  }
  return true;
}

}  // namespace

SignatureGrouper::SignatureGrouper(double threshold, std::size_t depth)
    : threshold_(threshold), depth_(depth), memoise_(threshold <= 1.0), group_token_start_{0} {}

SignatureGrouper::Placement SignatureGrouper::place(const json::Value& object) {
  const std::span<const json::Member> members = *object.as_object();
  std::uint64_t hash = 0;
  if (memoise_) {
    hash = shape_hash(members, depth_);
    if (auto it = shape_by_hash_.find(hash); it != shape_by_hash_.end()) {
      for (std::size_t s = it->second; s != kNone; s = shape_next_[s]) {
        if (same_shape(shapes_[s], members, depth_)) return {shape_group_[s], s};
      }
    }
  }
  SchemaSignature signature = *SchemaSignature::from_value_with_depth(object, depth_);
  Tokens tokens;
  if (memoise_ && threshold_ > 0.0) tokens = tokens_of(signature);
  // Above a threshold of 1 (or NaN) nothing qualifies, not even an equal shape.
  const std::size_t group = memoise_ ? choose_group(signature, tokens) : group_count();
  const std::size_t shape = shapes_.size();
  if (group == group_count()) {
    group_shape_.push_back(shape);
    if (memoise_) index_group(group, signature, tokens);
  }
  shapes_.push_back(std::move(signature));
  shape_group_.push_back(group);
  if (memoise_) {
    auto [it, inserted] = shape_by_hash_.try_emplace(hash, shape);
    shape_next_.push_back(inserted ? kNone : it->second);
    it->second = shape;
  }
  return {group, shape};
}

// The (key, kind) tokens of `signature`, ascending, and their prefix in the
// grouper's fixed probing order that any signature reaching the threshold
// with it must share a token with.
//
// Only keys present on both sides with the same kind score, each at most 1.0,
// over a union of at least n keys, so a qualifying pair shares at least the
// least o with o / n >= threshold (as rounded: the computed similarity never
// exceeds the computed o / n) tokens, for n the size of either side. Two token
// sets sharing o tokens share one among the first n - o + 1 of each, whatever
// the order, as long as both sides use the same.
SignatureGrouper::Tokens SignatureGrouper::tokens_of(const SchemaSignature& signature) {
  const std::size_t n = signature.fields.size();
  Tokens tokens;
  if (n == 0) return tokens;
  tokens.sorted.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    auto [id, inserted] = key_ids_.try_emplace(signature.fields[k], key_ids_.size());
    tokens.sorted.push_back(id->second * kTypeSlots + static_cast<std::size_t>(signature.field_types[k]));
  }
  std::sort(tokens.sorted.begin(), tokens.sorted.end());
  // A pseudo-random but fixed order spreads common keys over the prefixes.
  tokens.prefix = tokens.sorted;
  std::sort(tokens.prefix.begin(), tokens.prefix.end(),
            [](std::uint64_t a, std::uint64_t b) { return scramble(a) < scramble(b); });
  const double count = static_cast<double>(n);
  std::size_t overlap = std::min<std::size_t>(n, static_cast<std::size_t>(std::ceil(threshold_ * count)));
  overlap = std::max<std::size_t>(overlap, 1);
  while (overlap > 1 && static_cast<double>(overlap - 1) / count >= threshold_) --overlap;
  while (overlap < n && !(static_cast<double>(overlap) / count >= threshold_)) ++overlap;
  tokens.prefix.resize(n - overlap + 1);
  return tokens;
}

std::size_t SignatureGrouper::choose_group(const SchemaSignature& signature, const Tokens& tokens) {
  const std::size_t none = group_count();
  if (none == 0) return none;
  if (threshold_ <= 0.0) return 0;  // every similarity qualifies
  // An empty shape scores 1.0 against an empty one and 0.0 against any other.
  if (signature.fields.empty()) return first_empty_group_.value_or(none);

  ++stamp_;
  std::vector<std::uint32_t> candidates;
  for (std::uint64_t token : tokens.prefix) {
    if (token >= postings_.size()) continue;
    for (std::uint32_t g : postings_[token]) {
      if (seen_[g] == stamp_) continue;
      seen_[g] = stamp_;
      candidates.push_back(g);
    }
  }
  std::sort(candidates.begin(), candidates.end());
  const std::vector<std::uint64_t>& mine = tokens.sorted;
  for (std::uint32_t g : candidates) {
    // Shared keys, and shared keys of the same kind, by a merge of the token
    // lists: similarity <= same_kind / union, exactly equal at depth 0.
    const std::uint64_t* theirs = group_tokens_.data() + group_token_start_[g];
    const std::size_t their_count = group_token_start_[g + 1] - group_token_start_[g];
    // At most the smaller key set is shared, over a union of at least the
    // larger one: a bound that needs no merge.
    if (static_cast<double>(std::min(mine.size(), their_count)) /
            static_cast<double>(std::max(mine.size(), their_count)) <
        threshold_) {
      continue;
    }
    std::size_t i = 0, j = 0, shared = 0, same_kind = 0;
    while (i < mine.size() && j < their_count) {
      const std::uint64_t a = mine[i] / kTypeSlots, b = theirs[j] / kTypeSlots;
      if (a < b) {
        ++i;
      } else if (b < a) {
        ++j;
      } else {
        ++shared;
        if (mine[i] == theirs[j]) ++same_kind;
        ++i;
        ++j;
      }
    }
    const double union_size = static_cast<double>(mine.size() + their_count - shared);
    if (static_cast<double>(same_kind) / union_size < threshold_) continue;
    if (shapes_[group_shape_[g]].similarity(signature) >= threshold_) return g;
  }
  return none;
}

void SignatureGrouper::index_group(std::size_t group, const SchemaSignature& signature, const Tokens& tokens) {
  seen_.push_back(0);
  if (signature.fields.empty() && !first_empty_group_) first_empty_group_ = group;
  group_tokens_.insert(group_tokens_.end(), tokens.sorted.begin(), tokens.sorted.end());
  group_token_start_.push_back(group_tokens_.size());
  for (std::uint64_t token : tokens.prefix) {
    if (token >= postings_.size()) postings_.resize(token + kTypeSlots);
    postings_[token].push_back(static_cast<std::uint32_t>(group));
  }
}

std::vector<SchemaSignature> SignatureGrouper::take_group_signatures() && {
  std::vector<SchemaSignature> signatures;
  signatures.reserve(group_shape_.size());
  for (std::size_t shape : group_shape_) signatures.push_back(std::move(shapes_[shape]));
  return signatures;
}

}  // namespace morvane
