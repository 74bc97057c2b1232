// The JSON reader: one whole document from UTF-8 bytes.
//
// A hand-written recursive descent over the bytes. Nesting is limited to 127
// levels, so the recursion is bounded. Elements, values and keys are gathered
// on two scratch stacks shared by the whole document and moved into containers
// of exactly their size when a container closes; an object's members are
// sorted once then, by position (stably, so the last of a repeated key can be
// kept), or put in the order found for an earlier object of the same keys.
// The root array's elements, which can be as many as the input has
// bytes, are gathered apart (in a PassingList).
//
// Error positions: the line counts from 1; the column is the 1-based position,
// in characters (Unicode scalar values, an invalid byte counting as one), of
// the byte where reading stopped: the offending byte, or one past the last
// character when the text ended early.
#include "json/reader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <span>

#include "base/bytes.h"
#include "base/huge_pages.h"
#include "base/numbers.h"
#include "base/passing_list.h"
#include "base/text.h"

namespace morvane::json {
namespace {

constexpr int kMaxDepth = 127;

using bytes::kOnes;
using bytes::load8;
using text::is_ascii_digit;

// The position of the first non-zero byte of a non-zero word from load8.
int first_flagged_byte(std::uint64_t w) { return std::countr_zero(w) / 8; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A member's place in the key order: its first eight bytes, compared as one
// number in byte order, settle most comparisons without reaching the text.
struct SortKey {
  std::uint64_t prefix;
  std::size_t index;  // kDropped for a repeated key not kept
};
constexpr std::size_t kDropped = std::numeric_limits<std::size_t>::max();

// The order of an object's keys, for the keys it was found for.
struct KnownOrder {
  std::vector<String> keys;
  std::vector<SortKey> order;
  std::size_t kept = 0;  // the members of the object
};

std::uint64_t key_prefix(std::string_view key) {
  return __builtin_bswap64(bytes::load_up_to_8(key.data(), key.size()));
}

class Reader {
 public:
  Reader(std::string_view text, std::size_t max_size)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), max_size_(max_size) {}

  Result<Value> read() {
    Value value;
    skip_whitespace();
    if (!read_value(value)) return error();
    skip_whitespace();
    if (p_ != end_) {
      fail("trailing characters", p_);
      return error();
    }
    return value;
  }

 private:
  bool fail(const char* description, const char* at) {
    description_ = description;
    at_ = at;
    return false;
  }

  Error error() const {
    std::size_t line = 1;
    const char* line_start = begin_;
    for (const char* q = begin_; q < at_; ++q) {
      if (*q == '\n') {
        ++line;
        line_start = q + 1;
      }
    }
    const std::string_view before(line_start, static_cast<std::size_t>(at_ - line_start));
    std::size_t column = 1;
    for (std::size_t i = 0; i < before.size(); i += text::decode(before, i).length) ++column;
    std::string message = description_;
    message += " at line ";
    append_u64(message, line);
    message += " column ";
    append_u64(message, column);
    return Error{std::move(message)};
  }

  void skip_whitespace() {
    const char* p = p_;
    if (p == end_ || static_cast<unsigned char>(*p) > ' ') return;  // mostly none
    // Else mostly one space, after a colon, or a line break and indentation.
    if (*p == ' ' && end_ - p > 1 && static_cast<unsigned char>(p[1]) > ' ') {
      p_ = p + 1;
      return;
    }
    if (*p == '\n') ++p;
    for (;;) {
      // Indentation comes in long runs of spaces.
      while (end_ - p >= 8) {
        const std::uint64_t other = load8(p) ^ (kOnes * ' ');
        if (other != 0) {
          p += first_flagged_byte(other);
          break;
        }
        p += 8;
      }
      if (p == end_ || (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t')) break;
      ++p;
    }
    p_ = p;
  }

  // Whether the value ahead is an array or object, whose own elements and
  // members grow the scratch stacks (and may move what they hold).
  bool container_ahead() const { return p_ < end_ && (*p_ == '[' || *p_ == '{'); }

  bool read_value(Value& out) {
    if (p_ == end_) return fail("EOF while parsing a value", p_);
    switch (*p_) {
      case '"': {
        std::string_view text;
        if (!read_string(text)) return false;
        out = Value(text);
        return true;
      }
      case '[': return read_array(out);
      case '{': return read_object(out);
      case 't': out = Value(true); return read_literal("true");
      case 'f': out = Value(false); return read_literal("false");
      case 'n': return read_literal("null");
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': return read_number(out);
      default: return fail("expected value", p_);
    }
  }

  bool read_literal(std::string_view word) {
    for (std::size_t i = 1; i < word.size(); ++i) {
      if (p_ + i == end_) return fail("EOF while parsing a value", end_);
      if (p_[i] != word[i]) return fail("expected ident", p_ + i);
    }
    p_ += word.size();
    return true;
  }

  bool read_number(Value& out) {
    const char* const start = p_;
    const char* p = p_;
    const bool negative = *p == '-';
    if (negative) {
      ++p;
      if (p == end_) return fail("EOF while parsing a value", p);
      if (!is_ascii_digit(*p)) return fail("invalid number", p);
    }
    // Digits go into one u64 while they fit, for the integer forms; integer
    // digits beyond that raise the exponent, fraction digits beyond that are
    // dropped, which leaves the exponent's sign telling a float too large
    // from one too small.
    std::uint64_t mantissa = 0;
    bool full = false;
    std::int64_t exponent = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    if (*p == '0') {
      ++p;
      if (p < end_ && is_ascii_digit(*p)) return fail("invalid number", p);
    } else {
      for (; p < end_ && is_ascii_digit(*p); ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (!full && mantissa <= (kMax - d) / 10) {
          mantissa = mantissa * 10 + d;
        } else {
          full = true;
          ++exponent;
        }
      }
    }
    bool integer = true;
    if (p < end_ && *p == '.') {
      integer = false;
      ++p;
      if (p == end_) return fail("EOF while parsing a value", p);
      if (!is_ascii_digit(*p)) return fail("invalid number", p);
      for (; p < end_ && is_ascii_digit(*p); ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (!full && mantissa <= (kMax - d) / 10) {
          mantissa = mantissa * 10 + d;
          --exponent;
        } else {
          full = true;
        }
      }
    }
    if (p < end_ && (*p == 'e' || *p == 'E')) {
      integer = false;
      ++p;
      bool negative_exponent = false;
      if (p < end_ && (*p == '+' || *p == '-')) {
        negative_exponent = *p == '-';
        ++p;
      }
      if (p == end_) return fail("EOF while parsing a value", p);
      if (!is_ascii_digit(*p)) return fail("invalid number", p);
      // Beyond this size every exponent gives infinity or zero alike.
      constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;
      std::int64_t written = 0;
      for (; p < end_ && is_ascii_digit(*p); ++p) {
        if (written < kExponentCap) written = written * 10 + (*p - '0');
      }
      exponent += negative_exponent ? -written : written;
    }
    p_ = p;

    if (integer && !full) {
      if (!negative) {
        out = Value(mantissa);
        return true;
      }
      constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
      if (mantissa != 0 && mantissa <= kMinMagnitude) {
        out = Value(mantissa == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                              : -static_cast<std::int64_t>(mantissa));
        return true;
      }
    }
    // The nearest double to the whole text, which is JSON and so also what
    // from_chars reads. It refuses a value beyond the range, leaving x as it
    // was: a mantissa of at least 1 with an exponent from 0 up is too large,
    // one with a smaller exponent below the least subnormal, which is zero.
    double x;
    if (std::from_chars(start, p, x).ec == std::errc::result_out_of_range) {
      if (exponent >= 0) return fail("number out of range", p);
      x = negative ? -0.0 : 0.0;
    }
    out = Value(x);
    return true;
  }

  // Reads four hex digits after "\u" into `unit`.
  bool read_hex4(const char*& p, unsigned& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i, ++p) {
      if (p == end_) return fail("EOF while parsing a string", p);
      const int v = hex_value(*p);
      if (v < 0) return fail("invalid escape", p);
      unit = unit << 4 | static_cast<unsigned>(v);
    }
    return true;
  }

  // Reads the escape after a backslash at `p`; `p` ends after it.
  bool read_escape(const char*& p, std::string& out) {
    ++p;  // the backslash
    if (p == end_) return fail("EOF while parsing a string", p);
    char c;
    switch (*p) {
      case '"': c = '"'; break;
      case '\\': c = '\\'; break;
      case '/': c = '/'; break;
      case 'b': c = '\b'; break;
      case 'f': c = '\f'; break;
      case 'n': c = '\n'; break;
      case 'r': c = '\r'; break;
      case 't': c = '\t'; break;
      case 'u': {
        ++p;
        unsigned unit;
        if (!read_hex4(p, unit)) return false;
        char32_t cp = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("invalid unicode code point", p);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          // A leading surrogate needs a trailing one in the next escape.
          if (p == end_) return fail("EOF while parsing a string", p);
          if (*p != '\\') return fail("lone leading surrogate in hex escape", p);
          if (p + 1 == end_) return fail("EOF while parsing a string", p + 1);
          if (p[1] != 'u') return fail("unexpected end of hex escape", p + 1);
          p += 2;
          unsigned trail;
          if (!read_hex4(p, trail)) return false;
          if (trail < 0xDC00 || trail > 0xDFFF) return fail("lone leading surrogate in hex escape", p);
          cp = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
        }
        text::append_utf8(out, cp);
        return true;
      }
      default: return fail("invalid escape", p);
    }
    out += c;
    ++p;
    return true;
  }

  // The length of the UTF-8 sequence starting at `p` (a byte from 0x80),
  // or 0 when none starts there. Where four bytes remain, decoded from one
  // load, without text::decode's call: text in other scripts is made of such
  // sequences.
  std::size_t utf8_length(const char* p) const {
    if (end_ - p < 4) {
      const text::Decoded d = text::decode(std::string_view(p, static_cast<std::size_t>(end_ - p)), 0);
      return d.length == 1 ? 0 : d.length;
    }
    const std::uint64_t w = bytes::load4(p);
    const auto bits = [w](int byte, unsigned mask) { return static_cast<char32_t>(w >> (8 * byte)) & mask; };
    if ((w & 0xC0E0) == 0x80C0) return (w & 0x1E) != 0 ? 2 : 0;  // from 0xC2
    if ((w & 0xC0C0F0) == 0x8080E0) {
      const char32_t cp = bits(0, 0x0F) << 12 | bits(1, 0x3F) << 6 | bits(2, 0x3F);
      return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? 3 : 0;
    }
    if ((w & 0xC0C0C0F8) == 0x808080F0) {
      const char32_t cp = bits(0, 0x07) << 18 | bits(1, 0x3F) << 12 | bits(2, 0x3F) << 6 | bits(3, 0x3F);
      return cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0;
    }
    return 0;
  }

  // Reads the string whose opening quote is at p_ into `out`: a view of the
  // input, or for a string with escapes of buffer_, valid until the next
  // string is read.
  bool read_string(std::string_view& out) {
    const char* p = p_ + 1;
    const char* run = p;
    bool escaped = false;
    for (;;) {
      // Eight bytes at a time up to the first byte that needs a look.
      while (end_ - p >= 8) {
        const std::uint64_t w = load8(p);
        const std::uint64_t quote = w ^ (kOnes * '"');
        const std::uint64_t backslash = w ^ (kOnes * '\\');
        // The high bit of each byte below 0x20, equal to '"' or '\\', or not
        // ASCII; exact up to the first such byte.
        const std::uint64_t special =
            (((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) | w) &
            (kOnes * 0x80);
        if (special != 0) {
          p += first_flagged_byte(special);
          break;
        }
        p += 8;
      }
      if (p == end_) return fail("EOF while parsing a string", p);
      // The closing quote first: most strings stop only there.
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') {
        if (escaped) {
          buffer_.append(run, p);
          out = buffer_;
        } else {
          out = std::string_view(run, static_cast<std::size_t>(p - run));
        }
        if (out.size() > max_size_) return fail("string too long", p_);
        p_ = p + 1;
        return true;
      }
      if (c >= 0x80) {
        // Text in other scripts comes in runs of such characters.
        do {
          const std::size_t length = utf8_length(p);
          if (length == 0) return fail("invalid unicode code point", p);
          p += length;
        } while (p < end_ && static_cast<unsigned char>(*p) >= 0x80);
      } else if (c == '\\') {
        if (!escaped) {
          buffer_.clear();
          escaped = true;
        }
        buffer_.append(run, p);
        if (!read_escape(p, buffer_)) return false;
        run = p;
      } else if (c < 0x20) {
        return fail("control character (\\u0000-\\u001F) found while parsing a string", p);
      } else {
        ++p;
      }
    }
  }

  bool read_array(Value& out) {
    if (++depth_ > kMaxDepth) return fail("recursion limit exceeded", p_);
    const char* const open = p_;
    ++p_;
    skip_whitespace();
    if (p_ == end_) return fail("EOF while parsing a list", p_);
    const bool root = depth_ == 1;
    const std::size_t base = elements_.size();
    if (*p_ != ']') {
      for (;;) {
        if (root) {
          if (!read_value(root_.emplace_back())) return false;
        } else if (container_ahead()) {
          Value nested;
          if (!read_value(nested)) return false;
          elements_.push_back(std::move(nested));
        } else if (!read_value(elements_.emplace_back())) {
          return false;
        }
        skip_whitespace();
        if (p_ == end_) return fail("EOF while parsing a list", p_);
        if (*p_ == ']') break;
        if (*p_ != ',') return fail("expected `,` or `]`", p_);
        ++p_;
        skip_whitespace();
        if (p_ < end_ && *p_ == ']') return fail("trailing comma", p_);
      }
    }
    ++p_;
    const std::size_t size = root ? root_.size() : elements_.size() - base;
    if (size > max_size_) return fail("too many elements in a list", open);
    if (root) {
      out = Value::make_array(size);
      {
        const std::span<Value> elements = *out.as_array();
        advise_huge_pages(elements.data(), elements.size() * sizeof(Value));
        root_.move_all_to(elements.begin());
      }
    } else {
      auto first = elements_.begin() + static_cast<std::ptrdiff_t>(base);
      out = Value::make_array(size);
      std::move(first, elements_.end(), out.as_array()->begin());
      elements_.erase(first, elements_.end());
    }
    --depth_;
    return true;
  }

  bool read_object(Value& out) {
    if (++depth_ > kMaxDepth) return fail("recursion limit exceeded", p_);
    const char* const open = p_;
    ++p_;
    skip_whitespace();
    if (p_ == end_) return fail("EOF while parsing an object", p_);
    const std::size_t keys_base = keys_.size();
    const std::size_t values_base = elements_.size();
    if (*p_ != '}') {
      for (;;) {
        if (*p_ != '"') return fail("key must be a string", p_);
        std::string_view key;
        if (!read_string(key)) return false;
        push_key(key);
        skip_whitespace();
        if (p_ == end_) return fail("EOF while parsing an object", p_);
        if (*p_ != ':') return fail("expected `:`", p_);
        ++p_;
        skip_whitespace();
        if (container_ahead()) {
          Value nested;
          if (!read_value(nested)) return false;
          elements_.push_back(std::move(nested));
        } else if (!read_value(elements_.emplace_back())) {
          return false;
        }
        skip_whitespace();
        if (p_ == end_) return fail("EOF while parsing an object", p_);
        if (*p_ == '}') break;
        if (*p_ != ',') return fail("expected `,` or `}`", p_);
        ++p_;
        skip_whitespace();
        if (p_ == end_) return fail("EOF while parsing an object", p_);
        if (*p_ == '}') return fail("trailing comma", p_);
      }
    }
    ++p_;
    if (!close_object(out, open, keys_base, values_base)) return false;
    --depth_;
    return true;
  }

  // Puts `key` on the keys' stack; a long key met before shares the block
  // of the one last met in its slot of known_keys_.
  void push_key(std::string_view key) {
    if (key.size() <= String::kInline) {
      keys_.emplace_back(key);
      return;
    }
    if (known_keys_.empty()) known_keys_.resize(kKnownKeySlots);
    const std::uint64_t hash = bytes::mix(load8(key.data()) ^ key.size(), load8(key.data() + key.size() - 8));
    String& known = known_keys_[hash % kKnownKeySlots];
    if (known != key) known = String(key);
    keys_.push_back(known);
  }

  // The order of `n` keys not strictly ascending: their positions sorted by
  // key, all but the last of a repeated key marked kDropped. Objects of one
  // kind mostly come with their keys in one order, so the order found for
  // the keys last met in each slot (by their number and first and last keys)
  // is taken again for the same keys; a large object's, rarely met again, is
  // found each time, without holding a copy of its keys.
  const KnownOrder& key_order(const String* keys, std::size_t n) {
    KnownOrder* slot = &large_order_;
    if (n <= kKnownOrderMaxKeys) {
      if (known_orders_.empty()) known_orders_.resize(kKnownOrders);
      const std::uint64_t hash = bytes::mix(key_prefix(keys[0]) ^ n, key_prefix(keys[n - 1]));
      slot = &known_orders_[hash % kKnownOrders];
      if (slot->keys.size() == n && std::equal(keys, keys + n, slot->keys.begin())) return *slot;
      slot->keys.assign(keys, keys + n);
    }
    KnownOrder& known = *slot;
    std::vector<SortKey>& order = known.order;
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = {key_prefix(keys[i]), i};
    // Ties broken by position: the same order as a stable sort.
    std::sort(order.begin(), order.end(), [keys](const SortKey& a, const SortKey& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      const int c = keys[a.index].view().compare(keys[b.index]);
      return c < 0 || (c == 0 && a.index < b.index);
    });
    // A repeated key is kept once, the last of its run in this order.
    known.kept = n;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (order[i].prefix == order[i + 1].prefix && keys[order[i].index] == keys[order[i + 1].index]) {
        order[i].index = kDropped;
        --known.kept;
      }
    }
    return known;
  }

