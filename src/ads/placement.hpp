#pragma once
// The placement lifecycle that every ad component shares: initialise the SDK once before the first
// frame, request one ad of one kind with a plain request and subscribe fixed handlers in table
// order, show only what the SDK reports loaded, never reload. Placements differ only in their
// handler table and what follows the closed handler's line.
#include <memory>
#include <span>
#include <string>

#include "ads/ad_settings.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "platform/engine/codec_fwd.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game.hpp"

namespace gv {

// The ad object a placement holds: none at first. The SDK owns it; a new request replaces it.
struct AdSlot {
  std::shared_ptr<ads::Ad> ad;
};

// Set by the SDK, never by scenes: a scene may only leave it empty (null). State dumps show the
// ad's number, unit, kind and state.
template <>
struct Codec<AdSlot> {
  static std::string kind() { return "ad object"; }
  static json schema();
  static void check(const json& j, const CheckContext&);
  static void read(AdSlot& v, const json&, const ReadContext&) { v.ad.reset(); }
  static json write(const AdSlot& v);
  static void bind(AdSlot&, const Component*, const char*) {}
};

// What a handler writes to the debug log.
enum class Line { none, fixed, with_message, with_reward };

struct HandlerRow {
  ads::AdEvent event;
  const char* handler;  // its name, in error entries
  const char* text;
  Line line = Line::fixed;
};
using HandlerTable = std::span<const HandlerRow>;

// The kinds' handler tables, in subscription order.
extern const HandlerTable rewarded_handlers;
extern const HandlerTable interstitial_handlers;
extern const HandlerTable rewarded_interstitial_handlers;

// What runs after the closed handler's line, on the placement's component.
using AfterClose = void (*)(Component&);

struct PlacementKind {
  ads::AdKind kind;
  HandlerTable handlers;
  bool loaded_line = true;  // whether the loaded handler writes its line
  AfterClose after_close = nullptr;
};

// The log line of a handler for an event's data; empty when it writes none.
std::string handler_line(const HandlerRow& row, const ads::EventData& data, bool loaded_line = true);
// A reward amount as plain decimal text: 10, 2.5.
std::string amount_text(double amount);

// Request, rewarded and interstitial kinds: a new ad object for the unit in `slot`, loading with a
// plain request, then the kind's handlers subscribed in table order. `kind` lives as long as the
// program (the handlers keep it).
void request_ad(Component& owner, AdSlot& slot, const std::string& unit, const PlacementKind& kind);
// Show, rewarded and interstitial kinds: only an ad the SDK reports loaded.
void show_ad(const AdSlot& slot);
// Request, rewarded interstitial kind: the SDK's load with the completion handler adLoadCallback,
// which on success stores the ad in the owner's slot and subscribes the four handlers.
template <class C>
void request_rewarded_interstitial(C& owner, AdSlot C::*slot, const std::string& unit);
// Show, rewarded interstitial kind: whatever ad is held, with an earned-reward callback that pays
// nothing. False when none is held.
bool show_rewarded_interstitial(const AdSlot& slot);

// The base of every ad component: initialises the SDK with App_ID before the first frame, and
// requests then, or at every trigger contact (any collider), or only from its buttons.
class AdComponent : public Component {
 public:
  enum class Request { by_button, at_start, on_contact };

  // Editor-set.
  std::string App_ID = builtin_ad_ids().app_id;

  void start() override;
  void on_trigger_enter_2d(const Collider2D& other) override;

 protected:
  explicit AdComponent(Request when) : when_(when) {}
  virtual void request() {}

 private:
  Request when_;
};

// ---- template definitions

void subscribe_all(Component& owner, ads::Ad& ad, const PlacementKind& kind);

template <class C>
void request_rewarded_interstitial(C& owner, AdSlot C::*slot, const std::string& unit) {
  static const PlacementKind kind{ads::AdKind::rewarded_interstitial, rewarded_interstitial_handlers};
  Game& game = owner.game();
  const Handle h = owner.handle();
  ads::mobile_ads(game).load_rewarded_interstitial(
      unit, ads::AdRequest::plain(),
      [&game, h, slot](std::shared_ptr<ads::Ad> ad, const std::optional<std::string>& error) {
        // adLoadCallback: an error changes nothing, not even an ad held from an earlier load.
        if (error || !ad) return;
        Component* c = game.component(h);
        if (!c) return;  // its scene has ended
        game.guarded(*c, "adLoadCallback", [&] {
          (static_cast<C&>(*c).*slot).ad = ad;
          subscribe_all(*c, *ad, kind);
        });
      });
}

}  // namespace gv
