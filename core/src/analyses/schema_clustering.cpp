#include "analyses/schema_clustering.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "analyses/schema_samples.h"
#include "analyses/signature_grouper.h"
#include "base/hash.h"

namespace morvane {
namespace {

constexpr std::uint32_t kNoCluster = UINT32_MAX;

// Whether two objects have the same keys.
bool same_keys(std::span<const json::Member> a, std::span<const json::Member> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const json::Member& x, const json::Member& y) { return x.key == y.key; });
}

}  // namespace

void SchemaClusterer::process(std::span<const json::Value> values) {
  values_ = values;
  json::checked_size(values.size());  // positions are 32-bit
  // Each value's group in creation order, then each group's size, counted
  // once the grouper is gone.
  std::vector<std::uint32_t> group_of(values.size(), kNoCluster);
  std::size_t group_count = 0;
  {
    SignatureGrouper grouper(threshold, depth);
    for (std::size_t position = 0; position < values.size(); ++position) {
      if (values[position].is_object())
        group_of[position] = static_cast<std::uint32_t>(grouper.place(values[position]).group);
    }
    group_count = grouper.group_count();
  }
  std::vector<std::uint32_t> sizes(group_count, 0);
  for (std::uint32_t group : group_of) {
    if (group != kNoCluster) ++sizes[group];
  }
  // Largest first, equal sizes in group order; then the members of each
  // cluster laid out in that order, ascending.
  std::vector<std::uint32_t> order(sizes.size());
  for (std::uint32_t g = 0; g < order.size(); ++g) order[g] = g;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return sizes[a] > sizes[b]; });
  std::vector<std::uint32_t> next(sizes.size());  // per group: where its next member goes
  starts_.assign(1, 0);
  starts_.reserve(order.size() + 1);
  for (std::uint32_t g : order) {
    next[g] = starts_.back();
    starts_.push_back(starts_.back() + sizes[g]);
  }
  std::vector<std::uint32_t>().swap(sizes);
  members_.resize(starts_.back());
  for (std::size_t position = 0; position < values.size(); ++position) {
    if (group_of[position] != kNoCluster) members_[next[group_of[position]]++] = static_cast<std::uint32_t>(position);
  }
}

SchemaSignature SchemaClusterer::signature(std::size_t cluster) const {
  return *SchemaSignature::from_value_with_depth(values_[members_[starts_[cluster]]], depth);
}

TextListMap SchemaClusterer::sample_values(std::size_t cluster) const {
  std::vector<std::string_view> keys;  // in first-seen order
  std::vector<SmallestDistinct> samples;
  std::unordered_map<std::string_view, std::size_t, hash::TextHash> slot_of_key;
  // The slot of each key of the last object, reused while the objects'
  // keys stay the same (members of one shape follow one another).
  std::span<const json::Member> last;
  std::vector<std::size_t> slots;
  for (std::uint32_t position : entry_indices(cluster)) {
    const std::span<const json::Member> members = *values_[position].as_object();
    if (slots.empty() || !same_keys(members, last)) {
      slots.clear();
      for (const json::Member& member : members) {
        auto [slot, added] = slot_of_key.try_emplace(member.key.view(), keys.size());
        if (added) {
          keys.push_back(member.key.view());
          samples.emplace_back();
        }
        slots.push_back(slot->second);
      }
      last = members;
    }
    for (std::size_t k = 0; k < members.size(); ++k) samples[slots[k]].offer_sample(members[k].value);
  }
  TextListMap out;
  out.reserve(keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) out.push_back({std::string(keys[k]), std::move(samples[k]).take()});
  return out;
}

}  // namespace morvane
