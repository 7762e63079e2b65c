// Scene loads by name, index and in the background, and making a scene's objects.
#include <string_view>
#include <unordered_map>

#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

// One load is pending at a time: a later request, of either kind, replaces an earlier one.
void Game::load_scene(std::string_view name) {
  const int index = build_->index_of(name);
  if (index < 0) throw SceneLoadError("scene \"" + std::string(name) + "\" is not in the build");
  async_.reset();
  pending_scene_ = index;
}

void Game::load_scene(int build_index) {
  if (build_index < 0 || static_cast<std::size_t>(build_index) >= build_->scenes.size())
    throw SceneLoadError("build index " + std::to_string(build_index) + " is not in the build");
  async_.reset();
  pending_scene_ = build_index;
}

std::shared_ptr<const AsyncLoad> Game::load_scene_async(int build_index) {
  if (build_index < 0 || static_cast<std::size_t>(build_index) >= build_->scenes.size())
    throw SceneLoadError("build index " + std::to_string(build_index) + " is not in the build");
  pending_scene_ = -1;
  async_ = std::make_shared<AsyncLoad>();
  async_->scene_index = build_index;
  async_->frames_left = std::max(1, async_frames_);
  return async_;
}

void Game::change_scene(int index) {
  // A background load belongs to the scene it was asked in: a scene change ends it.
  async_.reset();
  pending_scene_ = -1;
  // The old scene ends: everything not kept alive is destroyed now.
  std::vector<GameObject*> doomed;
  for (const auto& o : objects_)
    if (!o->parent_ && !o->kept_alive_) doomed.push_back(o.get());
  for (GameObject* o : doomed) destroy_now(*o);
  std::erase_if(to_destroy_, [](GameObject* o) { return o->destroying_; });
  std::erase_if(objects_, [](const auto& o) { return o->destroying_; });
  scheduler_.drop_dead();
  contacts_.clear();
  calls_.clear();

  const SceneData& scene = build_->scenes[static_cast<std::size_t>(index)];
  scene_index_ = index;
  scene_name_ = scene.name;
  scenes_entered_.push_back(scene.name);
  instantiate(scene);
}

namespace {
// The scene's objects by name while its fields are read; names are views of the scene data, which
// outlives the reading.
struct SceneObjects : ReadContext {
  std::unordered_map<std::string_view, GameObject*> by_name;
  GameObject* object(const std::string& name) const override {
    auto it = by_name.find(name);
    return it == by_name.end() ? nullptr : it->second;
  }
};
}  // namespace

void Game::instantiate(const SceneData& scene) {
  // Three passes: every object, then every component, then the fields, so references can point
  // at objects listed later. Making the components in a pass of their own puts them side by
  // side in memory, which is what the per-frame passes walk.
  SceneObjects names;
  names.by_name.reserve(scene.objects.size());
  std::vector<GameObject*> made;
  made.reserve(scene.objects.size());
  for (const ObjectData& od : scene.objects) {
    GameObject* parent = od.parent >= 0 ? made[static_cast<std::size_t>(od.parent)] : nullptr;
    GameObject& o = create_object(od.name, parent);
    // Scene objects come alive together once all are made (below), not one by one.
    tag_index_set(o, false);
    o.active_in_hierarchy_ = false;
    o.tag_ = od.tag;
    o.active_self_ = od.active;
    o.transform_.set_local_position(od.position);
    o.transform_.set_local_euler_angles(od.rotation);
    o.transform_.set_local_scale(od.scale);
    o.components_.reserve(od.components.size());
    names.by_name.emplace(od.name, &o);
    made.push_back(&o);
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    GameObject& o = *made[i];
    for (const ComponentData& cd : scene.objects[i].components) make_component(o, *cd.type).enabled_ = cd.enabled;
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    const ObjectData& od = scene.objects[i];
    for (std::size_t k = 0; k < od.components.size(); ++k) {
      Component& c = *made[i]->components_[k];
      for (const auto& [key, value] : od.components[k].fields)
        if (const FieldDesc* f = c.type().field(key)) f->read(c, value, names);
      for (const FieldDesc& f : c.type().fields) f.bind(c);
    }
  }
  std::vector<GameObject*> roots;
  for (GameObject* o : made)
    if (!o->parent_) roots.push_back(o);
  hierarchy_changed(roots);
}

namespace {
// The live objects as a field's check sees them.
struct LiveObjects : CheckContext {
  const Game& game;
  explicit LiveObjects(const Game& g) : game(g) {}
  bool has_object(const std::string& name) const override { return game.find(name) != nullptr; }
  bool has_component(const std::string& name, const std::function<bool(const Component&)>& is_kind) const override {
    if (const GameObject* o = game.find(name))
      for (const auto& c : o->components())
        if (is_kind(*c)) return true;
    return false;
  }
  const AssetTable* assets() const override { return &game.assets(); }
};
struct LiveNames : ReadContext {
  const Game& game;
  explicit LiveNames(const Game& g) : game(g) {}
  GameObject* object(const std::string& name) const override { return game.find(name); }
};
}  // namespace

void Game::set_field(Component& c, const FieldDesc& f, const json& value) {
  f.check(value, LiveObjects(*this));
  f.read(c, value, LiveNames(*this));
  f.bind(c);
  refresh(c);  // a field may change whether its per-frame routine has work
}

}  // namespace gv
