// GCC guesses that a per-frame call through Component& lands on the empty base hook, the only
// override it can see here, and tests for that before every call; the tick lists only ever hold
// components whose type overrides the hook, so the guess is always wrong and costs about a
// fifth of a frame of 10,000 updates. Set before any include so every function here agrees.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-devirtualize-speculatively")
#endif
#include "platform/engine/game.hpp"

#include <algorithm>

#include "platform/engine/parts.hpp"

namespace gv {

// ---------------------------------------------------------------- small pieces

const std::string& Collider2D::tag() const { return object.tag(); }
bool Collider2D::has_enabled_box() const {
  const auto* box = object.get_component<BoxCollider2D>();
  return box != nullptr && box->enabled();
}

Game& Component::game() const { return object_->game(); }
const std::string& Component::type_name() const { return type_->name; }
void Component::set_enabled(bool on) { game().set_enabled(*this, on); }
// Fills the promise in before the first resume: the sequence runs inside that call, and its first
// wait reads the game from the promise, as a failure reads the owner and name.
void Component::start_sequence(const char* name, Sequence sequence) {
  if (!object_->active_in_hierarchy()) {
    // It would end at once, unseen: say so, and let the routine that asked go on.
    game().report(*this, name, GameError("cannot start a sequence on an inactive object"));
    return;
  }
  auto h = sequence.release();
  auto& p = h.promise();
  p.game = &game();
  p.owner = this;
  p.owner_object = object_->handle();
  // The object's epoch grows each time it stops being active, so this copy goes stale even if the
  // object is shown again later.
  p.epoch = object_->epoch();
  p.name = name;
  Scheduler::resume(h);
}

void Sequence::promise_type::unhandled_exception() {
  try {
    // Rethrown to get at the current exception, so that the log can name its text along with the
    // owner and the sequence.
    throw;
  } catch (const std::exception& e) {
    game->report(*owner, name, e);
  }
}

void Wait::await_suspend(Sequence::handle_type h) const {
  Game& g = *h.promise().game;
  // Hands over both clocks and the frame count as they stand now, the moment the wait begins.
  g.scheduler_.wait(h, kind, seconds, g.time(), g.real_time(), g.frame_count());
}

// Looks the handle up on each call instead of keeping a pointer, so a destroyed target gives null.
// A null game means the reference was never pointed at anything.
GameObject* RefBase::object_target() const { return game_ ? game_->object(target_) : nullptr; }
Component* RefBase::component_target() const { return game_ ? game_->component(target_) : nullptr; }
void RefBase::point_at(GameObject* o) {
  game_ = &o->game();
  target_ = o->handle();
}
void RefBase::point_at(Component* c) {
  game_ = &c->game();
  target_ = c->handle();
}
void RefBase::fail() const {
  // For field "bulb" of a Lamp on object "Hall" the message reads: Lamp.bulb on 'Hall' is not set.
  // Without an owner only the field is named.
  std::string who = owner_ ? owner_->type_name() + "." + field_ + " on '" + owner_->object().name() + "'" : field_;
  throw MissingReference(who + (game_ ? " refers to a destroyed object" : " is not set"));
}

bool Input::key_down(std::string_view key) const {
  return std::find(keys_down.begin(), keys_down.end(), key) != keys_down.end();
}
float Input::axis(std::string_view name) const {
  auto it = axes.find(name);
  // An axis not given for this frame reads as 0.
  return it == axes.end() ? 0.0f : it->second;
}

// ---------------------------------------------------------------- objects

GameObject::GameObject(Game& game, std::string name) : game_(game), name_(std::move(name)) {}
GameObject::~GameObject() = default;
void GameObject::set_tag(std::string tag) { game_.set_tag(*this, std::move(tag)); }
void GameObject::set_active(bool active) { game_.set_active(*this, active); }
void GameObject::destroy() { game_.mark_destroy(*this); }
void GameObject::keep_alive() { game_.keep_alive(*this); }
// The mark is kept on the root alone, so the answer for a child is its root's.
bool GameObject::kept_alive() const {
  const GameObject* root = this;
  while (root->parent_) root = root->parent_;
  return root->kept_alive_;
}
Component* GameObject::component_named(std::string_view type_name) const {
  for (const auto& c : components_)
    if (c->type_name() == type_name) return c.get();
  return nullptr;
}

Vec3 Transform::position() const {
  if (!owner_.parent_) return local_position_;
  const Transform& p = owner_.parent_->transform_;
  // Goes up to the root by recursion; scale plays no part. With a parent at (10,0,0) turned 180
  // degrees about z, local (1,0,0) becomes (-1,0,0) and the world position is (9,0,0).
  return p.position() + p.rotation() * local_position_;
}
void Transform::set_position(Vec3 world) {
  if (!owner_.parent_) {
    set_local_position(world);
    return;
  }
  const Transform& p = owner_.parent_->transform_;
  // Undoes position() in reverse order: first takes the parent's position off, then its rotation.
  // World (9,0,0) in the example there gives (-1,0,0), then local (1,0,0).
  set_local_position(p.rotation().inverse() * (world - p.position()));
}
Quat Transform::rotation() const {
  if (!owner_.parent_) return local_rotation_;
  return owner_.parent_->transform_.rotation() * local_rotation_;
}
void Transform::set_rotation(Quat world) {
  // World is parent times local, so the parent's inverse goes on the left; the order matters for
  // rotations.
  set_local_rotation(owner_.parent_ ? owner_.parent_->transform_.rotation().inverse() * world : world);
}

// ---------------------------------------------------------------- game

Game::Game(const Registry& registry, Build build, std::string data_path)
    : registry_(registry), build_(std::move(build)), data_(std::move(data_path)) {}

// Objects still here are freed without their on_destroy being called.
Game::~Game() {
  // Sequences go first: their frames belong to components.
  scheduler_.clear();
  objects_.clear();
}

// The lock lets other threads hand work in; it runs at the beginning of the next step, on the
// thread that steps.
void Game::post(std::function<void(Game&)> work) {
  std::lock_guard lock(posted_mutex_);
  posted_.push_back(std::move(work));
}

void Game::report(const Component& c, const char* what, const std::exception& e) {
  log_.error(c.type_name() + " on '" + c.object().name() + "', " + what + ": " + e.what());
}

void Game::run_frames(int n) {
  for (int i = 0; i < n; ++i) step();
}

// Runs one frame in a fixed order: posted work, scene change, starts, physics, contacts, calls,
// updates, due sequences, late updates, end-of-frame sequences, destruction. Input set before the
// step is readable throughout and cleared last.
void Game::step() {
  std::vector<std::function<void(Game&)>> posted;
  {
    std::lock_guard lock(posted_mutex_);
    // Taken out under the lock and run without it, so posted work may itself post; that later work
    // waits for the next frame.
    posted.swap(posted_);
  }
  time_.advance();
  log_.set_frame(time_.frame());
  for (auto& work : posted) work(*this);

  // With 3 frames left, a load asked for in an update of frame 10 counts down in frames 11 and 12
  // and changes the scene in frame 13.
  if (async_ && --async_->frames_left <= 0) {
    // The index is copied and done is set first, because change_scene lets go of async_. A caller
    // holding the shared pointer still sees done.
    const int index = async_->scene_index;
    async_->done = true;
    change_scene(index);
  } else if (pending_scene_ >= 0) {
    change_scene(std::exchange(pending_scene_, -1));
  }

  // Starts come before the update list is flushed and walked, so a component starting now also
  // gets its first update in this frame.
  run_starts();
  physics_.frame();
  deliver_contacts();
  deliver_calls();
  updates_.flush();
  updates_.for_each([](Component& c) {
    // Caught for each component, so one that fails does not keep the others from their update.
    try {
      c.update();
    } catch (const std::exception& e) {
      c.game().report(c, "update", e);
    }
  });
  scheduler_.resume_due(time(), real_time(), frame_count());
  lates_.flush();
  lates_.for_each([](Component& c) {
    // As for update: the object is only reached when the call fails.
    try {
      c.late_update();
    } catch (const std::exception& e) {
      c.game().report(c, "late update", e);
    }
  });
  scheduler_.resume_end_of_frame();
  // Destruction waits until here so that objects marked during the frame stay valid for the code
  // that still runs in it.
  destroy_pending();
  input_.keys_down.clear();
  input_.axes.clear();
}

// ---------------------------------------------------------------- scenes

// One load is pending at a time: a later request, of either kind, replaces an earlier one.
void Game::load_scene(std::string_view name) {
  const int index = build_.index_of(name);
  // Thrown before anything is changed, so a bad name leaves an earlier pending request in place.
  if (index < 0) throw SceneLoadError("scene \"" + std::string(name) + "\" is not in the build");
  async_.reset();
  pending_scene_ = index;
}

void Game::load_scene(int build_index) {
  if (build_index < 0 || static_cast<std::size_t>(build_index) >= build_.scenes.size())
    throw SceneLoadError("build index " + std::to_string(build_index) + " is not in the build");
  async_.reset();
  pending_scene_ = build_index;
}

std::shared_ptr<const AsyncLoad> Game::load_scene_async(int build_index) {
  if (build_index < 0 || static_cast<std::size_t>(build_index) >= build_.scenes.size())
    throw SceneLoadError("build index " + std::to_string(build_index) + " is not in the build");
  pending_scene_ = -1;
  async_ = std::make_shared<AsyncLoad>();
  async_->scene_index = build_index;
  // At least one frame, so the change happens inside a later countdown in step and not within this
  // call.
  async_->frames_left = std::max(1, async_frames_);
  return async_;
}

void Game::change_scene(int index) {
  // A background load belongs to the scene it was asked in: a scene change ends it.
  async_.reset();
  // Roots are gathered before any is destroyed, because on_destroy may create objects and so grow
  // the list being walked. Children need no entry, as destroy_now takes the whole tree.
  pending_scene_ = -1;
  // The old scene ends: everything not kept alive is destroyed now.
  std::vector<GameObject*> doomed;
  for (const auto& o : objects_)
    if (!o->parent_ && !o->kept_alive_) doomed.push_back(o.get());
  for (GameObject* o : doomed) destroy_now(*o);
  // Must come before the objects are freed on the next line, since the test reads each object
  // through its pointer.
  std::erase_if(to_destroy_, [](GameObject* o) { return o->destroying_; });
  std::erase_if(objects_, [](const auto& o) { return o->destroying_; });
  scheduler_.drop_dead();
  // Contacts and calls still queued are dropped, also those meant for objects kept alive.
  contacts_.clear();
  calls_.clear();

  const SceneData& scene = build_.scenes[static_cast<std::size_t>(index)];
  // Set before instantiate, so that awake routines of the new scene already see its index and
  // name.
  scene_index_ = index;
  scene_name_ = scene.name;
  scenes_entered_.push_back(scene.name);
  instantiate(scene);
}

namespace {
// Resolves references by name among the objects of the scene being made; an unknown name gives
// null.
struct SceneObjects : ReadContext {
  std::map<std::string, GameObject*, std::less<>> by_name;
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
  std::vector<GameObject*> made;
  made.reserve(scene.objects.size());
  for (const ObjectData& od : scene.objects) {
    // The parent is looked up among those already made, so a scene must list a parent before its
    // children. A negative index means a root.
    GameObject* parent = od.parent >= 0 ? made[static_cast<std::size_t>(od.parent)] : nullptr;
    GameObject& o = create_object(od.name, parent);
    // Scene objects come alive together once all are made (below), not one by one.
    tag_index_set(o, false);
    // Left inactive so that hierarchy_changed finds a difference at the end; otherwise it would
    // skip the object and wake nothing. The tag list was left above, before the tag changes, since
    // the tag selects the list.
    o.active_in_hierarchy_ = false;
    o.tag_ = od.tag;
    o.active_self_ = od.active;
    o.transform_.set_local_position(od.position);
    o.transform_.set_local_euler_angles(od.rotation);
    o.components_.reserve(od.components.size());
    // With two objects of one name, emplace keeps the first, and references lead to that one.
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
      // Components were attached in the order of the data, so index k matches on both sides.
      Component& c = *made[i]->components_[k];
      // A value whose name the type does not know is skipped. Every field is then bound, whether
      // the scene gave it a value or not.
      for (const auto& [key, value] : od.components[k].fields.items())
        if (const FieldDesc* f = c.type().field(key)) f->read(c, value, names);
      for (const FieldDesc& f : c.type().fields) f.bind(c);
    }
  }
  // All roots go in one call, so awake order is sorted over the whole scene and not tree by tree.
  std::vector<GameObject*> roots;
  for (GameObject* o : made)
    if (!o->parent_) roots.push_back(o);
  hierarchy_changed(roots);
}

// ---------------------------------------------------------------- objects and components

GameObject& Game::create_object(std::string name, GameObject* parent) {
  auto o = std::make_unique<GameObject>(*this, std::move(name));
  // The handle goes in while the object has its final address; the list holds pointers, so growing
  // it does not move the object.
  o->handle_ = objects_table_.insert(o.get());
  o->parent_ = parent;
  if (parent) parent->children_.push_back(o.get());
  objects_.push_back(std::move(o));
  // Made at run time, an object is at once as active as its parent.
  GameObject& made = *objects_.back();
  made.active_in_hierarchy_ = !parent || parent->active_in_hierarchy_;
  // An object made below one marked for destruction inherits the mark, so its components do not
  // start.
  made.doomed_ = parent && parent->doomed_;
  tag_index_set(made, made.active_in_hierarchy_);
  return made;
}

// Makes a component with its defaults and attaches it, last, to `object`; not yet awake.
Component& Game::make_component(GameObject& object, const TypeInfo& type) {
  auto c = registry_.make(type);
  c->object_ = &object;
  c->type_ = &type;
  c->handle_ = components_table_.insert(c.get());
  // Per-type order first (offset so negative orders sort below 0), then creation order.
  c->order_key_ = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(type.order + 0x40000000)) << 32) | creation_++;
  object.components_.push_back(std::move(c));
  return *object.components_.back();
}

