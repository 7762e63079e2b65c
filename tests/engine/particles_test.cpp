// Particle systems: every setting the zone presets write exists under its scene-file name, loads
// from scene files, and reads back what was written.
#include "platform/engine/particles.hpp"

#include <gtest/gtest.h>

#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/registry.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// Built on the first call and shared by every later one, so field lookups in the tests go through
// the same registry that loads their scenes.
const Registry& registry() {
  static const Registry r = [] {
    // This local hides the static of the same name while it is filled. Parts are registered before
    // finish() is called, and callers get the result as const.
    Registry r;
    register_parts(r);
    r.finish();
    return r;
  }();
  return r;
}

// Reads a field through the component's own type description, so a check sees the scene-file value
// and not the C++ member. An unknown name throws with that name in the message, since using the
// null description would crash the test run.
json field_json(const Component& c, const char* field) {
  const FieldDesc* f = c.type().field(field);
  if (!f) throw std::runtime_error(std::string("no field ") + field);
  return f->write(c);
}

// "Dust" leaves some settings out, such as start_rotation and the shape's angle, so one load shows
// both written values and defaults. "Bare" has no fields at all and no renderer; the tests below
// rely on both.
const char* kScene = R"({"name": "Zone", "objects": [
  {"name": "Dust", "components": [
    {"type": "ParticleSystem", "fields": {
      "main": {"start_lifetime": 5, "max_particles": 38, "start_size": [0.5, 1], "start_speed": [0.05, 0.05],
               "start_colour": [1, 0.5, 0, 1], "simulation_speed": 2},
      "emission": {"rate_over_time": 20, "rate_over_distance": 0},
      "shape": {"kind": "box", "scale": [12.69, 7.83, 8.88], "random_direction_amount": 1},
      "colour_over_lifetime": {"enabled": true, "gradient": {
        "colour_keys": [{"colour": [1, 1, 1, 1], "time": 0}, {"colour": [1, 1, 1, 1], "time": 0.5}, {"colour": [1, 1, 1, 1], "time": 1}],
        "alpha_keys": [{"alpha": 0, "time": 0}, {"alpha": 0.93, "time": 0.5}, {"alpha": 0, "time": 1}]}},
      "noise": {"enabled": false, "strength": [0, 0], "frequency": 10}}},
    {"type": "ParticleSystemRenderer", "fields": {"shared_material": "one", "max_particle_size": 0.03}}]},
  {"name": "Bare", "components": [{"type": "ParticleSystem"}]}]})";

