#include "explore/play.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/ads/host_ads.hpp"
#include "platform/engine/data_folder.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/screen.hpp"
#include "scenario/steps.hpp"

namespace gv::explore {

namespace {

namespace fs = std::filesystem;

// The hero's keys, each with its weight: forward more often than back, so runs get somewhere.
struct Key {
  const char* name;
  std::uint64_t weight;
};
constexpr Key kKeys[] = {{"RightArrow", 4}, {"LeftArrow", 2}, {"UpArrow", 3}, {"Space", 1}};
const char* const kAdActions[] = {"close", "watch", "leave", "pay"};
const double kScales[] = {0.5, 1, 2};
// On average one new input every this many frames.
constexpr std::uint64_t kPace = 12;
constexpr int kDragMoves = 4;  // pointer positions of a drag after the press, the last one the release

// Where in a frame an input goes: the order in which the engine delivers them (now, hand-off,
// calls, input), so the scenario written from them is in the order its reader asks for.
enum Rank { rank_now, rank_handoff, rank_calls, rank_input };

struct Event {
  int rank;
  std::size_t item;
  int part;
};

json point(float x, float y) { return json::array({x, y}); }

// A whole pixel from 0 up to `extent` (a tap screen of a canvas laid out at no size has one).
float anywhere(Random& random, float extent) {
  const auto n = extent >= 1 && std::isfinite(extent) ? static_cast<std::uint64_t>(std::min(extent, 1e6f)) : 1;
  return static_cast<float>(random.below(n));
}

class Player {
 public:
  Player(const Setup& setup, const std::string& folder)
      : setup_(setup),
        game_(*setup.registry, setup.build, folder),
        run_(game_),
        rules_(game_, setup.rules, setup.limits) {}

  Game& game() { return game_; }

  void begin() {
    game_.clock().set(LocalTime::parse(setup_.local_time));
    lay_plainly(setup_.files);
    // As the runner does: nothing but the game changes the run's folder.
    game_.data().remember_presence(true);
    game_.load_scene(setup_.scene);
    // The scenario's first step, so that it checks the same rules from the same moment.
    json check = {{"do", "check_rules"}};
    if (!setup_.rules.empty()) check["rules"] = setup_.rules;
    if (setup_.limits.world_margin != RuleLimits{}.world_margin) check["world_margin"] = setup_.limits.world_margin;
    out_.inputs.push_back({1, std::move(check)});
  }

  void add(const Item& item) {
    const std::size_t i = items_.size();
    items_.push_back(item);
    live_.push_back(true);
    const std::uint64_t f = item.frame;
    switch (item.kind) {
      case Item::Kind::hold:
        schedule(f, {rank_input, i, 0});
        schedule(f + item.length, {rank_input, i, 1});
        break;
      case Item::Kind::tap:
        schedule(f, {rank_calls, i, 0});
        break;
      case Item::Kind::ad:
        schedule(f, {rank_handoff, i, 0});
        break;
      case Item::Kind::scale:
        schedule(f, {rank_now, i, 0});
        break;
      case Item::Kind::pause:
        schedule(f, {rank_now, i, 0});
        schedule(f + item.length, {rank_now, i, 1});
        break;
      case Item::Kind::drag:
        for (int k = 0; k <= kDragMoves; ++k) schedule(f + item.length * k / kDragMoves, {rank_input, i, k});
        break;
    }
  }

  // Delivers what is due in frame `f`; false when a replayed input could not be carried out.
  bool deliver(std::uint64_t f, bool generated) {
    const auto due = events_.find(f);
    if (due == events_.end()) return true;
    std::vector<Event> list = std::move(due->second);
    events_.erase(due);
    std::stable_sort(list.begin(), list.end(), [](const Event& a, const Event& b) { return a.rank < b.rank; });
    const std::vector<std::string> held_before = held();
    for (const Event& e : list) {
      if (!live_[e.item]) continue;
      const Item& item = items_[e.item];
      if (item.kind == Item::Kind::hold) {
        held_[item.text] += e.part == 0 ? 1 : -1;
        continue;
      }
      if (std::string why = apply(f, step_of(item, e.part)); !why.empty()) {
        if (!generated) {
          out_.input_failed = "frame " + std::to_string(f) + ": " + why;
          return false;
        }
        live_[e.item] = false;  // what the game could not take is not part of the run
      }
    }
    if (const std::vector<std::string> now = held(); now != held_before) {
      json keys = json::array();
      for (const std::string& k : now) keys.push_back(k);
      apply(f, {{"do", "hold_keys"}, {"keys", keys}});
    }
    return true;
  }

  std::optional<Violation> frame() {
    run_.begin_step(1);
    run_.frames(1);
    return rules_.after_frame();
  }

  // A new input from what the game shows now, or none.
  std::optional<Item> invent(Random& random, std::uint64_t f) {
    if (!random.one_in(kPace)) return std::nullopt;
    Item item;
    item.frame = f;
    const std::uint64_t pick = random.below(100);
    if (pick < 45) {
      item.kind = Item::Kind::hold;
      std::uint64_t total = 0;
      for (const Key& k : kKeys) total += k.weight;
      std::uint64_t w = random.below(total);
      for (const Key& k : kKeys) {
        if (w < k.weight) {
          item.text = k.name;
          break;
        }
        w -= k.weight;
      }
      item.length = 1 + random.below(180);
    } else if (pick < 75) {
      item.kind = Item::Kind::tap;
      tap_target(random, item);
    } else if (pick < 83) {
      item.kind = Item::Kind::drag;
      item.x = anywhere(random, tap_screen(game_).x);
      item.y = anywhere(random, tap_screen(game_).y);
      item.x2 = anywhere(random, tap_screen(game_).x);
      item.y2 = anywhere(random, tap_screen(game_).y);
      item.length = kDragMoves + random.below(40);
    } else if (pick < 93) {
      const ads::HostAds* sdk = ads::existing_host_ads(game_);
      if (!sdk || !sdk->showing(std::nullopt)) return std::nullopt;
      item.kind = Item::Kind::ad;
      item.text = kAdActions[random.below(std::size(kAdActions))];
    } else if (pick < 97) {
      item.kind = Item::Kind::scale;
      item.scale = kScales[random.below(std::size(kScales))];
    } else {
      item.kind = Item::Kind::pause;
      item.length = 10 + random.below(200);
    }
    return item;
  }