Component& Game::add_component(GameObject& object, const TypeInfo& type) {
  Component& ref = make_component(object, type);
  for (const FieldDesc& f : type.fields) f.bind(ref);
  if (object.active_in_hierarchy()) {
    // Set before the call, so a hierarchy change made inside awake does not wake it again. On an
    // inactive object this is left to wake.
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

GameObject* Game::find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name() == name && !o->destroying_) return o.get();
  return nullptr;
}

std::vector<GameObject*> Game::objects_with_tag(const std::string& tag) const {
  auto it = tags_.find(tag);
  // Returns a copy, so the caller may retag or hide objects while walking it. Just active objects
  // are indexed, and removals can change their order.
  return it == tags_.end() ? std::vector<GameObject*>{} : it->second;
}

void Game::tag_index_set(GameObject& o, bool member) {
  if (member == (o.tag_slot_ >= 0)) return;
  if (member) {
    auto& list = tags_[o.tag_];
    o.tag_slot_ = static_cast<std::int32_t>(list.size());
    list.push_back(&o);
  } else {
    auto& list = tags_[o.tag_];
    const auto slot = static_cast<std::size_t>(o.tag_slot_);
    // Fills the gap with the last entry instead of shifting. Removing A from [A, B, C] puts C in
    // slot 0 and gives [C, B].
    list[slot] = list.back();
    list[slot]->tag_slot_ = static_cast<std::int32_t>(slot);
    list.pop_back();
    // Must come last: when the object is itself the last entry, the line above has just written
    // its slot again.
    o.tag_slot_ = -1;
  }
}

