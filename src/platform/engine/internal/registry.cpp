/*
 * Keeps the engine's component types, settings hooks, class values and class queries in tables by
 * name. Registration refuses a repeated name with std::logic_error, while a look-up answers null
 * for an unknown one. Once the types are registered, finish gives each a prototype component,
 * which reading scenes and writing the schema rely on.
 */
#include "platform/engine/registry.hpp"

#include <algorithm>
#include <cstdio>

namespace gv {

// %g keeps six significant digits and drops trailing zeros: 0.50 becomes "0.5" and 1234567 becomes
// "1.23457e+06".
std::string detail::number_text(double d) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", d);
  return text;
}

namespace {
// A linear search returning a pointer into the vector itself, so adding to that vector can leave
// the result dangling.
template <class Desc>
const Desc* named(const std::vector<Desc>& all, std::string_view n) {
  auto it = std::find_if(all.begin(), all.end(), [&](const Desc& d) { return d.name == n; });
  return it == all.end() ? nullptr : &*it;
}
}  // namespace

const FieldDesc* TypeInfo::field(std::string_view n) const { return named(fields, n); }
const RoutineDesc* TypeInfo::routine(std::string_view n) const { return named(routines, n); }
const QueryDesc* TypeInfo::query(std::string_view n) const { return named(queries, n); }

void detail::refuse_repeat(const TypeInfo& type, const char* what, const char* name) {
  throw std::logic_error("component type \"" + type.name + "\": " + what + " \"" + name + "\" registered twice");
}

TypeInfo& Registry::insert(const std::string& name) {
  // The map holds the TypeInfo through a unique_ptr, so the reference returned stays good while
  // other types are added. A repeated name throws and leaves the first entry as it was.
  auto [it, fresh] = types_.emplace(name, std::make_unique<TypeInfo>());
  if (!fresh) throw std::logic_error("component type \"" + name + "\" registered twice");
  it->second->name = name;
  return *it->second;
}

namespace {
// The registry's tables by name: one entry a name, and a second one refused.
template <class Map, class Value>
void add_unique(Map& table, const std::string& name, Value value, const char* what) {
  // emplace does not overwrite, so the first registration survives a refused second one.
  if (!table.emplace(name, std::move(value)).second)
    throw std::logic_error(std::string(what) + " \"" + name + "\" registered twice");
}
template <class Map>
const typename Map::mapped_type* find_named(const Map& table, std::string_view name) {
  const auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}
template <class Map>
std::vector<std::string> names_of(const Map& table) {
  std::vector<std::string> out;
  for (const auto& entry : table) out.push_back(entry.first);
  return out;
}
}  // namespace

void Registry::add_settings(const std::string& name, SettingsHook hook) {
  add_unique(settings_, name, std::move(hook), "settings");
}
const Registry::SettingsHook* Registry::settings_hook(std::string_view name) const {
  return find_named(settings_, name);
}
std::vector<std::string> Registry::settings_names() const { return names_of(settings_); }

void Registry::add_class_value(const std::string& name, ClassValue read) {
  add_unique(class_values_, name, std::move(read), "class value");
}
const Registry::ClassValue* Registry::class_value(std::string_view name) const {
  return find_named(class_values_, name);
}
std::vector<std::string> Registry::class_value_names() const { return names_of(class_values_); }

void Registry::add_class_query(const std::string& name, ClassQuery ask) {
  add_unique(class_queries_, name, std::move(ask), "class query");
}
const Registry::ClassQuery* Registry::class_query(std::string_view name) const {
  return find_named(class_queries_, name);
}

std::vector<std::string> Registry::type_names() const { return names_of(types_); }

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::unique_ptr<Component> Registry::make(const TypeInfo& type) const { return type.make(); }

// The pointers are borrowed: the registry keeps ownership of each TypeInfo.
std::vector<const TypeInfo*> Registry::types() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, t] : types_) out.push_back(t.get());
  return out;
}

// Types that already have a prototype are skipped, so a second call only fills in types added
// since the first. Code that dereferences prototype, such as scene_schema, needs this to have run.
void Registry::finish() {
  for (auto& [name, t] : types_)
    if (!t->prototype) t->prototype = t->make();
}

}  // namespace gv