  PlayResult finish() {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (live_[i]) out_.items.push_back(items_[i]);
    out_.warnings = rules_.warnings();
    out_.frames = game_.frame_count();
    return std::move(out_);
  }

  PlayResult& out() { return out_; }

 private:
  void schedule(std::uint64_t f, Event e) { events_[f].push_back(e); }

  // The saved game's files, as the scenario lays them, without the flushes of a crash-safe write:
  // the folder is the run's own and goes with it, and a shrinking lays them a thousand times.
  void lay_plainly(const std::vector<scenario::LaidFile>& files) {
    for (const scenario::LaidFile& f : files) {
      const fs::path path = fs::path(game_.data().path()) / fs::path(f.name).relative_path();
      fs::create_directories(path.parent_path());
      std::ofstream out(path, std::ios::binary);
      out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
      if (!out.flush()) throw std::runtime_error("cannot lay " + f.name + " in the run's data folder");
    }
  }

  std::vector<std::string> held() const {
    std::vector<std::string> out;
    for (const auto& [key, n] : held_)
      if (n > 0) out.push_back(key);
    return out;
  }

  // A button, toggle, panel, map entry or shop item that a tap at its centre presses, most of the
  // time; else anywhere on the screen.
  void tap_target(Random& random, Item& item) {
    std::vector<Vec2> reachable;
    if (!random.one_in(5))
      game_.for_each_object([&](const GameObject& o) {
        if (!o.active_in_hierarchy() || (!o.get_component<Button>() && !o.get_component<Toggle>())) return;
        Vec2 at;
        if (const auto hit = hit_at_centre(game_, o, at); hit && hit->pressed) reachable.push_back(at);
      });
    if (!reachable.empty()) {
      const Vec2 at = reachable[random.below(reachable.size())];
      item.x = std::round(at.x);
      item.y = std::round(at.y);
      return;
    }
    item.x = anywhere(random, tap_screen(game_).x);
    item.y = anywhere(random, tap_screen(game_).y);
  }

  static json step_of(const Item& item, int part) {
    switch (item.kind) {
      case Item::Kind::tap:
        return {{"do", "tap"}, {"at", point(item.x, item.y)}};
      case Item::Kind::ad:
        return {{"do", "ad_player"}, {"action", item.text}};
      case Item::Kind::scale:
        return {{"do", "time_scale"}, {"scale", item.scale}};
      case Item::Kind::pause:
        return {{"do", "time_scale"}, {"scale", part == 0 ? 0 : 1}};
      case Item::Kind::drag: {
        if (part == 0) return {{"do", "pointer"}, {"buttons", {true, false}}, {"position", point(item.x, item.y)}};
        const float dx = (item.x2 - item.x) / kDragMoves, dy = (item.y2 - item.y) / kDragMoves;
        const json at = point(std::round(item.x + dx * part), std::round(item.y + dy * part));
        if (part == kDragMoves) return {{"do", "pointer"}, {"buttons", {false, false}}, {"position", at}};
        // Axes as a mouse reports them: a fraction of the movement per frame.
        return {{"do", "pointer"},
                {"position", at},
                {"axes", {{"Mouse X", std::round(dx) / 10}, {"Mouse Y", -std::round(dy) / 10}}}};
      }
      case Item::Kind::hold:
        break;
    }
    return {};
  }

  // Carries out one step as the runner would; empty when done, else why not.
  std::string apply(std::uint64_t f, const json& step) {
    const scenario::StepKind* kind = scenario::default_steps().find(step["do"].get<std::string>());
    try {
      scenario::StepArgs args(step, *setup_.registry, *setup_.build);
      const scenario::Action action = kind->parse(args);
      args.finish();
      action(run_);
    } catch (const std::exception& e) {
      return step.dump() + ": " + e.what();
    }
    out_.inputs.push_back({f, step});
    return {};
  }

  const Setup& setup_;
  Game game_;
  scenario::Run run_;
  RuleChecker rules_;
  std::vector<Item> items_;
  std::vector<bool> live_;
  std::map<std::uint64_t, std::vector<Event>> events_;
  std::map<std::string, int> held_;
  PlayResult out_;
};

}  // namespace

const char* kind_name(Item::Kind kind) {
  static const char* const names[] = {"hold", "tap", "drag", "ad", "scale", "pause"};
  return names[static_cast<int>(kind)];
}

PlayResult play(const Setup& setup, std::uint64_t frames, Random* random, const std::vector<Item>& given) {
  const FreshFolder folder("explore");
  PlayResult result;
  {
    Player player(setup, folder.path());
    player.begin();
    for (const Item& item : given) player.add(item);
    for (std::uint64_t f = 1; f <= frames; ++f) {
      if (random)
        if (auto item = player.invent(*random, f)) player.add(*item);
      if (!player.deliver(f, random != nullptr)) break;
      if (auto broken = player.frame()) {
        player.out().broken = std::move(broken);
        break;
      }
    }
    result = player.finish();
  }
  return result;
}

}  // namespace gv::explore
