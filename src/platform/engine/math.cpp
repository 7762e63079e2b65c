#include "platform/engine/math.hpp"

namespace gv {
namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;

Quat axis_angle(float ax, float ay, float az, float degrees) {
  const float h = degrees * kDeg * 0.5f;
  const float s = std::sin(h);
  return {ax * s, ay * s, az * s, std::cos(h)};
}

float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  return r >= 360.0f ? 0.0f : r;
}
}  // namespace

Quat Quat::euler(float pitch_x, float yaw_y, float roll_z) {
  // Z first, then X, then Y: the rightmost factor acts first.
  return axis_angle(0, 1, 0, yaw_y) * axis_angle(1, 0, 0, pitch_x) * axis_angle(0, 0, 1, roll_z);
}

Vec3 Quat::euler_angles() const {
  // Inverse of euler() for the Y·X·Z order, read off the rotation matrix. The pitch comes from
  // atan2 rather than an arcsine, which loses precision near straight up or down.
  const float m02 = 2.0f * (x * z + w * y), m22 = 1.0f - 2.0f * (x * x + y * y);
  const float sinx = 2.0f * (w * x - y * z);
  const float cosx = std::sqrt(m02 * m02 + m22 * m22);
  const float ex = std::atan2(sinx, cosx);
  float ey, ez;
  if (cosx < 1e-4f) {  // gimbal lock: put everything into yaw
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  } else {
    ey = std::atan2(m02, m22);
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  return {wrap360(ex / kDeg), wrap360(ey / kDeg), wrap360(ez / kDeg)};
}

Vec3 operator*(Quat q, Vec3 v) {
  const Vec3 u{q.x, q.y, q.z};
  auto cross = [](Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
  const Vec3 t = cross(u, v) * 2.0f;
  return v + t * q.w + cross(u, t);
}

}  // namespace gv
