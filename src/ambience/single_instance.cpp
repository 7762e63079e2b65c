/*
 * Keeps one table per game from registered class name to current instance: awake claims the entry
 * or gives way, on_destroy clears it, and instance reads it.
 */
#include "ambience/single_instance.hpp"

#include <map>
#include <string>

#include "platform/engine/game.hpp"
#include "platform/engine/ref.hpp"

namespace gv {

namespace {
struct Instances {
  // The transparent comparison lets find take a string_view without building a std::string.
  std::map<std::string, Ref<Component>, std::less<>> by_class;
};
}  // namespace

void PersistentSingle::awake() {
  Ref<Component>& instance = game().statics<Instances>().by_class[type_name()];
  if (!instance) {
    instance = this;
    object().keep_alive();
  } else if (instance.get() != this) {
    object().destroy();
  }
}

void PersistentSingle::on_destroy() {
  auto& by_class = game().statics<Instances>().by_class;
  // A rejected duplicate also comes through here, so the entry is cleared only when it names this
  // object; otherwise the duplicate's end would unregister the surviving instance.
  if (auto it = by_class.find(type_name()); it != by_class.end() && it->second.get() == this) it->second = nullptr;
}

Component* PersistentSingle::instance(Game& game, std::string_view class_name) {
  auto& by_class = game.statics<Instances>().by_class;
  auto it = by_class.find(class_name);
  return it == by_class.end() ? nullptr : it->second.get();
}

}  // namespace gv
