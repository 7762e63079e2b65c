// Upgrades: owned while their record file exists; the tuning of the hero, the bought markers, the
// shop tier locks and the dash button.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/character/host.hpp"
#include "platform/engine/parts.hpp"
#include "support/test_game.hpp"

namespace gv {

// Declared by hand so the tests can register the shop components; it must stay in gv, outside the
// unnamed namespace, to name the same function.
void register_shop(Registry& r);

namespace {

using testing::TestGame;

// These readers return json so that float and integer tunings fit one std::function type in the
// table and compare with its expected values.
json speed(GameObject& h) { return h.require<HeroController>().speed_factor(); }
json jumps(GameObject& h) { return h.require<JumpAbility>().number_of_jumps(); }
json refuel(GameObject& h) { return h.require<JetpackAbility>().refuel_speed(); }
json reload(GameObject& h) { return h.require<ProjectileWeapon>().reload_time(); }
json ammo(GameObject& h) { return h.require<ProjectileWeapon>().ammo_per_shot(); }

// Starts after every other component of the scene, so it sees the hero as the start-up phase of
// the first frame left it, before any per-frame work.
class StartProbe : public Component {
 public:
  Ref<GameObject> hero;
  json seen;
  void start() override {
    seen = {{"speed", speed(*hero)},
            {"jumps", jumps(*hero)},
            {"refuel", refuel(*hero)},
            {"reload", reload(*hero)},
            {"ammo", ammo(*hero)}};
  }
};

const Registry& shop_registry() {
  // Built once, on first use, and then shared by the tests as const; finish() comes after the last
  // registration.
  static const Registry registry = [] {
    Registry r;
    register_parts(r);
    register_character(r);
    register_shop(r);
    // The probe stands before the upgrade objects in the scene's list, so its late start rests on
    // this order value.
    r.add<StartProbe>().order(100).field("hero", &StartProbe::hero);
    r.finish();
    return r;
  }();
  return registry;
}

// The hero's base values differ from every upgraded one.
json hero() {
  // The weapon handler starts disabled so that the BulletPower test can see it being switched on.
  return {{"name", "Hero"},
          {"components",
           {{{"type", "HeroController"}, {"fields", {{"speed_factor", 1}}}},
            {{"type", "JumpAbility"}, {"fields", {{"number_of_jumps", 2}}}},
            {{"type", "JetpackAbility"}, {"fields", {{"refuel_speed", 1}}}},
            {{"type", "WeaponHandlerAbility"}, {"enabled", false}},
            {{"type", "ProjectileWeapon"}, {"fields", {{"reload_time", 1}, {"ammo_per_shot", 1}}}}}}};
}

std::string level_with(const std::vector<json>& upgrade_objects) {
  // Bare has no components and serves as a player that lacks the tuned part. ShootButton and
  // HealthBar start hidden, so a test can see them shown.
  json objects =
      json::array({hero(),
                   {{"name", "Bare"}},
                   {{"name", "ShootButton"}, {"active", false}},
                   {{"name", "HealthBar"}, {"active", false}},
                   {{"name", "Probe"}, {"components", {{{"type", "StartProbe"}, {"fields", {{"hero", "Hero"}}}}}}}});
  for (const auto& o : upgrade_objects) objects.push_back(o);
  return json{{"name", "Level"}, {"objects", objects}}.dump();
}

json loader(const std::string& type, const std::string& player = "Hero") {
  return {{"name", "Upgrades"}, {"components", {{{"type", type}, {"fields", {{"player", player}}}}}}};
}

// One upgrade component with its record file and the hero value it holds, so that the same checks
// can run over the whole table.
struct Tuning {
  const char* type;
  const char* file;
  const char* value;                      // the probe's name for it
  std::function<json(GameObject&)> read;  // the tuned value as JSON
  json base, upgraded;
  // True when the tuned value is in place by the end of the start-up phase, false when the first
  // frame's per-frame work sets it.
  bool at_start;
};

// Two rows tune the same speed, to 1.5 and 2.0, each from its own file. The fractions used are
// exact in binary, so float results compare equal to the JSON numbers.
const Tuning kTunings[] = {
    {"Load_movespeed", "/Movespeed.fun", "speed", speed, 1.0, 1.5, false},
    {"Loadmovespeed2", "/Movespeed2.fun", "speed", speed, 1.0, 2.0, true},
    {"Load_TripleJump", "/TripleJump.fun", "jumps", jumps, 2, 3, true},
    {"Load_Jetpack_increase1", "/Jetpackpower.fun", "refuel", refuel, 1.0, 2.5, false},
    {"Load_ProjectileSpeed", "/Projectilespeed.fun", "reload", reload, 1.0, 2.5, false},
    {"Load_Doubleprojectile", "/doubleprojectile.fun", "ammo", ammo, 1, 2, false},
};

TEST(Tuning, EachOwnedUpgradeHoldsItsValueAndAMissingFileTouchesNothing) {
  for (const Tuning& t : kTunings) {
    SCOPED_TRACE(t.type);
    TestGame without({level_with({loader(t.type)})}, shop_registry());
    without.start("Level");
    // Two more frames run here, so a component that touched the hero late without its file would
    // show.
    without.frames(2);
    EXPECT_EQ(t.read(without.object("Hero")), t.base);
    EXPECT_TRUE(without.new_lines().empty());

    TestGame with({level_with({loader(t.type)})}, shop_registry());
    with.put_file(t.file, "");  // an empty file counts: only its presence is read
    // start() runs the start-up phase and the first frame, so upgrades that tune only per frame
    // have taken effect when it returns.
    with.start("Level");
    EXPECT_EQ(t.read(with.object("Hero")), t.upgraded);
    EXPECT_TRUE(with.new_lines().empty());
  }
}

TEST(Tuning, OnlyTheTwoThatAlsoTuneBeforeTheFirstFrameDoSoBeforeAnyPerFrameWork) {
  for (const Tuning& t : kTunings) {
    SCOPED_TRACE(t.type);
    TestGame g({level_with({loader(t.type)})}, shop_registry());
    g.put_file(t.file, "");
    g.start("Level");
    // For Load_TripleJump the probe must have seen 3 jumps; for Load_Jetpack_increase1 it must
    // have seen the base 1.0, although the hero holds 2.5 by now.
    EXPECT_EQ(g.component<StartProbe>("Probe").seen.at(t.value), t.at_start ? t.upgraded : t.base);
  }
}

TEST(Tuning, ALoweredValueIsWrittenBackInTheNextFrameWhileTheFileExists) {
  TestGame g({level_with({loader("Load_TripleJump"),
                          {{"name", "Speed"},
                           {"components", {{{"type", "Load_movespeed"}, {"fields", {{"player", "Hero"}}}}}}}})},
             shop_registry());
  g.put_file("/TripleJump.fun", "");
  g.put_file("/Movespeed.fun", "");
  g.start("Level");
  auto& hero = g.object("Hero");
  // Both values lie below the base ones (1 against 2 jumps, 0.25 against 1.0 speed), so reading 3
  // and 1.5 after one frame shows that the upgrade was written again, not the base restored.
  hero.require<JumpAbility>().set_number_of_jumps(1);
  hero.require<HeroController>().set_speed_factor(0.25f);
  g.frames(1);
  EXPECT_EQ(jumps(hero), 3);
  EXPECT_EQ(speed(hero), 1.5);
}

TEST(Tuning, APlayerWithoutThePartFailsThatComponentEachTimeItRunsAndNothingElse) {
  TestGame g({level_with({loader("Load_TripleJump", "Bare"),
                          {{"name", "Speed"},
                           {"components", {{{"type", "Load_movespeed"}, {"fields", {{"player", "Hero"}}}}}}}})},
             shop_registry());
  g.put_file("/TripleJump.fun", "");
  g.put_file("/Movespeed.fun", "");
  g.start("Level");
  const std::string failure = "error: Load_TripleJump on 'Upgrades', ";
  // new_lines() gives what was logged since the last call, so taking the two lines here lets the
  // later call count one frame alone.
  auto lines = g.new_lines();
  ASSERT_EQ(lines.size(), 2u) << "once before the first frame and once in it";
  for (const auto& l : lines) EXPECT_EQ(l.rfind(failure, 0), 0u) << l;
  EXPECT_NE(lines[0].find("'Bare' has no JumpAbility"), std::string::npos) << lines[0];
  g.frames(1);
  lines = g.new_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(failure, 0), 0u) << lines[0];
  EXPECT_EQ(speed(g.object("Hero")), 1.5) << "the other component goes on";
}

// Takes json rather than a string so that a test can pass null and leave the button unset.
json bullet_power(const json& bulletbutton = "ShootButton") {
  return {{"name", "Upgrades"},
          {"components",
           {{{"type", "Load_BulletPower"},
             {"fields", {{"player", "Hero"}, {"bulletbutton", bulletbutton}, {"healthbar", "HealthBar"}}}}}}};
}

TEST(BulletPower, ArmsTheHeroThenShowsTheShootButtonThenTheHealthBar) {
  TestGame without({level_with({bullet_power()})}, shop_registry());
  without.start("Level");
  without.frames(1);
  EXPECT_FALSE(without.object("Hero").require<WeaponHandlerAbility>().enabled());
  EXPECT_FALSE(without.active("ShootButton"));
  EXPECT_FALSE(without.active("HealthBar"));

  TestGame with({level_with({bullet_power()})}, shop_registry());
  with.put_file("/Bulletspeed.fun", "");
  with.start("Level");
  EXPECT_TRUE(with.object("Hero").require<WeaponHandlerAbility>().enabled());
  EXPECT_TRUE(with.active("ShootButton"));
  EXPECT_TRUE(with.active("HealthBar"));
  // Disarmed by hand after the first frame: the next one must arm the hero again.
  with.object("Hero").require<WeaponHandlerAbility>().set_enabled(false);
  with.frames(1);
  EXPECT_TRUE(with.object("Hero").require<WeaponHandlerAbility>().enabled()) << "every frame";

  // A missing shoot button stops it there: the hero is armed, the health bar stays hidden.
  TestGame broken({level_with({bullet_power(json())})}, shop_registry());
  broken.put_file("/Bulletspeed.fun", "");
  broken.start("Level");
  EXPECT_TRUE(broken.object("Hero").require<WeaponHandlerAbility>().enabled());
  EXPECT_FALSE(broken.active("HealthBar"));
  // One error, not two as with Load_TripleJump: within start() this component runs once.
  EXPECT_EQ(broken.new_lines().size(), 1u);
}

// The shop: seven bought markers, both first-tier lock pairs, the second tier's lock, and a dash
// button that the scene shows.
std::string shop() {
  json objects = json::array();
  json markers = json::object();
  for (int i = 1; i <= 7; ++i) {
    objects.push_back({{"name", "Bought" + std::to_string(i)}, {"active", false}});
    // item1 is tied to Bought1 and so on, so a vector from markers() follows the numbers of the
    // item fields.
    markers["item" + std::to_string(i)] = "Bought" + std::to_string(i);
  }
  // With no "active" entry these start shown, so a lock that is still active means that nothing
  // opened it.
  for (const char* lock : {"LockA1", "LockA2", "LockB1", "LockB2", "Lock12", "DashButton"})
    objects.push_back({{"name", lock}});
  objects.push_back(
      {{"name", "Shop"},
       {"components",
        {{{"type", "boughted_items"}, {"fields", markers}},
         {{"type", "Load_Unlock7shop"}, {"fields", {{"shopunlock1", "LockA1"}, {"shopunlock2", "LockA2"}}}},
         {{"type", "LoadSaveto7"}, {"fields", {{"Unlock1", "LockB1"}, {"Unlock2", "LockB2"}}}},
         {{"type", "LoadUnlock12upgrades"}, {"fields", {{"Unlock12", "Lock12"}}}},
         {{"type", "Load_Dash_Power"}, {"fields", {{"Dashpowerbutton", "DashButton"}}}}}}});
  return json{{"name", "Shop"}, {"objects", objects}}.dump();
}

std::vector<bool> markers(TestGame& g) {
  std::vector<bool> shown;
  for (int i = 1; i <= 7; ++i) shown.push_back(g.active("Bought" + std::to_string(i)));
  return shown;
}

TEST(Shop, WithNoRecordFilesTheLocksStayNothingIsMarkedAndTheDashButtonIsHidden) {
  TestGame g({shop()}, shop_registry());
  g.start("Shop");
  EXPECT_EQ(markers(g), std::vector<bool>(7, false));
  for (const char* lock : {"LockA1", "LockA2", "LockB1", "LockB2", "Lock12"}) EXPECT_TRUE(g.active(lock)) << lock;
  EXPECT_FALSE(g.active("DashButton"));
  // The five components log two lines between them, not one each; with the first-tier record in
  // place one remains, as the next test shows.
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"Data not found.", "Data not found."}));
}

