#pragma once
// The particle presets of the zones: a start-up preset and presets 0 to 7, as data. What every
// preset shares, and the order of the writes, is in PresetHolder::apply (zone_particles.cpp).
#include <array>
#include <cstdint>

#include "platform/engine/math.hpp"

namespace gv {

enum class PresetShape {
  box,          // a box of kBoxScale
  cone,         // a cone of 25 degrees, radius 0.54, length 5, its scale left as it is
  cone_scaled,  // the same cone, then kBoxScale
};

struct Preset {
  int material;  // which of the holder's eight materials, 0 to 7
  std::int32_t max_particles;
  float speed_min, speed_max;  // start speed: random between the two
  float rate_over_time;        // particles per second
  PresetShape shape;
  float mid_alpha;  // alpha halfway through a particle's life; 0 at birth and death
  bool noise;
  float max_particle_size;  // fraction of the view
  Vec3 position;            // world units
  Vec3 rotation;            // Euler degrees
};

inline constexpr Preset kStartupPreset{
    0, 38, 0.05f, 0.05f, 20, PresetShape::box, 0.93f, false, 0.03f, {-16.7f, 7.9f, -3.8f}, {0, 0, 0}};

inline constexpr std::array<Preset, 8> kPresets{{
    {0, 38, 0.05f, 0.05f, 20, PresetShape::box, 0.93f, false, 0.03f, {3.2f, -7.87f, 7.52f}, {0, 0, 0}},
    {1, 34, 0.05f, 0.05f, 18, PresetShape::box, 0.93f, false, 0.0125f, {-17, 3.3f, 1.5f}, {0, 0, 0}},
    {2, 34, 0.6f, 0.9f, 12, PresetShape::cone, 1, true, 0.035f, {3.2f, -9.21f, 10}, {-180, 0, 0}},
    {3, 30, 0.6f, 0.9f, 10, PresetShape::cone_scaled, 1, true, 0.0138f, {3.2f, -9.21f, 10}, {-180, 0, 0}},
    {4, 30, 0.6f, 0.9f, 10, PresetShape::cone_scaled, 1, true, 0.041f, {3.2f, -9.21f, 10}, {-180, 0, 0}},
    {5, 30, 0.6f, 0.9f, 10, PresetShape::cone_scaled, 1, true, 0.035f, {3.2f, -9.21f, 10}, {-180, 0, 0}},
    {6, 34, 0.05f, 0.05f, 18, PresetShape::box, 0.93f, false, 0.0125f, {3.2f, -7.87f, 7.52f}, {0, 0, 0}},
    {7, 38, 0.05f, 0.05f, 20, PresetShape::box, 0.93f, false, 0.03f, {3.2f, -7.87f, 7.52f}, {0, 0, 0}},
}};

}  // namespace gv
