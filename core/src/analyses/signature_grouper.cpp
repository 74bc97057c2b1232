#include "analyses/signature_grouper.h"

#include <algorithm>
#include <cmath>

#include "base/hash.h"

namespace morvane {
namespace {

// A (key, kind) token is key id * kTypeSlots + kind, in 32 bits: so many
// distinct keys take more text than a JSON value may hold.
constexpr std::uint32_t kTypeSlots = 8;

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

// Whether the objects `a` and `b` have one signature at `depth`.
bool same_shape(std::span<const json::Member> a, std::span<const json::Member> b, std::size_t depth) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || json_type_of(a[i].value) != json_type_of(b[i].value)) return false;
    if (depth == 0) continue;
    const json::Value* sub_a = nested_source(a[i].value);
    const json::Value* sub_b = nested_source(b[i].value);
    if ((sub_a != nullptr) != (sub_b != nullptr)) return false;
    if (sub_a != nullptr && !same_shape(*sub_a->as_object(), *sub_b->as_object(), depth - 1)) return false;
  }
  return true;
}

}  // namespace

SignatureGrouper::SignatureGrouper(double threshold, std::size_t depth)
    : threshold_(threshold), depth_(depth), memoise_(threshold <= 1.0) {
  group_token_start_.push_back(0);
}

SignatureGrouper::Placement SignatureGrouper::place(const json::Value& object) {
  const std::span<const json::Member> members = *object.as_object();
  auto short_hash = [&](std::uint32_t s) { return shapes_[s].hash; };
  std::uint32_t hash = 0;
  if (memoise_) {
    hash = static_cast<std::uint32_t>(shape_hash(members, depth_));
    const std::uint32_t known = shape_ids_.find(hash, short_hash, [&](std::uint32_t s) {
      return same_shape(*shapes_[s].object->as_object(), members, depth_);
    });
    if (known != kNoId) return {shapes_[known].group, known};
  }
  const SchemaSignature signature = *SchemaSignature::from_value_with_depth(object, depth_);
  Tokens tokens;
  if (memoise_ && threshold_ > 0.0) tokens = tokens_of(members);
  // Above a threshold of 1 (or NaN) nothing qualifies, not even an equal shape.
  const std::size_t group = memoise_ ? choose_group(signature, tokens) : group_count();
  const std::uint32_t shape = json::checked_size(shapes_.size());
  if (group == group_count()) {
    group_shape_.push_back(shape);
    if (memoise_) index_group(group, signature, tokens);
  }
  shapes_.push_back({&object, static_cast<std::uint32_t>(group), hash});
  if (memoise_) shape_ids_.insert(hash, shape, short_hash);
  return {group, shape};
}

// The (key, kind) tokens of the object `members`, ascending, and their
// prefix in the grouper's fixed probing order that any signature reaching
// the threshold with it must share a token with.
//
// Only keys present on both sides with the same kind score, each at most 1.0,
// over a union of at least n keys, so a qualifying pair shares at least the
// least o with o / n >= threshold (as rounded: the computed similarity never
// exceeds the computed o / n) tokens, for n the size of either side. Two token
// sets sharing o tokens share one among the first n - o + 1 of each, whatever
// the order, as long as both sides use the same.
SignatureGrouper::Tokens SignatureGrouper::tokens_of(std::span<const json::Member> members) {
  const std::size_t n = members.size();
  Tokens tokens;
  if (n == 0) return tokens;
  tokens.sorted.reserve(n);
  auto short_hash = [&](std::uint32_t k) { return keys_[k].hash; };
  for (const json::Member& member : members) {
    const std::string_view key = member.key.view();
    const auto hash = static_cast<std::uint32_t>(hash::text(key));
    std::uint32_t id = key_ids_.find(hash, short_hash, [&](std::uint32_t k) { return keys_[k].text->view() == key; });
    if (id == kNoId) {
      json::checked_size((keys_.size() + 1) * kTypeSlots - 1);  // its largest token
      id = static_cast<std::uint32_t>(keys_.size());
      keys_.push_back({&member.key, hash, kNoId});
      key_ids_.insert(hash, id, short_hash);
    }
    tokens.sorted.push_back(id * kTypeSlots + static_cast<std::uint32_t>(json_type_of(member.value)));
  }
  std::sort(tokens.sorted.begin(), tokens.sorted.end());
  // A pseudo-random but fixed order spreads common keys over the prefixes.
  tokens.prefix = tokens.sorted;
  std::sort(tokens.prefix.begin(), tokens.prefix.end(),
            [](std::uint32_t a, std::uint32_t b) { return scramble(a) < scramble(b); });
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
  if (signature.members().empty()) return first_empty_group_.value_or(none);

  candidates_.clear();
  for (std::uint32_t token : tokens.prefix) {
    for (std::uint32_t p = keys_[token / kTypeSlots].postings; p != kNoId; p = postings_[p].next) {
      if (postings_[p].token == token) candidates_.push_back(postings_[p].group);
    }
  }
  std::sort(candidates_.begin(), candidates_.end());
  candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
  const std::vector<std::uint32_t>& mine = tokens.sorted;
  for (std::uint32_t g : candidates_) {
    // Shared keys, and shared keys of the same kind, by a merge of the token
    // lists: similarity <= same_kind / union, exactly equal at depth 0.
    const std::uint32_t* theirs = group_tokens_.data() + group_token_start_[g];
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
      const std::uint32_t a = mine[i] / kTypeSlots, b = theirs[j] / kTypeSlots;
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
    const SchemaSignature founding = *SchemaSignature::from_value_with_depth(founder(g), depth_);
    if (founding.similarity(signature) >= threshold_) return g;
  }
  return none;
}

void SignatureGrouper::index_group(std::size_t group, const SchemaSignature& signature, const Tokens& tokens) {
  if (signature.members().empty() && !first_empty_group_) first_empty_group_ = group;
  group_tokens_.insert(group_tokens_.end(), tokens.sorted.begin(), tokens.sorted.end());
  group_token_start_.push_back(json::checked_size(group_tokens_.size()));
  for (std::uint32_t token : tokens.prefix) {
    std::uint32_t& head = keys_[token / kTypeSlots].postings;
    postings_.push_back({static_cast<std::uint32_t>(group), token, head});
    head = json::checked_size(postings_.size() - 1);
  }
}

}  // namespace morvane