void Game::set_tag(GameObject& o, std::string tag) {
  const bool indexed = o.tag_slot_ >= 0;
  // Leaves the old tag's list while the old tag still selects it, and joins the new one only if it
  // was indexed before.
  tag_index_set(o, false);
  o.tag_ = std::move(tag);
  tag_index_set(o, indexed);
}

void Game::set_active(GameObject& o, bool active) {
  if (o.active_self_ == active) return;
  o.active_self_ = active;
  hierarchy_changed(o);
}

// Recomputes active-in-hierarchy below `root`; wakes components whose object is first active,
// then updates every component's per-phase membership.
void Game::hierarchy_changed(GameObject& root) { hierarchy_changed(std::vector<GameObject*>{&root}); }

void Game::hierarchy_changed(const std::vector<GameObject*>& roots) {
  // Pushed in reverse so they pop in listed order. A parent is handled before its children, whose
  // state depends on the parent's new one.
  std::vector<GameObject*> changed, stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    const bool now = o->active_self_ && !o->destroying_ && (!o->parent_ || o->parent_->active_in_hierarchy_);
    // An object that keeps its state cannot change anything below it, so its subtree is skipped.
    if (now == o->active_in_hierarchy_) continue;
    o->active_in_hierarchy_ = now;
    if (!now) ++o->epoch_;
    tag_index_set(*o, now);
    changed.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  // Runs after all flags are settled, and before refresh, which counts a component as live only
  // once it is awake. So the awakes of this change come before its on_enable calls.
  wake(changed);
  for (GameObject* o : changed)
    for (const auto& c : o->components_) refresh(*c);
}

