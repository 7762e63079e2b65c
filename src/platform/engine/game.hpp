#pragma once
// The running game: one build, one current scene (plus the objects kept alive across scenes),
// the frame loop, time, input, the persistent data folder, the debug log, the class-level values
// and the platform services. Two Game instances share nothing.
//
// Frame order of step() (docs/engine.md explains each phase):
//   1. time                  frame count, scaled and real time advance by one frame step
//   2. hand-off queue        work posted by other threads
//   3. scene change          a pending load by name, or a background load that just completed
//   4. start-ups             start() of components enabled and active and not yet started
//   5. contacts              the 2D world's step (physics/world.hpp), then the queued 2D trigger
//                            enter/exit and collision enter calls
//   6. calls                 queued button presses and routine calls
//   7. per-frame             update()
//   8. due sequences         one-frame waits, then scaled waits, then real-time waits
//   9. late per-frame        late_update()
//  10. end-of-frame          sequences waiting for the end of the frame
//  11. destruction           objects destroyed during the frame, children first
//  12. input cleared         keys that went down and pointer axes of this frame
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/assets.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/codec_fwd.hpp"
#include "platform/engine/data_folder.hpp"
#include "platform/engine/frame_time.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/internal/tick_list.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/physics/world.hpp"
#include "platform/engine/scheduler.hpp"
#include "platform/engine/services.hpp"

namespace gv {

// In registry.hpp and scene_data.hpp, which the code that uses them includes.
class Registry;
struct TypeInfo;
struct FieldDesc;
struct RoutineDesc;
struct Build;
struct SceneData;

// A background scene load. Done once the new scene has replaced the old one.
struct AsyncLoad {
  int scene_index = -1;
  int frames_left = 0;
  bool done = false;
};

class Game {
 public:
  Game(const Registry& registry, Build build, std::string data_path);
  // A build checked once and shared, read only, by every game made from it (a suite's runs).
  Game(const Registry& registry, std::shared_ptr<const Build> build, std::string data_path);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  ~Game();

  // ---- frame loop and time ----
  // Rounds of start-ups in one frame's start-up phase before it gives up with an error entry: far
  // more than any chain of start-ups that show the next object needs.
  static constexpr int max_start_rounds = 100000;
  void step();
  void run_frames(int n);
  void set_frame_step(double seconds) { time_.set_step(seconds); }
  double frame_step() const { return time_.step(); }
  void set_time_scale(double s) { time_.set_scale(s); }
  double time_scale() const { return time_.scale(); }
  double time() const { return time_.scaled(); }     // scaled seconds since the game began
  double real_time() const { return time_.real(); }  // real seconds since the game began
  double delta_time() const { return time_.delta(); }
  std::uint64_t frame_count() const { return time_.frame(); }
  // How many world transforms have been computed: each object's at most once between changes of
  // any local position or rotation, whatever the depth of its parents.
  std::uint64_t world_transforms_computed() const { return transforms_.computed; }
  // Moves with every change of a local position, rotation or scale anywhere in the game; a value
  // written again as it was leaves it.
  std::uint64_t transforms_version() const { return transforms_.version; }

  // ---- scenes ----
  const Build& build() const { return *build_; }
  const std::string& scene_name() const { return scene_name_; }
  int scene_index() const { return scene_index_; }
  // Replaces the current scene at the start of the next frame. Unknown name: SceneLoadError.
  void load_scene(std::string_view name);
  void load_scene(int build_index);
  // Starts a background load; done after `async_frames()` frames, when it replaces the scene.
  std::shared_ptr<const AsyncLoad> load_scene_async(int build_index);
  void set_async_frames(int n) { async_frames_ = n; }
  int async_frames() const { return async_frames_; }
  // Every scene change, in order: the scene names entered.
  const std::vector<std::string>& scenes_entered() const { return scenes_entered_; }

