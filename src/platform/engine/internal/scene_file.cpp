/*
 * Turns JSON scene and build files into checked SceneData and Build values, and describes the
 * scene format as a JSON Schema. Reading a scene takes two steps: parse_scene builds the objects
 * in order and indexes their names, then check_scene_values checks the fields, which may refer to
 * objects listed later. load_build reads the asset list first, then the scenes that are checked
 * against it, and last the settings, whose hooks receive the build with its scenes. Problems in
 * the files are reported as SceneFileError, with the place kept in a Where.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "platform/engine/errors.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/near_names.hpp"
#include "platform/engine/registry.hpp"

namespace gv {
namespace {

// The place being read, kept current by the caller as it descends. Empty parts are left out of the
// message, so a part that no longer applies must be cleared or it would be blamed for a later
// error. With only file and object set, a message reads: scene file "a.json", object "Door": two
// objects share this name.
struct Where {
  std::string file, object, component, field;
  [[noreturn]] void fail(const std::string& reason) const {
    std::string msg = "scene file \"" + file + "\"";
    if (!object.empty()) msg += ", object \"" + object + "\"";
    if (!component.empty()) msg += ", component \"" + component + "\"";
    if (!field.empty()) msg += ", field \"" + field + "\"";
    throw SceneFileError(msg + ": " + reason);
  }
};

// Looks objects up by name in the scene's index of them; one index serves both steps of reading.
class SceneCheck : public SceneLookup {
 public:
  // Scene, index and assets are borrowed and must outlive this object.
  SceneCheck(const SceneData& s, const ObjectIndex& index, const AssetTable* assets)
      : scene_(s), index_(index), assets_(assets) {}
  // An unknown object gives an empty list, the same as an object without components.
  std::vector<const TypeInfo*> types_on(const std::string& name) const override {
    std::vector<const TypeInfo*> out;
    if (const ObjectData* o = find(name))
      for (const ComponentData& c : o->components) out.push_back(c.type);
    return out;
  }
  const std::string& checked_object() const override { return checked_; }
  // An empty text stands both for an object without a parent and for a name not in the scene;
  // has_object tells them apart.
  std::string parent_of(const std::string& name) const override {
    const ObjectData* o = find(name);
    return o && o->parent >= 0 ? scene_.objects[static_cast<std::size_t>(o->parent)].name : std::string();
  }
  void check_on(const std::string& name) { checked_ = name; }
  const AssetTable* assets() const override { return assets_; }
  bool has_object(const std::string& name) const override { return index_.find(name) >= 0; }
  // No component of the scene exists yet at this point, so the question is put to each type's
  // prototype. Registry::finish must have made the prototypes beforehand.
  bool has_component(const std::string& name, const std::function<bool(const Component&)>& is_kind) const override {
    const ObjectData* o = find(name);
    if (!o) return false;
    for (const ComponentData& c : o->components)
      if (is_kind(*c.type->prototype)) return true;
    return false;
  }
  const ObjectData* find(const std::string& name) const {
    const int place = index_.find(name);
    return place < 0 ? nullptr : &scene_.objects[static_cast<std::size_t>(place)];
  }

 private:
  const SceneData& scene_;
  const ObjectIndex& index_;
  const AssetTable* assets_;
  std::string checked_;
};

void only_keys(const json& j, std::initializer_list<const char*> keys, const Where& at, const char* what) {
  for (const auto& [k, v] : j.items()) {
    bool known = false;
    for (const char* key : keys) known = known || k == key;
    if (!known)
      at.fail(std::string("unknown ") + what + " key \"" + k + "\"" + did_you_mean(k, {keys.begin(), keys.end()}));
  }
}

// check_vec3 knows nothing of the place, so its error is caught and thrown again with file, object
// and key. The three elements are read only after it has passed.
Vec3 vec3(const json& j, const Where& at, const char* what) {
  try {
    check_vec3(j);
  } catch (const std::runtime_error& e) {
    at.fail(std::string("\"") + what + "\": " + e.what());
  }
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

std::string text(const json& j, const char* key, const Where& at) {
  if (!j.contains(key)) at.fail(std::string("missing \"") + key + "\"");
  if (!j[key].is_string()) at.fail(std::string("\"") + key + "\" must be a text, found " + j[key].dump());
  return j[key].get<std::string>();
}

// Cut to 32 bits to keep a slot small. Different names may share a hash, so probe compares the
// names as well.
std::uint32_t name_hash(std::string_view name) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
}

}  // namespace

void ObjectIndex::reserve(std::size_t count) {
  // Doubling from 16 keeps the size a power of two, which the mask needs, and at least twice the
  // count: 8 objects fit in 16 slots, 9 need 32.
  std::size_t size = 16;
  while (size < 2 * count) size *= 2;
  if (size <= slots_.size()) return;
  std::vector<Slot> old(size);
  // After the swap slots_ is the new, empty table and old holds the former entries, which are
  // placed afresh because the mask has changed.
  old.swap(slots_);
  const std::size_t mask = size - 1;
  for (const Slot& s : old) {
    if (s.place < 0) continue;
    std::size_t i = s.hash & mask;  // names are unique: the first free slot
    while (slots_[i].place >= 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

// Linear probing from the hash: the slot holding the name, or the free one where it would go.
std::size_t ObjectIndex::probe(std::string_view name, std::uint32_t hash) const {
  // The mask replaces a modulo and wraps the search at the end: with 16 slots, slot 15 is followed
  // by slot 0. The table must not be empty, and the loop ends because at least half the slots are
  // free.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    // The hash is compared first, so an object's name is touched only when the hashes agree.
    if (s.place < 0 || (s.hash == hash && objects_[static_cast<std::size_t>(s.place)].name == name)) return i;
  }
}

bool ObjectIndex::add(int place) {
  // Room is made before the slot is looked up, since growing replaces the table and would leave
  // the reference below dangling.
  reserve(count_ + 1);
  const std::string& name = objects_[static_cast<std::size_t>(place)].name;
  const std::uint32_t hash = name_hash(name);
  Slot& s = slots_[probe(name, hash)];
  if (s.place >= 0) return false;
  s = {hash, place};
  ++count_;
  return true;
}

int ObjectIndex::find(std::string_view name) const {
  // An empty table has no slot to probe, and its mask would wrap to the largest size_t.
  if (slots_.empty()) return -1;
  // A name not found ends at a free slot, whose place is -1, so the result needs no separate test.
  return slots_[probe(name, name_hash(name))].place;
}

SceneData parse_scene(const Registry& registry, json doc, const std::string& file, const AssetTable* assets) {
  Where at{file, "", "", ""};
  if (!doc.is_object()) at.fail("a scene file holds one JSON object");
  only_keys(doc, {"name", "objects"}, at, "scene");
  SceneData scene;
  scene.file = file;
  scene.name = text(doc, "name", at);
  if (!doc.contains("objects") || !doc["objects"].is_array()) at.fail("\"objects\" must be a list");

  // Room for every object at once: growing these step by step costs more than linear time in the
  // allocator on scenes of many thousands of objects.
  ObjectIndex index(scene.objects);
  index.reserve(doc["objects"].size());
  scene.objects.reserve(doc["objects"].size());
  for (json& jo : doc["objects"]) {
    // Until the new object's name is known, an error must not name the previous object.
    at.object.clear();
    if (!jo.is_object()) at.fail("each object is a JSON object, found " + jo.dump());
    ObjectData o;
    o.name = text(jo, "name", at);
    at.object = o.name;
    only_keys(jo, {"name", "tag", "active", "parent", "position", "rotation", "scale", "components"}, at, "object");
    if (index.find(o.name) >= 0) at.fail("two objects share this name");
    if (jo.contains("tag")) o.tag = text(jo, "tag", at);
    if (jo.contains("active")) {
      if (!jo["active"].is_boolean()) at.fail("\"active\" must be true or false");
      o.active = jo["active"].get<bool>();
    }
    if (jo.contains("parent") && !jo["parent"].is_null()) {
      const std::string p = text(jo, "parent", at);
      // Only objects already read are in the index, so a parent's place is always lower than its
      // child's. This rules out cycles and an object being its own parent, and lets the objects be
      // made in list order.
      o.parent = index.find(p);
      if (o.parent < 0) at.fail("parent \"" + p + "\" is not an object listed before this one");
    }
    if (jo.contains("position")) o.position = vec3(jo["position"], at, "position");
    if (jo.contains("rotation")) o.rotation = vec3(jo["rotation"], at, "rotation");
    if (jo.contains("scale")) o.scale = vec3(jo["scale"], at, "scale");
    if (jo.contains("components")) {
      if (!jo["components"].is_array()) at.fail("\"components\" must be a list");
      for (json& jc : jo["components"]) {
        // Cleared for the same reason as the object: a component without a readable type must not
        // be reported under the one before it.
        at.component.clear();
        if (!jc.is_object()) at.fail("each component is a JSON object, found " + jc.dump());
        const std::string type = text(jc, "type", at);
        at.component = type;
        only_keys(jc, {"type", "enabled", "fields"}, at, "component");
        ComponentData c;
        c.type = registry.find(type);
        if (!c.type) at.fail("no component type named \"" + type + "\"" + did_you_mean(type, registry.type_names()));
        if (jc.contains("enabled")) {
          if (!jc["enabled"].is_boolean()) at.fail("\"enabled\" must be true or false");
          c.enabled = jc["enabled"].get<bool>();
        }
        if (jc.contains("fields")) {
          if (!jc["fields"].is_object()) at.fail("\"fields\" must be an object");
          c.fields = FieldValues::from_object(std::move(jc["fields"]));  // the document is ours: no copy of the values
        }
        o.components.push_back(std::move(c));
      }
      at.component.clear();
    }
    scene.objects.push_back(std::move(o));
    // The object has to be in the list first, because add reads its name from there. The result
    // can be ignored, as a repeated name was refused above.
    index.add(static_cast<int>(scene.objects.size() - 1));
  }

  check_scene_values(scene, index, assets);
  return scene;
}

void check_scene_values(const SceneData& scene, const ObjectIndex& index, const AssetTable* assets) {
  Where at{scene.file, "", "", ""};
  SceneCheck check(scene, index, assets);
  for (const ObjectData& o : scene.objects) {
    at.object = o.name;
    // Tells the checks which object they are working on; they read it back through checked_object.
    check.check_on(o.name);
    for (const ComponentData& c : o.components) {
      at.component = c.type->name;
      for (const auto& [key, value] : c.fields) {
        at.field = key;
        const FieldDesc* f = c.type->field(key);
        if (!f) {
          // The names are gathered only on this failing path, to suggest a near one.
          std::vector<std::string> names;
          for (const FieldDesc& d : c.type->fields) names.push_back(d.name);
          at.fail("no such field" + did_you_mean(key, names));
        }
        try {
          // A field's check reports just the reason, by throwing; the handler adds file, object,
          // component and field.
          f->check(value, check);
        } catch (const std::exception& e) {
          at.fail(e.what());
        }
      }
      // The type's own check concerns the component as a whole, so the last field's name must not
      // linger.
      at.field.clear();
      if (c.type->check_scene)
        c.type->check_scene(c.fields, check, [&at](const std::string& field, const std::string& reason) {
          // The place is copied so that the field named by the check goes into this one message
          // and at stays as it was.
          Where here = at;
          here.field = field;
          here.fail(reason);
        });
    }
  }
}

Build load_build(const Registry& registry, const std::string& build_file) {
  namespace fs = std::filesystem;
  // Callers of load_build then meet one error type for a bad file, whether its text is not JSON or
  // its content is wrong.
  auto as_scene_error = [](auto read) {
    try {
      return read();
    } catch (const JsonFileError& e) {
      throw SceneFileError(e.what());
    }
  };
  auto read_json = [&](const std::string& path, const char* what) {
    return as_scene_error([&] { return read_json_file(path, what); });
  };
  const json doc = read_json(build_file, "build file");
  const Where at{build_file, "", "", ""};
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    at.fail("a build file holds {\"name\": ..., \"scenes\": [scene files]}");
  only_keys(doc, {"name", "assets", "scenes", "settings"}, at, "build");
  Build build;
  // Checked first because value() below falls back to "" only for a missing key; for a name of
  // another type it would throw the JSON library's own error.
  if (doc.contains("name") && !doc["name"].is_string()) at.fail("\"name\" must be a text, found " + doc["name"].dump());
  build.name = doc.value("name", "");
  // For "game/build.json" the base is "game", and the scene "menu.json" becomes "game/menu.json".
  // An absolute path in the file replaces the base altogether.
  const fs::path base = fs::path(build_file).parent_path();
  if (doc.contains("assets")) {
    if (!doc["assets"].is_string()) at.fail("\"assets\" names the asset list file, found " + doc["assets"].dump());
    const fs::path list = base / doc["assets"].get<std::string>();
    try {
      // Paths inside the asset list are given the list's own folder, which may differ from the
      // build file's.
      build.assets = AssetTable::from_json(read_json(list.string(), "asset list"), list.parent_path().string());
    } catch (const AssetError& e) {
      throw SceneFileError("asset list \"" + list.string() + "\": " + e.what());
    }
  }
  std::set<std::string> names;
  for (const json& s : doc["scenes"]) {
    if (!s.is_string()) at.fail("scene entries are file paths, found " + s.dump());
    const std::string path = (base / s.get<std::string>()).string();
    SceneData scene = as_scene_error(
        [&] { return read_scene_text(registry, read_text_file(path, "scene file"), path, &build.assets); });
    // Build::index_of returns the first match, so a second scene of the same name could never be
    // found by name.
    if (!names.insert(scene.name).second) at.fail("two scenes are named \"" + scene.name + "\"");
    build.scenes.push_back(std::move(scene));
  }
  if (doc.contains("settings")) {
    const json& settings = doc["settings"];
    if (!settings.is_object()) at.fail("\"settings\" maps settings names to files, found " + settings.dump());
    for (const auto& [name, file] : settings.items()) {
      const Registry::SettingsHook* hook = registry.settings_hook(name);
      if (!hook) {
        std::string known;
        for (const std::string& n : registry.settings_names()) known += (known.empty() ? "" : ", ") + n;
        at.fail("no settings named \"" + name + "\" (settings: " + (known.empty() ? "none" : known) + ")");
      }
      if (!file.is_string()) at.fail("settings \"" + name + "\" must name a file, found " + file.dump());
      const std::string path = (base / file.get<std::string>()).string();
      json d = read_json(path, "settings file");
      try {
        (*hook)(d, build);
      } catch (const std::exception& e) {  // a reading library's own errors too
        throw SceneFileError("settings file \"" + path + "\": " + e.what());
      }
      build.settings[name] = std::move(d);
    }
  }
  return build;
}

// Describes the shape of a scene file for editors. Rules between objects, such as unique names and
// parents listed first, are not expressed here and are left to the readers. The keys repeat those
// passed to only_keys in parse_scene, so a new key has to be added in both places.
json scene_schema(const Registry& registry) {
  json variants = json::array();
  for (const TypeInfo* t : registry.types()) {
    json props = json::object();
    for (const FieldDesc& f : t->fields) {
      json s = f.schema();
      if (!f.doc.empty()) s["description"] = f.doc;
      // The default is what the field holds in the type's prototype, so the prototypes must exist
      // by now.
      s["default"] = f.write(*t->prototype);
      props[f.name] = s;
    }
    // The constant type name lets exactly one variant match a component under oneOf, and the
    // closed field list makes an editor flag a misspelt field.
    json variant = {{"type", "object"},
                    {"properties",
                     {{"type", {{"const", t->name}}},
                      {"enabled", {{"type", "boolean"}}},
                      {"fields", {{"type", "object"}, {"properties", props}, {"additionalProperties", false}}}}},
                    {"required", {"type"}},
                    {"additionalProperties", false}};
    // An editor shows the type's description beside the component a scene author writes.
    if (!t->doc.empty()) variant["description"] = t->doc;
    variants.push_back(std::move(variant));
  }
  const json vec3 = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}};
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", "glintvale scene"},
          {"type", "object"},
          {"required", {"name", "objects"}},
          {"additionalProperties", false},
          {"properties",
           {{"name", {{"type", "string"}}},
            {"objects",
             {{"type", "array"},
              {"items",
               {{"type", "object"},
                {"required", {"name"}},
                {"additionalProperties", false},
                {"properties",
                 {{"name", {{"type", "string"}}},
                  {"tag", {{"type", "string"}}},
                  {"active", {{"type", "boolean"}}},
                  {"parent", {{"type", {"string", "null"}}}},
                  {"position", vec3},
                  {"rotation", vec3},
                  {"scale", vec3},
                  {"components", {{"type", "array"}, {"items", {{"oneOf", variants}}}}}}}}}}}}}};
}

}  // namespace gv
