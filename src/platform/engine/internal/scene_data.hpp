#pragma once
// A checked scene: what a scene file says, validated against the registry, ready to instantiate.
// Loading a build checks every scene up front, so a scene change never meets a malformed file.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/assets.hpp"
#include "platform/engine/codec.hpp"
#include "platform/engine/field_values.hpp"
#include "platform/engine/math.hpp"

namespace gv {

struct TypeInfo;
class Registry;

struct ComponentData {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  FieldValues fields;  // checked values by field name
  friend bool operator==(const ComponentData&, const ComponentData&) = default;
};

struct ObjectData {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  int parent = -1;  // index of an earlier object, or -1
  Vec3 position;
  Vec3 rotation;  // Euler degrees
  Vec3 scale{1, 1, 1};
  std::vector<ComponentData> components;
  friend bool operator==(const ObjectData&, const ObjectData&) = default;
};

struct SceneData {
  std::string name;
  std::string file;  // where it came from, for messages
  std::vector<ObjectData> objects;
  friend bool operator==(const SceneData&, const SceneData&) = default;
};

// A build: its scenes in build-index order, the settings documents it names, and the assets its
// scenes name.
struct Build {
  std::string name;
  std::vector<SceneData> scenes;
  std::map<std::string, json, std::less<>> settings;  // by settings name, as read and checked
  AssetTable assets;
  int index_of(std::string_view scene) const {
    for (std::size_t i = 0; i < scenes.size(); ++i)
      if (scenes[i].name == scene) return static_cast<int>(i);
    return -1;
  }
};

// Parses and checks one scene document. Throws SceneFileError naming the file, the object, the
// component and the field of the first problem. With `assets`, every asset a field names must be
// in it; without, asset names are checked for their form only.
SceneData parse_scene(const Registry& registry, json doc, const std::string& file, const AssetTable* assets = nullptr);
// The same for a scene file's text, read straight into the scene without building the document
// first; the result and every error are those of parse_scene(parse_json_text(text, file), ...)
// (JsonFileError for text that is not JSON or is nested too deep).
SceneData read_scene_text(const Registry& registry, std::string_view text, const std::string& file,
                          const AssetTable* assets = nullptr);

// Object names to their place in a scene's list of objects, as reading the scene builds it: one
// flat table of hashes and places, with room made once for all, so that adding an object allocates
// nothing and a look-up touches one slot and one object.
class ObjectIndex {
 public:
  explicit ObjectIndex(const std::vector<ObjectData>& objects) : objects_(objects) {}
  // Room for `count` objects without growing.
  void reserve(std::size_t count);
  // Adds objects[place] under its name; false when an object of that name is in already.
  bool add(int place);
  // The place of the object of that name, or -1.
  int find(std::string_view name) const;

 private:
  struct Slot {
    std::uint32_t hash = 0;  // the low half of the name's hash
    std::int32_t place = -1;
  };
  std::size_t probe(std::string_view name, std::uint32_t hash) const;
  const std::vector<ObjectData>& objects_;
  std::vector<Slot> slots_;  // a power of two long, at most half full
  std::size_t count_ = 0;
};
// The second step of both readings, once every object is known: each component's field values
// and its type's own check against the scene. Throws SceneFileError as parse_scene does.
void check_scene_values(const SceneData& scene, const ObjectIndex& index, const AssetTable* assets);
// Reads a build file: {"name": ..., "assets": "assets.json", "scenes": ["menu.json", ...],
// "settings": {"ads": "ads.json"}} with paths relative to it. The asset list
// (AssetTable::from_json) is optional; without one the build has no assets, and a scene that names
// one fails. Each settings document goes to the hook registered under its name
// (Registry::add_settings), which checks it and may fill scene values from it.
Build load_build(const Registry& registry, const std::string& build_file);
// A JSON Schema for scene files.
json scene_schema(const Registry& registry);

}  // namespace gv
