/*
 * Renders member values as sample texts and cuts each key's sample list to its five smallest
 * distinct texts. extract_sample_values gives one text per listed field that an object has, and
 * smallest_distinct_samples runs each key's list through SmallestDistinct. SmallestDistinct keeps
 * a sorted vector of at most five texts, so the shown lists are built without storing every text.
 */
#include "analyses/schema_samples.h"
#include "json/writer.h"

#include <algorithm>
#include <string_view>

namespace morvane {

std::string sample_text(const json::Value& value) {
  std::string out;
  switch (value.kind()) {
    case json::Value::Kind::Null: out = "null"; break;
    case json::Value::Kind::Bool: out = *value.as_bool() ? "true" : "false"; break;
    case json::Value::Kind::U64: json::write_u64(out, *value.as_u64()); break;
    case json::Value::Kind::I64: json::write_i64(out, *value.as_i64()); break;
    case json::Value::Kind::F64: json::write_f64(out, *value.as_f64()); break;
    case json::Value::Kind::String: out = *value.as_string(); break;
    case json::Value::Kind::Array: out = "[...]"; break;
    case json::Value::Kind::Object: out = "{...}"; break;
  }
  return out;
}

TextListMap extract_sample_values(const json::Value& value, const std::vector<std::string>& fields) {
  TextListMap samples;
  if (!value.is_object()) return samples;
  for (const std::string& name : fields) {
    const json::Value* member = value.find(name);
    if (member == nullptr) continue;
    // A linear search keeps keys in first-seen order. A name listed twice in `fields` adds a
    // second text to the same entry.
    auto slot = std::find_if(samples.begin(), samples.end(), [&](const auto& entry) { return entry.first == name; });
    if (slot == samples.end()) slot = samples.insert(samples.end(), {name, {}});
    slot->second.push_back(sample_text(*member));
  }
  return samples;
}

void SmallestDistinct::offer(std::string_view text) {
  constexpr std::size_t kKept = 5;
  // Once five are kept, most texts are no smaller than the largest.
  if (kept_.size() == kKept && text >= kept_.back()) return;
  const auto at = std::lower_bound(kept_.begin(), kept_.end(), text);
  // A text that is already kept is dropped, so the list stays distinct.
  if (at != kept_.end() && *at == text) return;
  const std::ptrdiff_t position = at - kept_.begin();
  // The position is taken before the largest is dropped. The early return only lets through a text
  // below the back, so the position is below five. Example: kept {a, b, c, d, e}, offer "ab":
  // lower_bound gives 1, e is dropped and "ab" goes in at 1, giving {a, ab, b, c, d}.
  if (kept_.size() == kKept) kept_.pop_back();
  kept_.insert(kept_.begin() + position, std::string(text));
}

void SmallestDistinct::offer_sample(const json::Value& value) {
  // This matches sample_text, which renders a string whole.
  if (const auto text = value.as_string()) {
    offer(*text);
  } else {
    offer(sample_text(value));
  }
}

TextListMap smallest_distinct_samples(const TextListMap& samples) {
  TextListMap out;
  out.reserve(samples.size());
  for (const auto& [key, texts] : samples) {
    SmallestDistinct kept;
    for (const std::string& text : texts) kept.offer(text);
    // take() moves the kept vector out, and each key keeps its place from `samples`.
    out.push_back({key, std::move(kept).take()});
  }
  return out;
}

}  // namespace morvane
