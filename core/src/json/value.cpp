// Value operations of the JSON module: storage, lookup, equality and sorted
// insertion.
#include "json/value.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "base/huge_pages.h"

namespace morvane::json {
namespace {

static_assert(sizeof(Value) == 16 && sizeof(Member) == 32);

}  // namespace

std::uint64_t heap_text(std::string_view text) {
  char* block = new char[text.size()];
  std::memcpy(block, text.data(), text.size());
  return reinterpret_cast<std::uintptr_t>(block);
}

std::uint64_t shared_text(std::string_view text) {
  char* block = new char[sizeof(std::uint32_t) + text.size()];
  new (block) std::uint32_t(1);
  std::memcpy(block + sizeof(std::uint32_t), text.data(), text.size());
  return reinterpret_cast<std::uintptr_t>(block);
}

namespace {

void free_text(std::uint64_t word, std::uint32_t size) {
  if (size > kInlineText) delete[] reinterpret_cast<char*>(word);
}

// Blocks of values and members come from malloc, so that a block of null
// ones can come from calloc: the bytes of a null value or member are all
// zero, and calloc has a large block's fresh pages zero without touching
// them, so a block filled later takes its pages only as it fills.
template <class T>
T* allocate_block(std::size_t size, bool zeroed) {
  void* block = zeroed ? std::calloc(size, sizeof(T)) : std::malloc(size * sizeof(T));
  if (block == nullptr) throw std::bad_alloc();
  return static_cast<T*>(block);
}

// The word of a block of `size` null items, or 0 for none.
template <class T>
std::uint64_t null_block(std::size_t size) {
  return size == 0 ? 0 : reinterpret_cast<std::uintptr_t>(allocate_block<T>(size, true));
}

// The word of a copy of the block of `size` items at `word`; 0 for none.
template <class T>
std::uint64_t copied_block(std::uint64_t word, std::size_t size) {
  if (size == 0) return 0;
  T* items = allocate_block<T>(size, false);
  std::uninitialized_copy_n(reinterpret_cast<const T*>(word), size, items);
  return reinterpret_cast<std::uintptr_t>(items);
}

// Moves `size` values from `from` into `put`, in order, giving back the
// pages of `from` already moved: what is left there reads as null values,
// whose destruction does nothing.
template <class Put>
void move_values_out(Value* from, std::size_t size, Put put) {
  constexpr std::size_t kStep = (std::size_t{8} << 20) / sizeof(Value);
  const void* unreleased = from;
  for (std::size_t i = 0; i < size; ++i) {
    put(std::move(from[i]));
    if ((i + 1) % kStep == 0) unreleased = release_consumed_pages(unreleased, from + i + 1);
  }
}

// First member whose key is not less than `key`, in byte order.
template <class Members>
auto lower_bound_key(Members&& object, std::string_view key) {
  return std::lower_bound(object.begin(), object.end(), key,
                          [](const Member& m, std::string_view k) { return m.key.view() < k; });
}

}  // namespace

void throw_too_large() { throw std::length_error("JSON value larger than 2^32 - 1"); }

Value::Value(std::int64_t n) : word_(static_cast<std::uint64_t>(n)), kind_(Kind::I64) {}
Value::Value(double d) : word_(std::bit_cast<std::uint64_t>(d)), kind_(Kind::F64) {}

Value Value::make_array(std::size_t size) {
  Value out;
  out.size_ = checked_size(size);
  out.kind_ = Kind::Array;
  out.word_ = null_block<Value>(size);
  return out;
}

Value Value::make_object(std::size_t size) {
  Value out;
  out.size_ = checked_size(size);
  out.kind_ = Kind::Object;
  out.word_ = null_block<Member>(size);
  return out;
}

Value::Value(Array a) : Value(make_array(a.size())) {
  Value* to = reinterpret_cast<Value*>(word_);
  advise_huge_pages(to, a.size() * sizeof(Value));
  move_values_out(a.data(), a.size(), [&to](Value&& v) { *to++ = std::move(v); });
}

Value::Value(Object o) : Value(make_object(o.size())) {
  std::move(o.begin(), o.end(), reinterpret_cast<Member*>(word_));
}

Value::Value(const Value& other) : word_(other.word_), size_(other.size_), kind_(other.kind_) {
  switch (kind_) {
    case Kind::String: word_ = store_text(other.as_string().value()); break;
    case Kind::Array: word_ = copied_block<Value>(other.word_, size_); break;
    case Kind::Object: word_ = copied_block<Member>(other.word_, size_); break;
    default: break;
  }
}

Value& Value::operator=(const Value& other) {
  if (this != &other) *this = Value(other);
  return *this;
}

void Value::release_heap() {
  switch (kind_) {
    case Kind::String: free_text(word_, size_); break;
    case Kind::Array:
      if (size_ != 0) {
        Value* elements = reinterpret_cast<Value*>(word_);
        std::destroy_n(elements, size_);
        std::free(elements);
      }
      break;
    case Kind::Object:
      if (size_ != 0) {
        Member* members = reinterpret_cast<Member*>(word_);
        std::destroy_n(members, size_);
        std::free(members);
      }
      break;
    default: break;
  }
}

Array Value::take_elements() && {
  Array out;
  if (kind_ != Kind::Array) return out;
  out.reserve(size_);
  advise_huge_pages(out.data(), size_ * sizeof(Value));
  move_values_out(reinterpret_cast<Value*>(word_), size_, [&out](Value&& v) { out.push_back(std::move(v)); });
  // What is left is null values, some of them on pages given back.
  if (size_ != 0) std::free(reinterpret_cast<Value*>(word_));
  clear();
  return out;
}

const Value* Value::find(std::string_view key) const {
  const auto object = as_object();
  if (!object) return nullptr;
  auto it = lower_bound_key(*object, key);
  return it != object->end() && it->key == key ? &it->value : nullptr;
}

Value* Value::find(std::string_view key) { return const_cast<Value*>(static_cast<const Value&>(*this).find(key)); }

bool Value::operator==(const Value& other) const {
  // The kind first, so 1 (u64) differs from 1 (i64) and from 1.0; double
  // comparison keeps NaN unequal to itself.
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Null: return true;
    case Kind::Bool:
    case Kind::U64:
    case Kind::I64: return word_ == other.word_;
    case Kind::F64: return *as_f64() == *other.as_f64();
    case Kind::String: return *as_string() == *other.as_string();
    case Kind::Array: return std::ranges::equal(*as_array(), *other.as_array());
    case Kind::Object: return std::ranges::equal(*as_object(), *other.as_object());
  }
  return false;
}

void set_member(Object& object, std::string_view key, Value value) {
  auto it = lower_bound_key(object, key);
  if (it != object.end() && it->key == key) {
    it->value = std::move(value);
  } else {
    object.insert(it, Member{String(key), std::move(value)});
  }
}

}  // namespace morvane::json
