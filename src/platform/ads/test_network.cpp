/*
 * Turns JSON plans into timed ad events and plays them out in step with the caller. Settings pass
 * through read_plan(), which lays the given keys over an existing plan or throws. Each exchange()
 * leaves commands and a horizon in the inbox. The network thread applies the commands in order,
 * filling a schedule sorted by due time, then raises what is due and reports how many events
 * remain. The mutex guards only this hand-over. Plans and schedule are used outside it, since the
 * caller is blocked while the thread works.
 */
#include "platform/ads/test_network.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gv::ads {

namespace {

using nlohmann::json;

[[noreturn]] void bad(const std::string& key, const std::string& expected, const json& found) {
  throw std::runtime_error("\"" + key + "\" must be " + expected + ", found " + found.dump());
}

// Integers pass as well as decimals. The value must be finite because it goes into the schedule's
// sort key: a NaN would break the ordering, and an infinite time would not come due at any finite
// horizon.
double seconds(const json& j, const std::string& key) {
  if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < 0)
    bad(key, "a number of seconds (at least 0)", j);
  return j.get<double>();
}

bool flag(const json& j, const std::string& key) {
  if (!j.is_boolean()) bad(key, "true or false", j);
  return j.get<bool>();
}

std::string text(const json& j, const std::string& key) {
  if (!j.is_string()) bad(key, "a text", j);
  return j.get<std::string>();
}

// An entry that is not a string matches no name, so it is reported like an unknown one. Repeated
// names collapse in the set, and an empty list is valid: it clears what the base plan held.
std::set<AdEvent> events(const json& j, const std::string& key) {
  static const AdEvent all[] = {AdEvent::loaded,
                                AdEvent::failed_to_load,
                                AdEvent::opening,
                                AdEvent::failed_to_show,
                                AdEvent::earned_reward,
                                AdEvent::closed,
                                AdEvent::leaving_application,
                                AdEvent::presented,
                                AdEvent::failed_to_present,
                                AdEvent::dismissed,
                                AdEvent::paid};
  if (!j.is_array()) bad(key, "a list of event names", j);
  std::set<AdEvent> out;
  for (const json& e : j) {
    bool found = false;
    for (AdEvent a : all)
      if (e.is_string() && e.get<std::string>() == event_name(a)) {
        out.insert(a);
        found = true;
      }
    if (!found) {
      std::string names;
      for (AdEvent a : all) names += std::string(names.empty() ? "" : ", ") + event_name(a);
      bad(key, "a list of event names (" + names + ")", e);
    }
  }
  return out;
}

// Events that carry one thing each; the rest of their data stays empty.
EventData failure(const std::string& message) {
  EventData d;
  d.message = message;
  return d;
}
EventData earned(const Reward& reward) {
  EventData d;
  d.reward = reward;
  return d;
}
EventData paid_value(const AdValue& value) {
  EventData d;
  d.value = value;
  return d;
}

}  // namespace

// Kept by hand beside the chain in read_plan(). A key added there but not here would work, yet be
// missing from the list in the error message.
const std::vector<std::string>& plan_keys() {
  static const std::vector<std::string> keys{"fill",   "latency",    "error",       "show_fails",  "show_error",
                                             "player", "earn_after", "close_after", "reward_type", "reward_amount",
                                             "paid",   "duplicate",  "missing"};
  return keys;
}

UnitPlan read_plan(const json& j, UnitPlan p) {
  if (!j.is_object()) throw std::runtime_error("a network plan is an object of settings, found " + j.dump());
  for (const auto& [key, v] : j.items()) {
    if (key == "fill")
      p.fill = flag(v, key);
    else if (key == "latency")
      p.latency = seconds(v, key);
    else if (key == "error")
      p.error = text(v, key);
    else if (key == "show_fails")
      p.show_fails = flag(v, key);
    else if (key == "show_error")
      p.show_error = text(v, key);
    else if (key == "player") {
      // A value that is not a string compares unequal to both words and so ends in bad() too.
      if (v == "auto")
        p.player = Player::automatic;
      else if (v == "manual")
        p.player = Player::manual;
      else
        bad(key, "\"auto\" or \"manual\"", v);
    } else if (key == "earn_after")
      p.earn_after = seconds(v, key);
    else if (key == "close_after")
      p.close_after = seconds(v, key);
    else if (key == "reward_type")
      p.reward.type = text(v, key);
    else if (key == "reward_amount") {
      // Unlike the times, an amount may be negative.
      if (!v.is_number() || !std::isfinite(v.get<double>())) bad(key, "a number", v);
      p.reward.amount = v.get<double>();
    } else if (key == "paid")
      p.paid = flag(v, key);
    else if (key == "duplicate")
      p.duplicate = events(v, key);
    else if (key == "missing")
      p.missing = events(v, key);
    else {
      std::string known;
      for (const std::string& k : plan_keys()) known += (known.empty() ? "" : ", ") + k;
      throw std::runtime_error("unknown network setting \"" + key + "\" (settings: " + known + ")");
    }
  }
  return p;
}

