// The JSON writer: text forms, whole values compact or indented, and records
// streamed as JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace morvane::json {

// Text forms shared by every report.
void write_string(std::string& out, std::string_view text);  // quoted, escaped
void write_u64(std::string& out, std::uint64_t n);
void write_i64(std::string& out, std::int64_t n);
void write_f64(std::string& out, double x);  // NaN and infinities as null
void write_f32(std::string& out, float x);

void write_compact(std::string& out, const Value& value);
std::string to_compact(const Value& value);
std::string to_indented(const Value& value);

// Streams records as JSON, indented (two spaces a level) or compact, with
// "{}" and "[]" for empty containers. The text is gathered in a buffer of
// the writer's own and reaches the string in large pieces, the last once
// the document's own value is complete: a large report then takes few
// appends, and each piece a plain copy.
class Writer {
 public:
  Writer(std::string& out, bool indented) : out_(out), indented_(indented) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);  // inside an object, before each value

  void null();
  void boolean(bool b);
  void u64(std::uint64_t n);
  void f64(double x);
  void f32(float x);
  void string(std::string_view text);
  void value(const Value& value);

 private:
  static constexpr std::size_t kBuffer = 8192;

  void before_value() {
    if (after_key_) {
      after_key_ = false;
    } else if (!counts_.empty()) {  // else the document's own value
      if (counts_.back()++ > 0) put(',');
      newline_indent();
    }
  }
  void after_value() {
    if (counts_.empty()) flush();
  }
  void newline_indent() {
    if (indented_) put_line_break(2 * counts_.size());
  }
  void put(char c) {
    if (used_ == kBuffer) flush();
    buffer_[used_++] = c;
  }
  void put(std::string_view text) {
    if (text.size() <= kBuffer - used_) {
      std::memcpy(buffer_ + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      put_long(text);
    }
  }
  void put_long(std::string_view text);
  void put_line_break(std::size_t indent);
  void put_string(std::string_view text);
  void flush();

  std::string& out_;
  bool indented_;
  // Per open container: number of items written so far.
  std::vector<std::size_t> counts_;
  bool after_key_ = false;
  std::size_t used_ = 0;
  char buffer_[kBuffer];
};

}  // namespace morvane::json
