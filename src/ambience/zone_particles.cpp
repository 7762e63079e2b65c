/*
 * Turns a preset row into settings on the game's shared particle system. A PresetHolder starts by
 * looking up its label and applying the start-up preset; later, arrow keys or scene events change
 * the index and update_Particle_System_Obj picks the row for it. Both paths end in apply, which
 * reaches the particle system and transform through Particle_System_Script::Instance, so that
 * component must be awake before a holder starts.
 */
#include "ambience/zone_particles.hpp"

#include "platform/engine/game.hpp"

namespace gv {

namespace {

constexpr Vec3 kBoxScale{12.69f, 7.83f, 8.88f};
constexpr Colour kWhite{1, 1, 1, 1};

Gradient fade_in_and_out(float mid_alpha) {
  Gradient g;
  g.colour_keys = {{kWhite, 0}, {kWhite, 0.5f}, {kWhite, 1}};
  // With a mid_alpha of 0.93 and the fixed lifetime of 5 seconds, a particle is clear at birth,
  // reaches 0.93 at 2.5 seconds and is clear again at 5.
  g.alpha_keys = {{0, 0}, {mid_alpha, 0.5f}, {0, 1}};
  return g;
}

}  // namespace

Particle_System_Script& Particle_System_Script::Instance(Game& game) {
  // The cast gives null both for a missing instance and for one of another type, so a single check
  // covers the two cases.
  auto* instance = dynamic_cast<Particle_System_Script*>(PersistentSingle::instance(game, "Particle_System_Script"));
  if (!instance) throw MissingReference("Particle_System_Script.Instance is not set");
  return *instance;
}

const AssetRef<Material>& PresetHolder::material(int i) const {
  const std::array<const AssetRef<Material>*, 8> eight{&one_Of_Eight,  &two_Of_Eight, &three_Of_Eight, &four_Of_Eight,
                                                       &five_Of_Eight, &six_Of_Eight, &seven_Of_Eight, &eight_Of_Eight};
  return *eight.at(static_cast<std::size_t>(i));
}

void PresetHolder::start() {
  // init_Particle_System_Obj sets the same index again below; setting it early matters when the
  // label lookup throws, since the index then already holds the start value.
  if (kind_.index_before_lookup) cur_Index_For_Particles = kind_.start_index;
  particle_Index_Text = text_Obj->get_component<Label>();
  init_Particle_System_Obj();
}

void PresetHolder::init_Particle_System_Obj() {
  // The label shows the start index although the start-up preset is not that index's row:
  // Zone1Particle shows 7 but uses material 0 and the start-up position.
  cur_Index_For_Particles = kind_.start_index;
  apply(kStartupPreset, kind_.startup_size_min);
}

void PresetHolder::update_Particle_System_Obj() {
  const std::int32_t i = cur_Index_For_Particles;
  // The index is a registered public field and can hold other values; outside 0 to 7 nothing
  // changes.
  if (i < 0 || i >= static_cast<std::int32_t>(kind_.preset_for_index.size())) return;
  const auto at = static_cast<std::size_t>(i);
  // For Zone1Particle, index 1 applies kPresets[3] with sizes from 0.5, while index 2 maps to -1
  // and leaves even the label text alone.
  if (const int preset = kind_.preset_for_index[at]; preset >= 0)
    apply(kPresets[static_cast<std::size_t>(preset)], kind_.size_min_for_index[at]);
}

// The left arrow first, then the right: both in one frame step back and forth again.
void PresetHolder::update() {
  if (!kind_.arrow_keys) return;
  const Input& input = game().input();
  // The lower limit of 2 means stepping left ends at 1, so the keys never return to index 0 after
  // leaving it.
  if (input.key_down("LeftArrow") && cur_Index_For_Particles >= 2) {
    --cur_Index_For_Particles;
    update_Particle_System_Obj();
  }
  if (input.key_down("RightArrow") && cur_Index_For_Particles <= 6) {
    ++cur_Index_For_Particles;
    update_Particle_System_Obj();
  }
}

// Every setting is written each time; a failure leaves the settings after it as they were.
void PresetHolder::apply(const Preset& p, float size_min) {
  // Written before the target is looked up, so a missing instance leaves the new number on the
  // label and the particles unchanged.
  particle_Index_Text->text = "Current Particle Index : " + std::to_string(cur_Index_For_Particles);

  Particle_System_Script& target = Particle_System_Script::Instance(game());
  ParticleSystem& ps = *target.current_ParticleSystem;
  ps.main.start_lifetime = MinMax::constant(5);
  ps.main.max_particles = p.max_particles;
  ps.main.start_size = MinMax::random(size_min, 1);
  ps.main.start_speed = MinMax::random(p.speed_min, p.speed_max);
  ps.main.start_rotation = MinMax::constant(0);

  ps.emission.rate_over_time = MinMax::constant(p.rate_over_time);
  ps.emission.rate_over_distance = MinMax::constant(0);

  ps.shape.kind = p.shape == PresetShape::box ? ShapeKind::box : ShapeKind::cone;
  if (p.shape != PresetShape::box) {
    ps.shape.angle = 25;
    ps.shape.radius = 0.54f;
    ps.shape.length = 5;
  }
  // A plain cone keeps the scale already there: after a box preset that is still kBoxScale.
  if (p.shape != PresetShape::cone) ps.shape.scale = kBoxScale;
  ps.shape.random_direction_amount = 1;

  ps.colour_over_lifetime.enabled = true;
  ps.colour_over_lifetime.gradient = fade_in_and_out(p.mid_alpha);

  ps.noise.enabled = p.noise;
  // Presets without noise also reset strength and frequency, so no values from an earlier noisy
  // preset linger.
  ps.noise.strength = p.noise ? MinMax::constant(0.001f) : MinMax::random(0, 0);
  ps.noise.frequency = p.noise ? 5.12f : 10;

  auto& renderer = ps.object().require<ParticleSystemRenderer>();
  renderer.shared_material = material(p.material);
  renderer.normal_direction = 1;
  renderer.min_particle_size = 0;
  renderer.max_particle_size = p.max_particle_size;

  Transform& place = *target.current_TransPos;
  // A fixed position replaces only the preset's position; the rotation still comes from the
  // preset.
  place.set_position(kind_.fixed_position ? kind_.position : p.position);
  place.set_euler_angles(p.rotation);
}

void particle_shutdown::Shutdown() { Particles->set_active(false); }

}  // namespace gv