// The plans read here are thrown away; only the exceptions matter. A plan must have been checked
// before it goes to the network, because apply() reads it again on the network's thread, where an
// escaping exception ends the program.
void check_network_settings(const json& j) {
  if (!j.is_object())
    throw std::runtime_error("\"test_network\" holds {\"default\": {...}, \"units\": {...}}, found " + j.dump());
  for (const auto& [key, v] : j.items()) {
    if (key == "default") {
      read_plan(v);
    } else if (key == "units") {
      if (!v.is_object()) bad("units", "an object of ad-unit identifiers and plans", v);
      for (const auto& [unit, plan] : v.items()) {
        try {
          read_plan(plan);
        } catch (const std::runtime_error& e) {
          // Adds the unit, as read_plan() names only the key and several units may use the same
          // one.
          throw std::runtime_error("unit \"" + unit + "\": " + e.what());
        }
      }
    } else {
      throw std::runtime_error("unknown \"test_network\" key \"" + key + "\" (keys: default, units)");
    }
  }
}

Network::Network(std::function<void(Raised)> raise) : raise_(std::move(raise)) {}

Network::~Network() {
  if (!thread_.joinable()) return;
  {
    // Set under the mutex, or the flag could change between the thread's check and its falling
    // asleep. The wake-up would then be lost and join() would wait for ever.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

std::size_t Network::exchange(std::vector<Command> commands, double horizon) {
  if (!thread_.joinable()) {
    // Until the first ad is asked for, nothing can become due: plans are taken in here, and most
    // games end without ever paying for a thread and a hand-over to it.
    const bool plans_only =
        std::all_of(commands.begin(), commands.end(), [](const Command& c) { return c.type == Command::Type::plan; });
    // True for an empty list as well, so frames without commands do not start the thread.
    if (plans_only) {
      for (const Command& c : commands) apply(c);
      return 0;
    }
    thread_ = std::thread([this] { run(); });  // its start sees everything applied before
  }
  std::unique_lock lock(mutex_);
  for (Command& c : commands) inbox_.push_back(std::move(c));
  horizon_ = horizon;
  // The wait ends only when this ticket is answered, whatever else wakes it. On the first
  // hand-over asked_ goes from 0 to 1, run() sees 0 < 1, does the work and sets answered_ to 1.
  const std::uint64_t ticket = ++asked_;
  wake_.notify_one();
  done_.wait(lock, [&] { return answered_ >= ticket; });
  return pending_;
}

void Network::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || answered_ < asked_; });
    // Stopping comes first: events still in the schedule are dropped.
    if (stop_) return;
    std::vector<Command> commands;
    commands.swap(inbox_);
    const double horizon = horizon_;
    const std::uint64_t ticket = asked_;
    // Unlocked so that the raise callback does not run with the mutex held.
    lock.unlock();
    for (const Command& c : commands) apply(c);
    raise_due(horizon);
    lock.lock();
    // The ticket copied above, not asked_, so that only the request actually worked on counts as
    // answered. The count below is set under the same lock, so the caller wakes to a matching
    // pair.
    answered_ = ticket;
    pending_ = schedule_.size();
    done_.notify_one();
  }
}

// Looked up for each command, so a plan changed between a load and its showing governs the
// showing.
const UnitPlan& Network::plan_for(const std::string& unit) const {
  auto it = plans_.find(unit);
  return it == plans_.end() ? default_plan_ : it->second;
}

