/*
 * Keeps the name-keyed tables through which component types, settings hooks, class values and
 * class queries are registered and looked up. Registering a name again throws std::logic_error and
 * leaves the first entry in place, while looking up an unknown name gives null. A type's entry
 * starts with its name alone; the add templates and TypeBuilder fill in the rest, and finish then
 * makes the prototypes. The tables are ordered maps, so listings come out in name order whatever
 * the order of registration.
 */
#include "platform/engine/registry.hpp"

#include <algorithm>
#include <cstdio>

namespace gv {

std::string detail::number_text(double d) {
  // %g keeps six significant digits, so 1234567 reads 1.23457e+06; even the longest such text fits
  // the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%g", d);
  return text;
}

namespace {
// The result points into the vector, so adding another entry may leave it dangling.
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
  // The maker and the field binders keep this TypeInfo's address, so it must stay put for the
  // registry's life.
  auto [it, fresh] = types_.emplace(name, std::make_unique<TypeInfo>());
  if (!fresh) throw std::logic_error("component type \"" + name + "\" registered twice");
  it->second->name = name;
  return *it->second;
}

void Registry::add_settings(const std::string& name, SettingsHook hook) {
  if (!settings_.emplace(name, std::move(hook)).second)
    throw std::logic_error("settings \"" + name + "\" registered twice");
}

const Registry::SettingsHook* Registry::settings_hook(std::string_view name) const {
  auto it = settings_.find(name);
  return it == settings_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::settings_names() const {
  std::vector<std::string> out;
  for (const auto& [name, hook] : settings_) out.push_back(name);
  return out;
}

void Registry::add_class_value(const std::string& name, ClassValue read) {
  if (!class_values_.emplace(name, std::move(read)).second)
    throw std::logic_error("class value \"" + name + "\" registered twice");
}

// Null here means an unregistered name; a registered reader may itself return null when it holds
// no component.
const Registry::ClassValue* Registry::class_value(std::string_view name) const {
  const auto it = class_values_.find(name);
  return it == class_values_.end() ? nullptr : &it->second;
}

void Registry::add_class_query(const std::string& name, ClassQuery ask) {
  if (!class_queries_.emplace(name, std::move(ask)).second)
    throw std::logic_error("class query \"" + name + "\" registered twice");
}

const Registry::ClassQuery* Registry::class_query(std::string_view name) const {
  const auto it = class_queries_.find(name);
  return it == class_queries_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::type_names() const {
  std::vector<std::string> out;
  for (const auto& [name, type] : types_) out.push_back(name);
  return out;
}

std::vector<std::string> Registry::class_value_names() const {
  std::vector<std::string> out;
  for (const auto& [name, read] : class_values_) out.push_back(name);
  return out;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::unique_ptr<Component> Registry::make(const TypeInfo& type) const { return type.make(); }

std::vector<const TypeInfo*> Registry::types() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, t] : types_) out.push_back(t.get());
  return out;
}

void Registry::finish() {
  // A type that already has its prototype is skipped, so a repeated call fills only the gaps.
  for (auto& [name, t] : types_)
    if (!t->prototype) t->prototype = t->make();
}

}  // namespace gv
