#pragma once
// The mobile advertising SDK as the game sees it: initialisation, plain requests, ad objects of
// three kinds with their events, and the rewarded interstitial load with a completion handler.
// Game code calls only this; host_ads.hpp is our own stand-in behind it.
//
//   auto ad = ads::mobile_ads(game).create(ads::AdKind::rewarded, unit);
//   ad->subscribe(ads::AdEvent::closed, [](ads::Ad&, const ads::EventData&) { ... });
//   ad->load(ads::AdRequest::plain());
//   ...
//   if (ad->is_loaded()) ad->show();
//
// Events reach the handlers on the main thread only, in the hand-off phase of a frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gv {
class Game;
}

namespace gv::ads {

enum class AdKind { interstitial, rewarded, rewarded_interstitial };

// Every event an ad object can raise. Interstitial ads raise loaded, failed_to_load, opening,
// closed and leaving_application; rewarded ads loaded, failed_to_load, opening, failed_to_show,
// earned_reward and closed; rewarded interstitial ads presented, failed_to_present, dismissed and
// paid (their earned reward goes to the callback given when showing).
enum class AdEvent {
  loaded,
  failed_to_load,
  opening,
  failed_to_show,
  earned_reward,
  closed,
  leaving_application,
  presented,
  failed_to_present,
  dismissed,
  paid,
};

// Where an ad object stands, as the SDK knows it. Read by tests and state dumps; placements
// rely only on is_loaded() and the events.
enum class AdState { idle, loading, loaded, failed, showing, spent };  // idle: made, never loaded

const char* kind_name(AdKind kind);
const char* event_name(AdEvent event);
const char* state_name(AdState state);

// A plain request: no keywords, targeting or extras. A new one is built for every load.
struct AdRequest {
  static AdRequest plain() { return {}; }
};

struct Reward {
  std::string type;
  double amount = 0;
};

// What a paid event says the showing earned; the game never reads it.
struct AdValue {
  std::int64_t micros = 0;
  std::string currency;
};

// The data of one event: the error message of a failure, the reward, the paid value.
struct EventData {
  std::string message;
  Reward reward;
  AdValue value;
};

class Ad;
using Handler = std::function<void(Ad& sender, const EventData&)>;
using EarnedReward = std::function<void(const Reward&)>;

class Ad {
 public:
  virtual ~Ad() = default;
  virtual AdKind kind() const = 0;
  virtual const std::string& unit() const = 0;
  // A number unique within the running game, in creation order from 1.
  virtual std::uint64_t id() const = 0;
  virtual AdState state() const = 0;

  // Handlers of one event run in the order subscribed.
  virtual void subscribe(AdEvent event, Handler handler) = 0;
  // Interstitial and rewarded: starts loading; a loaded or failed_to_load event follows.
  virtual void load(const AdRequest& request) = 0;
  // True only while loaded and not yet shown.
  virtual bool is_loaded() const = 0;
  // Interstitial and rewarded: covers the screen if loaded, else does nothing.
  virtual void show() = 0;
  // Rewarded interstitial: covers the screen; `earned` is called when the player earns the reward.
  virtual void show(EarnedReward earned) = 0;
};

// Called once: with the ad and no error, or with no ad and the error's message.
using LoadCompletion = std::function<void(std::shared_ptr<Ad> ad, const std::optional<std::string>& error)>;

class MobileAds {
 public:
  virtual ~MobileAds() = default;
  // Nothing is returned or awaited; requests may follow at once.
  virtual void initialize(const std::string& app_id) = 0;
  // An interstitial or rewarded ad object for the ad unit; the SDK owns it.
  virtual std::shared_ptr<Ad> create(AdKind kind, const std::string& unit) = 0;
  virtual void load_rewarded_interstitial(const std::string& unit, const AdRequest& request, LoadCompletion done) = 0;
};

// The SDK of the running game, made at first use.
MobileAds& mobile_ads(Game& game);

}  // namespace gv::ads
