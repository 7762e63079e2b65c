/*
 * Turns a loaded scene into one JSON row per object, and prints those rows either as an indented
 * tree or as JSON lines. scene_objects is the shared source: both printers call it and read the
 * values back out of the rows. Row i describes scene.objects[i], and objects_text relies on that
 * when it takes parents from the scene and texts from the rows. scene_of supplies the scene
 * itself, from a scene file or out of a build.
 */
#include "scenario/objects_list.hpp"

#include <stdexcept>

#include "platform/engine/errors.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace gv::scenario {

namespace {

// The fields shown beside a component: as the scene sets them, else the type's default.
constexpr std::pair<const char*, const char*> kShown[] = {{"Label", "text"}, {"Button", "interactable"}};

// Gives null when the type has no such field. The caller stores that null under the key anyway, so
// readers of a row must accept a value that is not a text or a flag.
json shown_value(const ComponentData& c, const char* field) {
  if (const json* given = c.fields.find(field)) return *given;
  if (const FieldDesc* f = c.type->field(field)) return f->write(*c.type->prototype);
  return nullptr;
}

}  // namespace

std::vector<json> scene_objects(const SceneData& scene) {
  std::vector<json> out;
  std::vector<int> depth(scene.objects.size(), 0);
  for (std::size_t i = 0; i < scene.objects.size(); ++i) {
    const ObjectData& o = scene.objects[i];
    // The parent's depth must be final by now, so a parent has to come earlier in the scene than
    // its child. A root stays 0, its child gets 1 and a grandchild 2; a parent placed later would
    // still read as 0 here.
    if (o.parent >= 0) depth[i] = depth[static_cast<std::size_t>(o.parent)] + 1;
    json components = json::array();
    json line = {{"name", o.name},
                 {"parent", o.parent >= 0 ? json(scene.objects[static_cast<std::size_t>(o.parent)].name) : json()},
                 {"depth", depth[i]},
                 {"tag", o.tag},
                 {"active", o.active}};
    for (const ComponentData& c : o.components) {
      components.push_back({{"type", c.type->name}, {"enabled", c.enabled}});
      // The key exists only on objects that have such a component, which is what objects_text
      // tests for. With two components of one type, the later one's value replaces the earlier
      // one's.
      for (const auto& [type, field] : kShown)
        if (c.type->name == type) line[field] = shown_value(c, field);
    }
    line["components"] = std::move(components);
    out.push_back(std::move(line));
  }
  return out;
}

// Objects come in scene order and a parent is listed before its child, so the tree is the list
// with each object under the last of its parent's line: children are printed in a walk from the roots.
std::string objects_text(const SceneData& scene) {
  const std::vector<json> objects = scene_objects(scene);
  std::vector<std::vector<std::size_t>> children(objects.size());
  std::vector<std::size_t> roots;
  for (std::size_t i = 0; i < scene.objects.size(); ++i)
    (scene.objects[i].parent >= 0 ? children[static_cast<std::size_t>(scene.objects[i].parent)] : roots).push_back(i);
  std::string out = "scene " + quoted_text(scene.name) + ": " + std::to_string(objects.size()) + " objects\n";
  // Reversed, because the stack is popped from the back: the first root must lie on top to be
  // printed first.
  std::vector<std::size_t> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    const json& o = objects[i];
    std::string line(2 * o["depth"].get<std::size_t>(), ' ');
    line += escape_controls(o["name"].get<std::string>());
    if (o["tag"] != "Untagged") line += "  (tag " + escape_controls(o["tag"].get<std::string>()) + ")";
    if (!o["active"].get<bool>()) line += "  [inactive]";
    std::string parts;
    for (const json& c : o["components"])
      parts +=
          (parts.empty() ? "" : ", ") + c["type"].get<std::string>() + (c["enabled"].get<bool>() ? "" : " (disabled)");
    if (!parts.empty()) line += "  : " + parts;
    // A null or other value that is not a text is dumped as JSON, since get<std::string>() would
    // throw on it.
    if (o.contains("text"))
      line += "  text " + (o["text"].is_string() ? quoted_text(o["text"].get<std::string>()) : o["text"].dump());
    // Comparing with true instead of reading a bool lets a null pass as "not interactable" without
    // throwing.
    if (o.contains("interactable"))
      line += std::string("  ") + (o["interactable"] == true ? "interactable" : "not interactable");
    out += line + "\n";
    // Also reversed, and on top of the waiting siblings, so a whole subtree is printed before the
    // next sibling. With roots A and B and A's children C and D, the order is A, C, D, B.
    stack.insert(stack.end(), children[i].rbegin(), children[i].rend());
  }
  return out;
}

std::string objects_json_lines(const SceneData& scene) {
  std::string out;
  // No indentation keeps an object on one line, and invalid UTF-8 is replaced where the default
  // handler would throw.
  for (const json& o : scene_objects(scene)) out += o.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  return out;
}

SceneData scene_of(const Registry& registry, const std::string& file, const std::string& scene) {
  try {
    // Read first to tell the two kinds of file apart. A build is then loaded again from its path,
    // while a scene is parsed from this document. A file with "scenes" counts as a build even if
    // it has "objects" too.
    const json doc = read_json_file(file, "scene or build file");
    if (doc.is_object() && doc.contains("scenes")) {
      Build build = load_build(registry, file);
      if (build.scenes.empty()) throw std::runtime_error(quoted_text(file) + ": the build has no scenes");
      const int index = scene.empty() ? 0 : build.index_of(scene);
      if (index < 0) {
        std::string names;
        for (const SceneData& s : build.scenes) names += (names.empty() ? "" : ", ") + s.name;
        throw std::runtime_error(quoted_text(file) + ": no scene named " + quoted_text(scene) +
                                 " in the build (its scenes: " + names + ")");
      }
      // Moved out because the build is local and about to go; returning the element plainly would
      // copy the scene.
      return std::move(build.scenes[static_cast<std::size_t>(index)]);
    }
    if (!doc.is_object() || !doc.contains("objects"))
      throw std::runtime_error(quoted_text(file) +
                               " is neither a scene file (with \"objects\") nor a build (with \"scenes\")");
    SceneData s = parse_scene(registry, doc, file);
    // In a scene file the name selects nothing; it only has to match when one is given.
    if (!scene.empty() && s.name != scene)
      throw std::runtime_error(quoted_text(file) + " is the scene " + quoted_text(s.name) + ", not " +
                               quoted_text(scene));
    return s;
  } catch (const JsonFileError& e) {
    throw std::runtime_error(e.what());
  } catch (const SceneFileError& e) {
    throw std::runtime_error(e.what());
  }
}

}  // namespace gv::scenario
