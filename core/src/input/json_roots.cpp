#include "input/json_roots.h"

#include <algorithm>

#include "json/reader.h"

namespace morvane {

bool is_json_map(std::string_view text) {
  const Result<json::Value> document = json::parse(text);
  if (!document) return false;
  const json::Object* object = document.value().as_object();
  if (object == nullptr || object->size() < 2) return false;
  const auto objects =
      std::count_if(object->begin(), object->end(), [](const json::Member& m) { return m.value.is_object(); });
  return static_cast<double>(objects) / static_cast<double>(object->size()) > 0.5;
}

Result<std::pair<std::vector<json::Value>, std::vector<std::string>>> parse_json_map(std::string_view text) {
  Result<json::Value> document = json::parse(text);
  if (!document) return Error{"JSON parse error: " + document.error()};
  json::Object* object = document.value().as_object();
  if (object == nullptr) return Error{"Expected JSON object/map, got other type"};
  std::pair<std::vector<json::Value>, std::vector<std::string>> result;
  result.first.reserve(object->size());
  result.second.reserve(object->size());
  for (json::Member& m : *object) {
    result.first.push_back(std::move(m.value));
    result.second.push_back(std::move(m.key));
  }
  return result;
}

Result<std::vector<json::Value>> parse_json_array(std::string_view text) {
  Result<json::Value> document = json::parse(text);
  if (!document) return Error{"JSON parse error: " + document.error()};
  json::Value& value = document.value();
  if (json::Array* array = value.as_array()) return std::move(*array);
  if (value.is_object()) {
    std::vector<json::Value> one;
    one.push_back(std::move(value));
    return one;
  }
  return Error{"Expected JSON array or object, got other type"};
}

}  // namespace morvane
