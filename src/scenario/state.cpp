/*
 * Turns a running game into one JSON document. `game_state` collects the parts, going from objects
 * down to components and their fields, and passes the finished tree through `tidy_floats`;
 * `write_state` prints that to a file. Scenario steps use `tidy_floats` too, so that expected and
 * found numbers are compared in the same form.
 */
#include "scenario/state.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/character/host.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/part_state.hpp"
#include "platform/phone/android.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

json contacts_json(const std::vector<ContactRecord>& contacts) {
  json out = json::array();
  for (const ContactRecord& c : contacts) out.push_back({{"kind", c.kind}, {"object", c.receiver}, {"other", c.other}});
  return out;
}

namespace {}  // namespace

// Engine values are floats; a float widened to double prints as 0.10000000149011612.
void tidy_floats(json& j) {
  if (j.is_number_float()) {
    const double d = j.get<double>();
    const auto f = static_cast<float>(d);
    // Only a number that survives the trip through float is rewritten: 0.10000000149011612 is
    // exactly the float nearest 0.1, whose shortest text is "0.1", so it becomes the double 0.1.
    // That double is not itself a float's value, so a second pass leaves it alone, as it does any
    // true double.
    if (std::isfinite(d) && std::fabs(d) <= FLT_MAX && static_cast<double>(f) == d) {
      char buf[32];
      const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
      // to_chars writes no closing zero, which strtod needs, hence the string between them. The
      // result stays a floating number even when the text is "60".
      j = std::strtod(std::string(buf, end).c_str(), nullptr);
    }
  } else if (j.is_structured()) {
    // Covers lists and objects alike; by reference, since the values are changed in place. Whole
    // numbers, texts and the like pass through untouched.
    for (auto& e : j) tidy_floats(e);
  }
}

namespace {

const char* lock_name(CursorLock l) {
  switch (l) {
    case CursorLock::none:
      return "none";
    case CursorLock::locked:
      return "locked";
    case CursorLock::confined:
      return "confined";
  }
  // For a value outside the enumeration, which the switch lets through.
  return "none";
}

json component_state(const Component& c) {
  json fields = json::object();
  for (const FieldDesc& f : c.type().fields) fields[f.name] = f.write(c);
  json out = {{"type", c.type_name()}, {"enabled", c.enabled()}, {"fields", std::move(fields)}};
  // Only a component that is a `Part` gets the extra "state" key.
  if (const auto* part = dynamic_cast<const Part*>(&c)) out["state"] = part_state(*part);
  return out;
}

json object_state(const GameObject& o) {
  const Vec3 p = o.transform().position();
  json components = json::array();
  for (const auto& c : o.components()) components.push_back(component_state(*c));
  return {{"name", o.name()},
          {"tag", o.tag()},
          {"active_self", o.active_self()},
          {"active_in_hierarchy", o.active_in_hierarchy()},
          {"parent", o.parent() ? json(o.parent()->name()) : json()},
          {"kept_alive", o.kept_alive()},
          {"position", {p.x, p.y, p.z}},
          {"components", std::move(components)}};
}

// The assets that fields of the running game name, with the textures they are cut from.
json assets_in_use(const Game& game) {
  AssetNames used;
  for (const GameObject* o : game.objects())
    for (const auto& c : o->components())
      for (const FieldDesc& f : c->type().fields)
        if (f.assets) f.assets(*c, used);
  return game.assets().describe(std::move(used));
}

json physics_json(const Physics2D& world) {
  const Vec3 g = world.gravity();
  return {
      {"fixed_step", world.fixed_step()}, {"gravity", {g.x, g.y}}, {"contacts", contacts_json(world.last_contacts())}};
}

}  // namespace

json game_state(Game& game) {
  json class_values = json::object();
  // The names come from the registry itself, so the lookup finds each of them and can be
  // dereferenced.
  for (const std::string& name : game.registry().class_value_names())
    class_values[name] = class_value_json(game, *game.registry().class_value(name));
  json objects = json::array();
  for (const GameObject* o : game.objects()) objects.push_back(object_state(*o));
  // While no scene is current the index is negative and the name is null, not an empty text.
  json state = {
      {"scene", {{"name", game.scene_index() >= 0 ? json(game.scene_name()) : json()}, {"index", game.scene_index()}}},
      {"frame", game.frame_count()},
      {"time", game.time()},
      {"real_time", game.real_time()},
      {"local_time", game.clock().now().text()},
      {"scenes_entered", game.scenes_entered()},
      {"cursor", {{"visible", game.cursor().visible}, {"lock", lock_name(game.cursor().lock)}}},
      {"objects", std::move(objects)},
      {"assets", assets_in_use(game)},
      {"data_files", game.data().files()},
      {"phone", phone::Android(game).hand_offs_json()},
      {"level_requests", level_requests(game)},
      {"ad_network", ad_network_json(game)},
      {"class_values", std::move(class_values)},
      {"physics", physics_json(game.physics())}};
  // Done once on the whole tree, so the parts above can put in raw engine floats.
  tidy_floats(state);
  return state;
}

void write_state(Game& game, const std::string& path) {
  // Bytes that are not valid UTF-8 are written as the replacement character; the default handler
  // would throw and no state would be written.
  write_named_file(path, game_state(game).dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

}  // namespace gv::scenario
