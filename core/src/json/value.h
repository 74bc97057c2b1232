// The JSON value of the library.
//
// Objects keep their members sorted by key in ascending byte order, with each
// key once (a repeated key keeps its last value). Numbers keep the form they
// were read in: unsigned 64-bit, signed 64-bit or double.
//
// A value takes 16 bytes: documents hold values by the million, so each holds
// an 8-byte word (a number, a text of up to eight bytes, or the address of
// one heap block of exactly its size: a longer text, an array's elements or
// an object's members), a 32-bit size and its kind. The bytes of a null value
// are all zero.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes.h"

namespace morvane::json {

struct Value;
struct Member;
// An array or object being built, before it becomes a value.
using Array = std::vector<Value>;
using Object = std::vector<Member>;  // sorted by key, keys unique
struct Null {};

// The elements of an array value or the members of an object value, or none
// when the value is of another kind: tested like a pointer, with `*` and `->`
// giving the span itself (by value, so that `for (x : *v.as_array())` holds
// no reference into a temporary).
template <class T>
class View {
 public:
  View() = default;
  explicit View(std::span<T> items) : items_(items), present_(true) {}
  explicit operator bool() const { return present_; }
  std::span<T> operator*() const { return items_; }
  const std::span<T>* operator->() const { return &items_; }

 private:
  std::span<T> items_;
  bool present_ = false;
};

// The largest size a value holds: the bytes of a text, the elements of an
// array, the members of an object.
constexpr std::size_t kMaxSize = UINT32_MAX;

[[noreturn]] void throw_too_large();

// A size held in 32 bits; larger ones throw std::length_error.
inline std::uint32_t checked_size(std::size_t size) {
  if (size > kMaxSize) throw_too_large();
  return static_cast<std::uint32_t>(size);
}

// The address of a heap copy of `text`, in a block of exactly its size.
std::uint64_t heap_text(std::string_view text);

// The first min(size, 8) bytes at `p` as one word laid out as in
// memory, the bytes beyond zero, to be stored whole: a word written a byte
// at a time and read back at once waits for each byte to reach memory, a
// stall longer than reading a short key.
inline std::uint64_t text_word(const char* p, std::size_t size) {
  const std::uint64_t word = bytes::load_up_to_8(p, size);
  return std::endian::native == std::endian::big ? __builtin_bswap64(word) : word;
}

// A text of up to eight bytes stands in a word; a longer one in a heap
// block, at the address the word holds.
constexpr std::size_t kInlineText = sizeof(std::uint64_t);
inline std::string_view stored_text(const std::uint64_t& word, std::uint32_t size) {
  return {size <= kInlineText ? reinterpret_cast<const char*>(&word) : reinterpret_cast<const char*>(word), size};
}
inline std::uint64_t store_text(std::string_view text) {
  return text.size() > kInlineText ? heap_text(text) : text_word(text.data(), text.size());
}

// A heap block holding `text` for the copies of one String: the number of
// its holders (one to begin with), then the text.
std::uint64_t shared_text(std::string_view text);

// The text of a member's key, in 16 bytes: up to fifteen bytes (most keys)
// stand in the handle itself, their number in the last byte; a longer text
// in a heap block that its copies share (keys repeat by the thousand in a
// document of like objects, and each block taken and given back costs more
// than reading the key), the handle holding its address and its size, the
// last byte marking it so.
class String {
 public:
  String() : bytes_{} {}
  String(std::string_view text) {
    if (text.size() <= kInline) {
      // Both halves are made whole and then stored, each at once; the
      // number of bytes goes in the last byte of the second.
      const std::size_t size = text.size();
      const std::uint64_t low = text_word(text.data(), size);
      const std::uint64_t high = (size > 8 ? text_word(text.data() + 8, size - 8) : 0) |
                                 std::uint64_t{size} << (std::endian::native == std::endian::little ? 56 : 0);
      std::memcpy(bytes_, &low, sizeof low);
      std::memcpy(bytes_ + sizeof low, &high, sizeof high);
    } else {
      const std::uint32_t size = checked_size(text.size());
      const std::uint64_t heap = shared_text(text);
      std::memcpy(bytes_, &heap, sizeof heap);
      std::memcpy(bytes_ + sizeof heap, &size, sizeof size);
      std::memset(bytes_ + sizeof heap + sizeof size, 0, kInline - sizeof heap - sizeof size);
      bytes_[kInline] = kHeap;
    }
  }
  String(const std::string& text) : String(std::string_view(text)) {}
  String(const char* text) : String(std::string_view(text)) {}
  String(const String& other) {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    if (bytes_[kInline] == kHeap) ++*holders();
  }
  String(String&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kInline] = 0;
  }
  String& operator=(const String& other) {
    if (this != &other) *this = String(other);
    return *this;
  }
  String& operator=(String&& other) noexcept {
    char held[sizeof bytes_];
    std::memcpy(held, bytes_, sizeof bytes_);
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    std::memcpy(other.bytes_, held, sizeof bytes_);
    return *this;
  }
  ~String() {
    if (bytes_[kInline] == kHeap && --*holders() == 0) delete[] heap();
  }

  std::string_view view() const {
    if (bytes_[kInline] != kHeap) return {bytes_, static_cast<std::size_t>(bytes_[kInline])};
    std::uint32_t size;
    std::memcpy(&size, bytes_ + sizeof(std::uint64_t), sizeof size);
    return {heap() + sizeof(std::uint32_t), size};
  }
  operator std::string_view() const { return view(); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return bytes_[kInline] == 0; }

