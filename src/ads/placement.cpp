/*
 * Carries an ad from request to closing for the placement components. request_ad creates an ad,
 * starts its load and hands it to subscribe_all, which ties each row of the kind's handler table
 * to the owning component. When an event arrives, handler_line builds the log text, and a closed
 * event then runs the kind's after_close. AdComponent decides whether the request comes at start
 * or on contact.
 */
#include "ads/placement.hpp"

#include <charconv>

#include "platform/engine/codec.hpp"
#include "platform/engine/log.hpp"

namespace gv {

using ads::AdEvent;

namespace {

constexpr HandlerRow kRewarded[] = {
    {AdEvent::loaded, "HandleRewardedAdLoaded", "HandleRewardedAdLoaded event received"},
    {AdEvent::failed_to_load, "HandleRewardedAdFailedToLoad",
     "HandleRewardedAdFailedToLoad event received with message: ", Line::with_message},
    {AdEvent::opening, "HandleRewardedAdOpening", "HandleRewardedAdOpening event received"},
    {AdEvent::failed_to_show, "HandleRewardedAdFailedToShow",
     "HandleRewardedAdFailedToShow event received with message: ", Line::with_message},
    {AdEvent::earned_reward, "HandleUserEarnedReward", "HandleRewardedAdRewarded event received for ",
     Line::with_reward},
    {AdEvent::closed, "HandleRewardedAdClosed", "HandleRewardedAdClosed event received"},
};

constexpr HandlerRow kInterstitial[] = {
    {AdEvent::loaded, "HandleOnAdLoaded", "Loaded"},
    {AdEvent::failed_to_load, "HandleOnAdFailedToLoad", "", Line::none},
    {AdEvent::opening, "HandleOnAdOpened", "HandleAdOpened event received"},
    {AdEvent::closed, "HandleOnAdClosed", "HandleAdClosed event received"},
    {AdEvent::leaving_application, "HandleOnAdLeavingApplication", "HandleAdLeavingApplication event received"},
};

constexpr HandlerRow kRewardedInterstitial[] = {
    {AdEvent::failed_to_present, "HandleAdFailedToPresent", "Rewarded interstitial ad has failed to present."},
    {AdEvent::presented, "HandleAdDidPresent", "Rewarded interstitial ad has presented."},
    {AdEvent::dismissed, "HandleAdDidDismiss", "Rewarded interstitial ad has dismissed presentation."},
    {AdEvent::paid, "HandlePaidEvent", "Rewarded interstitial ad has received a paid event."},
};

}  // namespace

// The spans view constexpr arrays and are themselves constant initialised, so a PlacementKind that
// copies one during another source file's static initialisation never gets an empty table.
const HandlerTable rewarded_handlers{kRewarded};
const HandlerTable interstitial_handlers{kInterstitial};
const HandlerTable rewarded_interstitial_handlers{kRewardedInterstitial};

json Codec<AdSlot>::schema() { return {{"type", "null"}, {"description", "the SDK's ad object; none at first"}}; }
void Codec<AdSlot>::check(const json& j, const CheckContext&) {
  if (!j.is_null()) bad_value("null (ad objects come from the SDK)", j);
}
json Codec<AdSlot>::write(const AdSlot& v) {
  // An empty slot is written as the same null that check accepts; a held ad is written as an
  // object, which check would refuse if it came from a scene.
  if (!v.ad) return nullptr;
  return {{"id", v.ad->id()},
          {"unit", v.ad->unit()},
          {"kind", ads::kind_name(v.ad->kind())},
          {"state", ads::state_name(v.ad->state())}};
}

// The shortest fixed text that reads back as the same amount; the longest, the smallest
// subnormal's, takes 326 characters.
std::string amount_text(double amount) {
  // The buffer is larger than the longest text, so the conversion cannot run out of room and its
  // error code is not consulted. to_chars writes no terminator; r.ptr marks the end.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, amount, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string handler_line(const HandlerRow& row, const ads::EventData& data, bool loaded_line) {
  // An empty result makes subscribe_all skip the log entry, but the event is still handled. This
  // is how a kind with loaded_line false shares a table with one that does log its loading.
  if (row.event == AdEvent::loaded && !loaded_line) return {};
  switch (row.line) {
    case Line::none:
      return {};
    case Line::fixed:
      return row.text;
    // The network's texts are escaped, so that a message with a line break cannot pass for a
    // line of the game's own; the fixed texts stay exactly as they are.
    case Line::with_message:
      return row.text + escape_controls(data.message);
    case Line::with_reward:
      // An amount of 10 and the type "coins" end the line with "for 10 coins".
      return row.text + amount_text(data.reward.amount) + " " + escape_controls(data.reward.type);
  }
  return {};
}

void subscribe_all(Component& owner, ads::Ad& ad, const PlacementKind& kind) {
  Game& game = owner.game();
  // The handlers keep a handle, not a pointer, and look the component up again at each event,
  // because an ad can outlive its component. They hold row and kind by reference, so the table and
  // the PlacementKind must both have static lifetime.
  const Handle h = owner.handle();
  for (const HandlerRow& row : kind.handlers)
    ad.subscribe(row.event, [&game, h, &row, &kind](ads::Ad&, const ads::EventData& data) {
      Component* c = game.component(h);
      if (!c) return;  // its scene has ended; the handler stays subscribed and does nothing
      game.guarded(*c, row.handler, [&] {
        if (std::string line = handler_line(row, data, kind.loaded_line); !line.empty())
          game.log().info(std::move(line));
        if (row.event == AdEvent::closed && kind.after_close) kind.after_close(*c);
      });
    });
}

void request_ad(Component& owner, AdSlot& slot, const std::string& unit, const PlacementKind& kind) {
  slot.ad = ads::mobile_ads(owner.game()).create(kind.kind, unit);
  slot.ad->load(ads::AdRequest::plain());
  subscribe_all(owner, *slot.ad, kind);
}

void show_ad(const AdSlot& slot) {
  if (slot.ad && slot.ad->is_loaded()) slot.ad->show();
}

bool show_rewarded_interstitial(const AdSlot& slot) {
  // Unlike show_ad, this does not ask whether the ad is loaded: the slot is filled only by a load
  // that succeeded. The result tells the caller whether an ad was held, not whether it was
  // displayed.
  if (!slot.ad) return false;
  // userEarnedRewardCallback: a rewarded interstitial pays nothing.
  slot.ad->show([](const ads::Reward&) {});
  return true;
}

void AdComponent::start() {
  ads::mobile_ads(game()).initialize(App_ID);
  // Initialisation comes before the request because request() creates and loads an ad through the
  // same SDK object.
  if (when_ == Request::at_start) request();
}

void AdComponent::on_trigger_enter_2d(const Collider2D&) {
  if (when_ == Request::on_contact) request();
}

}  // namespace gv