  // ---- objects ----
  GameObject* object(Handle h) const { return tables_.objects.get(h); }
  Component* component(Handle h) const { return tables_.components.get(h); }
  const HandleTables& handle_tables() const { return tables_; }
  // The first object with that name (objects kept alive come first, then scene order).
  GameObject* find(std::string_view name) const;
  // Sets one registered field of a live component as a scene file would: the same check (a
  // reference by object name, among the live objects) and the same conversion. A bad value throws
  // std::runtime_error saying why; the field is left as it was.
  void set_field(Component& c, const FieldDesc& f, const json& value);
  // Active objects carrying the tag, as a snapshot: hiding or destroying them while walking the
  // result visits every one. Cost proportional to the result.
  std::vector<GameObject*> objects_with_tag(const std::string& tag) const;
  // How many active objects carry the tag, without a copy: constant time, whatever the scene's size.
  std::size_t count_with_tag(const std::string& tag) const;
  // The first enabled component of kind T on an active object.
  template <class T>
  T* find_first_active() const {
    for (const auto& o : objects_)
      if (o->active_in_hierarchy())
        for (const auto& c : o->components())
          if (auto* t = dynamic_cast<T*>(c.get()); t && c->enabled()) return t;
    return nullptr;
  }
  // Objects in creation order (kept-alive objects of earlier scenes first).
  std::vector<GameObject*> objects() const;
  // The same without the copy, for a pass that neither makes nor destroys objects.
  template <class F>
  void for_each_object(F&& f) const {
    for (const auto& o : objects_) f(static_cast<const GameObject&>(*o));
  }
  // Changes whenever an object is made or destroyed, a component added, an object's activity in the
  // hierarchy or a component's enabled flag changes; 0 until the first object is made, and never
  // the same in two games of one process after that, so that a pass over the hierarchy may keep
  // what it found while the value stays.
  std::uint64_t structure_version() const { return structure_; }
  GameObject& create_object(std::string name, GameObject* parent = nullptr);
  Component& add_component(GameObject& object, const TypeInfo& type);
  template <class T>
  T& add_component(GameObject& object, std::string_view type_name) {
    return dynamic_cast<T&>(add_component(object, type_named(type_name)));
  }

  // ---- events from outside, delivered in the next frame ----
  enum class ContactKind { trigger_enter, trigger_exit, collision_enter };
  void queue_contact(ContactKind kind, GameObject& receiver, GameObject& other);
  // Tells a contact at once to every component of `receiver`, if it is active.
  void deliver_contact(ContactKind kind, GameObject& receiver, GameObject& other);
  void queue_call(Component& target, const RoutineDesc& routine, json args);
  void queue_press(GameObject& button_object);
  // Delivers what is queued now, between frames: contacts, then calls and presses, as the next
  // frame would. No time passes and no per-frame routine runs; objects destroyed meanwhile go at
  // the end of the next frame.
  void deliver_events();

  // Makes the scene change that the next frame would begin with now, without running a frame: the
  // scene's objects are made and awoken, none is started. For a look at a scene as laid out; the
  // next frame starts them. False when no scene change is waiting.
  bool enter_pending_scene() {
    if (pending_scene_ < 0) return false;
    change_scene(std::exchange(pending_scene_, -1));
    return true;
  }

  // Destroys now what is marked for destruction (GameObject::destroy), with its children, as the
  // end of a frame does; for tools acting between frames.
  void destroy_marked() { destroy_pending(); }

