// JSON text forms: strings, integers, floats, the compact and indented forms,
// and the streaming Writer.
#include "json/writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "base/numbers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane::json {
namespace {

// For each byte: 0 when it is written as is, 'u' for a \u00XX escape, or the
// letter of its short escape.
constexpr std::array<char, 256> make_escape_table() {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['"'] = '"';
  table['\\'] = '\\';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  return table;
}
constexpr std::array<char, 256> kEscape = make_escape_table();

// The end of the run of bytes from `p` on that are written as they are:
// sixteen bytes at a time (or eight, without SSE2) while none is a quote, a
// backslash or below 0x20, then byte by byte.
const char* plain_run_end(const char* p, const char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Unsigned max with 0x1F equals 0x1F only when the byte is at most 0x1F, which flags control
    // bytes without a signed compare.
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    const __m128i special = _mm_or_si128(
        control, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    // Bit k of the mask stands for byte k, so the lowest set bit is the first byte that needs an
    // escape.
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#else
  while (end - p >= 8) {
    using bytes::kOnes;
    const std::uint64_t w = bytes::load8(p);
    const std::uint64_t quote = w ^ (kOnes * '"');
    const std::uint64_t backslash = w ^ (kOnes * '\\');
    // Each term sets a byte's high bit when that byte is below 0x20, is the quote, or is the
    // backslash. A flag only ends the word loop, and the byte loop below then finds the exact
    // position, so the flags need not mark it.
    const std::uint64_t special =
        ((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash);
    if ((special & bytes::kHighBits) != 0) break;
    p += 8;
  }
#endif
  while (p < end && kEscape[static_cast<unsigned char>(*p)] == 0) ++p;
  return p;
}

// Hands `text`, quoted and escaped, to `put` in pieces.
template <class Put>
void put_escaped(std::string_view text, Put put) {
  static constexpr char kHex[] = "0123456789abcdef";
  put("\"");
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* run = p;
    p = plain_run_end(p, end);
    put(std::string_view(run, static_cast<std::size_t>(p - run)));
    if (p == end) break;
    const unsigned char c = static_cast<unsigned char>(*p++);
    const char letter = kEscape[c];
    if (letter == 'u') {
      const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      put(std::string_view(esc, 6));
    } else {
      const char esc[2] = {'\\', letter};
      put(std::string_view(esc, 2));
    }
  }
  put("\"");
}

// Writes a finite, non-zero float from its shortest round-trip digits.
// Positional for exponents lo..hi, else d.ddde+X / d.ddde-X.
template <class Float>
void write_float(std::string& out, Float x, int lo, int hi) {
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  if (x == 0) {
    // Zero keeps its sign and a ".0" so it still reads back as a float.
    out += std::signbit(x) ? "-0.0" : "0.0";
    return;
  }
  // Shortest digits in scientific form: "-d.ddde+XX" or "de-XX".
  char buf[64];
  // Scientific format with no precision gives the shortest digits that read back to the same
  // value, with one digit before any point.
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  const char* p = buf;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[20];
  int n = 0;
  // The digits are gathered without the point: for 1.2345e+03, digits is "12345" and n is 5.
  digits[n++] = *p++;
  if (*p == '.') {
    ++p;
    while (*p != 'e') digits[n++] = *p++;
  }
  ++p;  // 'e'
  const bool negative_exponent = *p == '-';
  ++p;  // sign
  int e = 0;
  // Parses the exponent digits up to the end of the to_chars text. The sign was already consumed,
  // so e+03 gives 3.
  std::from_chars(p, res.ptr, e);
  if (negative_exponent) e = -e;

  // Outside lo..hi the scientific form is kept, with its exponent unpadded: a double of 1e20 gives
  // 1e+20.
  if (e < lo || e > hi) {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits + 1, n - 1);
    }
    out += e < 0 ? "e-" : "e+";
    write_i64(out, e < 0 ? -e : e);
  } else if (e >= n - 1) {
    out.append(digits, n);
    out.append(e - n + 1, '0');
    out += ".0";
  } else if (e >= 0) {
    out.append(digits, e + 1);
    out += '.';
    out.append(digits + e + 1, n - e - 1);
  } else {
    out += "0.";
    out.append(-e - 1, '0');
    out.append(digits, n);
  }
}

}  // namespace

void write_string(std::string& out, std::string_view text) {
  put_escaped(text, [&out](std::string_view piece) { out.append(piece); });
}

void write_u64(std::string& out, std::uint64_t n) { append_u64(out, n); }

void write_i64(std::string& out, std::int64_t n) { append_i64(out, n); }

// Doubles stay positional for exponents -5 to 15, and floats below for -6 to 12.
void write_f64(std::string& out, double x) { write_float(out, x, -5, 15); }

void write_f32(std::string& out, float x) { write_float(out, x, -6, 12); }

