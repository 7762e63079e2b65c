/*
 * Builds the one registry of component types on first use and returns that same object from then
 * on.
 */
#include "game/registry.hpp"

#include "platform/character/host.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

const Registry& game_registry() {
  static const Registry registry = [] {
    Registry r;
    register_parts(r);
    register_character(r);
    register_storage(r);
    register_collectibles(r);
    register_progression(r);
    register_shop(r);
    register_media(r);
    register_ambience(r);
    register_ads(r);
    register_combat(r);
    register_ui(r);
    // Runs last, once every area has added its types.
    r.finish();
    return r;
  }();
  return registry;
}

}  // namespace gv
