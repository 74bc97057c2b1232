#include "analyses/subtrees.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "analyses/schema_samples.h"
#include "analyses/signature_grouper.h"
#include "base/hash.h"
#include "base/text.h"
#include "json/writer.h"

namespace morvane {
namespace {

constexpr std::size_t kMaxSamples = 5;
constexpr std::size_t kMaxSampleBytes = 150;
constexpr std::size_t kMaxWrittenArray = 8;

// Calls visit(path, object) for every object in pre-order; `path` is a
// scratch buffer that holds the path of `value` and is restored on return.
template <class Visit>
void walk_objects(const json::Value& value, std::string& path, Visit& visit) {
  const std::size_t length = path.size();
  if (const auto array = value.as_array()) {
    path += "[*]";
    for (const json::Value& element : *array) {
      if (element.is_array() || element.is_object()) walk_objects(element, path, visit);
    }
  } else if (const auto object = value.as_object()) {
    visit(std::as_const(path), value);
    for (const json::Member& member : *object) {
      if (!member.value.is_array() && !member.value.is_object()) continue;
      path += '.';
      path += member.key;
      walk_objects(member.value, path, visit);
      path.resize(length);
    }
  }
  path.resize(length);
}

}  // namespace

void collect_objects(const json::Value& value, std::string path, PathObjects& out) {
  auto visit = [&](const std::string& at, const json::Value& object) { out.emplace_back(at, &object); };
  walk_objects(value, path, visit);
}

std::string subtree_sample_text(const json::Value& value) {
  if (const auto s = value.as_string()) {
    if (s->size() <= kMaxSampleBytes) return std::string(*s);
    std::string out(text::prefix_bytes(*s, kMaxSampleBytes));
    out += "\u2026";
    return out;
  }
  if (const auto array = value.as_array()) {
    if (array->size() > kMaxWrittenArray) return "[...]";
    std::string out = "[";
    for (const json::Value& element : *array) {
      if (out.size() > 1) out += ", ";
      if (const auto u = element.as_u64();
          u && *u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        json::write_u64(out, *u);
      } else if (const auto i = element.as_i64()) {
        json::write_i64(out, *i);
      } else {
        return "[...]";
      }
    }
    out += ']';
    return out;
  }
  return sample_text(value);
}

void SubtreeFinder::process(const json::Value& root) {
  // Objects in pre-order, each with the id of its path.
  std::vector<const json::Value*> objects;
  std::vector<std::uint32_t> path_of;
  std::vector<std::string> path_names;
  std::unordered_map<std::string, std::uint32_t, hash::TextHash, std::equal_to<>> path_ids;
  auto visit = [&](const std::string& path, const json::Value& object) {
    auto it = path_ids.find(std::string_view(path));
    if (it == path_ids.end()) {
      it = path_ids.emplace(path, static_cast<std::uint32_t>(path_names.size())).first;
      path_names.push_back(path);
    }
    objects.push_back(&object);
    path_of.push_back(it->second);
  };
  std::string path = "$";
  walk_objects(root, path, visit);
  if (objects.empty()) return;

  // Object positions and group numbers are 32-bit: a document holds objects
  // by the million, each costing them.
  if (objects.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("subtree finding takes at most 2^32 - 1 objects");
  }
  SignatureGrouper grouper(threshold, 0);
  std::vector<std::uint32_t> group_of(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    group_of[i] = static_cast<std::uint32_t>(grouper.place(*objects[i]).group);
  }
  const std::size_t group_count = grouper.group_count();
  std::vector<SchemaSignature> signatures = std::move(grouper).take_group_signatures();

  // Members of each group, ascending, laid out group after group.
  std::vector<std::size_t> start(group_count + 1, 0);
  for (std::uint32_t g : group_of) ++start[g + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<std::uint32_t> members(objects.size());
  {
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < objects.size(); ++i) members[fill[group_of[i]]++] = static_cast<std::uint32_t>(i);
  }
  std::vector<std::uint32_t>().swap(group_of);
  auto size_of = [&](std::size_t g) { return start[g + 1] - start[g]; };

  std::vector<std::size_t> order(group_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return size_of(a) > size_of(b); });

  std::vector<std::size_t> path_seen(path_names.size(), group_count);
  for (std::size_t g : order) {
    const std::uint32_t* first = members.data() + start[g];
    const std::uint32_t* last = members.data() + start[g + 1];
    if (last - first == 1) {
      singletons.emplace_back(path_names[path_of[*first]], objects[*first]);
      continue;
    }
    SubtreePattern pattern;
    pattern.count = static_cast<std::size_t>(last - first);
    for (const std::uint32_t* m = first; m != last; ++m) {
      const std::uint32_t id = path_of[*m];
      if (path_seen[id] == g) continue;
      path_seen[id] = g;
      pattern.paths.push_back(path_names[id]);
    }
    std::sort(pattern.paths.begin(), pattern.paths.end());

    const std::vector<std::string>& fields = signatures[g].fields;
    pattern.sample_values.reserve(fields.size());
    for (const std::string& key : fields) pattern.sample_values.push_back({key, {}});
    std::size_t full = 0;
    for (const std::uint32_t* m = first; m != last && full < fields.size(); ++m) {
      for (auto& [key, texts] : pattern.sample_values) {
        if (texts.size() >= kMaxSamples) continue;
        if (const json::Value* member = objects[*m]->find(key)) {
          texts.push_back(subtree_sample_text(*member));
          if (texts.size() == kMaxSamples) ++full;
        }
      }
    }
    pattern.signature = std::move(signatures[g]);
    patterns.push_back(std::move(pattern));
  }
}

}  // namespace morvane
