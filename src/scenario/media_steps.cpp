// Expectations about what the game handed to the phone, the settings of particle systems, where
// objects are and how they are turned, and the cursor; the screen the pointer is on.
#include <cmath>
#include <cstdio>

#include "platform/engine/particles.hpp"
#include "platform/engine/png.hpp"
#include "platform/phone/android.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

// Whether `found` holds what `expected` says: objects by the keys the expected one names (others
// are not compared), lists item by item, numbers to within the float precision engine values keep.
bool holds(const json& expected, const json& found) {
  if (expected.is_object()) {
    if (!found.is_object()) return false;
    for (const auto& [key, value] : expected.items())
      if (!found.contains(key) || !holds(value, found[key])) return false;
    return true;
  }
  if (expected.is_array()) {
    if (!found.is_array() || found.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (!holds(expected[i], found[i])) return false;
    return true;
  }
  if (expected.is_number() && found.is_number()) {
    const double e = expected.get<double>(), f = found.get<double>();
    return std::fabs(e - f) <= 1e-6 * std::fmax(1.0, std::fabs(e));
  }
  return expected == found;
}

json list_of_objects(StepArgs& a, const char* key) {
  if (!a.has(key)) a.fail(std::string("missing \"") + key + "\"");
  const json list = *a.optional_value(key);
  if (!list.is_array()) a.fail(std::string("\"") + key + "\" must be a list of objects, found " + brief(list));
  for (const json& e : list)
    if (!e.is_object()) a.fail(std::string("\"") + key + "\" must be a list of objects, found " + brief(e) + " in it");
  return list;
}

Action expect_phone(StepArgs& a) {
  const json expected = list_of_objects(a, "hand_offs");
  return [expected](Run& run) {
    const json found = phone::Android(run.game()).hand_offs_json();
    if (!holds(expected, found)) throw ExpectationFailed("hand-offs to the phone", show(expected), show(found));
  };
}

json fields_of(const Component& c) {
  json out = json::object();
  for (const FieldDesc& f : c.type().fields) out[f.name] = f.write(c);
  return out;
}

// Settings given as in scene files: {"main": {"max_particles": 38}, "shape": {"kind": "box"}}.
Action expect_particles(StepArgs& a) {
  const std::string object = a.text("object");
  const auto system = a.optional_value("system");
  const auto renderer = a.optional_value("renderer");
  if (!system && !renderer) a.fail("give \"system\" and/or \"renderer\"");
  for (const auto& part : {system, renderer})
    if (part && !part->is_object()) a.fail("settings must be objects of field names, found " + brief(*part));
  return [object, system, renderer](Run& run) {
    if (system) {
      const json found = fields_of(run.part<ParticleSystem>(object));
      if (!holds(*system, found))
        throw ExpectationFailed("particle system of " + show(json(object)), show(*system), show(found));
    }
    if (renderer) {
      const json found = fields_of(run.part<ParticleSystemRenderer>(object));
      if (!holds(*renderer, found))
        throw ExpectationFailed("particle renderer of " + show(json(object)), show(*renderer), show(found));
    }
  };
}

json three_numbers(StepArgs& a, const char* key) {
  const json v = *a.optional_value(key);
  bool ok = v.is_array() && v.size() == 3;
  for (std::size_t i = 0; ok && i < 3; ++i) ok = v[i].is_number();
  if (!ok) a.fail(std::string("\"") + key + "\" must be three numbers [x, y, z], found " + brief(v));
  return v;
}

// World position, and world rotation as Euler degrees each in [0, 360).
Action expect_transform(StepArgs& a) {
  const std::string object = a.text("object");
  const json position = a.has("position") ? three_numbers(a, "position") : json();
  const json rotation = a.has("rotation") ? three_numbers(a, "rotation") : json();
  if (position.is_null() && rotation.is_null()) a.fail("give \"position\" and/or \"rotation\"");
  // Where a body came to rest after a push is known only roughly.
  const double tolerance = a.has("tolerance") ? a.number("tolerance", 0, true) : 1e-3;
  return [object, position, rotation, tolerance](Run& run) {
    const Transform& t = run.object(object).transform();
    // To within 1e-3, what float rotations give back; angles the same way round the circle.
    auto check = [&](const char* what, const json& expected, Vec3 v, bool angles, double within) {
      // 4 decimals at most; compared as floating point, as a far position is beyond any integer.
      const double at[] = {std::round(v.x * 1e4) / 1e4, std::round(v.y * 1e4) / 1e4, std::round(v.z * 1e4) / 1e4};
      auto shown = [](double d) {  // whole numbers without a point where a 64-bit integer holds them
        return d == std::trunc(d) && std::fabs(d) < 0x1p63 ? json(static_cast<std::int64_t>(d)) : json(d);
      };
      const json found = {shown(at[0]), shown(at[1]), shown(at[2])};
      bool same = true;
      for (std::size_t i = 0; i < 3; ++i) {
        double d = expected[i].get<double>() - at[i];
        if (angles) d = std::remainder(d, 360.0);
        same = same && std::fabs(d) <= within;
      }
      if (!same) throw ExpectationFailed(std::string(what) + " of " + show(json(object)), show(expected), show(found));
    };
    if (!position.is_null()) check("world position", position, t.position(), false, tolerance);
    if (!rotation.is_null()) check("world rotation", rotation, t.euler_angles(), true, 1e-3);
  };
}

// The screen the pointer is on: its height in pixels and its dots per inch.
Action screen(StepArgs& a) {
  const auto height = a.optional_integer("height", 1, 100000);
  const auto dpi = a.has("dpi") ? std::optional<double>(a.number("dpi", 0, false)) : std::nullopt;
  if (!height && !dpi) a.fail("give \"height\" and/or \"dpi\"");
  return [height, dpi](Run& run) {
    Screen& s = run.game().screen();
    if (height) s.height = static_cast<int>(*height);
    if (dpi) s.dpi = static_cast<float>(*dpi);
  };
}

Action expect_cursor(StepArgs& a) {
  const auto visible = a.optional_boolean("visible");
  const auto lock = a.optional_text("lock");
  if (!visible && !lock) a.fail("give \"visible\" and/or \"lock\"");
  if (lock && *lock != "none" && *lock != "locked" && *lock != "confined")
    a.fail("\"lock\" must be \"none\", \"locked\" or \"confined\", found " + brief(json(*lock)));
  return [visible, lock](Run& run) {
    const Cursor& c = run.game().cursor();
    if (visible && *visible != c.visible)
      throw ExpectationFailed("cursor visible", show(json(*visible)), show(json(c.visible)));
    const char* now = c.lock == CursorLock::locked ? "locked" : c.lock == CursorLock::confined ? "confined" : "none";
    if (lock && *lock != now) throw ExpectationFailed("cursor lock", show(json(*lock)), show(json(now)));
  };
}

// Where two images first differ, or empty when they are the same.
std::string difference(const Texture& expected, const Texture& found) {
  if (expected.width != found.width || expected.height != found.height)
    return std::to_string(found.width) + " by " + std::to_string(found.height) + " pixels";
  for (std::int32_t y = 0; y < expected.height; ++y)
    for (std::int32_t x = 0; x < expected.width; ++x)
      if (expected.rgba(x, y) != found.rgba(x, y)) {
        char rgba[16];
        std::snprintf(rgba, sizeof rgba, "%08x", found.rgba(x, y));
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + rgba;
      }
  return "";
}

// The PNG pictures of one folder of the data folder: their names and, with `texture`, that each
// decodes to exactly the pixels of that texture of the build.
Action expect_pictures(StepArgs& a) {
  const std::string folder = a.text("folder");
  if (folder.empty() || folder[0] != '/')
    a.fail("\"folder\" must begin with \"/\", as the game names folders, found " + brief(json(folder)));
  const std::vector<std::string> names = a.texts("names", /*allow_empty=*/true);
  const auto texture = a.optional_text("texture");
  return [folder, names, texture](Run& run) {
    const DataFolder& data = run.game().data();
    const std::string path = data.file(folder);
    json found = nullptr;  // no folder
    if (data.folder_exists(path)) {
      found = json::array();
      for (const DataFolder::Entry& e : data.list(path)) found.push_back(e.name);
    }
    if (found != json(names))
      throw ExpectationFailed("pictures in " + show(json(folder)), show(json(names)), show(found));
    if (!texture) return;
    const Texture* expected_texture = run.game().assets().find<Texture>(*texture);
    if (!expected_texture) throw ScenarioError("the build has no texture named " + show(json(*texture)));
    const Texture& expected = *expected_texture;
    constexpr std::size_t kMostBytes = 64u << 20;
    for (const std::string& name : names) {
      const std::string subject = "picture " + show(json(folder + "/" + name));
      Texture image;
      try {
        image = decode_png(data.read(path + "/" + name, kMostBytes), name);
      } catch (const GameError& e) {
        throw ExpectationFailed(subject, "a PNG image of texture " + show(json(*texture)), e.what());
      }
      if (const std::string d = difference(expected, image); !d.empty())
        throw ExpectationFailed(subject,
                                "the pixels of texture " + show(json(*texture)) + " (" +
                                    std::to_string(expected.width) + " by " + std::to_string(expected.height) + ")",
                                d);
    }
  };
}

}  // namespace

void add_media_steps(StepTable& t) {
  t.add({"expect_pictures", Timing::expects, expect_pictures});
  t.add({"screen", Timing::now, screen});
  t.add({"expect_cursor", Timing::expects, expect_cursor});
  t.add({"expect_phone", Timing::expects, expect_phone});
  t.add({"expect_particles", Timing::expects, expect_particles});
  t.add({"expect_transform", Timing::expects, expect_transform});
}

}  // namespace gv::scenario