void Game::wake(const std::vector<GameObject*>& objects) {
  // Collected first, because an awake may add components and grow the lists walked here.
  std::vector<Component*> sleepers;
  for (GameObject* o : objects)
    if (o->active_in_hierarchy_)
      for (const auto& c : o->components_)
        if (!c->awake_) sleepers.push_back(c.get());
  // The key holds the type's order plus 0x40000000 in its upper half, then the creation count.
  // Order -1 gives 0x3FFFFFFF and so wakes before order 0 with 0x40000000; equal orders wake as
  // created.
  std::stable_sort(sleepers.begin(), sleepers.end(), [](auto* a, auto* b) { return a->order_key_ < b->order_key_; });
  for (Component* c : sleepers) {
    c->awake_ = true;
    guarded(*c, "awake", [&] { c->awake(); });
  }
}

void Game::set_enabled(Component& c, bool on) {
  if (c.enabled_ == on) return;
  c.enabled_ = on;
  refresh(c);
}

// Derives the phase lists and the live state from the flags, so call it after changing any of
// them. Repeating it without a change fires no hook.
void Game::refresh(Component& c) {
  const bool live = c.enabled_ && c.awake_ && c.object_->active_in_hierarchy_;
  const TypeInfo& t = *c.type_;
  if (t.ticks()) {
    // Until started, a component belongs in the start list alone; afterwards in the lists of the
    // hooks its type has. Objects marked for destruction are kept out of the start list.
    if (!c.started_) {
      starts_.set(c, live && !c.object_->doomed_);
    } else {
      updates_.set(c, live && t.has_update);
      lates_.set(c, live && t.has_late);
    }
  }
  if (live == c.live_) return;
  // Stored before the hook runs, so a refresh from within the hook does not fire it again.
  c.live_ = live;
  if (live)
    guarded(c, "enable", [&] { c.on_enable(); });
  else
    guarded(c, "disable", [&] { c.on_disable(); });
}