TEST(ParticleSystem, LoadsEveryModuleFromTheSceneAndKeepsDefaultsForTheRest) {
  TestGame g({kScene}, registry());
  g.start("Zone");
  const auto& ps = g.component<ParticleSystem>("Dust");
  // A single number in the file loads as a constant, a pair as a random range; start_speed shows
  // that a pair with equal ends is accepted too.
  EXPECT_EQ(ps.main.start_lifetime, MinMax::constant(5));
  EXPECT_EQ(ps.main.max_particles, 38);
  EXPECT_EQ(ps.main.start_size, MinMax::random(0.5f, 1));
  EXPECT_EQ(ps.main.start_speed, MinMax::random(0.05f, 0.05f));
  EXPECT_EQ(ps.main.start_colour, (Colour{1, 0.5f, 0, 1}));
  EXPECT_EQ(ps.main.simulation_speed, 2);
  EXPECT_EQ(ps.main.start_rotation, MinMax::constant(0));  // not in the file: default
  EXPECT_EQ(ps.emission.rate_over_time, MinMax::constant(20));
  // The scene gives emission no "enabled" member, so this is the default, unlike noise, which is
  // switched off explicitly.
  EXPECT_TRUE(ps.emission.enabled);
  EXPECT_EQ(ps.shape.kind, ShapeKind::box);
  EXPECT_EQ(ps.shape.scale, (Vec3{12.69f, 7.83f, 8.88f}));
  EXPECT_EQ(ps.shape.random_direction_amount, 1);
  EXPECT_EQ(ps.shape.angle, 25);  // default
  EXPECT_TRUE(ps.colour_over_lifetime.enabled);
  ASSERT_EQ(ps.colour_over_lifetime.gradient.alpha_keys.size(), 3u);
  // AlphaKey takes the alpha first and the time second: 0.93 at time 0.5.
  EXPECT_EQ(ps.colour_over_lifetime.gradient.alpha_keys[1], (AlphaKey{0.93f, 0.5f}));
  EXPECT_FALSE(ps.noise.enabled);
  EXPECT_EQ(ps.noise.strength, MinMax::random(0, 0));
  EXPECT_EQ(ps.noise.frequency, 10);

  const auto& r = g.component<ParticleSystemRenderer>("Dust");
  EXPECT_EQ(r.shared_material.name(), "one");
  EXPECT_EQ(r.max_particle_size, 0.03f);
  // Neither this nor min_particle_size is in the scene, so both checks are on the renderer's
  // defaults.
  EXPECT_EQ(r.normal_direction, 1);
  EXPECT_EQ(r.min_particle_size, 0);

  // What a scene leaves out is what a new particle system has.
  const auto& bare = g.component<ParticleSystem>("Bare");
  // Defaults are checked from two sides: the loop compares the loaded component with the
  // registry's prototype as JSON, and max_particles is compared with a directly constructed
  // object.
  const ParticleSystem fresh;
  const TypeInfo& type = *registry().find("ParticleSystem");
  for (const char* f : {"main", "emission", "shape", "colour_over_lifetime", "noise"})
    EXPECT_EQ(field_json(bare, f), type.field(f)->write(*type.prototype)) << f;
  EXPECT_EQ(bare.main.max_particles, fresh.main.max_particles);
  // Loading a particle system does not bring a renderer with it. get_component answers a missing
  // one with null, require with an exception.
  EXPECT_TRUE(g.object("Bare").get_component<ParticleSystemRenderer>() == nullptr);
  EXPECT_THROW(g.object("Bare").require<ParticleSystemRenderer>(), MissingComponent);
}

