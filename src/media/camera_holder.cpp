#include "media/camera_holder.hpp"

#include "platform/engine/game.hpp"

namespace gv {

void CameraHolder::start() {
  const Vec3 angles = object().transform().euler_angles();
  x = angles.y;
  y = angles.x;
}

void CameraHolder::late_update() {
  Game& g = game();
  Input& input = g.input();
  if (currDistance < 2) currDistance = 2;
  // The lower bound is applied before the wheel: a distance below 2 stands until the next frame.
  currDistance += input.axis("Mouse ScrollWheel") * -20;

  if (Holder && (input.button(0) || input.button(1))) {
    if (in_free_corner()) return;  // neither turns nor zooms in this frame
    g.cursor().visible = false;
    g.cursor().lock = CursorLock::locked;
    x += input.axis("Mouse X") * xRotate * 0.02f;
    y -= input.axis("Mouse Y") * yRotate * 0.02f;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    place();
  } else {
    g.cursor().visible = true;
    g.cursor().lock = CursorLock::none;
  }

  if (prevDistance != currDistance) {
    prevDistance = currDistance;
    if (Holder) place();
  }
}

// The top left, 380 by 250 pixels on screens of under 200 dots per inch, scaled up above that.
bool CameraHolder::in_free_corner() {
  Game& g = game();
  const float s = g.screen().dpi < 200 ? 1.0f : g.screen().dpi / 200.0f;
  const Input& input = g.input();
  return input.pointer_x < 380 * s && static_cast<float>(g.screen().height) - input.pointer_y < 250 * s;
}

void CameraHolder::place() {
  const Quat rotation = Quat::euler(y, x, 0);
  const Vec3 position = rotation * Vec3{0, 0, -currDistance} + Holder->position();
  object().transform().set_rotation(rotation);
  object().transform().set_position(position);
}

float CameraHolder::ClampAngle(float angle, float min, float max) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  // Lower bound first, so limits set the wrong way round give the lower one rather than fail.
  if (angle < min) return min;
  if (angle > max) return max;
  return angle;
}

}  // namespace gv
