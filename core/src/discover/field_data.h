// The kinds of value that discovery tells apart, and FieldData, which counts
// them and keeps the samples of one field while the input is walked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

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

// A set of value types, bit t for ValueType t.
using TypeSet = std::uint16_t;
inline constexpr TypeSet type_bit(ValueType type) { return static_cast<TypeSet>(1u << static_cast<unsigned>(type)); }

// The samples of a field: its first distinct texts, at most MAX_SAMPLES, in
// the order seen. They are packed in one string, each as its length in four
// bytes and then its bytes, so that a field of one short sample (up to 11
// bytes) holds no allocation: a long line makes a field per word.
class SampleList {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    iterator() = default;
    explicit iterator(const char* at) : at_(at) {}
    std::string_view operator*() const { return {at_ + LENGTH_BYTES, length_at(at_)}; }
    iterator& operator++() {
      at_ += LENGTH_BYTES + length_at(at_);
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator&) const = default;

   private:
    const char* at_ = nullptr;
  };

  iterator begin() const { return iterator(packed_.data()); }
  iterator end() const { return iterator(packed_.data() + packed_.size()); }
  bool empty() const { return packed_.empty(); }
  std::size_t size() const;
  bool contains(std::string_view text) const {
    const char* const end = packed_.data() + packed_.size();
    for (const char* p = packed_.data(); p != end;) {
      const std::size_t n = length_at(p);
      if (n == text.size() && std::memcmp(p + LENGTH_BYTES, text.data(), n) == 0) return true;
      p += LENGTH_BYTES + n;
    }
    return false;
  }
  void push_back(std::string_view text);

 private:
  static constexpr std::size_t LENGTH_BYTES = 4;
  static std::size_t length_at(const char* at) {
    std::uint32_t n;
    std::memcpy(&n, at, LENGTH_BYTES);
    return n;
  }
  std::string packed_;
};

// The observations of one field while the input is walked.
struct FieldData {
  SampleList samples;
  // Observations by type.
  std::array<std::uint64_t, VALUE_TYPE_COUNT> type_counts{};

  // Inline, as the slot walk calls it for every word of a log.
  void record(ValueType type, std::string_view sample) {
    record_type(type);
    if (distinct_.size() == 0) {
      add_while_one_value(sample);
    } else if (takes_samples() && distinct_.insert(sample)) {
      keep_sample(sample);
    }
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
  // that is its own sample is looked up in the distinct values by a key
  // read from that buffer.
  void record_text(ValueType type, std::string_view text, std::string& scratch, const char* end) {
    if (distinct_.size() == 0 || !takes_samples() || text.size() > MAX_SAMPLE_CHARS) {
      record_text(type, text, scratch);
      return;
    }
    record_type(type);
    if (distinct_.insert(distinct_.key(text, end))) keep_sample(text);
  }

  // False once the distinct values are full: a sample then changes nothing,
  // so callers may skip making one and call record_type.
  bool takes_samples() const { return distinct_.size() < MAX_DISTINCT_VALUES; }
  void record_type(ValueType type) { ++type_counts[static_cast<std::size_t>(type)]; }
  // Observations of any type.
  std::uint64_t count() const {
    std::uint64_t n = 0;
    for (const std::uint64_t c : type_counts) n += c;
    return n;
  }
  // The types observed.
  TypeSet types() const {
    TypeSet set = 0;
    for (std::size_t t = 0; t < VALUE_TYPE_COUNT; ++t)
      if (type_counts[t] > 0) set |= type_bit(static_cast<ValueType>(t));
    return set;
  }
  // Distinct sample texts, at most MAX_DISTINCT_VALUES.
  std::size_t cardinality() const { return distinct_.size() > 0 ? distinct_.size() : samples.size(); }

 private:
  // Adds a text while the field has at most one value, its sample: a first
  // text, or a second, which makes the table of distinct values.
  void add_while_one_value(std::string_view sample);
  // Keeps a text just added to the distinct values among the samples: the
  // samples are the first distinct texts.
  void keep_sample(std::string_view sample) {
    if (distinct_.size() <= MAX_SAMPLES) samples.push_back(sample);
  }

  // The distinct values once a second one is seen. Until then the table is
  // empty and holds no allocation, and the field's one value is its sample:
  // a long line makes a field per word, and most never see a second.
  DistinctTexts distinct_;
};

}  // namespace morvane
