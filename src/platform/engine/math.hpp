#pragma once
// Small vector and rotation types for transforms. Angles are degrees at the interface.
// Axes: +X right, +Y up, +Z forward; docs/engine.md ("Space and rotations") has the conventions.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace gv {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(float s, Vec3 a) { return a * s; }
  friend bool operator==(Vec3, Vec3) = default;
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  // The same direction at length 1; the zero vector for vectors shorter than 1e-5.
  Vec3 normalised() const;
};

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// `v` shortened to `max_length` when longer, direction kept; unchanged otherwise.
Vec3 clamp_magnitude(Vec3 v, float max_length);

// Moves `current` toward `target` by at most `max_step`, landing exactly on the target when nearer.
inline Vec3 move_towards(Vec3 current, Vec3 target, float max_step) {
  const Vec3 d = target - current;
  const float dist = d.length();
  if (dist <= max_step || dist == 0.0f) return target;
  return current + d * (max_step / dist);
}

// Positions closer than 1e-5 count as the same place (waypoint arrival).
inline bool approximately(Vec3 a, Vec3 b) { return (a - b).length() < 1e-5f; }

template <class T>
T clamp(T v, T lo, T hi) {
  return std::clamp(v, lo, hi);
}

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  // Rotation by Euler angles in degrees, applied about Z first, then X, then Y.
  static Quat euler(float pitch_x, float yaw_y, float roll_z);
  static Quat euler(Vec3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }
  Vec3 euler_angles() const;  // each angle in [0, 360)
  // Turns +Z to `forward` and +Y as near to `up` as it can go. A zero forward gives no rotation;
  // a forward along `up` keeps +X where it is nearest to +X.
  static Quat look_rotation(Vec3 forward, Vec3 up = {0, 1, 0});

  friend Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  friend Vec3 operator*(Quat q, Vec3 v);
  Quat inverse() const { return {-x, -y, -z, w}; }
  // No turn at all: x, y and z each 0 or -0 (most of a level stands unturned, and the screen and
  // the 2D world then skip working out an angle).
  bool unturned() const {
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f) << 1; };  // the sign left out
    return (bits(x) | bits(y) | bits(z)) == 0;
  }
  friend bool operator==(Quat, Quat) = default;
};

}  // namespace gv