// The tiers do not build on each other: the second record opens Lock12 while LockA1 stays in
// place.
TEST(Shop, TheFirstTierOpensWithItsRecordAloneTheSecondWithItsOwn) {
  TestGame first({shop()}, shop_registry());
  first.put_file("/Saveunlock7.fun", "");
  first.start("Shop");
  for (const char* lock : {"LockA1", "LockA2", "LockB1", "LockB2"}) EXPECT_FALSE(first.active(lock)) << lock;
  EXPECT_TRUE(first.active("Lock12"));
  EXPECT_EQ(first.new_lines(), std::vector<std::string>{"Data not found."});

  TestGame second({shop()}, shop_registry());
  second.put_file("/Saveunlock12.fun", "");
  second.put_file("/DashPower.fun", "");
  second.start("Shop");
  EXPECT_FALSE(second.active("Lock12"));
  EXPECT_TRUE(second.active("LockA1"));
  EXPECT_TRUE(second.active("DashButton"));
}

TEST(Shop, BoughtMarkersFollowTheItemOrderOfTheirRecordFiles) {
  TestGame g({shop()}, shop_registry());
  for (const char* f : {"/Movespeed.fun", "/Movespeed2.fun", "/doubleprojectile.fun"}) g.put_file(f, "");
  g.start("Shop");
  // Movespeed is item 2, Movespeed2 item 5 and doubleprojectile item 7, hence true at indexes 1, 4
  // and 6.
  EXPECT_EQ(markers(g), (std::vector<bool>{false, true, false, false, true, false, true}));

  // files[i] belongs to item i + 1; this order is not that of kTunings.
  const char* files[] = {"/TripleJump.fun", "/Movespeed.fun",       "/Bulletspeed.fun",     "/Jetpackpower.fun",
                         "/Movespeed2.fun", "/Projectilespeed.fun", "/doubleprojectile.fun"};
  for (int i = 0; i < 7; ++i) {
    // A new game per file, so a record put for an earlier item cannot mark a later one.
    TestGame one({shop()}, shop_registry());
    one.put_file(files[i], "");
    one.start("Shop");
    std::vector<bool> expected(7, false);
    expected[i] = true;
    EXPECT_EQ(markers(one), expected) << files[i];
  }
}

}  // namespace
}  // namespace gv
