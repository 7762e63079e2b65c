// Steps on the character framework's values: set them on a named object at once (a hero whose
// jumps something else lowered, a boss's health), and expect them. Both read one table of values,
// each reached through the framework's interfaces.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/character/character.hpp"
#include "platform/engine/registry.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

// Decides which check values_of applies to a value before it reaches a setter.
enum class ValueKind { number, integer, flag };

// A float as JSON in its shortest form (0.1, not 0.10000000149011612).
json float_json(float f) {
  // to_chars writes the fewest digits that still identify the float, and reading them back as a
  // double gives the number a person would write. It adds no terminator, so the string is built
  // from the end pointer before strtod sees it.
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
  return std::strtod(std::string(buf, end).c_str(), nullptr);
}

// One row of the table. The accessors are plain function pointers, so their lambdas can capture
// nothing and reach the object through the Run and its name. A setter expects JSON that values_of
// has already checked for the row's kind.
struct CharacterValue {
  const char* key;
  ValueKind kind;
  json (*get)(Run&, const std::string& object);
  void (*set)(Run&, const std::string& object, const json& value);
  float max = FLT_MAX;  // numbers: the largest magnitude taken
};

// A new row here is enough for both steps to accept the value and for the error text to list it.
// Each accessor asks for just the part it needs, so an object must carry only the parts behind the
// values a step names.
const CharacterValue kValues[] = {
    {"speed_factor", ValueKind::number,
     [](Run& r, const std::string& o) { return float_json(r.part<HeroController>(o).speed_factor()); },
     [](Run& r, const std::string& o, const json& v) { r.part<HeroController>(o).set_speed_factor(v.get<float>()); },
     HeroController::kMaxSpeedFactor},
    {"number_of_jumps", ValueKind::integer,
     [](Run& r, const std::string& o) { return json(r.part<JumpAbility>(o).number_of_jumps()); },
     [](Run& r, const std::string& o, const json& v) {
       // The conversion cannot lose digits, as values_of keeps integers within the 32-bit range.
       r.part<JumpAbility>(o).set_number_of_jumps(v.get<std::int32_t>());
     }},
    {"refuel_speed", ValueKind::number,
     [](Run& r, const std::string& o) { return float_json(r.part<JetpackAbility>(o).refuel_speed()); },
     [](Run& r, const std::string& o, const json& v) { r.part<JetpackAbility>(o).set_refuel_speed(v.get<float>()); }},
    {"weapon_handler_enabled", ValueKind::flag,
     [](Run& r, const std::string& o) { return json(r.part<WeaponHandlerAbility>(o).enabled()); },
     [](Run& r, const std::string& o, const json& v) { r.part<WeaponHandlerAbility>(o).set_enabled(v.get<bool>()); }},
    {"reload_time", ValueKind::number,
     [](Run& r, const std::string& o) { return float_json(r.part<ProjectileWeapon>(o).reload_time()); },
     [](Run& r, const std::string& o, const json& v) { r.part<ProjectileWeapon>(o).set_reload_time(v.get<float>()); }},
    {"ammo_per_shot", ValueKind::integer,
     [](Run& r, const std::string& o) { return json(r.part<ProjectileWeapon>(o).ammo_per_shot()); },
     [](Run& r, const std::string& o, const json& v) {
       r.part<ProjectileWeapon>(o).set_ammo_per_shot(v.get<std::int32_t>());
     }},
    {"current_health", ValueKind::integer,
     [](Run& r, const std::string& o) { return json(r.part<HealthAbility>(o).current_health()); },
     [](Run& r, const std::string& o, const json& v) {
       r.part<HealthAbility>(o).set_current_health(v.get<std::int32_t>());
     }},
    {"shoot_on_sight_enabled", ValueKind::flag,
     [](Run& r, const std::string& o) { return json(r.part<ShootOnSightBehaviour>(o).enabled()); },
     [](Run& r, const std::string& o, const json& v) { r.part<ShootOnSightBehaviour>(o).set_enabled(v.get<bool>()); }},
};

std::string key_list() {
  std::string out;
  for (const auto& v : kValues) out += std::string(out.empty() ? "" : ", ") + "\"" + v.key + "\"";
  return out;
}

// The values a step names, each checked for its kind; floats as the framework
// holds them, so that an expected 0.1 compares with the float 0.1.
json values_of(StepArgs& a) {
  json out = json::object();
  for (const CharacterValue& v : kValues) {
    switch (v.kind) {
      case ValueKind::number:
        if (auto j = a.optional_value(v.key)) {
          // Anything that is not a number becomes NAN, so the finite test below rejects a text
          // such as "3" along with real overflows.
          const double d = j->is_number() ? j->get<double>() : NAN;
          // The range is tested before the cast further down, because converting a double like
          // 1e39 that no float can hold is undefined.
          if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
            a.fail("\"" + std::string(v.key) + "\" must be a number, found " + brief(*j));
          // The row's own limit gets its own message, naming the range. It bounds the magnitude,
          // so negative values down to -max pass.
          if (std::fabs(d) > v.max)
            a.fail("\"" + std::string(v.key) + "\" must be from " + detail::number_text(-v.max) + " to " +
                   detail::number_text(v.max) + ", found " + brief(*j));
          // Rounds to float first, then to the shortest form, just as the getters do. An expected
          // 0.1 and a held 0.1f both end as the double 0.1 and compare equal.
          out[v.key] = float_json(static_cast<float>(d));
        }
        break;
      case ValueKind::integer:
        if (auto n = a.optional_integer(v.key, INT32_MIN, INT32_MAX)) out[v.key] = *n;
        break;
      case ValueKind::flag:
        if (auto b = a.optional_boolean(v.key)) out[v.key] = *b;
        break;
    }
  }
  if (out.empty()) a.fail("give at least one of " + key_list());
  return out;
}

// Keys come from values_of, which copies them from the same table, so reaching the throw means a
// mistake in the program, not in a scenario.
const CharacterValue& value_named(const std::string& key) {
  for (const CharacterValue& v : kValues)
    if (key == v.key) return v;
  throw std::logic_error("no character value " + key);
}

// All checks happen while the step is read; the action only looks up each row again and calls its
// setter.
Action set_character(StepArgs& a) {
  const std::string object = a.text("object");
  const json values = values_of(a);
  return [object, values](Run& run) {
    for (const auto& [key, value] : values.items()) value_named(key).set(run, object, value);
  };
}

Action expect_character(StepArgs& a) {
  const std::string object = a.text("object");
  const json expected = values_of(a);
  return [object, expected](Run& run) {
    json found = json::object();
    // Reads back just the values the step names, so the two objects have the same keys. Comparing
    // them whole lets a failure show all the named values together, not only the first that
    // differs.
    for (const auto& [key, value] : expected.items()) found[key] = value_named(key).get(run, object);
    if (found != expected)
      throw ExpectationFailed("character values of \"" + object + "\"", show(expected), show(found));
  };
}

}  // namespace

// set_character takes effect at once instead of being queued, so its values are already in place
// for whatever the next frame runs.
void add_character_steps(StepTable& t) {
  t.add({"set_character", Timing::now, set_character});
  t.add({"expect_character", Timing::expects, expect_character});
}

}  // namespace gv::scenario
