// The frame loop: step() runs the phases in the order game.hpp lists; the start-up, contact and
// call phases are here, the others belong to the scheduler, the tick lists and the objects.
#include <algorithm>

#include "platform/engine/game.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

void detail::report_failure(const Component& c, const char* what, const std::exception& e) {
  c.game().report(c, what, e);
}

void Game::step() {
  std::vector<std::function<void(Game&)>> posted;
  if (any_posted_.load(std::memory_order_acquire)) {
    std::lock_guard lock(posted_mutex_);
    posted.swap(posted_);
    any_posted_.store(false, std::memory_order_relaxed);
  }
  time_.advance();
  log_.set_frame(time_.frame());
  for (auto& work : posted) work(*this);

  if (async_ && --async_->frames_left <= 0) {
    const int index = async_->scene_index;
    async_->done = true;
    change_scene(index);
  } else if (pending_scene_ >= 0) {
    change_scene(std::exchange(pending_scene_, -1));
  }

  run_starts();
  physics_.frame();
  deliver_contacts();
  deliver_calls();
  // Each run of one type goes to that type's batch routine: one indirect call per run, a
  // direct call per component.
  updates_.flush();
  updates_.for_each_run(
      [](const TypeInfo& t, Component* const* first, std::size_t count) { t.update_run(first, count); });
  scheduler_.resume_due(time(), real_time(), frame_count());
  lates_.flush();
  lates_.for_each_run([](const TypeInfo& t, Component* const* first, std::size_t count) { t.late_run(first, count); });
  scheduler_.resume_end_of_frame();
  destroy_pending();
  input_.keys_down.clear();
  input_.keys_touched.clear();
  input_.axes.clear();
}

void Game::run_starts() {
  if (starts_.idle()) return;  // most frames start nothing
  // Starting one component may show others; they start in this same phase, round after round,
  // until none is pending. Only a start-up that shows something new every round without end (a
  // cycle of objects that show each other and hide themselves) reaches the guard.
  for (int round = 0;; ++round) {
    starts_.flush();
    bool any = false;
    starts_.for_each([&](Component& c) {
      any = true;
      starts_.set(c, false);
      c.started_ = true;
      if (c.type_->has_start) guarded(c, "start", [&] { c.start(); });
      refresh(c);
    });
    if (!any && !starts_.has_pending()) break;
    if (round + 1 == max_start_rounds) {
      log_.error("start-ups still pending after " + std::to_string(max_start_rounds) +
                 " rounds in one frame; the rest start in the next frame");
      break;
    }
  }
}

void Game::queue_contact(ContactKind kind, GameObject& receiver, GameObject& other) {
  contacts_.push_back({kind, receiver.handle(), other.handle()});
}

void Game::deliver_contacts() {
  std::vector<Contact> contacts;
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
  std::vector<Handle> targets;
  for (const auto& c : r.components_) targets.push_back(c->handle());
  for (Handle h : targets) {
    Component* c = component(h);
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
  calls_.push_back({target.handle(), &routine, std::make_shared<const json>(std::move(args))});
}

void Game::queue_press(GameObject& button_object) { calls_.push_back({button_object.handle(), nullptr, nullptr}); }

void Game::deliver_events() {
  deliver_contacts();
  deliver_calls();
}

bool Game::call_now(Component& target, const RoutineDesc& routine, const json& args) {
  return guarded(target, routine.name.c_str(), [&] { routine.call(target, args); });
}

void Game::press(GameObject& o) {
  for (const auto& c : o.components())
    if (c->type().press) {
      guarded(*c, "press", [&] { c->type().press(*c); });
      return;
    }
}

void Game::deliver_calls() {
  std::vector<Call> calls;
  calls.swap(calls_);
  for (const Call& call : calls) {
    if (call.routine) {
      if (Component* c = component(call.target)) call_now(*c, *call.routine, *call.args);
    } else if (GameObject* o = object(call.target)) {
      press(*o);
    }
  }
}

}  // namespace gv
