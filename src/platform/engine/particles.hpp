#pragma once
// Particle systems: the settings a scene sets and components rewrite. Headless, so nothing is
// simulated; what matters is that every setting exists, reads back what was written, and loads
// from scene files.
//
//   ps.main.max_particles = 38;
//   ps.main.start_size = MinMax::random(0.5f, 1);
//   ps.shape.kind = ShapeKind::cone;
//   ps.colour_over_lifetime.gradient = Gradient{{{white, 0}, {white, 1}}, {{0, 0}, {1, 0.5f}, {0, 1}}};
//   object.require<ParticleSystemRenderer>().shared_material = dust;
//
// Field names in scene files are the members' names: {"type": "ParticleSystem", "fields":
// {"main": {"max_particles": 38, "start_size": [0.5, 1]}, "shape": {"kind": "box"}}}. A member left
// out keeps its default.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/assets.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/parts.hpp"

namespace gv {

// A value that is either one constant or a random value between two constants. In scene files:
// a number for a constant, [min, max] for a random value between them.
struct MinMax {
  enum class Mode { constant, random_between };
  Mode mode = Mode::constant;
  float min = 0, max = 0;  // a constant has min == max

  static MinMax constant(float v) { return {Mode::constant, v, v}; }
  static MinMax random(float a, float b) { return {Mode::random_between, a, b}; }
  bool is_constant() const { return mode == Mode::constant; }
  // The value for a random fraction u in [0, 1].
  float at(float u) const { return min + (max - min) * u; }
  friend bool operator==(MinMax, MinMax) = default;
};

struct ColourKey {
  static constexpr const char* record_name = "ColourKey";
  Colour colour;   // its alpha is not used: alpha keys carry the alpha
  float time = 0;  // 0 to 1 over the particle's life
  static void describe(RecordFields<ColourKey>& f);
  friend bool operator==(const ColourKey&, const ColourKey&) = default;
};

struct AlphaKey {
  static constexpr const char* record_name = "AlphaKey";
  float alpha = 1;
  float time = 0;
  static void describe(RecordFields<AlphaKey>& f);
  friend bool operator==(const AlphaKey&, const AlphaKey&) = default;
};

// Colour keys and alpha keys, blended linearly, each list on its own; at most 8 of each.
struct Gradient {
  static constexpr std::size_t kMaxKeys = 8;
  std::vector<ColourKey> colour_keys{{Colour{}, 0}, {Colour{}, 1}};
  std::vector<AlphaKey> alpha_keys{{1, 0}, {1, 1}};

  // The colour at time t (0 to 1): before the first key its value, after the last key its value.
  Colour evaluate(float t) const;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

enum class ShapeKind { sphere, hemisphere, cone, box, circle, edge, rectangle };
const char* shape_kind_name(ShapeKind k);

struct ParticleMain {
  static constexpr const char* record_name = "ParticleMain";
  float duration = 5;  // seconds of one emission cycle
  bool looping = true;
  MinMax start_lifetime = MinMax::constant(5);  // seconds
  MinMax start_speed = MinMax::constant(5);
  MinMax start_size = MinMax::constant(1);
  MinMax start_rotation = MinMax::constant(0);  // degrees
  Colour start_colour;
  float simulation_speed = 1;
  std::int32_t max_particles = 1000;
  static void describe(RecordFields<ParticleMain>& f);
};

struct ParticleEmission {
  static constexpr const char* record_name = "ParticleEmission";
  bool enabled = true;
  MinMax rate_over_time = MinMax::constant(10);     // particles per second
  MinMax rate_over_distance = MinMax::constant(0);  // particles per world unit moved
  static void describe(RecordFields<ParticleEmission>& f);
};

struct ParticleShape {
  static constexpr const char* record_name = "ParticleShape";
  bool enabled = true;
  ShapeKind kind = ShapeKind::cone;
  float angle = 25;  // degrees, of a cone
  float radius = 1;
  float length = 5;  // of a cone
  Vec3 position;     // offset of the shape
  Vec3 rotation;     // Euler degrees
  Vec3 scale{1, 1, 1};
  float random_direction_amount = 0;  // 0: along the shape, 1: fully random
  static void describe(RecordFields<ParticleShape>& f);
};

struct ParticleColourOverLifetime {
  static constexpr const char* record_name = "ParticleColourOverLifetime";
  bool enabled = false;
  Gradient gradient;
  static void describe(RecordFields<ParticleColourOverLifetime>& f);
};

struct ParticleNoise {
  static constexpr const char* record_name = "ParticleNoise";
  bool enabled = false;
  MinMax strength = MinMax::constant(1);
  float frequency = 0.5f;
  static void describe(RecordFields<ParticleNoise>& f);
};

class ParticleSystem : public Part {
 public:
  static constexpr const char* class_name = "ParticleSystem";
  ParticleMain main;
  ParticleEmission emission;
  ParticleShape shape;
  ParticleColourOverLifetime colour_over_lifetime;
  ParticleNoise noise;
};

// Draws the particles of the particle system on the same object.
class ParticleSystemRenderer : public Part {
 public:
  static constexpr const char* class_name = "ParticleSystemRenderer";
  AssetRef<Material> shared_material;
  float normal_direction = 1;   // 0: facing the camera's plane, 1: the camera
  float min_particle_size = 0;  // fractions of the view
  float max_particle_size = 0.5f;
};

void register_particles(Registry& r);

template <>
struct Codec<MinMax> {
  static std::string kind() { return "number or range"; }
  static json schema();
  static void check(const json& j, const CheckContext&);
  static void read(MinMax& v, const json& j, const ReadContext&);
  static json write(const MinMax& v);
  static void bind(MinMax&, const Component*, const char*) {}
};

// In scene files: {"colour_keys": [{"colour": [r, g, b, a], "time": t}, ...],
//                  "alpha_keys": [{"alpha": a, "time": t}, ...]}, times from 0 to 1.
template <>
struct Codec<Gradient> {
  static std::string kind() { return "gradient"; }
  static json schema();
  static void check(const json& j, const CheckContext& ctx);
  static void read(Gradient& v, const json& j, const ReadContext& ctx);
  static json write(const Gradient& v);
  static void bind(Gradient&, const Component*, const char*) {}
};

template <>
struct Codec<ShapeKind> {
  static std::string kind() { return "shape kind"; }
  static json schema();
  static void check(const json& j, const CheckContext&);
  static void read(ShapeKind& v, const json& j, const ReadContext&);
  static json write(const ShapeKind& v);
  static void bind(ShapeKind&, const Component*, const char*) {}
};

}  // namespace gv