  // The longest text a handle holds itself.
  static constexpr std::size_t kInline = 15;

  // One for each kind of text, so that none needs a conversion.
  friend bool operator==(const String& a, const String& b) { return a.view() == b.view(); }
  friend bool operator==(const String& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const String& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const String& a, const char* b) { return a.view() == b; }
  friend auto operator<=>(const String& a, const String& b) { return a.view() <=> b.view(); }
  friend auto operator<=>(const String& a, std::string_view b) { return a.view() <=> b; }
  friend auto operator<=>(const String& a, const std::string& b) { return a.view() <=> b; }
  friend auto operator<=>(const String& a, const char* b) { return a.view() <=> b; }

 private:
  static constexpr char kHeap = -1;

  char* heap() const {
    std::uint64_t word;
    std::memcpy(&word, bytes_, sizeof word);
    return reinterpret_cast<char*>(word);
  }
  std::uint32_t* holders() const { return std::launder(reinterpret_cast<std::uint32_t*>(heap())); }

  // Every constructor writes all of it, so none is written twice.
  alignas(8) char bytes_[16];
};

struct Value {
  enum class Kind : std::uint8_t { Null, Bool, U64, I64, F64, String, Array, Object };

  Value() = default;
  Value(Null) {}
  Value(bool b) : word_(b), kind_(Kind::Bool) {}
  Value(std::uint64_t n) : word_(n), kind_(Kind::U64) {}
  Value(std::int64_t n);
  Value(double d);
  Value(std::string_view s) : size_(checked_size(s.size())), kind_(Kind::String) { word_ = store_text(s); }
  Value(const std::string& s) : Value(std::string_view(s)) {}
  Value(const char* s) : Value(std::string_view(s)) {}
  // The elements or members move into one block of exactly their number.
  Value(Array a);
  Value(Object o);  // sorted by key, keys unique
  // An array of `size` null elements, or an object of `size` members with
  // empty keys and null values, to be filled in place (an object's in key
  // order, each key once).
  static Value make_array(std::size_t size);
  static Value make_object(std::size_t size);

  Value(const Value& other);
  Value(Value&& other) noexcept : word_(other.word_), size_(other.size_), kind_(other.kind_) { other.clear(); }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      release();
      word_ = other.word_;
      size_ = other.size_;
      kind_ = other.kind_;
      other.clear();
    }
    return *this;
  }
  ~Value() { release(); }

  Kind kind() const { return kind_; }
  bool is_array() const { return kind_ == Kind::Array; }
  bool is_object() const { return kind_ == Kind::Object; }

  // Typed views; empty when the value is of another kind.
  std::optional<bool> as_bool() const;
  std::optional<std::uint64_t> as_u64() const;
  std::optional<std::int64_t> as_i64() const;
  std::optional<double> as_f64() const;
  std::optional<std::string_view> as_string() const;
  View<const Value> as_array() const;
  View<Value> as_array();
  View<const Member> as_object() const;
  View<Member> as_object();

  // The elements of an array, moved out into a vector; the value is left
  // null. A large array is not held twice meanwhile.
  Array take_elements() &&;

  // The member named `key` of an object (binary search), or nullptr.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);

  // Structural equality; numbers compare by form and value, NaN unequal to itself.
  bool operator==(const Value& other) const;

 private:
  // Frees what a string, array or object holds on the heap.
  void release() {
    if (kind_ >= Kind::String) release_heap();
  }
  void release_heap();
  void clear() {
    word_ = 0;
    size_ = 0;
    kind_ = Kind::Null;
  }

  std::uint64_t word_ = 0;
  std::uint32_t size_ = 0;
  Kind kind_ = Kind::Null;
};

struct Member {
  String key;
  Value value;
  bool operator==(const Member& other) const = default;
};

inline std::optional<bool> Value::as_bool() const {
  if (kind_ != Kind::Bool) return std::nullopt;
  return word_ != 0;
}

inline std::optional<std::uint64_t> Value::as_u64() const {
  if (kind_ != Kind::U64) return std::nullopt;
  return word_;
}

inline std::optional<std::int64_t> Value::as_i64() const {
  if (kind_ != Kind::I64) return std::nullopt;
  return static_cast<std::int64_t>(word_);
}

inline std::optional<double> Value::as_f64() const {
  if (kind_ != Kind::F64) return std::nullopt;
  return std::bit_cast<double>(word_);
}

inline std::optional<std::string_view> Value::as_string() const {
  if (kind_ != Kind::String) return std::nullopt;
  return stored_text(word_, size_);
}

inline View<const Value> Value::as_array() const {
  if (kind_ != Kind::Array) return {};
  return View(std::span<const Value>(reinterpret_cast<const Value*>(word_), size_));
}

inline View<Value> Value::as_array() {
  if (kind_ != Kind::Array) return {};
  return View(std::span<Value>(reinterpret_cast<Value*>(word_), size_));
}

inline View<const Member> Value::as_object() const {
  if (kind_ != Kind::Object) return {};
  return View(std::span<const Member>(reinterpret_cast<const Member*>(word_), size_));
}

inline View<Member> Value::as_object() {
  if (kind_ != Kind::Object) return {};
  return View(std::span<Member>(reinterpret_cast<Member*>(word_), size_));
}

// Inserts or replaces `key` in a sorted object, keeping the order.
void set_member(Object& object, std::string_view key, Value value);

}  // namespace morvane::json
