// Transforms (world and local values through rotated parents, the Euler order), look rotations,
// and the vector helpers that waypoint patrols, eyes and cameras rely on. Axes: +X right, +Y up,
// +Z forward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/registry.hpp"

namespace gv {
namespace {

void expect_near(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Each axis's basis vector must land where the expected rotation puts it.
void expect_same_rotation(Quat a, Quat b) {
  for (Vec3 v : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) expect_near(a * v, b * v);
}

struct EulerCase {
  Vec3 degrees;  // (pitch about X, yaw about Y, roll about Z)
  Vec3 input, expected;
};

TEST(Euler, RollsAboutZThenPitchesAboutXThenYawsAboutY) {
  // Each case distinguishes the order from its neighbours: applying X before Z, or Y before X,
  // sends the vector elsewhere.
  const EulerCase cases[] = {
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},    // roll alone: x turns into y
      {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // pitch alone: y turns into z
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},    // yaw alone: z turns into x
      {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},   // Z first (x -> y), then X (y -> z)
      {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},  // ... then Y (z -> x)
      {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},   // X first (y -> z), then Y (z -> x)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "angles " << c.degrees.x << ", " << c.degrees.y << ", " << c.degrees.z);
    expect_near(Quat::euler(c.degrees) * c.input, c.expected);
  }
}

TEST(Euler, AnglesRoundTripAndComeBackInZeroTo360) {
  const Vec3 cases[] = {{10, 20, 30}, {-30, 200, -45}, {45, -90, 170}, {-80, 359, 1}, {0, 0, 0}, {89, 45, 45}};
  for (Vec3 deg : cases) {
    SCOPED_TRACE(testing::Message() << "angles " << deg.x << ", " << deg.y << ", " << deg.z);
    const Quat q = Quat::euler(deg);
    const Vec3 back = q.euler_angles();
    for (float a : {back.x, back.y, back.z}) {
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, 360.0f);
    }
    auto wrap = [](float d) { return std::fmod(std::fmod(d, 360.0f) + 360.0f, 360.0f); };
    EXPECT_NEAR(back.x, wrap(deg.x), 1e-2f);
    EXPECT_NEAR(back.y, wrap(deg.y), 1e-2f);
    EXPECT_NEAR(back.z, wrap(deg.z), 1e-2f);
  }
}

TEST(Euler, StraightUpOrDownStillGivesTheSameRotation) {
  // At a pitch of plus or minus 90 degrees yaw and roll turn about the same axis: the angles
  // are not unique any more, but they must still describe the same rotation.
  for (Vec3 deg : {Vec3{90, 30, 20}, Vec3{-90, 10, 70}, Vec3{270, 0, 45}}) {
    SCOPED_TRACE(testing::Message() << "angles " << deg.x << ", " << deg.y << ", " << deg.z);
    const Quat q = Quat::euler(deg);
    const Quat back = Quat::euler(q.euler_angles());
    for (Vec3 v : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) expect_near(back * v, q * v, 1e-5f);
  }
}

// What a state dump reads of each object.
void dump_read(const Transform& t) {
  (void)t.position();
  (void)t.rotation();
}

class TransformTest : public ::testing::Test {
 protected:
  Registry registry;
  Game game{registry, Build{}, "/nonexistent"};
};

TEST_F(TransformTest, ChildOfARotatedParentIsPlacedThroughTheParent) {
  GameObject& parent = game.create_object("Parent");
  GameObject& child = game.create_object("Child", &parent);
  parent.transform().set_local_position({10, 0, 0});
  parent.transform().set_local_euler_angles({0, 0, 90});
  child.transform().set_local_position({1, 0, 0});
  expect_near(child.transform().position(), {10, 1, 0});

  // Setting the world position works back to the local one.
  child.transform().set_position({9, 0, 2});
  expect_near(child.transform().local_position(), {0, 1, 2});
  expect_near(child.transform().position(), {9, 0, 2});

  // Rotations compose: the child's world rotation is the parent's followed by its own.
  child.transform().set_local_euler_angles({90, 0, 0});
  expect_same_rotation(child.transform().rotation(), Quat::euler({0, 0, 90}) * Quat::euler({90, 0, 0}));
  child.transform().set_euler_angles({0, 90, 0});
  expect_same_rotation(child.transform().rotation(), Quat::euler({0, 90, 0}));
  expect_same_rotation(Quat::euler({0, 0, 90}) * child.transform().local_rotation(), Quat::euler({0, 90, 0}));
}

TEST_F(TransformTest, GrandchildFollowsTheWholeChain) {
  GameObject& a = game.create_object("A");
  GameObject& b = game.create_object("B", &a);
  GameObject& c = game.create_object("C", &b);
  a.transform().set_local_euler_angles({0, 90, 0});  // z -> x
  b.transform().set_local_position({0, 0, 5});       // at (5, 0, 0) in the world
  b.transform().set_local_euler_angles({0, 0, 90});  // x -> y, before the parent's turn
  c.transform().set_local_position({1, 0, 0});       // B's x is A's y is the world's y
  expect_near(b.transform().position(), {5, 0, 0});
  expect_near(c.transform().position(), {5, 1, 0});
  c.transform().set_position({0, 0, 0});
  expect_near(c.transform().position(), {0, 0, 0});
}

TEST_F(TransformTest, ADeepChainComputesEachWorldTransformOnceUntilSomethingMoves) {
  constexpr int kDepth = 2000;
  std::vector<GameObject*> chain{&game.create_object("0")};
  for (int i = 1; i < kDepth; ++i) chain.push_back(&game.create_object(std::to_string(i), chain.back()));
  for (GameObject* o : chain) o->transform().set_local_position({1, 0, 0});

  // Leaf first: its parents are all stale, each is computed once on the way.
  const std::uint64_t before = game.world_transforms_computed();
  expect_near(chain.back()->transform().position(), {kDepth, 0, 0});
  for (GameObject* o : chain) dump_read(o->transform());
  EXPECT_EQ(game.world_transforms_computed() - before, static_cast<std::uint64_t>(kDepth));

  // A move anywhere makes them stale again, and the chain follows.
  chain.front()->transform().set_local_euler_angles({0, 0, 90});
  expect_near(chain.back()->transform().position(), {1, kDepth - 1, 0}, 1e-2f);
  for (GameObject* o : chain) dump_read(o->transform());
  EXPECT_EQ(game.world_transforms_computed() - before, static_cast<std::uint64_t>(2 * kDepth));
}

TEST(MoveTowards, StepsByAtMostTheStepAndLandsExactly) {
  const Vec3 target{1, 2, 2};  // 3 units away from the origin
  Vec3 at{0, 0, 0};
  int steps = 0;
  while (!(at == target) && steps < 100) {
    const Vec3 next = move_towards(at, target, 0.7f);
    EXPECT_LE((next - at).length(), 0.7f + 1e-6f);
    at = next;
    ++steps;
  }
  EXPECT_EQ(steps, 5);    // 0.7 x 4 = 2.8, then the last 0.2
  EXPECT_EQ(at, target);  // exactly, not nearly: a patrol compares for arrival

  EXPECT_EQ(move_towards({5, 5, 5}, {5, 5, 5}, 0), (Vec3{5, 5, 5}));
  EXPECT_EQ(move_towards({0, 0, 0}, {0.1f, 0, 0}, 1), (Vec3{0.1f, 0, 0}));
  expect_near(move_towards({0, 0, 0}, {10, 0, 0}, 0), {0, 0, 0});
}

TEST(Approximately, MeansLessThanOneHundredThousandthApart) {
  EXPECT_TRUE(approximately({1, 1, 1}, {1, 1, 1}));
  EXPECT_TRUE(approximately({0, 0, 0}, {9e-6f, 0, 0}));
  EXPECT_FALSE(approximately({0, 0, 0}, {1.1e-5f, 0, 0}));
  EXPECT_FALSE(approximately({0, 0, 0}, {8e-6f, 8e-6f, 0}));  // 1.13e-5 apart along the diagonal
  EXPECT_EQ(clamp(5, 0, 3), 3);
  EXPECT_EQ(clamp(-1.5f, -1.0f, 1.0f), -1.0f);
}

TEST(Vectors, DotCrossNormaliseAndClampMagnitude) {
  EXPECT_EQ(dot({1, 2, 3}, {4, -5, 6}), 12.0f);
  EXPECT_EQ(cross({1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
  EXPECT_EQ((Vec3{3, 0, 4}).length(), 5.0f);
  expect_near((Vec3{3, 0, 4}).normalised(), {0.6f, 0, 0.8f});
  EXPECT_EQ((Vec3{0, 0, 0}).normalised(), (Vec3{}));
  EXPECT_EQ((Vec3{1e-6f, 0, 0}).normalised(), (Vec3{}));

  struct Case {
    Vec3 v;
    float max;
    Vec3 expected;
  };
  const Case cases[] = {
      {{3, 0, 4}, 10, {3, 0, 4}},       // shorter: unchanged, bit for bit
      {{3, 0, 4}, 5, {3, 0, 4}},        // exactly as long: unchanged
      {{3, 0, 4}, 2.5f, {1.5f, 0, 2}},  // longer: shortened, direction kept
      {{0, -8, 0}, 2, {0, -2, 0}},     {{0, 0, 0}, 0, {0, 0, 0}}, {{1, 1, 1}, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y << ", " << c.v.z << " at most " << c.max);
    expect_near(clamp_magnitude(c.v, c.max), c.expected);
  }
  EXPECT_EQ(clamp_magnitude({0.1f, 0.2f, 0.3f}, 1), (Vec3{0.1f, 0.2f, 0.3f}));
}

TEST(LookRotation, TurnsForwardOntoTheDirectionWithUpKeptUpright) {
  const Vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {-4, -1, 0.5f}, {0, -1, 1}};
  for (Vec3 d : directions) {
    SCOPED_TRACE(testing::Message() << "forward " << d.x << ", " << d.y << ", " << d.z);
    const Quat q = Quat::look_rotation(d);
    expect_near(q * Vec3{0, 0, 1}, d.normalised());
    const Vec3 up = q * Vec3{0, 1, 0}, right = q * Vec3{1, 0, 0};
    EXPECT_NEAR(right.y, 0, 1e-5f);  // no roll: the right side stays level
    EXPECT_GT(up.y, 0);
  }
  // Looking along yaw and pitch angles gives back those angles.
  for (Vec3 deg : {Vec3{30, 45, 0}, Vec3{-20, 250, 0}, Vec3{80, 10, 0}}) {
    const Quat q = Quat::euler(deg);
    expect_near(Quat::look_rotation(q * Vec3{0, 0, 1}).euler_angles(), q.euler_angles(), 1e-2f);
  }
}

TEST(LookRotation, DegenerateDirectionsStillGiveARotation) {
  EXPECT_EQ(Quat::look_rotation({0, 0, 0}), Quat{});
  // Straight up or down: +X stays where it is.
  for (Vec3 d : {Vec3{0, 1, 0}, Vec3{0, -3, 0}}) {
    const Quat q = Quat::look_rotation(d);
    expect_near(q * Vec3{0, 0, 1}, d.normalised());
    expect_near(q * Vec3{1, 0, 0}, {1, 0, 0});
  }
  // Along X with X as up: a quarter turn of yaw.
  const Quat q = Quat::look_rotation({2, 0, 0}, {1, 0, 0});
  expect_near(q * Vec3{0, 0, 1}, {1, 0, 0});
  expect_near(q * Vec3{0, 1, 0}, {0, 1, 0});
}

}  // namespace
}  // namespace gv
