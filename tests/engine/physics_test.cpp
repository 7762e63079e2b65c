// Contacts from geometry: colliders and bodies in the 2D world, what they tell and when.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <regex>

#include "collectibles/coins.hpp"
#include "engine/physics_world.hpp"

namespace gv {

namespace {

using namespace physics_testing;

TEST(Physics, HeroWalkingThroughTenCoinsAddsOneHundredOnceEach) {
  std::string objects =
      std::string(kHero) + R"(, {"name": "CoinText", "components": [{"type": "Label", "fields": {"text": "0"}}]})";
  for (int i = 1; i <= 10; ++i)
    objects += ", " + trigger("Coin" + std::to_string(i), 3.0f * static_cast<float>(i), 0,
                              R"(, {"type": "coinsaddition", "fields": {"cointext": "CoinText"}})");
  World w(objects);
  w.at("Hero", 0);
  w.walk("Hero", 32);
  EXPECT_EQ(coinsaddition::cointsum(w.g.game()), 100);
  std::vector<std::string> expected;
  for (int i = 1; i <= 10; ++i) {
    const std::string c = "Coin" + std::to_string(i);
    // The hero joined the world first, so it is told first.
    for (const char* kind : {"enter", "exit"}) {
      expected.push_back("Hero " + std::string(kind) + " " + c);
      expected.push_back(c + " " + kind + " Hero");
    }
  }
  EXPECT_EQ(w.g.new_lines(), expected);
}

TEST(Physics, LeavingAndComingBackIsASecondEnter) {
  World w(std::string(kHero) + ", " + trigger("Zone", 3));
  w.at("Hero", 3);
  w.g.frames(1);
  w.at("Hero", 6);
  w.g.frames(1);
  w.at("Hero", 3);
  w.g.frames(1);
  EXPECT_EQ(w.g.new_lines(), (std::vector<std::string>{"Hero enter Zone", "Zone enter Hero", "Hero exit Zone",
                                                       "Zone exit Hero", "Hero enter Zone", "Zone enter Hero"}));
  w.g.frames(3);
  EXPECT_TRUE(w.g.new_lines().empty()) << "staying inside tells nothing more";
}

TEST(Physics, ARotatedOrScaledBoxCoversWhereItNowReaches) {
  // A 6 x 0.2 bar at the origin; the hero waits 2 above it, where the bar reaches only upright,
  // or stretched tall by its object's scale (or its parent's).
  const std::string bar = R"({"name": "Stand", "scale": [1, 1, 1]},
      {"name": "Bar", "parent": "Stand", "components": [{"type": "BoxCollider2D", "fields": {"is_trigger": true, "size": [6, 0.2, 0]}}]})";
  struct Case {
    const char* how;
    float degrees;
    Vec3 scale, stand_scale;
    bool reaches;
  };
  for (const Case& c :
       {Case{"as made", 0, {1, 1, 1}, {1, 1, 1}, false}, Case{"upright", 90, {1, 1, 1}, {1, 1, 1}, true},
        Case{"tall", 0, {1, 25, 1}, {1, 1, 1}, true}, Case{"parent tall", 0, {1, 1, 1}, {1, 25, 1}, true},
        Case{"upright and thin", 90, {0.1f, 1, 1}, {1, 1, 1}, false}}) {
    SCOPED_TRACE(c.how);
    World w(std::string(kHero) + ", " + bar);
    Transform& t = w.g.object("Bar").transform();
    t.set_euler_angles({0, 0, c.degrees});
    t.set_local_scale(c.scale);
    w.g.object("Stand").transform().set_local_scale(c.stand_scale);
    w.at("Hero", 0, 2);
    w.g.frames(1);
    EXPECT_EQ(w.g.new_lines(), c.reaches ? std::vector<std::string>{"Hero enter Bar"} : std::vector<std::string>{});
  }
}

// A collider that stops being in the world while it touches a trigger: the trigger is told the
// exit, the side that went is not.
TEST(Physics, AColliderThatGoesEndsItsContactsWithAnExitToTheOtherSide) {
  const std::vector<std::pair<const char*, std::function<void(GameObject&)>>> ways = {
      {"collider disabled", [](GameObject& hero) { hero.get_component<BoxCollider2D>()->set_enabled(false); }},
      {"object deactivated", [](GameObject& hero) { hero.set_active(false); }},
      {"object destroyed", [](GameObject& hero) { hero.destroy(); }},
  };
  for (const auto& [how, go] : ways) {
    SCOPED_TRACE(how);
    World w(std::string(kHero) + ", " + trigger("Zone", 0));
    w.at("Hero", 0);
    w.g.frames(1);
    EXPECT_EQ(w.g.new_lines(), (std::vector<std::string>{"Hero enter Zone", "Zone enter Hero"}));
    go(w.g.object("Hero"));
    w.g.frames(2);
    EXPECT_EQ(w.g.new_lines(), std::vector<std::string>{"Zone exit Hero"});
  }
}

// A static trigger moved for the first time, or a hero whose body changes type, is rebuilt on a
// new body: what it touched it still touches, and nothing is told until it really leaves.
TEST(Physics, ContactsGoOnWhenAColliderIsRebuiltAsItWas) {
  const std::vector<std::pair<const char*, std::function<void(World&)>>> ways = {
      {"static trigger moved a little", [](World& w) { w.at("Zone", 0.2f); }},
      {"hero turned dynamic",
       [](World& w) {
         auto& rb = w.g.component<Rigidbody2D>("Hero");
         rb.set_gravity_scale(0);
         rb.set_body_type(BodyType::Dynamic);
       }},
  };
  for (const auto& [how, change] : ways) {
    SCOPED_TRACE(how);
    World w(std::string(kHero) + ", " + trigger("Zone", 0));
    w.at("Hero", 0);
    w.g.frames(1);
    w.g.new_lines();
    change(w);
    w.g.frames(3);
    EXPECT_TRUE(w.g.new_lines().empty());
    w.at("Zone", 30);
    w.g.frames(1);
    EXPECT_EQ(w.g.new_lines(), (std::vector<std::string>{"Hero exit Zone", "Zone exit Hero"}));
  }
}

TEST(Physics, ATriggerTurnedSolidChangesItsContactsFromTheNextStep) {
  World w(std::string(kHero) + ", " + trigger("Zone", 0));
  w.at("Hero", 0);
  w.g.frames(1);
  w.g.new_lines();
  w.g.component<BoxCollider2D>("Zone").set_is_trigger(false);
  w.g.frames(1);
  EXPECT_EQ(w.g.new_lines(), (std::vector<std::string>{"Hero exit Zone", "Zone exit Hero"}))
      << "a kinematic hero and a static solid do not meet";
  w.g.component<BoxCollider2D>("Zone").set_is_trigger(true);
  w.g.frames(1);
  EXPECT_EQ(w.g.new_lines(), (std::vector<std::string>{"Hero enter Zone", "Zone enter Hero"}));
}

// The coin respawn turns its spikes solid when the hero takes the coin: a hero walking on into
// them is stopped; with the spikes a trigger it walks through.
TEST(Physics, SpikesTurningSolidStopAWalkingHero) {
  const std::string hero =
      R"({"name": "Hero", "tag": "Player", "components": [{"type": "BoxCollider2D"}, {"type": "Told"},
          {"type": "Rigidbody2D", "fields": {"gravity_scale": 0, "fixed_rotation": true, "velocity": [5, 0, 0]}}]})";
  const std::string spikes = R"({"name": "Spikes", "position": [6, 0, 0], "components": [
      {"type": "BoxCollider2D", "fields": {"is_trigger": true}}, {"type": "Told"}]})";
  for (bool take_coin : {false, true}) {
    SCOPED_TRACE(take_coin ? "coin taken" : "coin left");
    const std::string coin =
        trigger("Coin", take_coin ? 2.0f : -20.0f, 0, R"(, {"type": "Coin_Respawn", "fields": {"spikes": "Spikes"}})");
    World w(hero + ", " + spikes + ", " + coin);
    w.g.frames(90);  // 1.5 s at 5 units a second
    const float x = w.g.object("Hero").transform().position().x;
    const std::vector<std::string> told = w.g.new_lines();
    if (take_coin) {
      EXPECT_NEAR(x, 5.0f, 0.05f) << "stopped against the spikes' face";
      EXPECT_NE(std::find(told.begin(), told.end(), "Spikes hit Hero"), told.end());
      EXPECT_EQ(std::find(told.begin(), told.end(), "Spikes enter Hero"), told.end());
    } else {
      EXPECT_GT(x, 7.0f);
      EXPECT_NE(std::find(told.begin(), told.end(), "Spikes exit Hero"), told.end());
    }
  }
}

