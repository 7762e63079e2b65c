#pragma once
// The objects of a scene as its file lays them out, for people writing scenarios against it
// (`glintvale objects`): a tree of names with their tags, components and the fields scenarios most
// often read (a label's text, a button's interactable flag), as text or as JSON lines.
#include <string>
#include <vector>

#include "platform/engine/internal/scene_data.hpp"

namespace gv::scenario {

// One object: {"name", "parent" (name or null), "depth", "tag", "active", "components": [{"type",
// "enabled"}], and "text" for a label, "interactable" for a button}.
std::vector<json> scene_objects(const SceneData& scene);

// "Canvas  (tag UI)" with its children indented below it, each line naming the components.
std::string objects_text(const SceneData& scene);
// One JSON object a line, in scene order.
std::string objects_json_lines(const SceneData& scene);

// The scene of a scene file, or of a build file (`scene` names one of its scenes; the first one when
// empty). Throws std::runtime_error with a message naming the file.
SceneData scene_of(const Registry& registry, const std::string& file, const std::string& scene);

}  // namespace gv::scenario
