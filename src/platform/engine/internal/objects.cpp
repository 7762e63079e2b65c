// Objects and their hierarchy: creation, components, activation, tags, lifecycle membership
// and destruction.
#include <algorithm>
#include <atomic>

#include "platform/engine/game.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

const std::string& Collider2D::tag() const { return object.tag(); }

const std::string& Component::type_name() const { return type_->name; }
void Component::set_enabled(bool on) { game().set_enabled(*this, on); }

GameObject::GameObject(Game& game, std::string name) : game_(game), name_(std::move(name)) {}
GameObject::~GameObject() = default;
void GameObject::set_tag(std::string tag) { game_.set_tag(*this, std::move(tag)); }
void GameObject::set_active(bool active) { game_.set_active(*this, active); }
void GameObject::destroy() { game_.mark_destroy(*this); }
void GameObject::keep_alive() { game_.keep_alive(*this); }
bool GameObject::kept_alive() const { return kept_alive_; }
// Looks in attachment order, so of two components with one type name the first attached is found.
// Null means none; callers such as Button::press test for it.
Component* GameObject::component_named(std::string_view type_name) const {
  for (const auto& c : components_)
    if (c->type_name() == type_name) return c.get();
  return nullptr;
}

// The game's list owns the object, while the parent, the handle table and the tag index hold plain
// pointers to it. A null parent makes a root.
GameObject& Game::create_object(std::string name, GameObject* parent) {
  auto o = std::make_unique<GameObject>(*this, std::move(name));
  o->handle_ = tables_.objects.insert(o.get());
  o->parent_ = parent;
  if (parent) parent->children_.push_back(o.get());
  objects_.push_back(std::move(o));
  // Made at run time, an object is at once as active as its parent.
  GameObject& made = *objects_.back();
  made.active_in_hierarchy_ = !parent || parent->active_in_hierarchy_;
  // A child made below an object already marked for destruction takes the mark too, so refresh
  // never queues its components to start.
  made.doomed_ = parent && parent->doomed_;
  made.kept_alive_ = parent && parent->kept_alive_;
  tag_index_set(made, made.active_in_hierarchy_);
  structure_changed();
  return made;
}

// Makes a component with its defaults and attaches it, last, to `object`; not yet awake.
Component& Game::make_component(GameObject& object, const TypeInfo& type) {
  auto c = registry_.make(type);
  c->object_ = &object;
  c->type_ = &type;
  c->handle_ = tables_.components.insert(c.get());
  // Per-type order first (offset so negative orders sort below 0), then creation order.
  c->order_key_ = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(type.order + 0x40000000)) << 32) | creation_++;
  object.components_.push_back(std::move(c));
  structure_changed();
  return *object.components_.back();
}

const TypeInfo& Game::type_named(std::string_view type_name) const {
  const TypeInfo* t = registry_.find(type_name);
  if (!t) throw GameError("unknown component type " + std::string(type_name));
  return *t;
}

// Fields are bound before awake runs. On an inactive object the component stays asleep until
// hierarchy_changed finds the object active and calls wake.
Component& Game::add_component(GameObject& object, const TypeInfo& type) {
  Component& ref = make_component(object, type);
  for (const FieldDesc& f : type.fields) f.bind(ref);
  if (object.active_in_hierarchy()) {
    // Set before the call, so a wake caused from inside awake does not collect this component a
    // second time.
    ref.awake_ = true;
    guarded(ref, "awake", [&] { ref.awake(); });
    refresh(ref);
  }
  return ref;
}

std::vector<GameObject*> Game::objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& o : objects_) out.push_back(o.get());
  return out;
}

// Walks the whole list and returns the first match, active or not. An object that is only marked
// for destruction is still found until destroy_now reaches it.
GameObject* Game::find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name() == name && !o->destroying_) return o.get();
  return nullptr;
}

