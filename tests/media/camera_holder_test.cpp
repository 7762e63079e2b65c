// The orbit camera: its first placement, the free corner, the pitch limits and the wheel.
#include "media/camera_holder.hpp"

#include <gtest/gtest.h>

#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// The rotation is given as pitch 10 and yaw 30, and the component takes them over as y and x, in
// that order: the tests expect cam().y to be 10 and cam().x to be 30.
const char* kScene = R"({"name": "Orbit", "objects": [
  {"name": "Pivot", "position": [1, 2, 3]},
  {"name": "Camera", "rotation": [10, 30, 0], "components": [{"type": "CameraHolder", "fields": {"Holder": "Pivot"}}]}
]})";

struct Orbit : ::testing::Test {
  TestGame g{{kScene}};
  void SetUp() override { g.start("Orbit"); }
  CameraHolder& cam() { return g.component<CameraHolder>("Camera"); }
  Transform& camera() { return g.object("Camera").transform(); }
  Input& input() { return g.game().input(); }
  // The vector repeats the Pivot position in kScene, so the two must change together.
  float distance() { return (camera().position() - Vec3{1, 2, 3}).length(); }
  // One frame of pointer input; buttons and position stay as set, like a held finger.
  void frame(float mouse_x, float mouse_y, float wheel = 0) {
    // The whole set of axes is replaced, so an axis left at 0 here carries nothing over from an
    // earlier call.
    input().axes = {{"Mouse X", mouse_x}, {"Mouse Y", mouse_y}, {"Mouse ScrollWheel", wheel}};
    g.frames(1);
  }
  void hold(float px, float py) {
    input().buttons[0] = true;
    input().pointer_x = px;
    input().pointer_y = py;
  }
};