// Two heroes reach one trigger in the same step; who is told first follows the order the
// colliders joined the world, run after run.
TEST(Physics, TwoEnteringOneTriggerInOneStepAreToldInJoinOrder) {
  const std::string second = R"({"name": "Second", "components": [{"type": "CircleCollider2D"}, {"type": "Told"},
      {"type": "Rigidbody2D", "fields": {"body_type": "Kinematic"}}]})";
  std::vector<std::string> first_run;
  for (int run = 0; run < 2; ++run) {
    World w(trigger("Zone", 0) + ", " + kHero + ", " + second);
    w.at("Hero", 5);
    w.at("Second", -5);
    w.g.frames(1);
    w.g.new_lines();
    w.at("Hero", 0.5f);
    w.at("Second", -0.5f);
    w.g.frames(1);
    const std::vector<std::string> told = w.g.new_lines();
    EXPECT_EQ(told, (std::vector<std::string>{"Zone enter Hero", "Hero enter Zone", "Zone enter Second",
                                              "Second enter Zone"}));
    if (run == 0) first_run = told;
    EXPECT_EQ(told, first_run);
  }
}

// Only a pair with a body that can move meets: static colliders moved onto one another do not.
TEST(Physics, PairsMeetWhenOneOfThemHasAMovingBody) {
  struct Case {
    const char* hero_body;  // the body on the hero, or none
    bool hero_trigger;
    bool zone_trigger;
    std::vector<std::string> told;
  };
  const std::vector<Case> cases = {
      {"", false, true, {}},
      {"Kinematic", false, true, {"Hero enter Zone", "Zone enter Hero"}},
      {"Kinematic", true, false, {"Hero enter Zone", "Zone enter Hero"}},
      {"Kinematic", false, false, {}},
      {"Dynamic", false, false, {"Hero hit Zone", "Zone hit Hero"}},
      {"Dynamic", true, true, {"Hero enter Zone", "Zone enter Hero"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hero_body) + (c.hero_trigger ? " trigger" : " solid") +
                 (c.zone_trigger ? " / trigger" : " / solid"));
    std::string hero =
        R"({"name": "Hero", "position": [9, 0, 0], "components": [{"type": "Told"}, {"type": "BoxCollider2D", "fields": {"is_trigger": )" +
        std::string(c.hero_trigger ? "true" : "false") + "}}";
    if (*c.hero_body)
      hero += R"(, {"type": "Rigidbody2D", "fields": {"body_type": ")" + std::string(c.hero_body) +
              R"(", "gravity_scale": 0}})";
    hero += "]}";
    const std::string zone =
        R"({"name": "Zone", "components": [{"type": "Told"}, {"type": "BoxCollider2D", "fields": {"is_trigger": )" +
        std::string(c.zone_trigger ? "true" : "false") + "}}]}";
    World w(hero + ", " + zone);
    w.at("Hero", 0.5f);
    w.g.frames(1);
    EXPECT_EQ(w.g.new_lines(), c.told);
  }
}

