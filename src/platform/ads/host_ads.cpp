/*
 * Turns ad calls into commands for the test network, and the network's events back into state
 * changes and handler calls. A load or show updates the ad and its unit's record, then send stamps
 * the command with the time and passes it on. Answers are posted to the game, where handle holds
 * them until due and finds the ad by id, and deliver checks them against the ad's state and round.
 * The rounds let late answers to an earlier load or showing be dropped. A pump that posts itself
 * again keeps events coming while some are pending.
 */
#include "platform/ads/host_ads.hpp"

#include <stdexcept>

#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"

namespace gv::ads {

const char* kind_name(AdKind kind) {
  switch (kind) {
    case AdKind::interstitial:
      return "interstitial";
    case AdKind::rewarded:
      return "rewarded";
    case AdKind::rewarded_interstitial:
      return "rewarded interstitial";
  }
  // Reached only by a value outside the enumeration. With no default label, a compiler can warn
  // when a new kind lacks a case.
  return "?";
}

const char* event_name(AdEvent event) {
  switch (event) {
    case AdEvent::loaded:
      return "loaded";
    case AdEvent::failed_to_load:
      return "failed_to_load";
    case AdEvent::opening:
      return "opening";
    case AdEvent::failed_to_show:
      return "failed_to_show";
    case AdEvent::earned_reward:
      return "earned_reward";
    case AdEvent::closed:
      return "closed";
    case AdEvent::leaving_application:
      return "leaving_application";
    case AdEvent::presented:
      return "presented";
    case AdEvent::failed_to_present:
      return "failed_to_present";
    case AdEvent::dismissed:
      return "dismissed";
    case AdEvent::paid:
      return "paid";
  }
  return "?";
}

const char* state_name(AdState state) {
  switch (state) {
    case AdState::idle:
      return "idle";
    case AdState::loading:
      return "loading";
    case AdState::loaded:
      return "loaded";
    case AdState::failed:
      return "failed";
    case AdState::showing:
      return "showing";
    case AdState::spent:
      return "spent";
  }
  return "?";
}

// ---- ad objects

HostAd::HostAd(HostAds& sdk, AdKind kind, std::string unit, std::uint64_t id)
    : sdk_(sdk), kind_(kind), unit_(std::move(unit)), id_(id) {}

void HostAd::subscribe(AdEvent event, Handler handler) { handlers_.emplace_back(event, std::move(handler)); }

// Starts a new history in the unit's record and keeps its position counted from 1, so that 0 means
// no request yet. Ads of one unit share the list: after two earlier requests this one gets 3 and
// is found at index 2. Histories are only appended, so the position stays valid.
void HostAd::requested() {
  auto& list = sdk_.requests_[unit_].requests;
  list.push_back({"loading"});
  request_ = list.size();
}

namespace {
// What an event of a showing marks in the request's record, and whether it ends the showing.
struct ShowingStage {
  AdEvent event;
  const char* reached;
  bool ends;
};
// Two sets of event names lead to the same stages: opening, failed_to_show and closed correspond
// to presented, failed_to_present and dismissed. An event without a row here would change neither
// the record nor the state.
constexpr ShowingStage kShowingStages[] = {
    {AdEvent::opening, "shown", false},
    {AdEvent::presented, "shown", false},
    {AdEvent::failed_to_show, "show_failed", true},
    {AdEvent::failed_to_present, "show_failed", true},
    {AdEvent::earned_reward, "earned", false},
    {AdEvent::paid, "paid", false},
    {AdEvent::leaving_application, "left", false},
    {AdEvent::closed, "closed", true},
    {AdEvent::dismissed, "closed", true},
};
}  // namespace

void HostAd::reached(const char* state) {
  if (request_ > 0) sdk_.requests_[unit_].requests[request_ - 1].push_back(state);
}

void HostAd::load(const AdRequest&) {
  if (kind_ == AdKind::rewarded_interstitial) return;  // loaded through the SDK, with a completion
  state_ = AdState::loading;
  requested();
  Command c{Command::Type::load};
  c.ad = id_;
  c.kind = kind_;
  c.unit = unit_;
  // Loading again before the answer raises the round, say from 1 to 2; deliver then drops the
  // answer to round 1, and only that of round 2 settles the load.
  c.round = ++load_round_;
  sdk_.send(std::move(c));
}

// Callers have checked that the ad is loaded. The state changes before the command goes out, so a
// second show call made before the network answers is not taken as a new showing.
void HostAd::begin_showing() {
  state_ = AdState::showing;
  ++show_round_;
  ++sdk_.requests_[unit_].shows;
  seen_.clear();
  // A weak reference leaves the use count alone, which make relies on to find ads that nobody else
  // holds.
  sdk_.shown_.push_back(weak_from_this());
  Command c{Command::Type::show};
  c.ad = id_;
  c.round = show_round_;
  sdk_.send(std::move(c));
}

void HostAd::show() {
  // An ad that is not ready is ignored without any event, unlike the rewarded interstitial
  // overload, which has the refusal reported.
  if (kind_ == AdKind::rewarded_interstitial || state_ != AdState::loaded) return;
  begin_showing();
}

void HostAd::show(EarnedReward earned) {
  if (kind_ != AdKind::rewarded_interstitial) return;
  if (state_ != AdState::loaded) {
    // Shown once already: the SDK answers with a failed presentation, as for any showing.
    Command c{Command::Type::refuse_show};
    c.ad = id_;
    sdk_.send(std::move(c));
    return;
  }
  // Stored only once the showing is certain to begin, so a refused call leaves the callback of a
  // showing in progress in place.
  earned_ = std::move(earned);
  begin_showing();
}

void HostAd::fire(AdEvent event, const EventData& data) {
  const auto self = shared_from_this();  // a handler may drop the last other reference
  // The count is taken before the first call: with two handlers at the start and a third
  // subscribed by one of them, only indexes 0 and 1 run, and the third first hears the next event.
  for (std::size_t i = 0, n = handlers_.size(); i < n; ++i)
    if (handlers_[i].first == event) {
      const Handler h = handlers_[i].second;  // a handler may subscribe more
      h(*this, data);
    }
}

// Loads and showings have separate round counters, so the event type decides which one r.round is
// compared with. State and record are updated before callbacks run, so a callback already sees the
// new state.
void HostAd::deliver(const Raised& r) {
  if (r.event == AdEvent::loaded || r.event == AdEvent::failed_to_load) {
    if (state_ != AdState::loading || r.round != load_round_) return;
    const bool loaded = r.event == AdEvent::loaded;
    state_ = loaded ? AdState::loaded : AdState::failed;
    reached(loaded ? "loaded" : "failed");
    if (kind_ == AdKind::rewarded_interstitial) {
      // Moved out and cleared before the call, so the completion runs once for its load. Success
      // passes the ad and no message; failure passes null and the message.
      const LoadCompletion done = std::move(completion_);
      completion_ = nullptr;
      if (done) done(loaded ? shared_from_this() : nullptr, loaded ? std::nullopt : std::optional(r.data.message));
      return;
    }
    fire(r.event, r.data);
    return;
  }
  // Only the handlers are told: a refusal belongs to no running showing, so state, record and
  // seen_ stay as they are.
  if (r.round == 0) {  // a refused showing
    fire(r.event, r.data);
    return;
  }
  // The round is compared first so that an event of an older showing never enters seen_, where it
  // would block the same event of the current one. A failed insert means a duplicate.
  if (r.round != show_round_ || !seen_.insert(r.event).second) return;
  // A payment may still arrive after the ad has closed: closed followed by paid records both,
  // while an earned_reward after closed is dropped.
  if (state_ != AdState::showing && !(r.event == AdEvent::paid && state_ == AdState::spent)) return;
  for (const ShowingStage& stage : kShowingStages)
    if (stage.event == r.event) {
      reached(stage.reached);
      if (stage.ends) state_ = AdState::spent;
    }
  if (r.event == AdEvent::earned_reward && kind_ == AdKind::rewarded_interstitial) {
    // For this kind the reward goes to the callback given to show, not to subscribed handlers.
    // Calling a copy keeps the function alive even if earned_ is replaced meanwhile.
    const EarnedReward earned = earned_;
    if (earned) earned(r.data.reward);
    return;
  }
  fire(r.event, r.data);
}

// ---- the SDK

HostAds::HostAds(Game& game)
    : game_(game), network_([this](Raised r) {
        // On the network's thread: the event goes to the main thread.
        game_.post([this, r = std::move(r)](Game& g) { handle(g, r); });
      }) {}

HostAds::~HostAds() = default;

void HostAds::initialize(const std::string& app_id) { initialized_.push_back(app_id); }

std::shared_ptr<HostAd> HostAds::make(AdKind kind, const std::string& unit) {
  // Ads nobody holds any more and that await nothing can go.
  for (auto it = ads_.begin(); it != ads_.end();) {
    const AdState s = it->second->state();
    // A use count of 1 means that only ads_ holds the ad. One that is loading or showing stays,
    // because handle finds it through ads_ and its events would otherwise be lost.
    if (it->second.use_count() == 1 && s != AdState::loading && s != AdState::showing)
      it = ads_.erase(it);
    else
      ++it;
  }
  std::erase_if(shown_, [](const std::weak_ptr<HostAd>& w) { return w.expired(); });
  auto ad = std::make_shared<HostAd>(*this, kind, unit, next_id_++);
  ads_.emplace(ad->id(), ad);
  return ad;
}

std::shared_ptr<Ad> HostAds::create(AdKind kind, const std::string& unit) {
  if (kind == AdKind::rewarded_interstitial)
    throw std::invalid_argument("rewarded interstitial ads come from load_rewarded_interstitial");
  return make(kind, unit);
}

void HostAds::load_rewarded_interstitial(const std::string& unit, const AdRequest&, LoadCompletion done) {
  auto ad = make(AdKind::rewarded_interstitial, unit);
  ad->completion_ = std::move(done);
  // Until the completion hands the ad out, ads_ may hold the only reference; the loading state
  // then keeps make from freeing it.
  ad->state_ = AdState::loading;
  ad->requested();
  Command c{Command::Type::load};
  c.ad = ad->id();
  c.kind = ad->kind();
  c.unit = unit;
  c.round = ++ad->load_round_;
  send(std::move(c));
}

void HostAds::set_plan(const std::string& unit, const nlohmann::json& keys) {
  read_plan(keys);  // refused here, before the network sees it
  Command c{Command::Type::plan};
  c.unit = unit;
  c.plan = keys;
  send(std::move(c));
}

std::shared_ptr<HostAd> HostAds::showing(const std::optional<std::string>& unit) const {
  // Searched from the newest showing backwards, so without a unit the ad shown last wins.
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
    if (auto a = it->lock(); a && a->state() == AdState::showing && (!unit || a->unit() == *unit)) return a;
  return nullptr;
}

// Only checks and sends: the ad's state changes later, when the resulting events come back through
// deliver.
void HostAds::act(PlayerAction action, const std::optional<std::string>& unit) {
  const std::shared_ptr<HostAd> ad = showing(unit);
  if (!ad) throw std::runtime_error(unit ? "no ad of unit \"" + *unit + "\" is showing" : "no ad is showing");
  if (action == PlayerAction::watch && ad->kind() == AdKind::interstitial)
    throw std::runtime_error("the showing ad is an interstitial ad: it has no reward to earn");
  if (action == PlayerAction::leave && ad->kind() != AdKind::interstitial)
    throw std::runtime_error(std::string("the showing ad is a ") + kind_name(ad->kind()) +
                             " ad: only interstitial ads tell that the player left through them");
  if (action == PlayerAction::pay && ad->kind() != AdKind::rewarded_interstitial)
    throw std::runtime_error(std::string("the showing ad is a ") + kind_name(ad->kind()) +
                             " ad: only rewarded interstitial ads have a paid event");
  Command c{Command::Type::act};
  c.ad = ad->id();
  c.round = ad->showing();
  c.action = action;
  send(std::move(c));
}

void HostAds::send(Command c) {
  c.time = game_.real_time();
  std::vector<Command> commands;
  commands.push_back(std::move(c));
  // The limit lies one frame ahead: at real time 2.00 with a step of 0.02, events due up to 2.02
  // may be raised now.
  const std::size_t pending = network_.exchange(std::move(commands), game_.real_time() + game_.frame_step());
  if (pending > 0 && !pump_posted_) post_pump();
}

// While the network has events to come, every frame's hand-off lets it raise those due by the
// next frame.
void HostAds::post_pump() {
  pump_posted_ = true;
  game_.post([this](Game& g) {
    // Cleared before the exchange so that a later send can start a new pump once this one finds
    // nothing pending.
    pump_posted_ = false;
    if (network_.exchange({}, g.real_time() + g.frame_step()) > 0) post_pump();
  });
}

void HostAds::handle(Game& g, const Raised& r) {
  constexpr double tolerance = 1e-9;
  // An event due at 2.02 and raised at 2.00 comes too early if the next frame is at 2.01, so it is
  // posted again. The tolerance keeps a rounding error from costing one more frame.
  if (g.real_time() + tolerance < r.due) {  // the frame step shrank since it was raised
    g.post([this, r](Game& later) { handle(later, r); });
    return;
  }
  // Ids count up and are not reused, so an event for an ad already freed finds nothing and cannot
  // reach another ad.
  if (auto it = ads_.find(r.ad); it != ads_.end()) it->second->deliver(r);
}

namespace {
// The game's SDK, as a service of the game: made at the first ask, with the test network set up
// from the build's settings (which never change while the game runs).
struct AdService {
  explicit AdService(Game& game) : sdk(game) {
    const auto& settings = game.build().settings;
    // Each section is optional, and without it no plan is sent. A bad key makes set_plan throw out
    // of this constructor.
    if (auto it = settings.find("ads"); it != settings.end() && it->second.contains("test_network")) {
      const nlohmann::json& network = it->second["test_network"];
      if (network.contains("default")) sdk.set_plan("", network["default"]);
      if (network.contains("units"))
        for (const auto& [unit, plan] : network["units"].items()) sdk.set_plan(unit, plan);
    }
  }
  HostAds sdk;
};
}  // namespace

HostAds& host_ads(Game& game) { return game.service<AdService>().sdk; }

HostAds* existing_host_ads(Game& game) {
  AdService* s = game.existing_service<AdService>();
  return s ? &s->sdk : nullptr;
}

MobileAds& mobile_ads(Game& game) { return host_ads(game); }

}  // namespace gv::ads