void expect_near(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(Orbit, PlacedOnceAtDistanceFiveAndThenLeftAlone) {
  EXPECT_NEAR(cam().x, 30, 1e-3);
  EXPECT_NEAR(cam().y, 10, 1e-3);
  EXPECT_NEAR(distance(), 5, 1e-4);
  const Quat r = Quat::euler(10, 30, 0);
  // The offset (0, 0, -5) is turned first and the pivot added afterwards, which puts the camera
  // five units behind the holder along its own view direction.
  expect_near(camera().position(), r * Vec3{0, 0, -5} + Vec3{1, 2, 3});
  expect_near(camera().rotation() * Vec3{0, 0, 1}, r * Vec3{0, 0, 1});  // looking at the holder
  EXPECT_EQ(cam().prevDistance, 5);

  // With no input and an unchanged distance nothing may write the position again, so a place set
  // from outside survives three frames exactly.
  camera().set_position({9, 9, 9});
  g.frames(3);
  EXPECT_EQ(camera().position(), (Vec3{9, 9, 9}));
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(OrbitWithoutHolder, IsNeverPlacedYetCountsTheDistanceAsPlaced) {
  TestGame t({R"({"name": "Loose", "objects": [{"name": "Camera", "components": [{"type": "CameraHolder"}]}]})"});
  t.start("Loose");
  // A held button and a moving axis would turn a camera that has a holder; here x stays 0 and the
  // cursor stays visible.
  t.game().input().buttons[0] = true;
  t.game().input().axes = {{"Mouse X", 1}};
  t.frames(1);
  EXPECT_EQ(t.object("Camera").transform().position(), (Vec3{}));
  EXPECT_EQ(t.component<CameraHolder>("Camera").prevDistance, 5);
  EXPECT_EQ(t.component<CameraHolder>("Camera").x, 0);
  EXPECT_TRUE(t.game().cursor().visible);
  EXPECT_TRUE(t.new_lines().empty());
}

TEST_F(Orbit, TheTopLeftCornerIsFreeScaledByDotsPerInch) {
  struct Case {
    float dpi;
    float px, from_top;
    bool turns;
  };
  // The free corner needs both coordinates inside it: under 380 from the left and under 250 from
  // the top. At 400 dots per inch both limits double to 760 and 500, while at 100 they are the
  // same as at 200, so the corner does not shrink below that size.
  const Case cases[] = {
      {100, 379, 249, false}, {100, 380, 249, true},  {100, 379, 250, true}, {200, 379, 249, false},
      {200, 380, 100, true},  {400, 759, 499, false}, {400, 760, 499, true}, {400, 759, 500, true},
  };
  for (const Case& c : cases) {
    TestGame t({kScene});
    t.start("Orbit");
    t.game().screen() = {1920, c.dpi};
    Input& in = t.game().input();
    in.buttons[0] = true;
    in.pointer_x = c.px;
    // The pointer's y counts from the bottom of a screen 1920 high, so 249 from the top becomes
    // 1671.
    in.pointer_y = 1920 - c.from_top;
    // Outside the corner one unit of Mouse X turns by 250 * 0.02 = 5 degrees, and the wheel adds 2
    // to the distance, so both angle and position show whether the frame was let through.
    in.axes = {{"Mouse X", 1}, {"Mouse ScrollWheel", -0.1f}};
    const Vec3 before = t.object("Camera").transform().position();
    t.frames(1);
    auto& cam = t.component<CameraHolder>("Camera");
    EXPECT_EQ(std::fabs(cam.x - 30) > 1e-3f, c.turns) << c.dpi << " " << c.px << " " << c.from_top;
    EXPECT_EQ(t.object("Camera").transform().position() != before, c.turns)
        << c.dpi << " " << c.px << " " << c.from_top;
    EXPECT_EQ(t.game().cursor().visible, !c.turns);
    if (!c.turns) {
      // The wheel's change waits: placed at 7 in the first frame that gets past the corner.
      EXPECT_EQ(cam.currDistance, 7);
      EXPECT_EQ(cam.prevDistance, 5);
      // Letting go ends the press in the corner. The stored 7 still differs from prevDistance,
      // which is what makes this frame place the camera.
      in.buttons[0] = false;
      t.frames(1);
      EXPECT_NEAR((t.object("Camera").transform().position() - Vec3{1, 2, 3}).length(), 7, 1e-4);
    }
  }
}

TEST_F(Orbit, DraggingTurnsAndHidesTheCursorUntilLetGo) {
  hold(1000, 1000);
  frame(2, 0);
  EXPECT_NEAR(cam().x, 30 + 2 * 250 * 0.02f, 1e-3);
  EXPECT_FALSE(g.game().cursor().visible);
  EXPECT_EQ(g.game().cursor().lock, CursorLock::locked);
  EXPECT_NEAR(distance(), 5, 1e-4);
  input().buttons[0] = false;
  input().buttons[1] = true;  // the secondary button turns as well
  // The opposite movement takes back the 10 degrees of the first drag, from 40 to 30, and so shows
  // that both buttons turn at the same rate.
  frame(-2, 0);
  EXPECT_NEAR(cam().x, 30, 1e-3);
  input().buttons[1] = false;
  frame(0, 0);
  EXPECT_TRUE(g.game().cursor().visible);
  EXPECT_EQ(g.game().cursor().lock, CursorLock::none);
}

TEST_F(Orbit, PitchStopsAtItsLimits) {
  hold(1000, 1000);
  frame(0, -100);  // y -= -100 * 120 * 0.02
  EXPECT_EQ(cam().y, 80);
  expect_near(camera().rotation() * Vec3{0, 0, 1}, Quat::euler(80, 30, 0) * Vec3{0, 0, 1});
  // From the stored limit 80 the step is 240 down to -160, which stops at -20. The clamped value
  // is what the next frame starts from.
  frame(0, 100);
  EXPECT_EQ(cam().y, -20);
  EXPECT_EQ(CameraHolder::ClampAngle(-370, -400, 400), -10);
  EXPECT_EQ(CameraHolder::ClampAngle(370, -400, 400), 10);
  EXPECT_EQ(CameraHolder::ClampAngle(725, -400, 400), 365);  // one turn taken off, no more
  EXPECT_EQ(CameraHolder::ClampAngle(50, 80, -20), 80);      // limits the wrong way round: the lower one
}

TEST_F(Orbit, TheWheelMovesTwentyUnitsPerUnitAndTwoIsTheFloorNextFrame) {
  // The change is subtracted: 5 - (-0.1 * 20) = 7, so a negative wheel value moves the camera
  // away.
  frame(0, 0, -0.1f);
  EXPECT_NEAR(distance(), 7, 1e-4);
  frame(0, 0, 0.1f);
  EXPECT_NEAR(distance(), 5, 1e-4);
  // 2.5 - 2 = 0.5 is below the floor. The floor is applied before the wheel is read, so it only
  // takes hold one frame later, when the distance changes from 0.5 to 2 and the camera is placed
  // again.
  cam().currDistance = 2.5f;
  frame(0, 0, 0.1f);
  EXPECT_NEAR(distance(), 0.5f, 1e-4);  // used as it is in this frame
  frame(0, 0);
  EXPECT_NEAR(distance(), 2, 1e-4);
  EXPECT_EQ(cam().currDistance, 2);
}

}  // namespace
}  // namespace gv
