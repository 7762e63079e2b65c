#pragma once
// Zone ambience: one particle system kept alive across scenes and reconfigured by presets.
#include <array>
#include <cstdint>
#include <string>

#include "ambience/presets.hpp"
#include "ambience/single_instance.hpp"
#include "platform/engine/particles.hpp"
#include "platform/engine/ref.hpp"

namespace gv {

// Names the particle system and the transform that every preset acts on.
class Particle_System_Script : public PersistentSingle {
 public:
  // Editor-set.
  Ref<ParticleSystem> current_ParticleSystem;
  Ref<Transform> current_TransPos;

  // The game's instance; MissingReference when there is none.
  static Particle_System_Script& Instance(Game& game);
};

// What sets one preset holder class apart from the others.
struct HolderKind {
  const char* class_name;
  std::int32_t start_index;  // index (and label) while the start-up preset is in force
  bool index_before_lookup;  // start-up sets the index before looking up the label
  bool arrow_keys;           // the arrow keys step through presets 1 to 7
  // update_Particle_System_Obj by current index: the preset row applied, -1 for nothing at all.
  std::array<std::int8_t, 8> preset_for_index;
  float startup_size_min;  // start size: random from this to 1
  std::array<float, 8> size_min_for_index;
  bool fixed_position;  // every preset puts the particles at `position`
  Vec3 position;
};

// Registered as Resources_Holder_Singleton, Zone1Particle, Zone2Particle and Zone2_1particle.
class PresetHolder : public PersistentSingle {
 public:
  explicit PresetHolder(const HolderKind& kind) : kind_(kind) {}

  // Editor-set.
  AssetRef<Material> one_Of_Eight, two_Of_Eight, three_Of_Eight, four_Of_Eight;
  AssetRef<Material> five_Of_Eight, six_Of_Eight, seven_Of_Eight, eight_Of_Eight;
  Ref<GameObject> text_Obj;  // the index label's object
  // Run-time state.
  std::int32_t cur_Index_For_Particles = 0;
  Ref<Label> particle_Index_Text;  // the label of text_Obj, looked up at start

  void start() override;
  void update() override;
  void init_Particle_System_Obj();
  void update_Particle_System_Obj();

 private:
  void apply(const Preset& preset, float size_min);
  const AssetRef<Material>& material(int i) const;
  const HolderKind& kind_;
};

// Switches the particles off for good.
class particle_shutdown : public Component {
 public:
  // Editor-set.
  Ref<GameObject> Particles;

  void Shutdown();
};

}  // namespace gv
