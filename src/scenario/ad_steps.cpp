// Steps on the test ad network of our SDK stand-in: what it does with the loads and showings of a
// unit, what the player does with the ad on screen, and expectations on the placements' ads and on
// the SDK's initialisations.
#include <algorithm>

#include "platform/ads/host_ads.hpp"
#include "platform/engine/log.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

// The kind of the fields that hold an ad object.
constexpr const char* kAdField = "ad object";
// The states expect_ad accepts. "empty" is the one used for a field that holds no ad; the others
// are compared with the state the ad itself reports.
const char* const kStates[] = {"empty", "loading", "loaded", "failed", "showing", "spent"};

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Names the fields of a component type that hold ads, in the order the type declares them. They
// are recognised by their kind text alone, so kAdField must match the kind these fields are
// registered with.
std::vector<std::string> ad_fields(const TypeInfo& type) {
  std::vector<std::string> out;
  for (const FieldDesc& f : type.fields)
    if (f.kind == kAdField) out.push_back(f.name);
  return out;
}

// Gathers only the settings that plan_keys lists, so the accepted keys follow the ad network's own
// list. The JSON is checked while the step is read and handed to set_plan when it runs.
Action ad_network(StepArgs& a) {
  const std::string unit = a.optional_text("unit").value_or("");
  json keys = json::object();
  for (const std::string& k : ads::plan_keys())
    if (auto v = a.optional_value(k.c_str())) keys[k] = *v;
  if (keys.empty()) a.fail("an ad_network step sets at least one of: " + joined(ads::plan_keys()));
  // A trial reading whose result is dropped: it turns a bad value into an error of this step
  // before the scenario runs.
  try {
    ads::read_plan(keys);
  } catch (const std::runtime_error& e) {
    a.fail(e.what());
  }
  return [unit, keys](Run& run) { ads::host_ads(run.game()).set_plan(unit, keys); };
}

// The action word becomes a PlayerAction while the step is read, so a misspelt one fails early.
// "close" is the starting value, which is why the last branch only has to reject other words.
Action ad_player(StepArgs& a) {
  const std::string action = a.text("action");
  const std::optional<std::string> unit = a.optional_text("unit");
  ads::PlayerAction act = ads::PlayerAction::close;
  if (action == "watch")
    act = ads::PlayerAction::watch;
  else if (action == "leave")
    act = ads::PlayerAction::leave;
  else if (action == "pay")
    act = ads::PlayerAction::pay;
  else if (action != "close")
    a.fail_at("action",
              "\"action\" is \"close\", \"watch\" (until the reward is earned), \"leave\" or \"pay\" (the paid event "
              "now), found " +
                  quoted_text(action));
  // The unit stays optional all the way to act, which receives it unset when the step names none.
  // A runtime_error from act is rethrown as a ScenarioError with the same message.
  return [act, unit](Run& run) {
    try {
      ads::host_ads(run.game()).act(act, unit);
    } catch (const std::runtime_error& e) {
      throw ScenarioError(e.what());
    }
  };
}

// Settles which ad field is meant from the registered type, before any object exists, so the
// running check only has to find the object and read that field.
Action expect_ad(StepArgs& a) {
  const std::string object = a.text("object");
  const std::string component = a.text("component");
  std::optional<std::string> field = a.optional_text("field");
  const std::string state = a.text("state");
  if (std::find(std::begin(kStates), std::end(kStates), state) == std::end(kStates))
    a.fail("\"state\" is one of empty, loading, loaded, failed, showing, spent; found \"" + state + "\"");
  const TypeInfo* type = a.registry().find(component);
  if (!type)
    a.fail_at("component", "no component type named \"" + component + "\"" + type_hint(a.registry(), component));
  const std::vector<std::string> fields = ad_fields(*type);
  if (fields.empty()) a.fail(component + " holds no ad");
  // With a single ad field the step may leave "field" out and that one is taken; with two or more
  // it must name one, since picking the first would hide the ambiguity.
  if (!field && fields.size() > 1) a.fail(component + " holds several ads; name one as \"field\": " + joined(fields));
  if (!field) field = fields.front();
  if (std::find(fields.begin(), fields.end(), *field) == fields.end())
    a.fail(component + " has no ad field \"" + *field + "\" (its ads: " + joined(fields) + ")");
  return [object, component, field = *field, state](Run& run) {
    Component& c = run.component(run.object(object), component);
    // Reads the ad through the field's own JSON writer, so this step needs no access to the
    // component's class. A null there counts as "empty"; otherwise the "state" entry is compared.
    const json ad = c.type().field(field)->write(c);
    expect_value("state of the ad in " + component + "." + field + " of \"" + object + "\"", state,
                 ad.is_null() ? json("empty") : ad["state"]);
  };
}