// Members are written in their stored order, and nested values recurse with no whitespace between
// tokens.
void write_compact(std::string& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Bool: out += *value.as_bool() ? "true" : "false"; break;
    case Value::Kind::U64: write_u64(out, *value.as_u64()); break;
    case Value::Kind::I64: write_i64(out, *value.as_i64()); break;
    case Value::Kind::F64: write_f64(out, *value.as_f64()); break;
    case Value::Kind::String: write_string(out, *value.as_string()); break;
    case Value::Kind::Array: {
      out += '[';
      bool first = true;
      for (const Value& element : *value.as_array()) {
        if (!first) out += ',';
        first = false;
        write_compact(out, element);
      }
      out += ']';
      break;
    }
    case Value::Kind::Object: {
      out += '{';
      bool first = true;
      for (const Member& member : *value.as_object()) {
        if (!first) out += ',';
        first = false;
        write_string(out, member.key);
        out += ':';
        write_compact(out, member.value);
      }
      out += '}';
      break;
    }
  }
}

std::string to_compact(const Value& value) {
  std::string out;
  write_compact(out, value);
  return out;
}

std::string to_indented(const Value& value) {
  std::string out;
  // The writer flushes its buffer when the top-level value completes, so out is whole once value
  // returns.
  Writer writer(out, true);
  writer.value(value);
  return out;
}

// ---- Writer ---------------------------------------------------------------

void Writer::put_long(std::string_view text) {
  // Flushing first keeps the text in order, because whatever is buffered must reach the string
  // before this piece.
  flush();
  // After the flush the buffer is empty, so a piece up to kBuffer fits and stays buffered. A
  // longer piece goes straight to the string.
  if (text.size() <= kBuffer) {
    std::memcpy(buffer_, text.data(), text.size());
    used_ = text.size();
  } else {
    out_.append(text);
  }
}

void Writer::flush() {
  out_.append(buffer_, used_);
  used_ = 0;
}

void Writer::put_string(std::string_view text) {
  put_escaped(text, [this](std::string_view piece) { put(piece); });
}

void Writer::put_line_break(std::size_t indent) {
  // In one piece for the depths that reports have.
  static constexpr std::string_view kBreak =
      "\n                                                                "
      "                                                                ";
  // An indent shorter than kBreak's run of spaces takes one piece. A deeper one gets the newline
  // and then the spaces in runs no longer than that.
  if (indent < kBreak.size()) {
    put(kBreak.substr(0, 1 + indent));
    return;
  }
  put('\n');
  for (std::size_t left = indent; left > 0;) {
    const std::size_t k = std::min(left, kBreak.size() - 1);
    put(kBreak.substr(1, k));
    left -= k;
  }
}

void Writer::key(std::string_view name) {
  assert(!counts_.empty() && !after_key_);
  // The open object's count tells whether a comma is needed, and each key adds one to it.
  if (counts_.back()++ > 0) put(',');
  newline_indent();
  put_string(name);
  put(indented_ ? ": " : ":");
  // Marks the key as pending, so the next value's before_value skips the comma and the line break.
  after_key_ = true;
}

void Writer::begin_object() {
  before_value();
  put('{');
  counts_.push_back(0);
}

void Writer::end_object() {
  assert(!counts_.empty() && !after_key_);
  const std::size_t n = counts_.back();
  counts_.pop_back();
  // counts_ is popped first, so the line break indents to the outer depth and the brace lines up
  // with its opener. An empty object stays "{}".
  if (n > 0) newline_indent();
  put('}');
  after_value();
}

void Writer::begin_array() {
  before_value();
  put('[');
  counts_.push_back(0);
}

void Writer::end_array() {
  assert(!counts_.empty());
  const std::size_t n = counts_.back();
  counts_.pop_back();
  if (n > 0) newline_indent();
  put(']');
  after_value();
}

void Writer::null() {
  before_value();
  put("null");
  after_value();
}

void Writer::boolean(bool b) {
  before_value();
  put(b ? "true" : "false");
  after_value();
}

void Writer::u64(std::uint64_t n) {
  before_value();
  char digits[20];
  // decimal_digits returns where the digits begin, and they end at the buffer's end. Twenty bytes
  // hold the largest uint64, 18446744073709551615.
  const char* begin = decimal_digits(digits + sizeof digits, n);
  put(std::string_view(begin, static_cast<std::size_t>(digits + sizeof digits - begin)));
  after_value();
}

// The forms made straight into the string are rare in a report: its buffer
// goes first.
void Writer::f64(double x) {
  before_value();
  flush();
  write_f64(out_, x);
  after_value();
}

void Writer::f32(float x) {
  before_value();
  flush();
  write_f32(out_, x);
  after_value();
}

void Writer::string(std::string_view text) {
  before_value();
  put_string(text);
  after_value();
}

void Writer::value(const Value& value) {
  // Indented output recurses through the writer so containers get line breaks. In compact mode,
  // and for scalars, write_compact writes the value whole after a flush.
  if (indented_) {
    if (const auto array = value.as_array()) {
      begin_array();
      for (const Value& element : *array) this->value(element);
      end_array();
      return;
    }
    if (const auto object = value.as_object()) {
      begin_object();
      for (const Member& member : *object) {
        key(member.key);
        this->value(member.value);
      }
      end_object();
      return;
    }
  }
  before_value();
  flush();
  write_compact(out_, value);
  after_value();
}

}  // namespace morvane::json