TEST(Physics, ADynamicBodyFallsOntoTheFloorAndRestsThere) {
  World w(
      R"({"name": "Ball", "position": [0, 3, 0], "components": [{"type": "CircleCollider2D", "fields": {"radius": 0.5}},
              {"type": "Rigidbody2D"}, {"type": "Told"}]},
             {"name": "Floor", "components": [{"type": "BoxCollider2D", "fields": {"size": [10, 1, 0]}}, {"type": "Told"}]})");
  w.g.frames(120);
  EXPECT_NEAR(w.g.object("Ball").transform().position().y, 1.0f, 0.02f);
  EXPECT_NEAR(w.g.component<Rigidbody2D>("Ball").velocity().y, 0.0f, 0.05f);
  EXPECT_EQ(w.g.new_lines(), (std::vector<std::string>{"Ball hit Floor", "Floor hit Ball"}));
}

// The world takes every step due by the frame's scaled time, at most eight a frame, and drops what
// a long frame left beyond one more step: a falling body's velocity counts the steps taken.
TEST(Physics, EachFrameTakesTheStepsDueAndALongFrameCarriesAtMostOneMore) {
  struct Frame {
    double seconds;
    float velocity;  // after the frame, at a gravity of 10 down
  };
  struct Case {
    const char* name;
    double fixed_step;
    std::vector<Frame> frames;
  };
  const Case cases[] = {
      {"a coarse frame takes all five steps in it", 0.02, {{0.1, -1.0f}, {0.1, -2.0f}}},
      {"a long frame takes eight; the next takes its own and the one carried",
       1.0 / 60,
       {{1, -8 * 10.0f / 60}, {1.0 / 60, -10 * 10.0f / 60}, {1.0 / 60, -11 * 10.0f / 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame g({scene(R"({"name": "Ball", "components": [{"type": "CircleCollider2D"}, {"type": "Rigidbody2D"}]})")},
               physics_registry());
    g.game().physics().set_gravity({0, -10, 0});
    g.game().physics().set_fixed_step(c.fixed_step);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      g.game().set_frame_step(c.frames[i].seconds);
      if (i == 0)
        g.start("S");
      else
        g.frames(1);
      EXPECT_NEAR(g.component<Rigidbody2D>("Ball").velocity().y, c.frames[i].velocity, 1e-4f) << "frame " << i + 1;
    }
  }
}

// Values that would turn into infinities are refused where they are set; one that still arises in
// a step (here from the world's gravity) is an error entry naming the body, which is put back.
TEST(Physics, NumbersBeyondAFloatAreRefusedOrPutBackWithAnErrorNamingTheBody) {
  const std::string ball = R"({"name": "Ball", "position": [0, 3, 0], "components": [{"type": "CircleCollider2D"},
                               {"type": "Rigidbody2D", "fields": {"gravity_scale": GRAVITY}}]})";
  auto with_gravity = [&](const std::string& g) { return std::regex_replace(ball, std::regex("GRAVITY"), g); };
  EXPECT_THROW(TestGame({scene(with_gravity("3e38"))}, physics_registry()), SceneFileError);
  World w(with_gravity("1000"));
  auto& body = w.g.component<Rigidbody2D>("Ball");
  EXPECT_THROW(body.set_gravity_scale(3e38f), GameError);
  EXPECT_THROW(body.set_velocity({std::numeric_limits<float>::infinity(), 0, 0}), GameError);
  w.g.game().physics().set_gravity({0, -3e38f, 0});
  const float y = w.g.object("Ball").transform().position().y;
  w.g.frames(1);
  EXPECT_EQ(w.g.new_lines(),
            (std::vector<std::string>{"error: Rigidbody2D on 'Ball', physics step: its position or velocity is no "
                                      "longer a finite number; it is put back where it was, at rest"}));
  EXPECT_EQ(w.g.object("Ball").transform().position().y, y);
  EXPECT_EQ(body.velocity(), Vec3{});
}

