#pragma once
// The test ad network behind our SDK stand-in. It runs on a thread of its own (started with the
// first load, showing or player action; plans given before are taken in on the caller's thread, as
// nothing can be due before an ad is asked for) and decides, per ad
// unit, what becomes of each load and showing: fill after a latency or no fill with a message, a
// failed showing, an automatic player who watches and closes after a few seconds or a player whose
// every action a scenario gives, a paid event, and events it raises twice or never.
//
// The network never runs ahead of the game: the main thread hands it commands stamped with the
// game's real time and a horizon (the next frame's time), waits while it raises every event due by
// the horizon, and gets back how many are still to come. So the frame in which an event is handled
// follows from the virtual clock alone, however the two threads are scheduled.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ads/mobile_ads.hpp"

namespace gv::ads {

enum class Player { automatic, manual };
enum class PlayerAction { close, watch, leave, pay };

// What the network does for the ads of one unit.
struct UnitPlan {
  bool fill = true;
  double latency = 0.5;  // seconds from a load to its loaded or failed event
  std::string error = "No fill";
  bool show_fails = false;
  std::string show_error = "The ad could not be shown";
  Player player = Player::automatic;
  double earn_after = 3;   // automatic player: seconds from the showing to the earned reward
  double close_after = 4;  // automatic player: seconds from the showing to the close
  Reward reward{"coins", 10};
  bool paid = true;  // a paid event when a rewarded interstitial ad is presented
  AdValue value{1000, "USD"};
  std::set<AdEvent> duplicate;  // raised twice
  std::set<AdEvent> missing;    // never raised
};

// Reads the keys of a plan over `base`. Throws std::runtime_error naming the key.
//   {"fill": false, "latency": 1, "error": "No fill", "show_fails": true, "show_error": "...",
//    "player": "auto" | "manual", "earn_after": 3, "close_after": 4, "reward_type": "coins",
//    "reward_amount": 10, "paid": true, "duplicate": ["closed"], "missing": ["opening"]}
UnitPlan read_plan(const nlohmann::json& j, UnitPlan base = {});
// The names read_plan knows, for messages.
const std::vector<std::string>& plan_keys();
// Checks a network section of settings: {"default": {plan}, "units": {"unit id": {plan}, ...}}.
// Throws std::runtime_error naming the key.
void check_network_settings(const nlohmann::json& j);

// One event the network raised: for the ad `ad`, of its load or showing number `round` (0: the
// refusal of a showing, which the SDK itself raises), due at real time `due`.
struct Raised {
  std::uint64_t ad = 0;
  AdEvent event = AdEvent::loaded;
  EventData data;
  std::uint64_t round = 0;
  double due = 0;
};

struct Command {
  enum class Type { plan, load, show, refuse_show, act };
  explicit Command(Type t) : type(t) {}
  Type type;
  double time = 0;  // the game's real time when it was given
  std::uint64_t ad = 0;
  AdKind kind = AdKind::interstitial;
  std::string unit;  // plan: empty for the plan of every unit without its own
  std::uint64_t round = 0;
  nlohmann::json plan;  // plan: checked keys, over the plan as it stands
  PlayerAction action = PlayerAction::close;
};

class Network {
 public:
  // `raise` is called on the network's thread, only while the main thread waits in exchange().
  explicit Network(std::function<void(Raised)> raise);
  ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // Hands the commands over and waits while the network raises every event due by `horizon`.
  // Returns the number of events still to come.
  std::size_t exchange(std::vector<Command> commands, double horizon);

 private:
  struct Known {
    AdKind kind;
    std::string unit;
  };
  void run();
  void apply(const Command& c);
  void schedule(std::uint64_t ad, AdEvent event, EventData data, std::uint64_t round, double due, const UnitPlan& plan);
  const UnitPlan& plan_for(const std::string& unit) const;
  void raise_due(double horizon);

  std::function<void(Raised)> raise_;

  // Shared with the main thread, under the mutex.
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<Command> inbox_;
  double horizon_ = 0;
  std::uint64_t asked_ = 0, answered_ = 0;
  std::size_t pending_ = 0;
  bool stop_ = false;

  // The network's own, touched by its thread only (by the caller's before the thread starts).
  UnitPlan default_plan_;
  std::map<std::string, UnitPlan, std::less<>> plans_;
  std::map<std::uint64_t, Known> known_;
  std::map<std::pair<double, std::uint64_t>, Raised> schedule_;  // by due time, then order raised
  std::uint64_t order_ = 0;

  std::thread thread_;  // not joinable until the first command other than a plan
};

}  // namespace gv::ads
