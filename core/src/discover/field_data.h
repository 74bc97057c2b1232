// The kinds of value that discovery tells apart, and FieldData, which counts
// them and keeps the samples of one field while the input is walked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "discover/distinct_texts.h"

namespace morvane {

// Distinct sample texts counted per field, at most.
inline constexpr std::size_t MAX_DISTINCT_VALUES = 10000;
// Sample texts kept per field.
inline constexpr std::size_t MAX_SAMPLES = 5;
// A sample longer than this many characters is cut and given "…".
inline constexpr std::size_t MAX_SAMPLE_CHARS = 100;

// The kinds of observed value, in ascending byte order of their names.
enum class ValueType : std::uint8_t {
  Boolean,
  Duration,
  Identifier,
  IpAddress,
  Literal,
  Null,
  Number,
  String,
  Timestamp,
};
inline constexpr std::size_t VALUE_TYPE_COUNT = 9;

// "boolean", "duration", "identifier", "ip_address", "literal", "null",
// "number", "string" or "timestamp".
std::string_view type_name(ValueType type);

// The sample text of a string or word: whole up to 100 characters, otherwise
// the first 100 and "…".
std::string_view sample_text(std::string_view text, std::string& scratch);

// The observations of one field while the input is walked.
struct FieldData {
  std::vector<std::string> samples;
  // Observations by type.
  std::array<std::uint64_t, VALUE_TYPE_COUNT> type_counts{};
  DistinctTexts distinct_values;

  // Inline, as the slot walk calls it for every word of a log.
  void record(ValueType type, std::string_view sample) {
    record_type(type);
    // The samples are the first distinct texts: a text is new to them exactly
    // when it is new to the distinct values, which stop growing only once far
    // more than MAX_SAMPLES texts were seen.
    if (takes_samples() && distinct_values.insert(sample)) keep_sample(sample);
  }
  // Records a string or word; its sample (sample_text of `text`, made in
  // `scratch`) is made only while samples are taken.
  void record_text(ValueType type, std::string_view text, std::string& scratch) {
    if (takes_samples()) {
      // Most texts are their own sample (see sample_text).
      record(type, text.size() <= MAX_SAMPLE_CHARS ? text : sample_text(text, scratch));
    } else {
      record_type(type);
    }
  }
  // record_text for a text that lies in a buffer ending at `end`: a text
  // that is its own sample is looked up by a key read from that buffer.
  void record_text(ValueType type, std::string_view text, std::string& scratch, const char* end) {
    if (!takes_samples() || text.size() > MAX_SAMPLE_CHARS) {
      record_text(type, text, scratch);
      return;
    }
    record_type(type);
    if (distinct_values.insert(distinct_values.key(text, end))) keep_sample(text);
  }

  // False once the distinct values are full: a sample then changes nothing,
  // so callers may skip making one and call record_type.
  bool takes_samples() const { return distinct_values.size() < MAX_DISTINCT_VALUES; }
  void record_type(ValueType type) { ++type_counts[static_cast<std::size_t>(type)]; }
  // Observations of any type.
  std::uint64_t count() const {
    std::uint64_t n = 0;
    for (const std::uint64_t c : type_counts) n += c;
    return n;
  }

 private:
  // Keeps a sample that is new to the distinct values.
  void keep_sample(std::string_view sample) {
    if (samples.size() < MAX_SAMPLES) samples.emplace_back(sample);
  }
};

}  // namespace morvane
