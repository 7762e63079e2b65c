#include "live/session.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/screen.hpp"
#include "scenario/files.hpp"
#include "scenario/scenario.hpp"
#include "scenario/steps.hpp"
#include "scenario/summary.hpp"
#include "storage/save_system.hpp"

namespace gv::live {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A press and release this close together (tap-screen pixels) is a tap, as a phone judges a finger.
constexpr float kTapSlop = 16;
// Pointer axes as the engine's input reports a drag: a tenth of the pixels moved.
constexpr float kAxisPerPixel = 0.1f;
// The browser's wheel step (about 100 pixels a notch) to the engine's scroll axis (0.1 a notch).
constexpr float kWheelPerPixel = 0.001f;
// The running coin sum, as the game's registry answers it.
constexpr const char* kCoinSum = "coinsaddition.cointsum";

json point(const std::array<float, 2>& p) { return json::array({p[0], p[1]}); }

// The build as the scenario names it: relative to the folder the scenario is written in.
std::string build_as_named(const std::string& build_file, const std::string& record) {
  const fs::path build = fs::absolute(build_file).lexically_normal();
  const fs::path folder = fs::absolute(record).lexically_normal().parent_path();
  const fs::path relative = build.lexically_relative(folder);
  return (relative.empty() ? build : relative).generic_string();
}

scenario::Phase phase_of(const json& step) {
  return scenario::default_steps().find(step["do"].get<std::string>())->phase;
}

}  // namespace

Session::Session(const Registry& registry, const SessionOptions& o) : registry_(registry), record_(o.record) {
  Build build;
  try {
    build = load_build(registry, o.build_file);
  } catch (const std::exception& e) {
    throw SessionError("cannot load the build " + quoted_text(o.build_file) + ": " + e.what());
  }
  int first = 0;
  if (!o.scene.empty() && (first = build.index_of(o.scene)) < 0)
    throw SessionError("scene " + quoted_text(o.scene) + " is not in the build " + quoted_text(o.build_file));
  if (build.scenes.empty()) throw SessionError("the build " + quoted_text(o.build_file) + " has no scene");
  if (const std::string why = scenario::folder_problem(o.data); !why.empty())
    throw SessionError("cannot use " + quoted_text(o.data) + " as the data folder: " + why);
  const std::string scene = build.scenes[first].name;
  game_ = std::make_unique<Game>(registry, std::move(build), fs::absolute(o.data).lexically_normal().string());
  // The clock starts where the machine's does, and the recording says where, so a replay reads
  // the same local times (picture names).
  const LocalTime start = LocalClock::machine_now();
  game_->clock().set(start);
  if (record_) {
    outline_.build = build_as_named(o.build_file, *record_);
    outline_.scene = scene;
    outline_.local_time = start.text();
    outline_.description = "played live with glintvale play from " + start.text();
    std::size_t bytes = 0;
    for (const std::string& name : game_->data().files()) {
      const std::string content = game_->data().read(game_->data().file(name), kMaxRecordedFolderBytes);
      if ((bytes += content.size()) > kMaxRecordedFolderBytes)
        throw SessionError("the data folder holds more than " + std::to_string(kMaxRecordedFolderBytes >> 20) +
                           " MiB, more than a recording lays; record on a smaller one");
      outline_.files.push_back({{"file", name}, {"bytes", scenario::hex_of(content)}});
    }
  }
  game_->data().remember_presence(true);
  game_->load_scene(first);
  try {
    write_record(false);
  } catch (const std::exception& e) {
    throw SessionError("cannot write the recording " + quoted_text(*record_) + ": " + e.what());
  }
}

Session::~Session() = default;

std::string Session::submit(std::string_view text) {
  auto read = read_message(text);
  if (auto* why = std::get_if<std::string>(&read)) return *why;
  return submit(std::get<Message>(read));
}

std::string Session::submit(const Message& m) {
  std::lock_guard lock(mutex_);
  if (const auto* c = std::get_if<ControlMessage>(&m)) {
    switch (c->kind) {
      case ControlMessage::Kind::pause:
        paused_ = true;
        break;
      case ControlMessage::Kind::resume:
        paused_ = false;
        steps_asked_ = 0;
        break;
      case ControlMessage::Kind::step:
        // Steps are for a paused game; a few may wait, no more.
        if (paused_) steps_asked_ = std::min(steps_asked_ + 1, 60);
        break;
      case ControlMessage::Kind::speed:
        speed_ = std::clamp(c->speed, kMinSpeed, kMaxSpeed);
        break;
    }
    return {};
  }
  if (queue_.size() >= kMaxQueuedMessages)
    return "more than " + std::to_string(kMaxQueuedMessages) + " inputs wait for the next frame";
  queue_.push_back(m);
  return {};
}

bool Session::should_run() {
  std::lock_guard lock(mutex_);
  return !finished_ && (!paused_ || steps_asked_ > 0);
}

double Session::speed() const { return speed_.load(std::memory_order_relaxed); }

bool Session::paused() const { return paused_.load(std::memory_order_relaxed); }