std::vector<GameObject*> Game::objects_with_tag(const std::string& tag) const {
  auto it = tags_.find(tag);
  return it == tags_.end() ? std::vector<GameObject*>{} : it->second;
}

std::size_t Game::count_with_tag(const std::string& tag) const {
  auto it = tags_.find(tag);
  return it == tags_.end() ? 0 : it->second.size();
}

// tag_slot_ is the object's place in its tag's list, or -1 when it is in none, so removal needs no
// search. The last entry fills the gap: taking A from [A, B, C] leaves [C, B], with C now in slot
// 0. The order within a tag therefore changes on removal.
void Game::tag_index_set(GameObject& o, bool member) {
  if (member == (o.tag_slot_ >= 0)) return;
  if (member) {
    auto& list = tags_[o.tag_];
    o.tag_slot_ = static_cast<std::int32_t>(list.size());
    list.push_back(&o);
  } else {
    auto& list = tags_[o.tag_];
    const auto slot = static_cast<std::size_t>(o.tag_slot_);
    list[slot] = list.back();
    list[slot]->tag_slot_ = static_cast<std::int32_t>(slot);
    list.pop_back();
    // Comes last because an object that was itself the final entry has just had its own slot
    // written back.
    o.tag_slot_ = -1;
  }
}

void Game::set_tag(GameObject& o, std::string tag) {
  const bool indexed = o.tag_slot_ >= 0;
  // Must come before the tag changes, since the index finds the list by the object's current tag.
  // An object that was not indexed stays out of the index.
  tag_index_set(o, false);
  o.tag_ = std::move(tag);
  tag_index_set(o, indexed);
}

// From one counter for the whole process, so that no two games ever show the same version.
void Game::structure_changed() {
  static std::atomic<std::uint64_t> next{0};
  structure_ = next.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Game::set_active(GameObject& o, bool active) {
  if (o.active_self_ == active) return;
  o.active_self_ = active;
  hierarchy_changed(o);
}

// Recomputes active-in-hierarchy below `root`; wakes components whose object is first active,
// then updates every component's per-phase membership.
void Game::hierarchy_changed(GameObject& root) { hierarchy_changed(std::vector<GameObject*>{&root}); }

// Parents are settled before their children, because each child reads its parent's fresh flag.
// Every object whose state flips is gathered first; callbacks run only after the walk.
void Game::hierarchy_changed(const std::vector<GameObject*>& roots) {
  std::vector<GameObject*> changed, stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    const bool now = o->active_self_ && !o->destroying_ && (!o->parent_ || o->parent_->active_in_hierarchy_);
    // An object that does not change cannot change anything below it, so its subtree is skipped.
    if (now == o->active_in_hierarchy_) continue;
    o->active_in_hierarchy_ = now;
    if (!now) ++o->epoch_;
    tag_index_set(*o, now);
    changed.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  if (!changed.empty()) structure_changed();
  // Waking comes before refresh, which counts a component as live only once it is awake. All
  // awakes of the change thus precede the enables made by the loop below.
  wake(changed);
  for (GameObject* o : changed)
    for (const auto& c : o->components_) refresh(*c);
}

void Game::wake(const std::vector<GameObject*>& objects) {
  std::vector<Component*> sleepers;
  for (GameObject* o : objects)
    if (o->active_in_hierarchy_)
      for (const auto& c : o->components_)
        if (!c->awake_) sleepers.push_back(c.get());
  // Sorted over all the objects together, so a type with a lower order wakes first even on an
  // object further down the tree.
  std::stable_sort(sleepers.begin(), sleepers.end(), [](auto* a, auto* b) { return a->order_key_ < b->order_key_; });
  for (Component* c : sleepers) {
    c->awake_ = true;
    guarded(*c, "awake", [&] { c->awake(); });
  }
}

void Game::set_enabled(Component& c, bool on) {
  if (c.enabled_ == on) return;
  c.enabled_ = on;
  structure_changed();
  refresh(c);
}

// Derives phase membership from the current flags, so it can be called again after any of them
// changes. A ticking component waits in starts_ until it has started, and only then can join the
// update and late phases.
void Game::refresh(Component& c) {
  const bool live = c.enabled_ && c.awake_ && c.object_->active_in_hierarchy_;
  const TypeInfo& t = *c.type_;
  if (t.ticks()) {
    if (!c.started_) {
      starts_.set(c, live && !c.object_->doomed_);
    } else {
      updates_.set(c, live && t.has_update && c.wants_update());
      lates_.set(c, live && t.has_late);
    }
  }
  if (live == c.live_) return;
  // Recorded before the callback, so a nested refresh compares with the new state and does not
  // repeat the same enable or disable.
  c.live_ = live;
  if (live)
    guarded(c, "enable", [&] { c.on_enable(); });
  else
    guarded(c, "disable", [&] { c.on_disable(); });
}

// The whole tree of the root is marked, so asking any object of it costs no walk up.
void Game::keep_alive(GameObject& o) {
  GameObject* root = &o;
  while (root->parent_) root = root->parent_;
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* k = stack.back();
    stack.pop_back();
    k->kept_alive_ = true;
    stack.insert(stack.end(), k->children_.begin(), k->children_.end());
  }
}