TEST(Physics, ChildCollidersFollowTheirParent) {
  // The claw sits 1 above the boss, which is twice as tall: 2 above it in the world.
  World w(
      R"({"name": "Boss", "scale": [1, 2, 1], "components": [{"type": "Rigidbody2D", "fields": {"body_type": "Kinematic"}}]},
             {"name": "Claw", "parent": "Boss", "position": [0, 1, 0], "components": [
               {"type": "Rigidbody2D", "fields": {"body_type": "Kinematic"}}, {"type": "BoxCollider2D"}, {"type": "Told"}]},)" +
      trigger("Sleep", 10, 2));
  w.at("Boss", 10, 0);
  w.g.frames(1);
  EXPECT_EQ(w.g.new_lines(), (std::vector<std::string>{"Claw enter Sleep", "Sleep enter Claw"}));
  const Vec3 claw = w.g.object("Claw").transform().position();
  EXPECT_EQ(claw, (Vec3{10, 2, 0}));
  w.g.object("Claw").transform().set_position({10, 4, 0});
  EXPECT_EQ(w.g.object("Claw").transform().local_position(), (Vec3{0, 2, 0})) << "placed through the parent's scale";
}

// A patroller moves the boss by its transform; its kinematic body carries the collider into the
// death spot, which reacts to any contact.
TEST(Physics, APatrollingBossWalksIntoTheDeathSpotByItself) {
  World w(R"({"name": "Boss", "tag": "BossEnemy", "components": [{"type": "BoxCollider2D"},
              {"type": "Rigidbody2D", "fields": {"body_type": "Kinematic"}}, {"type": "Animator"},
              {"type": "Deer_run", "fields": {"points": ["P1", "P2"]}}]},
             {"name": "P1"}, {"name": "P2", "position": [10, 0, 0]},
             {"name": "Ending", "active": false},
             {"name": "DeathSpot", "position": [5, 0, 0], "components": [{"type": "BoxCollider2D", "fields": {"is_trigger": true}},
              {"type": "Boss_dead_state", "fields": {"BossAnime": "Boss", "Bossendingspot": "Ending"}}]})");
  w.g.frames(12);
  EXPECT_FALSE(w.g.active("Ending"));
  w.g.frames(30);
  EXPECT_TRUE(w.g.active("Ending"));
  EXPECT_TRUE(w.g.component<Animator>("Boss").get_bool("Death"));
}

// Boxes piled on one spot ask for a contact per pair: the world refuses past its cap, at once,
// with an error that says so, in that frame and every later one, instead of time and memory
// growing with the square of the pile.
TEST(Physics, APileOfBoxesPastTheContactCapEndsTheFrameWithAnError) {
  auto pile = [](int boxes) {
    std::string objects;
    for (int i = 0; i < boxes; ++i)
      objects += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) +
                 R"(", "components": [{"type": "BoxCollider2D"}, {"type": "Rigidbody2D"}]})";
    return scene(objects);
  };
  TestGame below({pile(100)}, physics_registry());  // 4,950 pairs
  below.start("S");
  below.frames(2);

  TestGame above({pile(150)}, physics_registry());  // 11,175 pairs
  for (int frame = 0; frame < 2; ++frame) {
    try {
      frame == 0 ? above.start("S") : above.frames(1);
      ADD_FAILURE() << "frame " << frame << " ran";
    } catch (const GameError& e) {
      EXPECT_NE(std::string(e.what()).find("more than 10000 contacts"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace gv