void Game::run_starts() {
  // Starting one component may show others; they start in this same phase.
  for (int round = 0; round < 64; ++round) {
    // If A's start shows B, round one starts A, a later round starts B, and an idle round ends the
    // loop. The limit of 64 stops an endless chain; what is left waits for the next frame.
    starts_.flush();
    bool any = false;
    starts_.for_each([&](Component& c) {
      any = true;
      // Taken off the list while still unstarted, because refresh no longer touches the start list
      // once started_ is set.
      starts_.set(c, false);
      // Set before start runs, so a component that disables and enables itself there is not queued
      // again. A start that fails still counts as done.
      c.started_ = true;
      if (c.type_->has_start) guarded(c, "start", [&] { c.start(); });
      refresh(c);
    });
    if (!any && !starts_.has_pending()) break;
  }
}

void Game::queue_contact(ContactKind kind, GameObject& receiver, GameObject& other) {
  // Kept as handles, so a contact whose receiver or other object is gone by delivery is dropped.
  contacts_.push_back({kind, receiver.handle(), other.handle()});
}

void Game::deliver_contacts() {
  std::vector<Contact> contacts;
  // Swapped out first: contacts queued by the handlers go to the next delivery, not into the list
  // being walked.
  contacts.swap(contacts_);
  for (const Contact& ct : contacts) {
    GameObject* r = object(ct.receiver);
    GameObject* o = object(ct.other);
    if (r && o) deliver_contact(ct.kind, *r, *o);
  }
}

