#pragma once
// Our own advertising SDK behind the MobileAds interface, over the test ad network. Ad objects
// live on the main thread: their state changes only when one of their events is handled there,
// in the hand-off phase of a frame. The network raises the events on its own thread and hands
// them over through Game::post; an event due at real time T is handled in the first frame whose
// real time reaches T (never in the frame that caused it).
//
// The SDK also keeps the contract the placements rely on, whatever the network does: loaded and
// failed_to_load end a load once, each event comes at most once per showing, the closed (or
// dismissed, or failed) event ends the showing, and an ad shows at most once.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/mobile_ads.hpp"
#include "platform/ads/test_network.hpp"

namespace gv::ads {

class HostAds;

// What the SDK was asked for one ad unit, and what became of each load request: its states in the
// order reached ("loading", "loaded", "failed", "shown", "show_failed", "earned", "paid", "left",
// "closed"); the last one is its state now.
struct UnitRequests {
  std::uint64_t shows = 0;  // showings begun
  std::vector<std::vector<std::string>> requests;
};

class HostAd final : public Ad, public std::enable_shared_from_this<HostAd> {
 public:
  HostAd(HostAds& sdk, AdKind kind, std::string unit, std::uint64_t id);

  AdKind kind() const override { return kind_; }
  const std::string& unit() const override { return unit_; }
  std::uint64_t id() const override { return id_; }
  AdState state() const override { return state_; }
  void subscribe(AdEvent event, Handler handler) override;
  void load(const AdRequest& request) override;
  bool is_loaded() const override { return state_ == AdState::loaded; }
  void show() override;
  void show(EarnedReward earned) override;

  // The number of the current showing (0 before the first).
  std::uint64_t showing() const { return show_round_; }
  void deliver(const Raised& r);

 private:
  friend class HostAds;
  void fire(AdEvent event, const EventData& data);
  void begin_showing();
  // A new load request of this ad's unit, and a state its current one reached.
  void requested();
  void reached(const char* state);

  HostAds& sdk_;
  AdKind kind_;
  std::string unit_;
  std::uint64_t id_;
  AdState state_ = AdState::idle;
  std::uint64_t load_round_ = 0, show_round_ = 0;
  std::size_t request_ = 0;  // the unit's request of the latest load, from 1
  std::set<AdEvent> seen_;   // events of the current showing already handled
  std::vector<std::pair<AdEvent, Handler>> handlers_;
  LoadCompletion completion_;  // rewarded interstitial load
  EarnedReward earned_;        // rewarded interstitial showing
};

class HostAds final : public MobileAds {
 public:
  explicit HostAds(Game& game);
  ~HostAds() override;

  void initialize(const std::string& app_id) override;
  std::shared_ptr<Ad> create(AdKind kind, const std::string& unit) override;
  void load_rewarded_interstitial(const std::string& unit, const AdRequest& request, LoadCompletion done) override;

  // ---- the test network, for scenarios and tests
  // Changes the keys given (read_plan's) of one unit's plan, or with an empty unit those of the
  // plan of every unit without its own. Applies to loads and showings from now on. Throws
  // std::runtime_error for a bad key.
  void set_plan(const std::string& unit, const nlohmann::json& keys);
  // The player acts on a showing ad: the one of that unit, or the last one shown. Throws
  // std::runtime_error when no such ad is showing or its kind has no such event.
  void act(PlayerAction action, const std::optional<std::string>& unit);
  // The showing ad of that unit, or the last one shown that is still showing; null when none.
  std::shared_ptr<HostAd> showing(const std::optional<std::string>& unit) const;
  // The app identifiers passed to initialize, in order.
  const std::vector<std::string>& initialized() const { return initialized_; }
  // What was asked of each unit since the game began, by unit.
  const std::map<std::string, UnitRequests>& requests() const { return requests_; }

 private:
  friend class HostAd;
  std::shared_ptr<HostAd> make(AdKind kind, const std::string& unit);
  void send(Command c);
  void post_pump();
  void handle(Game& game, const Raised& r);

  Game& game_;
  std::vector<std::string> initialized_;
  std::map<std::string, UnitRequests> requests_;
  std::map<std::uint64_t, std::shared_ptr<HostAd>> ads_;
  std::vector<std::weak_ptr<HostAd>> shown_;  // in the order shown
  std::uint64_t next_id_ = 1;
  bool pump_posted_ = false;
  Network network_;  // last: its thread stops before the rest goes
};

// The host SDK of the running game (mobile_ads(game) is the same object), a service of the game
// (Game::service): made at first use, with the test network set up from the "test_network"
// section of the build's "ads" settings; destroyed when the game's destruction begins.
HostAds& host_ads(Game& game);
// The same when the game has made it already, else null (and none is made).
HostAds* existing_host_ads(Game& game);

}  // namespace gv::ads