std::vector<json> Session::steps_of(const std::vector<Message>& inputs) {
  std::vector<json> steps;
  std::optional<std::size_t> move;  // this frame's pointer move step, which later moves add to
  for (const Message& m : inputs) {
    if (const auto* k = std::get_if<KeyMessage>(&m)) {
      const auto it = std::find(held_.begin(), held_.end(), k->key);
      if (k->down == (it != held_.end())) continue;  // a key's repeat, or a release of a key not held
      if (k->down)
        held_.push_back(k->key);
      else
        held_.erase(it);
      steps.push_back({{"do", "hold_keys"}, {"keys", held_}});
    } else if (const auto* p = std::get_if<PointerMessage>(&m)) {
      switch (p->phase) {
        case PointerMessage::Phase::down:
          pointer_at_ = pressed_at_ = p->at;
          steps.push_back({{"do", "pointer"}, {"position", point(p->at)}, {"buttons", {true, false}}});
          break;
        case PointerMessage::Phase::move: {
          if (!pointer_at_) {
            steps.push_back({{"do", "pointer"}, {"position", point(p->at)}});
            break;
          }
          const float dx = (p->at[0] - (*pointer_at_)[0]) * kAxisPerPixel;
          const float dy = ((*pointer_at_)[1] - p->at[1]) * kAxisPerPixel;  // the screen's y grows down
          pointer_at_ = p->at;
          if (move) {
            json& s = steps[*move];
            s["position"] = point(p->at);
            s["axes"]["Mouse X"] = s["axes"]["Mouse X"].get<float>() + dx;
            s["axes"]["Mouse Y"] = s["axes"]["Mouse Y"].get<float>() + dy;
            break;
          }
          move = steps.size();
          steps.push_back(
              {{"do", "pointer"}, {"position", point(p->at)}, {"axes", {{"Mouse X", dx}, {"Mouse Y", dy}}}});
          break;
        }
        case PointerMessage::Phase::up:
          if (pointer_at_ && std::hypot(p->at[0] - pressed_at_[0], p->at[1] - pressed_at_[1]) <= kTapSlop)
            steps.push_back({{"do", "tap"}, {"at", point(p->at)}});
          pointer_at_.reset();
          move.reset();
          steps.push_back({{"do", "pointer"}, {"position", point(p->at)}, {"buttons", {false, false}}});
          break;
      }
    } else if (const auto* w = std::get_if<WheelMessage>(&m)) {
      const float axis = std::clamp(-w->delta * kWheelPerPixel, -1.0f, 1.0f);
      steps.push_back({{"do", "pointer"}, {"axes", {{"Mouse ScrollWheel", axis}}}});
    } else if (const auto* a = std::get_if<AdMessage>(&m)) {
      steps.push_back({{"do", "ad_player"}, {"action", a->action}});
    }
  }
  // The engine delivers by phase within a frame, and a scenario is written so.
  std::stable_sort(steps.begin(), steps.end(), [](const json& a, const json& b) { return phase_of(a) < phase_of(b); });
  return steps;
}

void Session::apply(const json& step) {
  const scenario::StepKind* kind = scenario::default_steps().find(step["do"].get<std::string>());
  scenario::StepArgs args(step, registry_, game_->build());
  const scenario::Action action = kind->parse(args);
  args.finish();
  scenario::Run run(*game_);
  action(run);
}

void Session::run_frame() {
  std::vector<Message> inputs;
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    inputs.assign(queue_.begin(), queue_.end());
    queue_.clear();
    if (paused_ && steps_asked_ > 0) --steps_asked_;
  }
  bool recorded = false;
  for (const json& step : steps_of(inputs)) {
    try {
      apply(step);
    } catch (const std::exception& e) {
      ++dropped_;
      last_drop_ = step["do"].get<std::string>() + ": " + e.what();
      continue;
    }
    outline_.inputs.push_back({game_->frame_count() + 1, step});
    recorded = true;
  }
  game_->step();
  outline_.frames = game_->frame_count();
  // Each write replaces the whole file, so a long session of pointer moves must not rewrite it
  // every frame: inputs are written within a tenth of a second, frames without any within a second.
  unwritten_input_ = unwritten_input_ || recorded;
  const auto since = std::chrono::steady_clock::now() - written_at_;
  if (record_ && ((unwritten_input_ && since >= std::chrono::milliseconds(100)) ||
                  (outline_.frames != written_frames_ && since >= std::chrono::seconds(1))))
    write_record(false);
}

void Session::write_record(bool final) {
  if (!record_) return;
  scenario::ScenarioOutline o = outline_;
  if (!final) o.expectations = json::array();
  scenario::write_scenario_file(*record_, o);
  written_frames_ = outline_.frames;
  unwritten_input_ = false;
  written_at_ = std::chrono::steady_clock::now();
}

void Session::finish() {
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
  }
  Game& g = *game_;
  json& e = outline_.expectations;
  e = json::array();
  // Before the first frame nothing may be looked at: the scenario is only its files.
  if (g.frame_count() == 0) {
    write_record(true);
    return;
  }
  {
    e.push_back({{"do", "expect_scene"}, {"scene", g.scene_name()}});
    if (const json sum = scenario::ask_class(g, kCoinSum); !sum.is_null())
      e.push_back({{"do", "expect_class_query"}, {"query", kCoinSum}, {"value", sum}});
    // The labels the player sees: on an active object under a canvas, and found by their name.
    for (const GameObject* o : g.objects())
      if (const Label* label = o->get_component<Label>();
          label && o->active_in_hierarchy() && canvas_of(*o) && g.find(o->name()) == o)
        e.push_back({{"do", "expect_label"}, {"object", o->name()}, {"text", label->text}});
  }
  for (const Record_file& f : record_files()) {
    const std::string name(f.name);
    const std::string path = g.data().file(name);
    const bool was_there = std::any_of(outline_.files.begin(), outline_.files.end(),
                                       [&](const json& laid) { return laid["file"] == name; });
    if (g.data().exists(path))
      e.push_back({{"do", "expect_file"}, {"file", name}, {"bytes", scenario::hex_of(g.data().read(path))}});
    else if (was_there)
      e.push_back({{"do", "expect_file"}, {"file", name}, {"present", false}});
  }
  write_record(true);
}

scenario::ScenarioOutline Session::outline() const { return outline_; }

}  // namespace gv::live
