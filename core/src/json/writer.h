// The JSON writer: text forms, whole values compact or indented, and records
// streamed as JSON.
#pragma once

#include <cstddef>
#include <cstdint>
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
// "{}" and "[]" for empty containers.
class Writer {
 public:
  Writer(std::string& out, bool indented) : out_(out), indented_(indented) {}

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
  void before_value();
  void newline_indent();

  std::string& out_;
  bool indented_;
  // Per open container: number of items written so far.
  std::vector<std::size_t> counts_;
  bool after_key_ = false;
};

}  // namespace morvane::json
