#include "platform/engine/registry.hpp"

#include <algorithm>

namespace gv {

const FieldDesc* TypeInfo::field(std::string_view n) const {
  auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldDesc& f) { return f.name == n; });
  return it == fields.end() ? nullptr : &*it;
}

const RoutineDesc* TypeInfo::routine(std::string_view n) const {
  auto it = std::find_if(routines.begin(), routines.end(), [&](const RoutineDesc& r) { return r.name == n; });
  return it == routines.end() ? nullptr : &*it;
}

TypeInfo& Registry::insert(const std::string& name) {
  auto [it, fresh] = types_.emplace(name, std::make_unique<TypeInfo>());
  if (!fresh) throw std::logic_error("component type \"" + name + "\" registered twice");
  it->second->name = name;
  return *it->second;
}

void Registry::add_settings(const std::string& name, SettingsHook hook) {
  if (!settings_.emplace(name, std::move(hook)).second) throw std::logic_error("settings \"" + name + "\" registered twice");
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
  for (auto& [name, t] : types_)
    if (!t->prototype) t->prototype = t->make();
}

}  // namespace gv
