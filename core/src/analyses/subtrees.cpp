#include "analyses/subtrees.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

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
void walk_objects(const json::Value& value, std::string& path, Visit& visit);

// walk_objects over the elements of an array at `path`.
template <class Visit>
void walk_elements(std::span<const json::Value> elements, std::string& path, Visit& visit) {
  const std::size_t length = path.size();
  path += "[*]";
  for (const json::Value& element : elements) {
    if (element.is_array() || element.is_object()) walk_objects(element, path, visit);
  }
  path.resize(length);
}

template <class Visit>
void walk_objects(const json::Value& value, std::string& path, Visit& visit) {
  if (const auto array = value.as_array()) {
    walk_elements(*array, path, visit);
  } else if (const auto object = value.as_object()) {
    visit(std::as_const(path), value);
    const std::size_t length = path.size();
    for (const json::Member& member : *object) {
      if (!member.value.is_array() && !member.value.is_object()) continue;
      path += '.';
      path += member.key;
      walk_objects(member.value, path, visit);
      path.resize(length);
    }
  }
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
  find([&](auto& visit) {
    std::string path = "$";
    walk_objects(root, path, visit);
  });
}

void SubtreeFinder::process(std::span<const json::Value> values) {
  find([&](auto& visit) {
    std::string path = "$";
    walk_elements(values, path, visit);
  });
}

template <class Walk>
void SubtreeFinder::find(Walk walk) {
  // First fit never moves an object once placed, so each group's count,
  // paths and samples are gathered as the walk places its objects: nothing
  // is kept per object beside the document, which holds them by the million.

  // A group of two or more members, being filled in.
  struct Forming {
    SubtreePattern pattern;
    std::vector<std::uint32_t> path_ids;  // distinct, in order of first member
    std::uint32_t last_path = std::numeric_limits<std::uint32_t>::max();
    std::size_t full = 0;  // keys with all their samples
  };
  // Every group in creation order is a singleton to begin with; one that
  // gains a second member holds its index into `forming` in place of its
  // path and no object, and is dropped from the list at the end. So the
  // groups cost no more than the singletons they may be.
  std::deque<Singleton>& groups = singletons;
  std::vector<Forming> forming;
  // (forming index, path id) pairs already in `path_ids`.
  std::unordered_set<std::uint64_t> forming_paths;
  auto add_path = [&](std::uint32_t f, std::uint32_t id) {
    Forming& entry = forming[f];
    if (id == entry.last_path) return;
    entry.last_path = id;
    if (forming_paths.insert(static_cast<std::uint64_t>(f) << 32 | id).second) entry.path_ids.push_back(id);
  };
  auto add_samples = [&](std::uint32_t f, const json::Value& object) {
    Forming& entry = forming[f];
    if (entry.full == entry.pattern.sample_values.size()) return;
    for (auto& [key, texts] : entry.pattern.sample_values) {
      if (texts.size() >= kMaxSamples) continue;
      if (const json::Value* member = object.find(key)) {
        texts.push_back(subtree_sample_text(*member));
        if (texts.size() == kMaxSamples) ++entry.full;
      }
    }
  };

  {
    std::unordered_map<std::string, std::uint32_t, hash::TextHash, std::equal_to<>> path_ids;
    SignatureGrouper grouper(threshold, 0);
    std::size_t placed = 0;
    auto visit = [&](const std::string& path, const json::Value& object) {
      // Counts and path ids are 32-bit: each group costs them.
      if (++placed > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("subtree finding takes at most 2^32 - 1 objects");
      }
      auto it = path_ids.find(std::string_view(path));
      if (it == path_ids.end()) {
        it = path_ids.emplace(path, static_cast<std::uint32_t>(path_names.size())).first;
        path_names.push_back(path);
      }
      const std::uint32_t path_id = it->second;
      const std::size_t g = grouper.place(object).group;
      if (g == groups.size()) {
        groups.push_back({path_id, &object});
        return;
      }
      Singleton& group = groups[g];
      if (group.object != nullptr) {
        // The founder's keys are the group signature's fields, in order.
        const std::uint32_t f = static_cast<std::uint32_t>(forming.size());
        Forming& entry = forming.emplace_back();
        entry.pattern.signature = *SchemaSignature::from_value_with_depth(*group.object, 0);
        entry.pattern.count = 1;
        for (const json::Member& member : *group.object->as_object()) {
          entry.pattern.sample_values.push_back({std::string(member.key), {}});
        }
        add_path(f, group.path);
        add_samples(f, *group.object);
        group = {f, nullptr};
      }
      ++forming[group.path].pattern.count;
      add_path(group.path, path_id);
      add_samples(group.path, object);
    };
    walk(visit);
  }
  std::unordered_set<std::uint64_t>().swap(forming_paths);

  // Largest count first, equal counts in group order.
  std::vector<std::uint32_t> order;
  order.reserve(forming.size());
  for (const Singleton& group : groups) {
    if (group.object == nullptr) order.push_back(group.path);
  }
  std::erase_if(singletons, [](const Singleton& group) { return group.object == nullptr; });
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return forming[a].pattern.count > forming[b].pattern.count;
  });
  patterns.reserve(order.size());
  for (std::uint32_t f : order) {
    SubtreePattern& pattern = forming[f].pattern;
    for (std::uint32_t id : forming[f].path_ids) pattern.paths.push_back(path_names[id]);
    std::sort(pattern.paths.begin(), pattern.paths.end());
    patterns.push_back(std::move(pattern));
  }
}

}  // namespace morvane