void Game::mark_destroy(GameObject& o) {
  if (o.destroying_) return;
  // Only queued here; destroy_pending does the removal. The same object may be queued twice, which
  // the destroying_ test there absorbs.
  to_destroy_.push_back(&o);
  // What has not started yet never will: an object destroyed in its awake leaves no trace.
  std::vector<GameObject*> stack{&o};
  while (!stack.empty()) {
    GameObject* d = stack.back();
    stack.pop_back();
    d->doomed_ = true;
    for (const auto& c : d->components_) refresh(*c);
    stack.insert(stack.end(), d->children_.begin(), d->children_.end());
  }
}

void Game::destroy_pending() {
  while (!to_destroy_.empty()) {
    std::vector<GameObject*> batch;
    // Callbacks may mark more objects while the batch runs. They land in the emptied queue and are
    // taken by the next round of the loop.
    batch.swap(to_destroy_);
    for (GameObject* o : batch)
      if (!o->destroying_) destroy_now(*o);  // it may have gone with its parent already
    // Objects are freed only after the whole batch, because later entries may point to objects
    // that went with a parent and are still asked for destroying_.
    std::erase_if(objects_, [](const auto& o) { return o->destroying_; });
  }
}

void Game::destroy_now(GameObject& root) {
  // Children first, then the object itself.
  std::vector<GameObject*> order, stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    o->destroying_ = true;
    for (GameObject* c : o->children_) stack.push_back(c);
  }
  structure_changed();
  // The walk lists parents before children, so reversing it puts children first. For R with
  // children A and B it gives R, B, A, and then A, B, R.
  std::reverse(order.begin(), order.end());
  for (GameObject* o : order) {
    const bool was_active = o->active_in_hierarchy_;
    // With this flag cleared, the refresh below takes a live component out of its phases and calls
    // on_disable before on_destroy.
    o->active_in_hierarchy_ = false;
    if (was_active) ++o->epoch_;
    tag_index_set(*o, false);
    for (const auto& c : o->components_) {
      refresh(*c);
      // refresh touches starts_ only for components that have not started, so membership is ended
      // here whatever the state.
      starts_.set(*c, false);
      if (c->awake_) guarded(*c, "destroy", [&] { c->on_destroy(); });
      tables_.components.erase(c->handle_);
    }
    tables_.objects.erase(o->handle_);
  }
  // A surviving parent must drop its pointer before the object is freed. A parent that is going as
  // well needs no such care.
  if (GameObject* p = root.parent_; p && !p->destroying_) std::erase(p->children_, &root);
}

}  // namespace gv
