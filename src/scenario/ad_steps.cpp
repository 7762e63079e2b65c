// Steps on the test ad network of our SDK stand-in: what it does with the loads and showings of a
// unit, what the player does with the ad on screen, and expectations on the placements' ads and on
// the SDK's initialisations.
#include <algorithm>

#include "platform/ads/host_ads.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

// The kind of the fields that hold an ad object.
constexpr const char* kAdField = "ad object";
// "empty" stands for a null field; the other words are compared with the ad's own "state". The
// message in expect_ad() repeats this list by hand, so change both together.
const char* const kStates[] = {"empty", "loading", "loaded", "failed", "showing", "spent"};

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::vector<std::string> ad_fields(const TypeInfo& type) {
  std::vector<std::string> out;
  for (const FieldDesc& f : type.fields)
    if (f.kind == kAdField) out.push_back(f.name);
  return out;
}

// Arguments are read and checked here, when the step is built; the returned action applies them
// during the run. It captures copies because it is called after this function has returned.
Action ad_network(StepArgs& a) {
  const std::string unit = a.optional_text("unit").value_or("");
  json keys = json::object();
  for (const std::string& k : ads::plan_keys())
    if (auto v = a.optional_value(k.c_str())) keys[k] = *v;
  if (keys.empty()) a.fail("an ad_network step sets at least one of: " + joined(ads::plan_keys()));
  try {
    // Called only for its checks, and its result is dropped: a bad value fails while the step is
    // being built, and set_plan() later gets the same keys.
    ads::read_plan(keys);
  } catch (const std::runtime_error& e) {
    a.fail(e.what());
  }
  return [unit, keys](Run& run) { ads::host_ads(run.game()).set_plan(unit, keys); };
}

Action ad_player(StepArgs& a) {
  const std::string action = a.text("action");
  const std::optional<std::string> unit = a.optional_text("unit");
  // "close" is the starting value, so the chain below only has to let that word through and reject
  // unknown ones.
  ads::PlayerAction act = ads::PlayerAction::close;
  if (action == "watch") act = ads::PlayerAction::watch;
  else if (action == "leave") act = ads::PlayerAction::leave;
  else if (action != "close") a.fail("\"action\" is \"close\", \"watch\" (until the reward is earned) or \"leave\", found \"" + action + "\"");
  return [act, unit](Run& run) {
    try {
      ads::host_ads(run.game()).act(act, unit);
    } catch (const std::runtime_error& e) {
      // Whether the action is possible depends on the ads at that moment, so this failure can only
      // show during the run. It is passed on as a ScenarioError with the same message.
      throw ScenarioError(e.what());
    }
  };
}

Action expect_ad(StepArgs& a) {
  const std::string object = a.text("object");
  const std::string component = a.text("component");
  std::optional<std::string> field = a.optional_text("field");
  const std::string state = a.text("state");
  if (std::find(std::begin(kStates), std::end(kStates), state) == std::end(kStates))
    a.fail("\"state\" is one of empty, loading, loaded, failed, showing, spent; found \"" + state + "\"");
  const TypeInfo* type = a.registry().find(component);
  // The code below dereferences type, so it relies on fail() not returning.
  if (!type) a.fail("no component type named \"" + component + "\"");
  const std::vector<std::string> fields = ad_fields(*type);
  if (fields.empty()) a.fail(component + " holds no ad");
  // The field may be left out only when the component has a single ad: with one it is filled in
  // below, with two or more the step must name it.
  if (!field && fields.size() > 1) a.fail(component + " holds several ads; name one as \"field\": " + joined(fields));
  if (!field) field = fields.front();
  if (std::find(fields.begin(), fields.end(), *field) == fields.end())
    a.fail(component + " has no ad field \"" + *field + "\" (its ads: " + joined(fields) + ")");
  return [object, component, field = *field, state](Run& run) {
    Component& c = run.component(run.object(object), component);
    // The field name was checked against this component type when the step was built, so the
    // lookup is used without a null test.
    const json ad = c.type().field(field)->write(c);
    // A null field counts as "empty"; otherwise the state is read from the ad's JSON form.
    expect_value("state of the ad in " + component + "." + field + " of \"" + object + "\"", state,
                 ad.is_null() ? json("empty") : ad["state"]);
  };
}

Action expect_ad_sdk(StepArgs& a) {
  const std::vector<std::string> ids = a.texts("initialized", true);
  return [ids](Run& run) {
    // The whole list is compared, so order and repeats matter: "a", "b" does not match "b", "a".
    expect_value("app identifiers the ad SDK was initialised with, in order", ids, ads::host_ads(run.game()).initialized());
  };
}

}  // namespace

void add_ad_steps(StepTable& t) {
  t.add({"ad_network", Timing::now, ad_network});
  // This is the only step here that is queued and names a phase; the others leave the phase at its
  // default.
  t.add({"ad_player", Timing::queued, ad_player, Phase::handoff});
  t.add({"expect_ad", Timing::expects, expect_ad});
  t.add({"expect_ad_sdk", Timing::expects, expect_ad_sdk});
}

}  // namespace gv::scenario
