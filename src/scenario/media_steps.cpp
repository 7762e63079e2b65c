// Expectations about what the game handed to the phone.
#include "platform/phone/android.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

// Whether a recorded hand-off has every key the expected one names, with the same value.
bool matches(const json& expected, const json& found) {
  for (const auto& [key, value] : expected.items())
    if (!found.contains(key) || found[key] != value) return false;
  return true;
}

Action expect_phone(StepArgs& a) {
  if (!a.has("hand_offs")) a.fail("missing \"hand_offs\"");
  const json expected = *a.optional_value("hand_offs");
  if (!expected.is_array()) a.fail("\"hand_offs\" must be a list of hand-offs (objects), found " + brief(expected));
  for (const json& h : expected)
    if (!h.is_object()) a.fail("\"hand_offs\" must be a list of objects, found " + brief(h) + " in it");
  return [expected](Run& run) {
    const json found = phone::Android(run.game()).hand_offs_json();
    bool same = found.size() == expected.size();
    for (std::size_t i = 0; same && i < found.size(); ++i) same = matches(expected[i], found[i]);
    if (!same) throw ExpectationFailed("hand-offs to the phone", show(expected), show(found));
  };
}

}  // namespace

void add_media_steps(StepTable& t) { t.add({"expect_phone", Timing::expects, expect_phone}); }

}  // namespace gv::scenario