void Game::deliver_contact(ContactKind kind, GameObject& r, GameObject& o) {
  if (!r.active_in_hierarchy_) return;
  const Collider2D other{o};
  // Handles are copied because a handler may add components, which can move the list.
  std::vector<Handle> targets;
  for (const auto& c : r.components_) targets.push_back(c->handle());
  for (Handle h : targets) {
    Component* c = component(h);
    // Looked up again for each target: once a handler hides the object, its remaining components
    // get nothing. The enabled flag is not asked.
    if (!c || !c->object_->active_in_hierarchy_) continue;
    switch (kind) {
      case ContactKind::trigger_enter:
        guarded(*c, "trigger enter", [&] { c->on_trigger_enter_2d(other); });
        break;
      case ContactKind::trigger_exit:
        guarded(*c, "trigger exit", [&] { c->on_trigger_exit_2d(other); });
        break;
      case ContactKind::collision_enter:
        guarded(*c, "collision enter", [&] { c->on_collision_enter_2d(other); });
        break;
    }
  }
}

void Game::queue_call(Component& target, const RoutineDesc& routine, json args) {
  // The routine is kept by address and must outlive the queue entry.
  calls_.push_back({target.handle(), &routine, std::move(args)});
}

void Game::queue_press(GameObject& button_object) {
  // A null routine marks a button press; the handle is then an object's and not a component's.
  calls_.push_back({button_object.handle(), nullptr, json()});
}

void Game::deliver_events() {
  deliver_contacts();
  deliver_calls();
}

bool Game::call_now(Component& target, const RoutineDesc& routine, const json& args) {
  return guarded(target, routine.name.c_str(), [&] { routine.call(target, args); });
}

void Game::deliver_calls() {
  std::vector<Call> calls;
  // As with contacts, calls queued while these run wait for the next delivery.
  calls.swap(calls_);
  for (const Call& call : calls) {
    if (call.routine) {
      if (Component* c = component(call.target)) call_now(*c, *call.routine, call.args);
    } else if (GameObject* o = object(call.target)) {
      // The button is looked up at delivery; an object without one ignores the press.
      if (auto* b = o->get_component<Button>()) b->press();
    }
  }
}

void Game::keep_alive(GameObject& o) {
  GameObject* root = &o;
  while (root->parent_) root = root->parent_;
  // Marks the root because change_scene looks at roots alone, so the whole tree stays.
  root->kept_alive_ = true;
}

void Game::mark_destroy(GameObject& o) {
  if (o.destroying_) return;
  to_destroy_.push_back(&o);
  // What has not started yet never will: an object destroyed in its awake leaves no trace.
  std::vector<GameObject*> stack{&o};
  while (!stack.empty()) {
    GameObject* d = stack.back();
    stack.pop_back();
    d->doomed_ = true;
    // Refreshing takes unstarted components off the start list. Those already started keep
    // updating until the end of the frame, as the mark does not affect whether they are live.
    for (const auto& c : d->components_) refresh(*c);
    stack.insert(stack.end(), d->children_.begin(), d->children_.end());
  }
}

void Game::destroy_pending() {
  // An on_destroy may mark further objects; they form the next batch and go in this same frame.
  while (!to_destroy_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(to_destroy_);
    for (GameObject* o : batch)
      if (!o->destroying_) destroy_now(*o);  // it may have gone with its parent already
    // Freed only after the whole batch, since a child listed along with its parent is still read
    // by the test above.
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
    // The whole tree is marked before any hook runs, so find skips it and hierarchy_changed cannot
    // make it active again.
    o->destroying_ = true;
    for (GameObject* c : o->children_) stack.push_back(c);
  }
  // For a root R with children A and B, and C below A, the walk gives R, B, A, C; reversed, C, A,
  // B, R, so each child comes before its parent.
  std::reverse(order.begin(), order.end());
  for (GameObject* o : order) {
    const bool was_active = o->active_in_hierarchy_;
    o->active_in_hierarchy_ = false;
    if (was_active) ++o->epoch_;
    tag_index_set(*o, false);
    for (const auto& c : o->components_) {
      // With the object now inactive, this fires on_disable for a live component, ahead of its
      // on_destroy.
      refresh(*c);
      starts_.set(*c, false);
      // A component that was not woken gets no on_destroy. Its handle is erased after the call, so
      // it still resolves inside it.
      if (c->awake_) guarded(*c, "destroy", [&] { c->on_destroy(); });
      components_table_.erase(c->handle_);
    }
    objects_table_.erase(o->handle_);
  }
  // Only the link from a surviving parent is cut. The memory stays until the caller erases the
  // marked objects from the list.
  if (GameObject* p = root.parent_; p && !p->destroying_) std::erase(p->children_, &root);
}

}  // namespace gv
