// Scenario steps on the character framework's values, over the game's registry.
#include <gtest/gtest.h>

#include <fstream>

#include "game/registry.hpp"
#include "scenario/scenario.hpp"
#include "scenario_fixture.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

// Gives each test a build with one scene, holding a Hero with all the parts the steps reach and a
// Ground with none.
class CharacterSteps : public scenario_test::GameSteps {
 protected:
  void SetUp() override {
    std::ofstream(folder_.path() + "/build.json") << R"({"name": "t", "scenes": ["level.json"]})";
    // The speed factor and the disabled weapon handler differ from what the first test sets later.
    // Jumps and health are left out, so the tests see the defaults 2 and 100.
    std::ofstream(folder_.path() + "/level.json") << R"({"name": "Level", "objects": [
      {"name": "Hero", "components": [
        {"type": "HeroController", "fields": {"speed_factor": 0.1}},
        {"type": "JumpAbility"}, {"type": "JetpackAbility"}, {"type": "WeaponHandlerAbility", "enabled": false},
        {"type": "ProjectileWeapon"}, {"type": "HealthAbility"}, {"type": "ShootOnSightBehaviour"}]},
      {"name": "Ground"}]})";
  }
};

TEST_F(CharacterSteps, EveryValueIsSetAtOnceAndExpectedAsTheFrameworkHoldsIt) {
  // The same text is used to set and to expect, so each value must come back as given. The
  // ammunition and health values are the two ends of a 32-bit signed integer, and 0.3 and 1e-3
  // have no exact binary form.
  const char* all = R"("speed_factor": 2.5, "number_of_jumps": -1, "refuel_speed": 0.3, "weapon_handler_enabled": true,
                       "reload_time": 1e-3, "ammo_per_shot": 2147483647, "current_health": -2147483648, "shoot_on_sight_enabled": false)";
  // The first expectation pins the values from the scene, so a set_character that did nothing
  // could not pass.
  EXPECT_EQ(
      play(R"({"do": "expect_character", "object": "Hero", "speed_factor": 0.1, "weapon_handler_enabled": false}, )"
           R"({"do": "set_character", "object": "Hero", )" +
           std::string(all) + "}, " + R"({"do": "expect_character", "object": "Hero", )" + all + "}"),
      0)
      << err_;
}

TEST_F(CharacterSteps, AFailedExpectationShowsTheValuesFound) {
  // The report shows the asked keys alone, in alphabetical order, including the health that did
  // match.
  EXPECT_EQ(play(R"({"do": "expect_character", "object": "Hero", "number_of_jumps": 3, "current_health": 100})"), 1);
  EXPECT_NE(err_.find("  what:     character values of \"Hero\"\n"
                      "  expected: {\"current_health\":100,\"number_of_jumps\":3}\n"
                      "  found:    {\"current_health\":100,\"number_of_jumps\":2}\n"),
            std::string::npos)
      << err_;
}

TEST_F(CharacterSteps, MalformedStepsAndMissingPartsExitTwo) {
  // The given step is reported as step 2 because the fixture puts one before it. 2147483648 is one
  // above the largest 32-bit integer. The last row is well formed and fails while running, which
  // is why its message names a frame and the others do not.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"do": "set_character", "object": "Hero"})",
       "step 2 (set_character): give at least one of \"speed_factor\", "},
      {R"({"do": "set_character", "object": "Hero", "number_of_jumps": 1.5})",
       "step 2 (set_character): \"number_of_jumps\" must be"},
      {R"({"do": "expect_character", "object": "Hero", "current_health": 2147483648})",
       "step 2 (expect_character): \"current_health\" must be"},
      {R"({"do": "expect_character", "object": "Hero", "speed_factor": "fast"})",
       "step 2 (expect_character): \"speed_factor\" must be a number, found \"fast\""},
      {R"({"do": "set_character", "object": "Hero", "speed_factor": 3e38})",
       "step 2 (set_character): \"speed_factor\" must be from -1000 to 1000, found 3e+38"},
      {R"({"do": "set_character", "object": "Hero", "jumps": 3})", "step 2 (set_character): "},
      {R"({"do": "set_character", "object": "Ground", "number_of_jumps": 3})",
       "step 2 (set_character) at frame 1: object \"Ground\" has no JumpAbility"},
  };
  for (const auto& [step, message] : cases) {
    EXPECT_EQ(play(step), 2) << step;
    EXPECT_NE(err_.find(message), std::string::npos) << step << "\n" << err_;
  }
}

}  // namespace
}  // namespace gv
