#pragma once
// A component's field values as its scene file gives them, by field name.
//
// A component has a few fields, and a large scene has hundreds of thousands of components: a list
// sorted by name keeps each component's values in one block, where a JSON map takes a block for
// the map and one for each field. The order is the map's (names compared byte by byte), so walking
// the values meets them as walking the scene file's "fields" object would.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/codec.hpp"

namespace gv {

class FieldValues {
 public:
  using Entry = std::pair<std::string, json>;

  FieldValues() = default;
  // The members of a JSON object, moved out of it.
  static FieldValues from_object(json&& object) {
    FieldValues values;
    values.entries_.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
      values.entries_.emplace_back(it.key(), std::move(it.value()));
    return values;
  }
  json to_object() const {
    json object = json::object();
    for (const auto& [name, value] : entries_) object[name] = value;
    return object;
  }

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  const json* find(std::string_view name) const {
    const auto it = lower_bound(name);
    return it != entries_.end() && it->first == name ? &it->second : nullptr;
  }
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // The value of that name, added as null where there is none yet.
  json& operator[](std::string_view name) { return insert(name).first; }
  // Adds a null value under a name not in yet; false, with the value in already, for one that is.
  std::pair<json&, bool> insert(std::string_view name) {
    const auto it = lower_bound(name);
    if (it != entries_.end() && it->first == name) return {it->second, false};
    return {entries_.emplace(it, std::string(name), json())->second, true};
  }

  friend bool operator==(const FieldValues&, const FieldValues&) = default;

 private:
  static bool before(const Entry& e, std::string_view name) { return std::string_view(e.first) < name; }
  std::vector<Entry>::const_iterator lower_bound(std::string_view name) const {
    return std::lower_bound(entries_.begin(), entries_.end(), name, before);
  }
  std::vector<Entry>::iterator lower_bound(std::string_view name) {
    return std::lower_bound(entries_.begin(), entries_.end(), name, before);
  }

  std::vector<Entry> entries_;  // sorted by name, each name once
};

}  // namespace gv