void Network::schedule(std::uint64_t ad, AdEvent event, EventData data, std::uint64_t round, double due,
                       const UnitPlan& plan) {
  // An event listed as both missing and duplicate is not raised.
  if (plan.missing.count(event)) return;
  const int times = plan.duplicate.count(event) ? 2 : 1;
  // The running number keeps keys unique, so events due together are all kept and go out in the
  // order scheduled. A duplicate due at 4 with number 7 gets the keys (4, 7) and (4, 8).
  for (int i = 0; i < times; ++i) schedule_.emplace(std::pair{due, order_++}, Raised{ad, event, data, round, due});
}

void Network::apply(const Command& c) {
  using T = Command::Type;
  // A plan affects only commands applied after it; events already scheduled stay. Once a unit has
  // its own plan, later changes to the default no longer reach it.
  if (c.type == T::plan) {
    // A unit's first plan starts from the plan of every unit.
    UnitPlan& p = c.unit.empty() ? default_plan_ : plans_.try_emplace(c.unit, default_plan_).first->second;
    p = read_plan(c.plan, p);
    return;
  }
  if (c.type == T::load) known_[c.ad] = {c.kind, c.unit};
  // Commands after the load go by the kind and unit recorded then, whatever they carry themselves.
  const Known k = known_.count(c.ad) ? known_.at(c.ad) : Known{c.kind, c.unit};
  const UnitPlan& p = plan_for(k.unit);
  const bool interstitial = k.kind == AdKind::interstitial;
  const bool rewarded_interstitial = k.kind == AdKind::rewarded_interstitial;
  const AdEvent shown = rewarded_interstitial ? AdEvent::presented : AdEvent::opening;
  const AdEvent ended = rewarded_interstitial ? AdEvent::dismissed : AdEvent::closed;
  switch (c.type) {
    case T::load:
      if (p.fill)
        schedule(c.ad, AdEvent::loaded, {}, c.round, c.time + p.latency, p);
      else
        schedule(c.ad, AdEvent::failed_to_load, failure(p.error), c.round, c.time + p.latency, p);
      break;
    case T::refuse_show:
      // Bypasses schedule(), so the plan can neither suppress nor double a refusal.
      schedule_.emplace(
          std::pair{c.time, order_++},
          Raised{c.ad, AdEvent::failed_to_present, {"The ad has already been shown.", {}, {}}, 0, c.time});
      break;
    case T::show:
      if (p.show_fails) {
        const AdEvent failed = rewarded_interstitial ? AdEvent::failed_to_present : AdEvent::failed_to_show;
        schedule(c.ad, failed, failure(p.show_error), c.round, c.time, p);
        break;
      }
      schedule(c.ad, shown, {}, c.round, c.time, p);
      if (rewarded_interstitial && p.paid) schedule(c.ad, AdEvent::paid, paid_value(p.value), c.round, c.time, p);
      if (p.player == Player::automatic) {
        // With the default plan, a rewarded interstitial shown at 10 is presented and paid at 10,
        // earns at 13 and is dismissed at 14. A close_after below earn_after puts the close before
        // the reward.
        if (!interstitial) schedule(c.ad, AdEvent::earned_reward, earned(p.reward), c.round, c.time + p.earn_after, p);
        schedule(c.ad, ended, {}, c.round, c.time + p.close_after, p);
      }
      break;
    // The plan's player and paid settings are not consulted here. An action that does not fit the
    // ad's kind schedules nothing.
    case T::act:
      if (c.action == PlayerAction::close) schedule(c.ad, ended, {}, c.round, c.time, p);
      if (c.action == PlayerAction::watch && !interstitial)
        schedule(c.ad, AdEvent::earned_reward, earned(p.reward), c.round, c.time, p);
      if (c.action == PlayerAction::leave && interstitial)
        schedule(c.ad, AdEvent::leaving_application, {}, c.round, c.time, p);
      if (c.action == PlayerAction::pay && rewarded_interstitial)
        schedule(c.ad, AdEvent::paid, paid_value(p.value), c.round, c.time, p);
      break;
    case T::plan:
      break;
  }
}

void Network::raise_due(double horizon) {
  constexpr double tolerance = 1e-9;  // the engine's tolerance for due times
  while (!schedule_.empty() && schedule_.begin()->first.first <= horizon + tolerance) {
    // Taken out of the schedule before the callback runs, so the event is not counted as pending.
    Raised r = std::move(schedule_.begin()->second);
    schedule_.erase(schedule_.begin());
    raise_(std::move(r));
  }
}

}  // namespace gv::ads
