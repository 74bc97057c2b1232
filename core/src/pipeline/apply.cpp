// Carrying out parsed stages over the data of one call, and grouping JSON
// values by a field.
#include "pipeline/apply.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/hash.h"
#include "json/writer.h"
#include "pipeline/numbers.h"

namespace morvane::pipeline {
namespace {

using json::Value;
using Values = std::vector<Value>;

// The text a where test and partition_by_field read from a scalar; false for
// arrays and objects. Strings are viewed in place, numbers written to `scratch`.
bool leaf_text(const Value& value, std::string& scratch, std::string_view& out) {
  switch (value.kind()) {
    case Value::Kind::Null: out = "null"; return true;
    case Value::Kind::Bool: out = *value.as_bool() ? "true" : "false"; return true;
    case Value::Kind::U64:
      // Numbers are written into scratch and viewed there, so the view lasts only until scratch is
      // next written. Strings are viewed in place.
      scratch.clear();
      json::write_u64(scratch, *value.as_u64());
      out = scratch;
      return true;
    case Value::Kind::I64:
      scratch.clear();
      json::write_i64(scratch, *value.as_i64());
      out = scratch;
      return true;
    case Value::Kind::F64:
      scratch.clear();
      json::write_f64(scratch, *value.as_f64());
      out = scratch;
      return true;
    case Value::Kind::String: out = *value.as_string(); return true;
    case Value::Kind::Array:
    // Containers have no leaf text, so where tests fail on them and partition_by_field counts them
    // as unmatched.
    case Value::Kind::Object: return false;
  }
  return false;
}

// The where test of one stage, with its number's plain form worked out once.
struct Comparison {
  WhereOp op;
  // Held by reference, so the WhereValue must outlive the Comparison.
  const WhereValue& x;
  std::string needle;  // the text searched for by contains / starts_with / ends_with

