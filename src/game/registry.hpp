#pragma once

namespace gv {
class Registry;

// Every component type the scene files may name: the engine's parts and every game area.
const Registry& game_registry();

// Each game area's types and class-level values, as game_registry() adds them; a test registry
// may take the areas it needs.
void register_storage(Registry& r);
void register_collectibles(Registry& r);
void register_progression(Registry& r);
void register_shop(Registry& r);
void register_media(Registry& r);
void register_ambience(Registry& r);
void register_ads(Registry& r);
void register_combat(Registry& r);
void register_ui(Registry& r);
}  // namespace gv
