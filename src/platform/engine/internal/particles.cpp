/*
 * Evaluates colour gradients, converts particle settings to and from JSON, and registers the
 * particle component types; nothing here moves or draws a particle. For each value with its own
 * codec, schema describes the accepted form, check refuses bad input with a message, read fills
 * the value and write turns it back. read does little testing of its own, so check has to pass
 * first. The shape codec takes its names from one shared table, and the gradient codec hands its
 * key lists to the list codecs before adding its own limits.
 */
#include "platform/engine/particles.hpp"

#include <array>

#include "platform/engine/registry.hpp"

namespace gv {

namespace {

// The single source of shape names for schema, check, read and write. A kind without an entry here
// is written as "?", which check then refuses; the array size must grow with the entries.
constexpr std::array<std::pair<ShapeKind, const char*>, 7> kShapeNames{{{ShapeKind::sphere, "sphere"},
                                                                        {ShapeKind::hemisphere, "hemisphere"},
                                                                        {ShapeKind::cone, "cone"},
                                                                        {ShapeKind::box, "box"},
                                                                        {ShapeKind::circle, "circle"},
                                                                        {ShapeKind::edge, "edge"},
                                                                        {ShapeKind::rectangle, "rectangle"}}};

// Linear blend over keys of one list; each key has `time` and a value taken by `get`.
template <class Key, class Get>
auto blend(const std::vector<Key>& keys, float t, Get get) -> decltype(get(keys.front())) {
  using V = decltype(get(keys.front()));
  // No keys gives a value-initialised result, and also guarantees that at least one key exists for
  // the search below.
  if (keys.empty()) return V{};
  const Key* before = nullptr;  // latest key at or before t
  const Key* after = nullptr;   // earliest key at or after t
  for (const Key& k : keys) {
    // Keys need not be sorted. Among keys of equal time the last in the list wins here and the
    // first wins for `after`, so two keys at one time make a step: values below it blend towards
    // the first, and values from it on leave from the last.
    if (k.time <= t && (!before || k.time >= before->time)) before = &k;
    if (k.time >= t && (!after || k.time < after->time)) after = &k;
  }
  // Before the earliest key its value is held, and past the latest key the next line holds that
  // one; nothing is extrapolated.
  if (!before) return get(*after);
  // Equal times mean t falls exactly on a key. Returning here also keeps the division below from
  // dividing by zero.
  if (!after || after->time == before->time) return get(*before);
  // With keys at 0.25 and 0.75 and t at 0.375, f is 0.25, so values 0 and 8 blend to 2.
  const float f = (t - before->time) / (after->time - before->time);
  const V a = get(*before), b = get(*after);
  if constexpr (std::is_same_v<V, float>) {
    return a + (b - a) * f;
  } else {
    // The alpha of 1 is a filler, which Gradient::evaluate overwrites.
    return V{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, 1};
  }
}

}  // namespace

// Colour and alpha are separate tracks whose keys need not share times. Alpha is replaced in every
// case, so an alpha held in a colour key has no effect, and a gradient without alpha keys is
// opaque.
Colour Gradient::evaluate(float t) const {
  Colour c = blend(colour_keys, t, [](const ColourKey& k) { return k.colour; });
  c.a = alpha_keys.empty() ? 1 : blend(alpha_keys, t, [](const AlphaKey& k) { return k.alpha; });
  return c;
}

const char* shape_kind_name(ShapeKind k) {
  for (const auto& [kind, name] : kShapeNames)
    if (kind == k) return name;
  return "?";
}

void ColourKey::describe(RecordFields<ColourKey>& f) { f("colour", &ColourKey::colour)("time", &ColourKey::time); }
void AlphaKey::describe(RecordFields<AlphaKey>& f) { f("alpha", &AlphaKey::alpha)("time", &AlphaKey::time); }

void ParticleMain::describe(RecordFields<ParticleMain>& f) {
  f("duration", &ParticleMain::duration)("looping", &ParticleMain::looping)(
      "start_lifetime", &ParticleMain::start_lifetime)("start_speed", &ParticleMain::start_speed)(
      "start_size", &ParticleMain::start_size)("start_rotation", &ParticleMain::start_rotation)(
      "start_colour", &ParticleMain::start_colour)("simulation_speed", &ParticleMain::simulation_speed)(
      "max_particles", &ParticleMain::max_particles);
}

void ParticleEmission::describe(RecordFields<ParticleEmission>& f) {
  f("enabled", &ParticleEmission::enabled)("rate_over_time", &ParticleEmission::rate_over_time)(
      "rate_over_distance", &ParticleEmission::rate_over_distance);
}

void ParticleShape::describe(RecordFields<ParticleShape>& f) {
  f("enabled", &ParticleShape::enabled)("kind", &ParticleShape::kind)("angle", &ParticleShape::angle)(
      "radius", &ParticleShape::radius)("length", &ParticleShape::length)("position", &ParticleShape::position)(
      "rotation", &ParticleShape::rotation)("scale", &ParticleShape::scale)("random_direction_amount",
                                                                            &ParticleShape::random_direction_amount);
}

void ParticleColourOverLifetime::describe(RecordFields<ParticleColourOverLifetime>& f) {
  f("enabled", &ParticleColourOverLifetime::enabled)("gradient", &ParticleColourOverLifetime::gradient);
}

void ParticleNoise::describe(RecordFields<ParticleNoise>& f) {
  f("enabled", &ParticleNoise::enabled)("strength", &ParticleNoise::strength)("frequency", &ParticleNoise::frequency);
}

// ---------------------------------------------------------------- codecs

json Codec<MinMax>::schema() {
  return {{"oneOf",
           {{{"type", "number"}, {"description", "a constant"}},
            {{"type", "array"},
             {"items", {{"type", "number"}}},
             {"minItems", 2},
             {"maxItems", 2},
             {"description", "a random value between two constants [min, max]"}}}}};
}

void Codec<MinMax>::check(const json& j, const CheckContext&) {
  const std::string expected = "a number, or [min, max] for a random value between two constants";
  if (j.is_number()) return check_float(j, expected);
  if (!j.is_array() || j.size() != 2) bad_value(expected, j);
  // Reached for a two-item array; each item must pass the same float check as a lone number, and
  // reports the same expected form.
  for (const json& n : j) check_float(n, expected);
}

// Takes anything that is not a number to be a two-item array, which check has established. So 5
// becomes a constant and [1, 3] a random range from 1 to 3.
void Codec<MinMax>::read(MinMax& v, const json& j, const ReadContext&) {
  v = j.is_number() ? MinMax::constant(j.get<float>()) : MinMax::random(j[0].get<float>(), j[1].get<float>());
}

json Codec<MinMax>::write(const MinMax& v) { return v.is_constant() ? json(v.min) : json::array({v.min, v.max}); }

json Codec<ShapeKind>::schema() {
  json names = json::array();
  for (const auto& [kind, name] : kShapeNames) names.push_back(name);
  return {{"enum", names}};
}

void Codec<ShapeKind>::check(const json& j, const CheckContext&) {
  if (j.is_string())
    for (const auto& [kind, name] : kShapeNames)
      if (j.get_ref<const std::string&>() == name) return;
  // Reached only when nothing matched, including when the value is no string; the message lists
  // every name from the table.
  std::string names;
  for (const auto& [kind, name] : kShapeNames) names += std::string(names.empty() ? "" : ", ") + name;
  bad_value("one of " + names, j);
}

// The value must be a string, as get_ref throws on other types. A name outside the table would
// leave v as it was, so check has to refuse it beforehand.
void Codec<ShapeKind>::read(ShapeKind& v, const json& j, const ReadContext&) {
  for (const auto& [kind, name] : kShapeNames)
    if (j.get_ref<const std::string&>() == name) v = kind;
}

json Codec<ShapeKind>::write(const ShapeKind& v) { return shape_kind_name(v); }

json Codec<Gradient>::schema() {
  return {
      {"type", "object"},
      {"properties",
       {{"colour_keys", {{"type", "array"}, {"maxItems", Gradient::kMaxKeys}, {"items", Codec<ColourKey>::schema()}}},
        {"alpha_keys", {{"type", "array"}, {"maxItems", Gradient::kMaxKeys}, {"items", Codec<AlphaKey>::schema()}}}}},
      {"additionalProperties", false}};
}

// Stricter than the list codecs alone: unknown members, too many keys and times outside 0 to 1 are
// refused. Either list may be left out.
void Codec<Gradient>::check(const json& j, const CheckContext& ctx) {
  if (!j.is_object()) bad_value("a gradient {\"colour_keys\": [...], \"alpha_keys\": [...]}", j);
  for (const auto& [key, list] : j.items()) {
    if (key != "colour_keys" && key != "alpha_keys")
      throw std::runtime_error("unknown member \"" + key + "\" of a gradient");
    try {
      // The list codec runs first, because the size and time tests below take the list and its
      // items to be well formed already.
      if (key == "colour_keys")
        Codec<std::vector<ColourKey>>::check(list, ctx);
      else
        Codec<std::vector<AlphaKey>>::check(list, ctx);
      if (list.size() > Gradient::kMaxKeys)
        throw std::runtime_error("at most " + std::to_string(Gradient::kMaxKeys) + " keys, found " +
                                 std::to_string(list.size()));
      for (std::size_t i = 0; i < list.size(); ++i) {
        const json* t = list[i].contains("time") ? &list[i]["time"] : nullptr;
        // Both ends are allowed, and a key that gives no time is passed over.
        if (t && (t->get<double>() < 0 || t->get<double>() > 1))
          throw std::runtime_error("item " + std::to_string(i) + ": time must be from 0 to 1, found " + t->dump());
      }
    } catch (const std::exception& e) {
      // Puts the list's name in front, so a bad time reads like "colour_keys: item 1: time must be
      // from 0 to 1, found 1.5".
      throw std::runtime_error(key + ": " + e.what());
    }
  }
}

// A list missing from the JSON leaves the one already in v untouched, while one given as [] is
// still read.
void Codec<Gradient>::read(Gradient& v, const json& j, const ReadContext& ctx) {
  if (j.contains("colour_keys")) Codec<std::vector<ColourKey>>::read(v.colour_keys, j["colour_keys"], ctx);
  if (j.contains("alpha_keys")) Codec<std::vector<AlphaKey>>::read(v.alpha_keys, j["alpha_keys"], ctx);
}

// Both lists are written even when empty, so reading the result back replaces both.
json Codec<Gradient>::write(const Gradient& v) {
  return {{"colour_keys", Codec<std::vector<ColourKey>>::write(v.colour_keys)},
          {"alpha_keys", Codec<std::vector<AlphaKey>>::write(v.alpha_keys)}};
}

// ---------------------------------------------------------------- registration

void register_particles(Registry& r) {
  // Settings are registered as whole groups, so the names inside each group come from the describe
  // functions above.
  r.add<ParticleSystem>()
      .doc("particle settings: main, emission, shape, colour over lifetime, noise")
      .field("main", &ParticleSystem::main)
      .field("emission", &ParticleSystem::emission)
      .field("shape", &ParticleSystem::shape)
      .field("colour_over_lifetime", &ParticleSystem::colour_over_lifetime)
      .field("noise", &ParticleSystem::noise);
  r.add<ParticleSystemRenderer>()
      .doc("draws the particles of the object's particle system")
      .field("shared_material", &ParticleSystemRenderer::shared_material, "name of a material asset")
      .field("normal_direction", &ParticleSystemRenderer::normal_direction)
      .field("min_particle_size", &ParticleSystemRenderer::min_particle_size, "fraction of the view")
      .field("max_particle_size", &ParticleSystemRenderer::max_particle_size, "fraction of the view");
}

}  // namespace gv