  // Moves the members gathered since `keys_base` and `values_base` into
  // `out`, ordered by key, keeping the last of a repeated key; or refuses
  // more members than an object holds, at its brace `open`. Only positions
  // are sorted, so each key and value moves once.
  bool close_object(Value& out, const char* open, std::size_t keys_base, std::size_t values_base) {
    String* keys = keys_.data() + keys_base;
    Value* values = elements_.data() + values_base;
    const std::size_t n = keys_.size() - keys_base;
    bool strictly_ascending = true;
    for (std::size_t i = 1; i < n && strictly_ascending; ++i) strictly_ascending = keys[i - 1] < keys[i];
    const KnownOrder* known = strictly_ascending ? nullptr : &key_order(keys, n);
    const std::size_t kept = known == nullptr ? n : known->kept;
    if (kept > max_size_) return fail("too many members in an object", open);
    out = Value::make_object(kept);
    Member* to = out.as_object()->data();
    if (known == nullptr) {
      for (std::size_t i = 0; i < n; ++i, ++to) {
        to->key = std::move(keys[i]);
        to->value = std::move(values[i]);
      }
    } else {
      for (const SortKey& k : known->order) {
        if (k.index == kDropped) continue;
        to->key = std::move(keys[k.index]);
        to->value = std::move(values[k.index]);
        ++to;
      }
    }
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(keys_base), keys_.end());
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(values_base), elements_.end());
    return true;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  std::size_t max_size_;  // of a string, array or object
  int depth_ = 0;
  // The root array's elements, as many as the input has items: gathered in
  // blocks that never move, then moved into the array of exact size block by
  // block, each freed once moved, so they are never held twice.
  PassingList<Value> root_;
  // The elements of the arrays and the values of the objects being read,
  // and the keys of those objects, in the order read: each container's own
  // stand last when it closes.
  std::vector<Value> elements_;
  std::vector<String> keys_;
  // Keys that a handle cannot hold, by a hash of their text, each slot the
  // last one met there; none until the first such key.
  static constexpr std::size_t kKnownKeySlots = 256;
  std::vector<String> known_keys_;
  // Key orders found, by a hash of their keys, each slot the last found
  // there; and the order of the last large object.
  static constexpr std::size_t kKnownOrders = 32;
  static constexpr std::size_t kKnownOrderMaxKeys = 128;
  std::vector<KnownOrder> known_orders_;
  KnownOrder large_order_;
  std::string buffer_;  // scratch of read_string
  const char* description_ = "";
  const char* at_ = nullptr;
};

}  // namespace

Result<Value> parse_with_max_size(std::string_view text, std::size_t max_size) { return Reader(text, max_size).read(); }

Result<Value> parse(std::string_view text) { return parse_with_max_size(text, kMaxSize); }

}  // namespace morvane::json
