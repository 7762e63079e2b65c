// Zone particle presets: what each preset sets, the arrow keys, the zone copies' differences and
// the single instances that outlive their scenes.
#include "ambience/zone_particles.hpp"

#include <gtest/gtest.h>

#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// A fragment of a JSON object without braces, spliced into the holder's fields by zone(). In
// Resources_Holder_Singleton index n uses material m(n+1), so index 3 shows m4.
const char* kMaterials = R"("one_Of_Eight": "m1", "two_Of_Eight": "m2", "three_Of_Eight": "m3", "four_Of_Eight": "m4",
  "five_Of_Eight": "m5", "six_Of_Eight": "m6", "seven_Of_Eight": "m7", "eight_Of_Eight": "m8")";

// One scene per holder class: the particle system with its script and transform, the holder with
// its label, the shutdown button.
std::string zone(const std::string& scene, const std::string& holder, bool renderer = true) {
  // With renderer false only the ParticleSystemRenderer is left out, which makes a preset fail
  // partway through. The holder must stay the only component of its object, because the tests
  // fetch it as the first one.
  return R"({"name": ")" + scene + R"(", "objects": [
  {"name": "Ambience", "components": [{"type": "ParticleSystem"})" +
         (renderer ? R"(, {"type": "ParticleSystemRenderer"})" : "") + R"(,
    {"type": "Particle_System_Script", "fields": {"current_ParticleSystem": "Ambience", "current_TransPos": "Place"}}]},
  {"name": "Place", "parent": "Ambience"},
  {"name": "Holder", "components": [{"type": ")" +
         holder + R"(", "fields": {"text_Obj": "IndexText", )" + kMaterials + R"(}}]},
  {"name": "IndexText", "parent": "Holder", "components": [{"type": "Label", "fields": {"text": "-"}}]},
  {"name": "ShutdownButton", "components": [{"type": "particle_shutdown", "fields": {"Particles": "Ambience"}}]}
]})";
}

// Starts the scene in its constructor, so a test begins with the start-up preset already applied.
struct Zone {
  explicit Zone(const std::string& holder, bool renderer = true) : g({zone("Zone", holder, renderer)}) {
    g.start("Zone");
  }
  TestGame g;
  ParticleSystem& ps() { return g.component<ParticleSystem>("Ambience"); }
  // The cast to a reference throws if the first component is not a PresetHolder, so a wrong class
  // name fails here and not in a later check.
  PresetHolder& holder() { return dynamic_cast<PresetHolder&>(*g.object("Holder").components().front()); }
  std::string material() { return g.component<ParticleSystemRenderer>("Ambience").shared_material.name(); }
  float max_size() { return g.component<ParticleSystemRenderer>("Ambience").max_particle_size; }
  Vec3 place() { return g.object("Place").transform().position(); }
  // Sets the keys and runs one frame in which the holder can react. Nothing here clears them, so
  // they remain set for any further frame.
  void keys(std::vector<std::string> k) {
    g.game().input().keys_down = std::move(k);
    g.frames(1);
  }
  // Changes the number only; the particles and the label stay as they were until update() or a key
  // applies a preset.
  void set_index(int i) { holder().cur_Index_For_Particles = i; }
  void update() {
    // The routine is called by the component's registered type name, so the same helper works for
    // every holder class.
    g.call("Holder", g.object("Holder").components().front()->type_name(), "update_Particle_System_Obj");
  }
};

