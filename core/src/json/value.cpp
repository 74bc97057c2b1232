// Value operations of the JSON module: lookup, equality and sorted insertion.
#include "json/value.h"

#include <algorithm>

namespace morvane::json {
namespace {

// First member whose key is not less than `key`, in byte order.
template <class Members>
auto lower_bound_key(Members& object, std::string_view key) {
  return std::lower_bound(object.begin(), object.end(), key,
                          [](const Member& m, std::string_view k) { return std::string_view(m.key) < k; });
}

}  // namespace

const Value* Value::find(std::string_view key) const {
  const Object* object = as_object();
  if (object == nullptr) return nullptr;
  auto it = lower_bound_key(*object, key);
  return it != object->end() && it->key == key ? &it->value : nullptr;
}

Value* Value::find(std::string_view key) { return const_cast<Value*>(static_cast<const Value&>(*this).find(key)); }

bool Value::operator==(const Value& other) const {
  // Variant equality compares the alternative first, so 1 (u64) differs from
  // 1 (i64) and from 1.0; double comparison keeps NaN unequal to itself.
  return data == other.data;
}

void set_member(Object& object, std::string key, Value value) {
  auto it = lower_bound_key(object, key);
  if (it != object.end() && it->key == key) {
    it->value = std::move(value);
  } else {
    object.insert(it, Member{std::move(key), std::move(value)});
  }
}

}  // namespace morvane::json
