// Sample texts of JSON members: the renderer of schema clustering and the
// cut of the sample lists that the result documents show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text_list_map.h"
#include "json/value.h"

namespace morvane {

// The sample text of one member value for schema clustering: "null",
// "true"/"false", the number's JSON text, the string whole, "[...]", "{...}".
std::string sample_text(const json::Value& value);

// For each name of `fields` that the object `value` has, in list order, one
// sample text. Empty for a value that is not an object.
TextListMap extract_sample_values(const json::Value& value, const std::vector<std::string>& fields);

// The five smallest distinct texts among those offered, ascending by bytes:
// what a result document shows of a key's samples, gathered without holding
// the others.
class SmallestDistinct {
 public:
  void offer(std::string_view text);
  // sample_text(value), without copying a string that is not kept.
  void offer_sample(const json::Value& value);
  std::vector<std::string> take() && { return std::move(kept_); }

 private:
  std::vector<std::string> kept_;
};

// Each list of `samples` cut to its five smallest distinct texts, ascending
// by bytes, for the result documents.
TextListMap smallest_distinct_samples(const TextListMap& samples);

}  // namespace morvane
