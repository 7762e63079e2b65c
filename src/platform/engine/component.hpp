#pragma once
// Components: the behaviour attached to scene objects.
//
// Lifecycle of a component (the frame order is in game.hpp and docs/engine.md):
//  - awake: "when the component is created" — when its object is first active in a loaded scene
//    (at load for objects active then, later for objects shown later, at once when added at run
//    time to an active object). Runs whether or not the component is enabled.
//  - start: once, in the start-up phase of the first frame in which the component is enabled and
//    its object active in the hierarchy (a component on a hidden panel starts when it is shown).
//  - update / late_update: every frame while enabled, active and started. Only types that
//    override them are ever visited, so a component without them costs nothing per frame.
//  - on_enable / on_disable: when "enabled and active" becomes true or false (after awake).
//  - contacts: reach every component of an active object, enabled or not.
//  - on_destroy: when its object is destroyed (end of frame) or its scene is replaced.
// Public routines that buttons and scene events call are registered by name (registry.hpp); they
// run on disabled components too.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "platform/engine/handle.hpp"

namespace gv {

class Game;
class GameObject;
class Sequence;
struct TypeInfo;

// The other side of a 2D trigger or collision contact.
struct Collider2D {
  GameObject& object;
  const std::string& tag() const;
  bool compare_tag(std::string_view t) const { return tag() == t; }
  // Whether the other object carries an enabled 2D box collider.
  bool has_enabled_box() const;
};

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // Components come from a pool of their size (component_pool.cpp), so that those made
  // together, as a scene's are, lie together in memory.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t align);
  static void operator delete(void* p, std::size_t size);
  static void operator delete(void* p, std::size_t size, std::align_val_t align);

  GameObject& object() const { return *object_; }
  // Defined inline in object.hpp (include it where this is called): per-frame routines ask for it.
  inline Game& game() const;
  const TypeInfo& type() const { return *type_; }
  const std::string& type_name() const;
  Handle handle() const { return handle_; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  // Enabled, awake and its object active in the hierarchy.
  bool live() const { return live_; }

  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  // Whether update() has anything to do now; while it answers false the component is left out of
  // the frame's per-frame runs. Asked whenever the game looks at the component again (enabled,
  // shown, started, a field set): an answer may change only then.
  virtual bool wants_update() const { return true; }
  virtual void late_update() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_trigger_enter_2d(const Collider2D&) {}
  virtual void on_trigger_exit_2d(const Collider2D&) {}
  virtual void on_collision_enter_2d(const Collider2D&) {}
  virtual void on_destroy() {}

  // Starts a timed sequence owned by this component: it runs at once up to its first wait and
  // ends with the component's scene object (destroyed or deactivated), at its next wait.
  void start_sequence(const char* name, Sequence sequence);

 private:
  friend class Game;
  friend class TickList;
  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  Handle handle_;
  std::uint64_t order_key_ = 0;           // per-type order, then creation order
  std::int32_t slots_[3] = {-1, -1, -1};  // positions in the start, update and late lists
  bool enabled_ = true;
  bool awake_ = false;
  bool started_ = false;
  bool live_ = false;
};

}  // namespace gv
