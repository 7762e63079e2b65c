/*
 * Registers the particle components under the class names that scene files use, and gives the
 * persistent single classes a ".instance" value that scenarios can read. Four of those names share
 * the one C++ class PresetHolder; a row of kHolderKinds tells them apart in start index, arrow
 * keys, preset table, sizes and position. Changing a zone's behaviour therefore means editing its
 * row here, not adding a class.
 */
#include <memory>

#include "ambience/zone_particles.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

namespace {

constexpr std::array<std::int8_t, 8> kEveryPreset{0, 1, 2, 3, 4, 5, 6, 7};
// The zones' reduced routine: index 1 takes preset 3's settings, 4 to 7 their own, the rest nothing.
constexpr std::array<std::int8_t, 8> kZonePresets{-1, 3, -1, -1, 4, 5, 6, 7};
// Smallest start size by current index, not by preset row: entry 1 goes with index 1 even where
// that index applies preset 3.
constexpr std::array<float, 8> kSizeFromHalf{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
// Under Zone2Particle, index 4 gives sizes from 0.2 to 1 and index 6 sizes from 0.5 to 1.
constexpr std::array<float, 8> kSmallerAt145{0.5f, 0.2f, 0.5f, 0.5f, 0.2f, 0.2f, 0.5f, 0.5f};

// The four preset holder classes the scenes use; every other behaviour is the same.
constexpr HolderKind kHolderKinds[] = {
    {"Resources_Holder_Singleton", 0, false, true, kEveryPreset, 0.5f, kSizeFromHalf, false, {}},
    {"Zone1Particle", 7, true, false, kZonePresets, 0.5f, kSizeFromHalf, false, {}},
    {"Zone2Particle", 2, true, false, kZonePresets, 0.2f, kSmallerAt145, false, {}},
    {"Zone2_1particle", 2, true, false, kZonePresets, 0.2f, kSmallerAt145, true, {-62.6f, -7.2f, -3.8f}},
};

}  // namespace

// Every component type of this area, under the class names the scene files use.
void register_ambience(Registry& r) {
  // Each persistent single class's instance, as scenarios read it.
  auto instance = [&r](const std::string& class_name) {
    // The name is captured by copy because the stored function outlives this call. The lookup
    // happens at each read, so it follows an instance that is destroyed or replaced.
    r.add_class_value(class_name + ".instance", [class_name](Game& game) -> const Component* {
      return PersistentSingle::instance(game, class_name);
    });
  };
  instance("Particle_System_Script");
  for (const HolderKind& k : kHolderKinds) instance(k.class_name);
  r.add<Particle_System_Script>()
      .doc("the one particle system and transform the presets act on; kept alive across scenes")
      .field("current_ParticleSystem", &Particle_System_Script::current_ParticleSystem)
      .field("current_TransPos", &Particle_System_Script::current_TransPos);

  for (const HolderKind& k : kHolderKinds) {
    // The factory holds the row by reference, and so does the PresetHolder it makes. This works
    // because kHolderKinds has static storage; a row built locally would dangle once registration
    // returns.
    r.add<PresetHolder>(k.class_name, [&k] { return std::make_unique<PresetHolder>(k); })
        .doc(k.arrow_keys ? "particle presets stepped with the arrow keys; kept alive across scenes"
                          : "a zone's particle presets, applied at start and by scene events; kept alive across scenes")
        .field("one_Of_Eight", &PresetHolder::one_Of_Eight)
        .field("two_Of_Eight", &PresetHolder::two_Of_Eight)
        .field("three_Of_Eight", &PresetHolder::three_Of_Eight)
        .field("four_Of_Eight", &PresetHolder::four_Of_Eight)
        .field("five_Of_Eight", &PresetHolder::five_Of_Eight)
        .field("six_Of_Eight", &PresetHolder::six_Of_Eight)
        .field("seven_Of_Eight", &PresetHolder::seven_Of_Eight)
        .field("eight_Of_Eight", &PresetHolder::eight_Of_Eight)
        .field("cur_Index_For_Particles", &PresetHolder::cur_Index_For_Particles, "the current preset number")
        .field("text_Obj", &PresetHolder::text_Obj, "the index label's object")
        .field("particle_Index_Text", &PresetHolder::particle_Index_Text, "looked up from text_Obj at start")
        .routine("init_Particle_System_Obj", &PresetHolder::init_Particle_System_Obj)
        .routine("update_Particle_System_Obj", &PresetHolder::update_Particle_System_Obj);
  }

  r.add<particle_shutdown>()
      .doc("deactivates the particles' object")
      .field("Particles", &particle_shutdown::Particles)
      .routine("Shutdown", &particle_shutdown::Shutdown);
}

}  // namespace gv
