#include "discover/field_table.h"

#include <limits>
#include <unordered_map>
#include <variant>

#include "base/hash.h"
#include "base/text.h"
#include "json/writer.h"

namespace morvane {

namespace {

constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// One position in the shape of the document: an object member or the
// elements of an array. Several nodes can share a path (a key "a.b" and the
// nested keys a and b); they share its observations and element total. A
// node keeps only its own step of the path; whole paths are made for the
// nodes that need one (leaves and array elements), so deep nesting under
// long keys does not store every prefix again at every level.
struct JsonFieldTable::Node {
  std::uint32_t parent = NONE;
  std::string step;  // "." and the key, "[*]", or the root's whole path
  // Members in the order first seen: consecutive objects of one shape find
  // their i-th key at position i without hashing.
  std::vector<std::pair<std::string, std::uint32_t>> members;
  std::unordered_map<std::string, std::uint32_t, hash::TextHash, std::equal_to<>> member_index;
  std::uint32_t elements = NONE;   // the node of this array's elements
  std::uint32_t data = NONE;       // index into data_
  std::uint64_t* total = nullptr;  // element total, for an elements node
  // The nearest elements node at or above this one, and whether every key
  // from the root down to this node is one identifier of the pipeline
  // language, so that a path selection can name it.
  std::uint32_t array = NONE;
  bool nameable = true;
  bool listed = false;  // an elements node already in the table's leaf arrays
};

JsonFieldTable::JsonFieldTable() = default;
JsonFieldTable::~JsonFieldTable() = default;

struct JsonFieldTable::Walk {
  JsonFieldTable& table;
  std::string scratch;

  std::uint32_t add_node(std::uint32_t parent, std::string step) {
    Node& n = table.nodes_.emplace_back();
    n.parent = parent;
    n.step = std::move(step);
    return static_cast<std::uint32_t>(table.nodes_.size() - 1);
  }

  std::string path_of(std::uint32_t node) const {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t n = node; n != NONE; n = table.nodes_[n].parent) chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += table.nodes_[*it].step;
    return path;
  }

  std::uint32_t member(std::uint32_t node, std::size_t position, std::string_view key) {
    {
      Node& n = table.nodes_[node];
      if (position < n.members.size() && n.members[position].first == key) return n.members[position].second;
      if (auto it = n.member_index.find(key); it != n.member_index.end()) return it->second;
    }
    const std::uint32_t child = add_node(node, std::string(".").append(key));
    table.nodes_[child].array = table.nodes_[node].array;
    table.nodes_[child].nameable = table.nodes_[node].nameable && text::is_identifier(key);
    Node& n = table.nodes_[node];
    n.members.emplace_back(key, child);
    n.member_index.emplace(key, child);
    return child;
  }

  std::uint32_t elements(std::uint32_t node) {
    if (table.nodes_[node].elements != NONE) return table.nodes_[node].elements;
    const std::uint32_t child = add_node(node, "[*]");
    table.nodes_[child].total = &table.totals_.try_emplace(path_of(child), 0).first->second;
    table.nodes_[child].array = child;
    table.nodes_[child].nameable = table.nodes_[node].nameable;
    table.nodes_[node].elements = child;
    return child;
  }

  FieldData& data(std::uint32_t node) {
    if (table.nodes_[node].data == NONE) {
      auto [it, fresh] = table.data_by_path_.try_emplace(path_of(node), table.data_.size());
      if (fresh) table.data_.emplace_back();
      table.nodes_[node].data = static_cast<std::uint32_t>(it->second);
      const std::uint32_t array = table.nodes_[node].array;
      if (array != NONE && !table.nodes_[array].listed) {
        table.nodes_[array].listed = true;
        table.leaf_arrays_[path_of(array)] |= table.nodes_[array].nameable;
      }
    }
    return table.data_[table.nodes_[node].data];
  }

  void visit(const json::Value& value, std::uint32_t node) {
    switch (value.kind()) {
      case json::Value::Kind::Object: {
        const std::span<const json::Member> object = *value.as_object();
        for (std::size_t i = 0; i < object.size(); ++i) visit(object[i].value, member(node, i, object[i].key));
        return;
      }
      case json::Value::Kind::Array: {
        const std::span<const json::Value> array = *value.as_array();
        const std::uint32_t child = elements(node);
        *table.nodes_[child].total += array.size();
        for (const json::Value& element : array) visit(element, child);
        return;
      }
      case json::Value::Kind::Null: data(node).record(ValueType::Null, "null"); return;
      case json::Value::Kind::Bool: data(node).record(ValueType::Boolean, *value.as_bool() ? "true" : "false"); return;
      case json::Value::Kind::String: data(node).record_text(ValueType::String, *value.as_string(), scratch); return;
      case json::Value::Kind::U64:
      case json::Value::Kind::I64:
      case json::Value::Kind::F64: {
        FieldData& d = data(node);
        if (!d.takes_samples()) {
          d.record_type(ValueType::Number);
          return;
        }
        scratch.clear();
        json::write_compact(scratch, value);
        d.record(ValueType::Number, scratch);
        return;
      }
    }
  }
};

void collect_leaf_fields(const json::Value& value, std::string_view path, JsonFieldTable& table) {
  JsonFieldTable::Walk walk{table, {}};
  walk.visit(value, walk.add_node(NONE, std::string(path)));
}

std::vector<std::pair<std::string, FieldData*>> JsonFieldTable::fields() {
  std::vector<std::pair<std::string, FieldData*>> out;
  out.reserve(data_by_path_.size());
  for (const auto& [path, index] : data_by_path_) out.emplace_back(path, &data_[index]);
  return out;
}

}  // namespace morvane