// Hands over the complete list of identifiers, so their order and any repeats count, not just
// their presence.
Action expect_ad_sdk(StepArgs& a) {
  const std::vector<std::string> ids = a.texts("initialized", true);
  return [ids](Run& run) {
    expect_value("app identifiers the ad SDK was initialised with, in order", ids,
                 ads::host_ads(run.game()).initialized());
  };
}

// The states of a single load request, used to check both "state" and each entry of "history".
// They differ from kStates, which describes an ad held by a component.
const char* const kRequestStates[] = {"loading", "loaded", "failed", "shown", "show_failed",
                                      "earned",  "paid",   "left",   "closed"};

// What the SDK was asked for one unit: loads and showings, and what became of one load request.
Action expect_ad_network(StepArgs& a) {
  const std::string unit = a.text("unit");
  // The two counts may be 0, to expect that nothing was asked, but "request" is a position counted
  // from 1.
  const auto requests = a.optional_integer("requests", 0, INT64_MAX);
  const auto shows = a.optional_integer("shows", 0, INT64_MAX);
  const auto request = a.optional_integer("request", 1, INT64_MAX);
  const auto state = a.optional_text("state");
  const auto history = a.optional_texts("history");
  // A lone "state" or "history" stops here, as neither says which request it means.
  if (!requests && !shows && !request)
    a.fail("give \"requests\", \"shows\", or \"request\" with its \"state\" or \"history\"");
  // Both sides must be present or both absent: "requests" with "state" but no "request" fails, and
  // so does "request" with nothing to compare.
  if (request.has_value() != (state || history))
    a.fail("\"request\" (from 1) goes with its \"state\" or its \"history\"");
  for (const std::string& s : history.value_or(std::vector<std::string>{}))
    if (std::find(std::begin(kRequestStates), std::end(kRequestStates), s) == std::end(kRequestStates))
      a.fail_at("history", "\"history\" holds states of a request (" +
                               joined({std::begin(kRequestStates), std::end(kRequestStates)}) + "), found " +
                               quoted_text(s));
  if (state && std::find(std::begin(kRequestStates), std::end(kRequestStates), *state) == std::end(kRequestStates))
    a.fail_at("state", "\"state\" is one of " + joined({std::begin(kRequestStates), std::end(kRequestStates)}) +
                           "; found " + quoted_text(*state));
  return [=](Run& run) {
    // A unit the SDK was never asked for has no entry, so zero counts and an empty list stand in;
    // expecting "requests": 0 then works for it.
    const json asked =
        ad_network_json(run.game()).value(unit, json{{"requests", 0}, {"shows", 0}, {"request_states", json::array()}});
    const std::string of = "ad unit " + quoted_text(unit);
    if (requests) expect_value("load requests of " + of, *requests, asked["requests"]);
    if (shows) expect_value("showings of " + of, *shows, asked["shows"]);
    if (!request) return;
    const json& list = asked["request_states"];
    // Shifts the position to the list's index from 0: with two requests made, 2 reads list[1],
    // while 3 is past the end and gives null.
    const json found = *request <= static_cast<std::int64_t>(list.size()) ? list[*request - 1] : json();
    const std::string subject = "request " + std::to_string(*request) + " of " + of;
    // Reading *history is valid when state is unset, because the earlier check lets a request
    // through only with one of them.
    if (found.is_null())
      throw ExpectationFailed(subject, state ? show(json(*state)) : show(json(*history)),
                              "no such request (" + std::to_string(list.size()) + " made)");
    if (state) expect_value("state of " + subject, *state, found["state"]);
    if (history) expect_value("states of " + subject + " in order", *history, found["history"]);
  };
}

}  // namespace

// Reports what each unit was asked for, as expect_ad_network reads it. It uses the lookup that may
// return null, and a game with no ad host gives an empty object.
json ad_network_json(Game& game) {
  json out = json::object();
  const ads::HostAds* sdk = ads::existing_host_ads(game);
  if (!sdk) return out;
  for (const auto& [unit, asked] : sdk->requests()) {
    json states = json::array();
    // The current state is the last entry of the history, so loading, loaded, shown gives "shown".
    // Each history must hold at least one entry, or back() is undefined.
    for (const std::vector<std::string>& h : asked.requests) states.push_back({{"state", h.back()}, {"history", h}});
    out[unit] = {{"requests", asked.requests.size()}, {"shows", asked.shows}, {"request_states", std::move(states)}};
  }
  return out;
}

// ad_network changes the plan at once, while ad_player waits in the queue for the handoff phase.
void add_ad_steps(StepTable& t) {
  t.add({"ad_network", Timing::now, ad_network});
  t.add({"ad_player", Timing::queued, ad_player, Phase::handoff});
  t.add({"expect_ad", Timing::expects, expect_ad});
  t.add({"expect_ad_sdk", Timing::expects, expect_ad_sdk});
  t.add({"expect_ad_network", Timing::expects, expect_ad_network});
}

}  // namespace gv::scenario
