/*
 * Decides whether a JSON document is a map and turns the document into the list of values to
 * analyse, moving them out of it.
 */
#include "input/json_roots.h"

#include <algorithm>
#include <utility>

namespace morvane {

bool is_json_map(const json::Value& document) {
  const auto object = document.as_object();
  if (!object || object->size() < 2) return false;
  const auto objects =
      std::count_if(object->begin(), object->end(), [](const json::Member& m) { return m.value.is_object(); });
  // Strictly more than half: two object members of four is no map, three of four is.
  return static_cast<double>(objects) / static_cast<double>(object->size()) > 0.5;
}

Result<std::vector<json::Value>> root_values(json::Value document) {
  if (document.is_array()) return std::move(document).take_elements();
  if (is_json_map(document)) {
    std::vector<json::Value> values;
    values.reserve(document.as_object()->size());
    for (json::Member& m : *document.as_object()) values.push_back(std::move(m.value));
    return values;
  }
  if (document.is_object()) {
    std::vector<json::Value> one;
    one.push_back(std::move(document));
    return one;
  }
  // Strings, numbers, booleans and null as the root end here.
  return Error{"Expected JSON array or object, got other type"};
}

}  // namespace morvane