void expect_near(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(ZoneParticles, StartUpAppliesTheStartUpPresetInFull) {
  Zone z("Resources_Holder_Singleton");
  EXPECT_EQ(z.g.label("IndexText"), "Current Particle Index : 0");
  EXPECT_EQ(z.holder().cur_Index_For_Particles, 0);
  const ParticleSystem& ps = z.ps();
  EXPECT_EQ(ps.main.start_lifetime, MinMax::constant(5));
  EXPECT_EQ(ps.main.max_particles, 38);
  EXPECT_EQ(ps.main.start_size, MinMax::random(0.5f, 1));
  EXPECT_EQ(ps.main.start_speed, MinMax::random(0.05f, 0.05f));
  EXPECT_EQ(ps.main.start_rotation, MinMax::constant(0));
  EXPECT_EQ(ps.emission.rate_over_time, MinMax::constant(20));
  EXPECT_EQ(ps.emission.rate_over_distance, MinMax::constant(0));
  EXPECT_EQ(ps.shape.kind, ShapeKind::box);
  EXPECT_EQ(ps.shape.scale, (Vec3{12.69f, 7.83f, 8.88f}));
  EXPECT_EQ(ps.shape.random_direction_amount, 1);
  EXPECT_TRUE(ps.colour_over_lifetime.enabled);
  const Gradient& grad = ps.colour_over_lifetime.gradient;
  // The colour is white throughout, so only the alpha keys are visible: the particles fade in to
  // 0.93 at half their life and out again.
  EXPECT_EQ(grad.colour_keys, (std::vector<ColourKey>{{{1, 1, 1, 1}, 0}, {{1, 1, 1, 1}, 0.5f}, {{1, 1, 1, 1}, 1}}));
  EXPECT_EQ(grad.alpha_keys, (std::vector<AlphaKey>{{0, 0}, {0.93f, 0.5f}, {0, 1}}));
  EXPECT_FALSE(ps.noise.enabled);
  EXPECT_EQ(ps.noise.strength, MinMax::random(0, 0));
  EXPECT_EQ(ps.noise.frequency, 10);
  const auto& r = z.g.component<ParticleSystemRenderer>("Ambience");
  EXPECT_EQ(r.shared_material.name(), "m1");
  EXPECT_EQ(r.normal_direction, 1);
  EXPECT_EQ(r.min_particle_size, 0);
  EXPECT_EQ(r.max_particle_size, 0.03f);
  expect_near(z.place(), {-16.7f, 7.9f, -3.8f});
  // A step that fails writes an error line, so an empty log means that the preset ran to its end.
  EXPECT_TRUE(z.g.new_lines().empty());
}

TEST(ZoneParticles, ConePresetsTurnTheParticlesOverAndStirThem) {
  Zone z("Resources_Holder_Singleton");
  z.set_index(3);
  z.update();
  const ParticleSystem& ps = z.ps();
  EXPECT_EQ(ps.shape.kind, ShapeKind::cone);
  EXPECT_EQ(ps.shape.angle, 25);
  EXPECT_EQ(ps.shape.radius, 0.54f);
  EXPECT_EQ(ps.shape.length, 5);
  // The same scale as the start-up box has, although the shape is now a cone.
  EXPECT_EQ(ps.shape.scale, (Vec3{12.69f, 7.83f, 8.88f}));
  EXPECT_EQ(ps.main.start_speed, MinMax::random(0.6f, 0.9f));
  EXPECT_TRUE(ps.noise.enabled);
  EXPECT_EQ(ps.noise.strength, MinMax::constant(0.001f));
  EXPECT_EQ(ps.noise.frequency, 5.12f);
  EXPECT_EQ(ps.colour_over_lifetime.gradient.alpha_keys[1].alpha, 1);
  expect_near(z.place(), {3.2f, -9.21f, 10});
  // Checks the turn by its effect: the object's up direction has to point down, whichever angles
  // produce it.
  expect_near(z.g.object("Place").transform().rotation() * Vec3{0, 1, 0}, {0, -1, 0});

  // Preset 2's cone sets no scale: the last one written stays.
  z.ps().shape.scale = {1, 2, 3};
  z.set_index(2);
  z.update();
  EXPECT_EQ(z.ps().shape.scale, (Vec3{1, 2, 3}));
  // The start-up preset has 0.03 here, so 0.035 proves that preset 2 was applied and the scale was
  // not kept merely because nothing ran.
  EXPECT_EQ(z.max_size(), 0.035f);
}

TEST(ZoneParticles, ArrowKeysStepWithinOneToSeven) {
  struct Case {
    int index;
    std::vector<std::string> keys;
    int after;
    const char* material;  // of the preset applied, or null for none
  };
  // RightArrow leaves 0, but LeftArrow never returns to it, as it does nothing at 1. The last row
  // fixes the order of the keys: left is refused at 1 and right then steps to 2, whereas right
  // before left would end at 1. At 3 the two steps cancel out, yet preset 3 is applied again.
  const Case cases[] = {
      {0, {"RightArrow"}, 1, "m2"},
      {0, {"LeftArrow"}, 0, nullptr},
      {1, {"LeftArrow"}, 1, nullptr},
      {2, {"LeftArrow"}, 1, "m2"},
      {7, {"RightArrow"}, 7, nullptr},
      {6, {"RightArrow"}, 7, "m8"},
      {3, {"LeftArrow", "RightArrow"}, 3, "m4"},
      {1, {"LeftArrow", "RightArrow"}, 2, "m3"},
  };
  for (const Case& c : cases) {
    Zone z("Resources_Holder_Singleton");
    z.set_index(c.index);
    // A marker material tells a preset that was applied again from one that was not applied, which
    // the index alone cannot show.
    z.g.component<ParticleSystemRenderer>("Ambience").shared_material = AssetRef<Material>("untouched");
    z.keys(c.keys);
    EXPECT_EQ(z.holder().cur_Index_For_Particles, c.after) << c.index << " " << c.keys.size();
    EXPECT_EQ(z.material(), c.material ? c.material : "untouched") << c.index << " " << c.keys.size();
    // Where no preset is applied, the label still has its start-up text and may not match the
    // index set by hand, so it is not checked.
    if (c.material) {
      EXPECT_EQ(z.g.label("IndexText"), "Current Particle Index : " + std::to_string(c.after));
    }
  }
}

TEST(ZoneParticles, ZoneCopiesStartUnderTheirOwnIndexAndSize) {
  struct Case {
    const char* holder;
    int index;
    float size_min;
    Vec3 place;
  };
  // The copies differ in their start index, their smallest particle size and, for Zone2_1particle,
  // the place.
  const Case cases[] = {
      {"Zone1Particle", 7, 0.5f, {-16.7f, 7.9f, -3.8f}},
      {"Zone2Particle", 2, 0.2f, {-16.7f, 7.9f, -3.8f}},
      {"Zone2_1particle", 2, 0.2f, {-62.6f, -7.2f, -3.8f}},
  };
  for (const Case& c : cases) {
    Zone z(c.holder);
    EXPECT_EQ(z.holder().cur_Index_For_Particles, c.index) << c.holder;
    EXPECT_EQ(z.g.label("IndexText"), "Current Particle Index : " + std::to_string(c.index)) << c.holder;
    EXPECT_EQ(z.ps().main.start_size, MinMax::random(c.size_min, 1)) << c.holder;
    // The start-up preset uses m1 whatever the index says, so the index and the label do not
    // describe what is on screen until the first update.
    EXPECT_EQ(z.material(), "m1") << c.holder;
    expect_near(z.place(), c.place);
    // In Resources_Holder_Singleton this key would step 7 down to 6 and 2 down to 1; the zone
    // copies have to ignore it.
    z.keys({"LeftArrow"});
    EXPECT_EQ(z.holder().cur_Index_For_Particles, c.index) << c.holder << ": no keys";
  }
}

TEST(ZoneParticles, ZoneUpdateByIndex) {
  struct Case {
    const char* holder;
    int index;
    const char* material;  // null: nothing at all, the label included
    float size_min;
    Vec3 place;
  };
  const Vec3 cone{3.2f, -9.21f, 10}, box{3.2f, -7.87f, 7.52f}, fixed{-62.6f, -7.2f, -3.8f};
  // The copies map indices in their own way: 1 gives m4 and not m2, and some indices apply
  // nothing, among them 2 in Zone2Particle, its own start index. The smallest size also depends on
  // the preset: Zone2Particle has 0.2 at 5 but 0.5 at 6. Zone2_1particle stays at its fixed place
  // whichever of its presets is applied.
  const Case cases[] = {
      {"Zone1Particle", 7, "m8", 0.5f, box},     {"Zone1Particle", 1, "m4", 0.5f, cone},
      {"Zone1Particle", 0, nullptr, 0, {}},      {"Zone1Particle", 3, nullptr, 0, {}},
      {"Zone1Particle", 8, nullptr, 0, {}},      {"Zone2Particle", 2, nullptr, 0, {}},
      {"Zone2Particle", 1, "m4", 0.2f, cone},    {"Zone2Particle", 5, "m6", 0.2f, cone},
      {"Zone2Particle", 6, "m7", 0.5f, box},     {"Zone2_1particle", 4, "m5", 0.2f, fixed},
      {"Zone2_1particle", 7, "m8", 0.5f, fixed},
  };
  for (const Case& c : cases) {
    Zone z(c.holder);
    // Taken after the start and before the index changes, so an index without a preset can be
    // shown to leave the label and place alone.
    const std::string label_before = z.g.label("IndexText");
    const Vec3 place_before = z.place();
    z.set_index(c.index);
    z.update();
    const std::string what = std::string(c.holder) + " at " + std::to_string(c.index);
    if (!c.material) {
      EXPECT_EQ(z.g.label("IndexText"), label_before) << what;
      // m1 comes from the start-up preset and has to survive an update that applies nothing.
      EXPECT_EQ(z.material(), "m1") << what;
      EXPECT_EQ(z.place(), place_before) << what;
      continue;
    }
    EXPECT_EQ(z.g.label("IndexText"), "Current Particle Index : " + std::to_string(c.index)) << what;
    EXPECT_EQ(z.material(), c.material) << what;
    EXPECT_EQ(z.ps().main.start_size, MinMax::random(c.size_min, 1)) << what;
    expect_near(z.place(), c.place);
  }
}

TEST(ZoneParticles, FirstInstancesOutliveScenesAndLaterOnesDestroyThemselves) {
  // Both scenes use the same object names, so after the change a name alone does not tell which
  // scene an object came from; the kept mark does.
  TestGame g({zone("First", "Zone1Particle"), zone("Second", "Zone1Particle")});
  g.start("First");
  EXPECT_TRUE(g.object("Holder").kept_alive());
  EXPECT_TRUE(g.object("Ambience").kept_alive());
  // Moves the first holder away from its start index 7, so that a restart by the second scene
  // would show in the index, the label and the material.
  g.component<PresetHolder>("Holder").cur_Index_For_Particles = 5;
  g.call("Holder", "Zone1Particle", "update_Particle_System_Obj");

  g.game().load_scene("Second");
  // The frame lets the second scene's holder and particle system remove themselves before the
  // objects are listed.
  g.frames(1);
  std::vector<std::string> left;
  for (GameObject* o : g.game().objects()) left.push_back(o->name() + (o->kept_alive() ? " (kept)" : ""));
  // Place and IndexText are kept because their parents are. The button is not a single instance,
  // so the one left is the second scene's.
  EXPECT_EQ(left, (std::vector<std::string>{"Ambience (kept)", "Place (kept)", "Holder (kept)", "IndexText (kept)",
                                            "ShutdownButton"}));
  // The second scene's holder did not start: the particles keep preset 5 of the first scene.
  EXPECT_EQ(g.component<PresetHolder>("Holder").cur_Index_For_Particles, 5);
  EXPECT_EQ(g.component<ParticleSystemRenderer>("Ambience").shared_material.name(), "m6");
  EXPECT_EQ(g.label("IndexText"), "Current Particle Index : 5");
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(ZoneParticles, TheInstanceIsFreedWhenItsObjectIsDestroyed) {
  TestGame g({zone("First", "Resources_Holder_Singleton")});
  g.start("First");
  // Instances are looked up by game and class name, so each class has a slot of its own.
  EXPECT_EQ(PersistentSingle::instance(g.game(), "Resources_Holder_Singleton"),
            g.object("Holder").components().front().get());
  g.object("Holder").destroy();
  // The slot is checked one frame after destroy(), once the removal has taken effect.
  g.frames(1);
  EXPECT_EQ(PersistentSingle::instance(g.game(), "Resources_Holder_Singleton"), nullptr);
  // Only the destroyed holder's slot is emptied; the particle script's instance stays.
  EXPECT_NE(PersistentSingle::instance(g.game(), "Particle_System_Script"), nullptr);
}

// A preset writes the main settings, the colour, the renderer and then the transform. Nothing is
// rolled back on a failure, so the steps before the missing renderer stay applied and those after
// it never run.
TEST(ZoneParticles, AFailureStopsThePresetAtItsStep) {
  Zone z("Resources_Holder_Singleton", /*renderer=*/false);
  EXPECT_EQ(z.g.new_lines(),
            (std::vector<std::string>{
                "error: Resources_Holder_Singleton on 'Holder', start: 'Ambience' has no ParticleSystemRenderer"}));
  EXPECT_EQ(z.ps().main.max_particles, 38);          // main settings written before
  EXPECT_TRUE(z.ps().colour_over_lifetime.enabled);  // and the colour
  EXPECT_EQ(z.place(), (Vec3{}));                    // the transform after it not
}

TEST(ZoneParticles, ShutdownSwitchesTheParticlesOff) {
  Zone z("Zone2Particle");
  z.g.call("ShutdownButton", "particle_shutdown", "Shutdown");
  // The whole object is deactivated, not just its ParticleSystem component.
  EXPECT_FALSE(z.g.active("Ambience"));
}

}  // namespace
}  // namespace gv