// Cone preset with noise, in the order the presets write it; the scene-file view of the
// component must then show every value under its field name.
TEST(ParticleSystem, WhatCodeWritesReadsBackUnderTheSceneFileNames) {
  TestGame g({kScene}, registry());
  g.start("Zone");
  auto& ps = g.component<ParticleSystem>("Bare");
  // "Bare" has no renderer in the scene, so one is added before its settings can be written.
  auto& renderer = g.game().add_component<ParticleSystemRenderer>(g.object("Bare"), "ParticleSystemRenderer");
  ps.main.start_lifetime = MinMax::constant(5);
  ps.main.max_particles = 34;
  ps.main.start_size = MinMax::random(0.5f, 1);
  ps.main.start_speed = MinMax::random(0.6f, 0.9f);
  ps.main.start_rotation = MinMax::constant(0);
  ps.emission.rate_over_time = MinMax::constant(12);
  ps.emission.rate_over_distance = MinMax::constant(0);
  ps.shape.kind = ShapeKind::cone;
  ps.shape.angle = 25;
  ps.shape.radius = 0.54f;
  ps.shape.length = 5;
  ps.shape.scale = {12.69f, 7.83f, 8.88f};
  ps.shape.random_direction_amount = 1;
  ps.colour_over_lifetime.enabled = true;
  const Colour white{1, 1, 1, 1};
  // Colour keys come first, then alpha keys, each as value and time: {1, 0.5f} is full alpha
  // halfway through.
  ps.colour_over_lifetime.gradient = Gradient{{{white, 0}, {white, 0.5f}, {white, 1}}, {{0, 0}, {1, 0.5f}, {0, 1}}};
  ps.noise.enabled = true;
  ps.noise.strength = MinMax::constant(0.001f);
  ps.noise.frequency = 5.12f;
  renderer.shared_material = AssetRef<Material>("three");
  renderer.normal_direction = 1;
  renderer.min_particle_size = 0;
  renderer.max_particle_size = 0.035f;

  auto close = [](const json& actual, const json& expected) {
    // Floats travel as floats; compare after rounding through the same type.
    return json::parse(actual.dump()) == json::parse(expected.dump());
  };
  // A random range is written as a two-item array, while a constant such as start_lifetime below
  // is written as a plain number.
  EXPECT_TRUE(close(field_json(ps, "main")["start_speed"], json::array({0.6f, 0.9f})));
  EXPECT_EQ(field_json(ps, "main")["max_particles"], 34);
  EXPECT_EQ(field_json(ps, "main")["start_lifetime"], 5.0f);
  EXPECT_EQ(field_json(ps, "emission")["rate_over_time"], 12.0f);
  const json shape = field_json(ps, "shape");
  EXPECT_EQ(shape["kind"], "cone");
  // The f suffix matters: 0.54f widened to double is not equal to the double 0.54, so an
  // expectation without it would fail.
  EXPECT_EQ(shape["radius"], 0.54f);
  EXPECT_EQ(shape["length"], 5.0f);
  EXPECT_EQ(shape["random_direction_amount"], 1.0f);
  EXPECT_EQ(shape["scale"], json::array({12.69f, 7.83f, 8.88f}));
  const json colours = field_json(ps, "colour_over_lifetime");
  EXPECT_EQ(colours["enabled"], true);
  EXPECT_EQ(colours["gradient"]["alpha_keys"][1], (json{{"alpha", 1.0f}, {"time", 0.5f}}));
  EXPECT_EQ(colours["gradient"]["colour_keys"].size(), 3u);
  // The whole object is compared, so a member added to the noise settings makes this fail until it
  // is listed here.
  EXPECT_EQ(field_json(ps, "noise"), (json{{"enabled", true}, {"strength", 0.001f}, {"frequency", 5.12f}}));
  EXPECT_EQ(field_json(renderer, "shared_material"), "three");
  EXPECT_EQ(field_json(renderer, "max_particle_size"), 0.035f);

  // Written back through the scene-file codecs, the values come out the same.
  auto& again = g.game().add_component<ParticleSystem>(g.object("Dust"), "ParticleSystem");
  // Reading a field needs a context that finds objects by name. The five fields read below hold no
  // object references, so one that finds nothing is enough.
  struct NoRefs : ReadContext {
    GameObject* object(const std::string&) const override { return nullptr; }
  } none;
  for (const char* f : {"main", "emission", "shape", "colour_over_lifetime", "noise"}) {
    again.type().field(f)->read(again, field_json(ps, f), none);
    EXPECT_EQ(field_json(again, f), field_json(ps, f)) << f;
  }
  // The loop compares JSON with JSON, which would miss a value the writer drops on both sides;
  // comparing the gradients themselves closes that gap for the keys.
  EXPECT_EQ(again.colour_over_lifetime.gradient, ps.colour_over_lifetime.gradient);
}

