#pragma once
// An orbit camera: dragging with a pointer button turns the camera around its holder, the scroll
// wheel moves it nearer or farther, and the top-left corner of the screen stays free for other
// controls. It moves its own scene object, after all other per-frame work.
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace gv {

class CameraHolder : public Component {
 public:
  // Editor-set.
  Ref<Transform> Holder;   // what the camera circles around
  float currDistance = 5;  // world units from the holder
  float xRotate = 250;     // yaw degrees per unit of "Mouse X", times 0.02
  float yRotate = 120;     // pitch degrees per unit of "Mouse Y", times 0.02
  float yMinLimit = -20;   // lowest pitch, degrees
  float yMaxLimit = 80;    // highest pitch, degrees
  // Run-time state.
  float prevDistance = 0;  // the distance of the last placement
  float x = 0;             // yaw, degrees
  float y = 0;             // pitch, degrees

  void start() override;
  void late_update() override;

  // Below -360 plus 360, then above 360 minus 360, then limited to [min, max].
  static float ClampAngle(float angle, float min, float max);

 private:
  void place();
  bool in_free_corner();
};

}  // namespace gv
