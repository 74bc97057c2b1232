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
    auto slot = std::find_if(samples.begin(), samples.end(), [&](const auto& entry) { return entry.first == name; });
    if (slot == samples.end()) slot = samples.insert(samples.end(), {name, {}});
    slot->second.push_back(sample_text(*member));
  }
  return samples;
}

TextListMap smallest_distinct_samples(const TextListMap& samples) {
  constexpr std::size_t kKept = 5;
  TextListMap out;
  out.reserve(samples.size());
  for (const auto& [key, texts] : samples) {
    // One pass keeping the smallest distinct texts seen so far, sorted.
    std::vector<std::string_view> kept;
    for (const std::string& text : texts) {
      const auto at = std::lower_bound(kept.begin(), kept.end(), std::string_view(text));
      if (at != kept.end() && *at == text) continue;
      const std::size_t position = static_cast<std::size_t>(at - kept.begin());
      if (position == kKept) continue;
      if (kept.size() == kKept) kept.pop_back();
      kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(position), text);
    }
    out.push_back({key, std::vector<std::string>(kept.begin(), kept.end())});
  }
  return out;
}

}  // namespace morvane
