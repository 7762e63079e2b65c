#include "platform/engine/math.hpp"

namespace gv {
namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
constexpr float kTiny = 1e-5f;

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

// The rotation whose matrix has the columns r, u, f (an orthonormal basis).
Quat from_basis(Vec3 r, Vec3 u, Vec3 f) {
  const float trace = r.x + u.y + f.z;
  Quat q;
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  } else if (r.x > u.y && r.x > f.z) {
    const float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
    q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  } else if (u.y > f.z) {
    const float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
    q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  } else {
    const float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
    q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
  }
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}
}  // namespace

Vec3 Vec3::normalised() const {
  const float len = length();
  return len < kTiny ? Vec3{} : *this * (1.0f / len);
}

Vec3 clamp_magnitude(Vec3 v, float max_length) {
  const float len = v.length();
  if (len <= max_length) return v;
  return v * (max_length / len);
}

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

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
  const Vec3 f = forward.normalised();
  if (f == Vec3{}) return {};
  Vec3 r = cross(up, f).normalised();
  if (r == Vec3{}) {
    // Forward along up: any right side is square to both; take the one nearest to +X (or to +Z
    // when forward is along X itself).
    const Vec3 guess = std::abs(f.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, -f.x};
    r = (guess - f * dot(guess, f)).normalised();
  }
  return from_basis(r, cross(f, r), f);
}

Vec3 operator*(Quat q, Vec3 v) {
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 t = cross(u, v) * 2.0f;
  return v + t * q.w + cross(u, t);
}

}  // namespace gv