TEST(ParticleSystem, BadSettingsFailToLoadNamingTheField) {
  // Puts the given fields into a one-object scene and returns the load error's text, or "loaded"
  // if nothing was thrown, so a setting wrongly accepted shows up as a mismatch. The fields must
  // be valid JSON, because a syntax error is not a SceneFileError and would escape.
  auto error = [](const std::string& fields) {
    const std::string doc =
        R"({"name": "S", "objects": [{"name": "P", "components": [{"type": "ParticleSystem", "fields": )" + fields +
        "}]}]}";
    try {
      parse_scene(registry(), json::parse(doc), "s.json");
    } catch (const SceneFileError& e) {
      return std::string(e.what());
    }
    return std::string("loaded");
  };
  const std::string at = R"(scene file "s.json", object "P", component "ParticleSystem", field )";
  // One key over the limit of 8. The times, 0 to 0.8 in tenths, are all in range, so the count is
  // the sole fault.
  const std::string nine_keys = R"([{"alpha": 1, "time": 0}, {"alpha": 1, "time": 0.1}, {"alpha": 1, "time": 0.2},
    {"alpha": 1, "time": 0.3}, {"alpha": 1, "time": 0.4}, {"alpha": 1, "time": 0.5}, {"alpha": 1, "time": 0.6},
    {"alpha": 1, "time": 0.7}, {"alpha": 1, "time": 0.8}])";
  // Messages are compared in full, including the path down to the bad member and a list index
  // counted from 0; rewording an error means changing its case here.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"main": {"max_particle": 3}})", at + R"("main": unknown member "max_particle" of ParticleMain)"},
      {R"({"main": {"start_size": [1, 2, 3]}})",
       at +
           R"("main": start_size: expected a number, or [min, max] for a random value between two constants, found [1,2,3])"},
      {R"({"shape": {"kind": "cube"}})",
       at + R"("shape": kind: expected one of sphere, hemisphere, cone, box, circle, edge, rectangle, found "cube")"},
      {R"({"main": {"start_colour": [1, 1, 2, 1]}})",
       at + R"("main": start_colour: expected a colour [r, g, b, a] with components from 0 to 1, found [1,1,2,1])"},
      {R"({"colour_over_lifetime": {"gradient": {"alpha_keys": )" + nine_keys + "}}}",
       at + R"("colour_over_lifetime": gradient: alpha_keys: at most 8 keys, found 9)"},
      {R"({"colour_over_lifetime": {"gradient": {"alpha_keys": [{"alpha": 1, "time": 1.5}]}}})",
       at + R"("colour_over_lifetime": gradient: alpha_keys: item 0: time must be from 0 to 1, found 1.5)"},
      {R"({"noise": {"enabled": "yes"}})", at + R"("noise": enabled: expected true or false, found "yes")"},
  };
  for (const auto& [fields, message] : cases) {
    SCOPED_TRACE(fields);
    EXPECT_EQ(error(fields), message);
  }
  const std::string renderer_doc =
      R"({"name": "S", "objects": [{"name": "P", "components": [{"type": "ParticleSystemRenderer", "fields": {"shared_material": 4}}]}]})";
  // A material is given by name, so the number 4 is refused; here the kind of exception is
  // checked, not its text.
  EXPECT_THROW(parse_scene(registry(), json::parse(renderer_doc), "s.json"), SceneFileError);
}

TEST(Gradient, BlendsColourAndAlphaKeysEachOnTheirOwn) {
  const Colour white{1, 1, 1, 1};
  const Gradient fade{{{white, 0}, {white, 0.5f}, {white, 1}}, {{0, 0}, {0.93f, 0.5f}, {0, 1}}};
  EXPECT_FLOAT_EQ(fade.evaluate(0).a, 0);
  // Halfway from alpha 0 at time 0 to 0.93 at time 0.5: 0.93 * 0.5 = 0.465. At 0.75 the fade back
  // to 0 is halfway too and gives the same.
  EXPECT_FLOAT_EQ(fade.evaluate(0.25f).a, 0.465f);
  EXPECT_FLOAT_EQ(fade.evaluate(0.5f).a, 0.93f);
  EXPECT_FLOAT_EQ(fade.evaluate(0.75f).a, 0.465f);
  // The colour keys are all white, so red stays 1 even while alpha is changing.
  EXPECT_EQ(fade.evaluate(0.3f).r, 1);

  // Keys out of order, and times outside the keys, take the nearest key.
  const Gradient red_to_blue{{{Colour{0, 0, 1, 1}, 0.8f}, {Colour{1, 0, 0, 1}, 0.2f}}, {{0.5f, 0.4f}}};
  // Time 0 lies before the earliest key, red at 0.2, although blue is listed first. Alpha is 0.5
  // from the single alpha key; the 1 inside the key's colour is not used.
  EXPECT_EQ(red_to_blue.evaluate(0), (Colour{1, 0, 0, 0.5f}));
  EXPECT_EQ(red_to_blue.evaluate(1), (Colour{0, 0, 1, 0.5f}));
  // (0.5 - 0.2) / (0.8 - 0.2) = 0.5, so the blend is half red and half blue.
  const Colour mid = red_to_blue.evaluate(0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.b, 0.5f);

  // The argument is the position within the range: 0.6 + 0.5 * (0.9 - 0.6) = 0.75. A constant
  // gives its value whatever the position.
  EXPECT_FLOAT_EQ(MinMax::random(0.6f, 0.9f).at(0.5f), 0.75f);
  EXPECT_FLOAT_EQ(MinMax::constant(5).at(0.9f), 5);
}

}  // namespace
}  // namespace gv