  Comparison(WhereOp op, const WhereValue& x) : op(op), x(x) {
    if (const auto* text = std::get_if<std::string>(&x)) {
      needle = *text;
    } else {
      // A number is also kept as text, so contains, starts_with and ends_with can search a leaf
      // for it.
      needle = plain_number(std::get<double>(x));
    }
  }
};

bool compare_leaf(std::string_view leaf, const Comparison& c) {
  switch (c.op) {
    case WhereOp::Eq:
    case WhereOp::Ne: {
      bool equal;
      if (const auto* text = std::get_if<std::string>(&c.x)) {
        equal = leaf == *text;
      } else {
        // Against a number, the leaf is read as a number and compared as a double. A leaf that
        // does not read as one is unequal, so Ne holds for it.
        auto n = read_number(leaf);
        equal = n && *n == std::get<double>(c.x);
      }
      return c.op == WhereOp::Eq ? equal : !equal;
    }
    case WhereOp::Contains: return leaf.find(c.needle) != std::string_view::npos;
    case WhereOp::StartsWith: return leaf.starts_with(c.needle);
    case WhereOp::EndsWith: return leaf.ends_with(c.needle);
  }
  return false;
}

bool matches(const Value& value, const KeyPath& path, const Comparison& c, std::string& scratch) {
  const Value* at = &value;
  for (const auto& key : path) {
    at = at->find(key);
    // A missing key fails the test whatever the operator, Ne included. An empty path tests the
    // value itself.
    if (at == nullptr) return false;
  }
  std::string_view leaf;
  return leaf_text(*at, scratch, leaf) && compare_leaf(leaf, c);
}

void select_key(Values& values, const std::string& key) {
  Values out;
  for (auto& v : values) {
    // Members are moved out, and values without the key are dropped from the list.
    if (Value* member = v.find(key)) out.push_back(std::move(*member));
  }
  values = std::move(out);
}

void flatten_arrays(Values& values) {
  Values out;
  for (auto& v : values) {
    // Only arrays contribute. Any other value is dropped, and an empty array adds nothing.
    if (const auto array = v.as_array()) {
      for (auto& element : *array) out.push_back(std::move(element));
    }
  }
  values = std::move(out);
}

void select_index(Values& values, std::uint64_t index) {
  Values out;
  for (auto& v : values) {
    const auto array = v.as_array();
    // Values that are not arrays, or are too short for the index, are dropped.
    if (array && index < array->size()) out.push_back(std::move((*array)[index]));
  }
  values = std::move(out);
}

void apply_path_select(Values& values, const PathSelect& select) {
  // Each segment narrows the whole list before the next runs: for .foo[] the foo members are taken
  // first, then their arrays are flattened.
  for (const auto& segment : select.segments) {
    if (const auto* field = std::get_if<Field>(&segment)) {
      select_key(values, field->key);
    } else if (const auto* index = std::get_if<Index>(&segment)) {
      select_index(values, index->index);
    } else {
      flatten_arrays(values);
    }
  }
}

void delete_paths(Values& values, const Del& del) {
  for (auto& v : values) {
    // Each path is removed in turn from every value.
    for (const auto& path : del.paths) v = remove_at_path(std::move(v), path);
  }
}

void retain_matching(Values& values, const Where& where) {
  // One Comparison and one scratch string serve all values, and erase_if keeps the survivors in
  // their order.
  const Comparison c(where.op, where.value);
  std::string scratch;
  std::erase_if(values, [&](const Value& v) { return !matches(v, where.path, c, scratch); });
}

}  // namespace

bool matches_where(const Value& value, const KeyPath& path, WhereOp op, const WhereValue& x) {
  std::string scratch;
  return matches(value, path, Comparison(op, x), scratch);
}

Value remove_at_path(Value value, const KeyPath& path) {
  if (path.empty()) return value;
  // Walk down through objects to the one that holds the last key; every
  // other shape leaves the value as it was.
  Value* holder = &value;
  // For path a.b.c the loop follows a and then b, and stops early at the first find that gives
  // none.
  for (std::size_t i = 0; holder != nullptr && i + 1 < path.size(); ++i) holder = holder->find(path[i]);
  const json::View<json::Member> object = holder != nullptr ? holder->as_object() : json::View<json::Member>();
  if (object) {
    // The binary search relies on the object's members being ordered by key.
    auto it = std::lower_bound(object->begin(), object->end(), path.back(),
                               [](const json::Member& m, const std::string& key) { return m.key < key; });
    if (it != object->end() && it->key == path.back()) {
      // An object's members fill a block of exactly their number, so the
      // object is built again without the one removed.
      json::Object kept;
      // The key was found, so the object has at least one member and size - 1 does not wrap.
      kept.reserve(object->size() - 1);
      for (auto m = object->begin(); m != object->end(); ++m) {
        if (m != it) kept.push_back(std::move(*m));
      }
      *holder = json::Value(std::move(kept));
    }
  }
  return value;
}

FieldPartition partition_by_field(const Values& values, std::string_view field, std::size_t kept_unmatched) {
  FieldPartition out;
  // The transparent hash and equal_to<> let a string_view leaf be looked up without building a
  // string. The key is copied only for a group's first value.
  std::unordered_map<std::string, std::size_t, hash::TextHash, std::equal_to<>> group_of;  // leaf text -> group
  std::string scratch;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Value* member = values[i].find(field);
    std::string_view leaf;
    if (member == nullptr || !leaf_text(*member, scratch, leaf)) {
      if (out.unmatched.size() < kept_unmatched) out.unmatched.push_back(i);
      ++out.unmatched_count;
      continue;
    }
    auto it = group_of.find(leaf);
    if (it == group_of.end()) {
      it = group_of.emplace(std::string(leaf), out.groups.size()).first;
      out.groups.push_back({std::string(leaf), 0, {}});
    }
    KeyedGroup& group = out.groups[it->second];
    // Only the first kGroupSamples positions are recorded, while count keeps going past them. For
    // leaves a, b, a the groups are a, with count 2 at positions 0 and 2, then b with count 1.
    if (group.count < kGroupSamples) group.first_members[group.count] = i;
    ++group.count;
  }
  std::stable_sort(out.groups.begin(), out.groups.end(),
                   [](const KeyedGroup& a, const KeyedGroup& b) { return a.count > b.count; });
  return out;
}

Result<AppliedPipeline> apply_pipeline(std::vector<Stage> stages, PipelineInput input) {
  AppliedPipeline out{std::move(input), std::nullopt, Algorithm{}, std::nullopt, std::nullopt};
  // Points into out.input, so the data stages edit the values that are returned. It is null for
  // line or block input.
  auto* json_values = std::get_if<PipelineInput::JsonValues>(&out.input.data);
  for (const Stage& stage : stages) {
    if (const auto* select = std::get_if<PathSelect>(&stage)) {
      if (json_values == nullptr) {
        return Error{
            "path selection (e.g. '.foo[]') is only valid for JSON input; use --format json or omit path stages "
            "for line/block input"};
      }
      apply_path_select(json_values->values, *select);
    } else if (const auto* del = std::get_if<Del>(&stage)) {
      if (json_values == nullptr) return Error{"del() is only valid for JSON input"};
      delete_paths(json_values->values, *del);
    } else if (const auto* where = std::get_if<Where>(&stage)) {
      if (json_values == nullptr) return Error{"where() is only valid for JSON input"};
      retain_matching(json_values->values, *where);
    } else if (const auto* group_by = std::get_if<GroupBy>(&stage)) {
      out.group_by = group_by->field;
      // A group_by resets the algorithm to its default, so an algorithm stage placed before it is
      // lost and one placed after it holds.
      out.algorithm = Algorithm{};
    } else if (const auto* algorithm = std::get_if<Algorithm>(&stage)) {
      out.algorithm = *algorithm;
    } else if (const auto* top = std::get_if<Top>(&stage)) {
      // Later top and label stages overwrite earlier ones.
      out.top = top->count;
    } else if (const auto* label = std::get_if<Label>(&stage)) {
      out.label = label->field;
    }
  }
  return out;
}

}  // namespace morvane::pipeline