  // ---- services ----
  const Registry& registry() const { return registry_; }
  Log& log() { return log_; }
  DataFolder& data() { return data_; }
  Input& input() { return input_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Cursor& cursor() { return cursor_; }
  Scheduler& scheduler() { return scheduler_; }
  LocalClock& clock() { return clock_; }
  Physics2D& physics() { return physics_; }
  // The build's assets, copied from the build when the game is made.
  AssetTable& assets() { return assets_; }
  const AssetTable& assets() const { return assets_; }

  // Class-level values of the running game (the running coin sum, static instance references).
  template <class T>
  T& statics() {
    // A slot number per type, taken once: per-frame routines read these, so no lookup by name.
    static const std::size_t index = next_statics_slot();
    if (index >= statics_.size()) statics_.resize(index + 1);
    auto& slot = statics_[index];
    if (!slot) slot = std::make_unique<Holder<T>>();
    return static_cast<Holder<T>*>(slot.get())->value;
  }

  // The platform service of type T (services.hpp), made at its first use; main thread only. Asking
  // once the game's destruction has begun throws std::logic_error.
  template <class T>
  T& service() {
    return services_.get<T>(*this);
  }
  // The service of type T if it has been made, else null.
  template <class T>
  T* existing_service() {
    return services_.find<T>();
  }

  // Main-thread hand-off: safe from any thread; runs at the start of the next frame.
  void post(std::function<void(Game&)> work);

  // The dispatch boundary: runs f, and turns a failure into an error entry of the debug log
  // naming the component, its object and what was running. False when f failed.
  template <class F>
  bool guarded(const Component& c, const char* what, F&& f) {
    try {
      f();
      return true;
    } catch (const std::exception& e) {
      report(c, what, e);
      return false;
    }
  }
  // Calls a public routine now, guarded; false when it failed.
  bool call_now(Component& target, const RoutineDesc& routine, const json& args);
  // Writes a failure of `what` in component `c` to the debug log.
  void report(const Component& c, const char* what, const std::exception& e);

 private:
  friend class Component;
  friend class GameObject;
  friend struct Wait;
  friend class Transform;

  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder : HolderBase {
    T value{};
  };
  struct Contact {
    ContactKind kind;
    Handle receiver, other;
  };
  struct Call {
    Handle target;
    const RoutineDesc* routine;  // null: a press of the target object
    std::shared_ptr<const json> args;
  };

  // The registered type of that name; GameError when there is none.
  const TypeInfo& type_named(std::string_view type_name) const;
  void change_scene(int index);
  void instantiate(const SceneData& scene);
  Component& make_component(GameObject& object, const TypeInfo& type);
  void wake(const std::vector<GameObject*>& objects);
  void refresh(Component& c);
  void hierarchy_changed(GameObject& root);
  void hierarchy_changed(const std::vector<GameObject*>& roots);
  void tag_index_set(GameObject& o, bool member);
  void run_starts();
  void deliver_contacts();
  void deliver_calls();
  void press(GameObject& o);
  void destroy_pending();
  void destroy_now(GameObject& o);
  void set_enabled(Component& c, bool on);
  void set_active(GameObject& o, bool active);
  void set_tag(GameObject& o, std::string tag);
  void keep_alive(GameObject& o);
  void mark_destroy(GameObject& o);

  const Registry& registry_;
  std::shared_ptr<const Build> build_;
  AssetTable assets_;  // the game's own, copied from the build's: tests add to it
  Log log_;
  DataFolder data_;
  Input input_;
  Screen screen_;
  Cursor cursor_;
  Scheduler scheduler_;
  LocalClock clock_{[this] { return time_.real(); }};
  Physics2D physics_{*this};

  std::vector<std::unique_ptr<GameObject>> objects_;
  HandleTables tables_;
  std::unordered_map<std::string, std::vector<GameObject*>> tags_;
  TickList starts_{0}, updates_{1}, lates_{2};
  std::vector<GameObject*> to_destroy_;
  std::vector<Contact> contacts_;
  std::vector<Call> calls_;
  static std::size_t next_statics_slot();
  std::vector<std::unique_ptr<HolderBase>> statics_;

  std::mutex posted_mutex_;
  std::vector<std::function<void(Game&)>> posted_;
  // Set under the lock with each post, cleared under it when the frame takes the work: a frame
  // with nothing posted then takes no lock.
  std::atomic<bool> any_posted_{false};
  // Closed first by ~Game(); declared after the queue so that it would go first even so.
  Services services_;

  FrameTime time_;
  // Cached world transforms hold the version they were computed at; any local change bumps it.
  struct {
    std::uint64_t version = 1;
    std::uint64_t computed = 0;
  } transforms_;
  std::uint64_t creation_ = 0;
  std::uint64_t structure_ = 0;
  void structure_changed();

  std::string scene_name_;
  int scene_index_ = -1;
  int pending_scene_ = -1;
  std::shared_ptr<AsyncLoad> async_;
  int async_frames_ = 2;
  std::vector<std::string> scenes_entered_;
};

}  // namespace gv
