// Reading a scene file's text straight into SceneData, without the document in between.
//
// The document of a large scene is a tree of small allocations made, walked once and freed, and it
// costs more than the scene made from it (twice the lexing alone). This reader takes the parser's
// events and fills the objects as they come; only a field value that is a list or an object
// becomes a JSON value of its own, built as json::parse builds it. It accepts only what parse_scene
// accepts: at the first thing it does not expect (a syntax error, an unknown or repeated key, a
// value of the wrong kind, an unknown component type, a name used twice, nesting too deep) it gives
// up, and the text is read again through the document, whose checks find the same fault and name
// it. So every message about a bad
// scene comes from parse_scene alone.
#include <array>
#include <span>
#include <vector>

#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/registry.hpp"

namespace gv {
namespace {

class SceneReader {
 public:
  SceneReader(const Registry& registry, SceneData& scene, ObjectIndex& index)
      : registry_(registry), scene_(scene), index_(index) {}
  bool finished() const { return finished_; }
  bool index_objects();

  // The parser's events (nlohmann::json_sax). Returning false stops the reading.
  bool null() {
    if (field_depth_) return field_value(nullptr);
    return at() == At::object && key_ == Key::parent;
  }
  bool boolean(bool b) {
    if (field_depth_) return field_value(b);
    if (at() == At::object && key_ == Key::active) return object().active = b, true;
    if (at() == At::component && key_ == Key::enabled) return component().enabled = b, true;
    return false;
  }
  bool number_integer(json::number_integer_t n) { return field_depth_ ? field_value(n) : number(n); }
  bool number_unsigned(json::number_unsigned_t n) { return field_depth_ ? field_value(n) : number(n); }
  bool number_float(json::number_float_t n, const std::string&) { return field_depth_ ? field_value(n) : number(n); }
  bool binary(json::binary_t&) { return false; }
  bool string(std::string& s);
  bool key(std::string& k);
  bool start_object(std::size_t n);
  bool end_object();
  bool start_array(std::size_t n);
  bool end_array();
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // The container being read, and the key whose value comes next in it.
  enum class At { none, top, objects, object, vec, components, component };
  enum class Key {
    none,
    name,
    objects,
    tag,
    active,
    parent,
    position,
    rotation,
    scale,
    components,
    type,
    enabled,
    fields
  };
  struct Level {
    At at;
    unsigned seen = 0;  // keys met so far, one bit each
  };

  At at() const { return levels_.empty() ? At::none : levels_.back().at; }
  ObjectData& object() { return scene_.objects.back(); }
  ComponentData& component() { return object().components.back(); }
  static unsigned bit(Key k) { return 1u << static_cast<unsigned>(k); }
  static bool has(const Level& level, Key k) { return (level.seen & bit(k)) != 0; }
  bool deeper(At at) {
    if (depth() >= kMaxJsonDepth) return false;
    levels_.push_back({at});
    return true;
  }
  int depth() const { return static_cast<int>(levels_.size()) + field_depth_; }
  template <class N>
  bool number(N n) {
    if (at() != At::vec || numbers_ == 3) return false;
    vec_[numbers_++] = n;
    return true;
  }
  bool end_vec();
  // A scalar met inside "fields": a field's whole value, or a part of a list or object value.
  template <class V>
  bool field_value(V&& v) {
    place_in_fields() = std::forward<V>(v);
    return true;
  }
  json& place_in_fields();
  bool open_in_fields(bool object);
  bool close_in_fields();

  const Registry& registry_;
  SceneData& scene_;
  ObjectIndex& index_;
  std::vector<Level> levels_;
  Key key_ = Key::none;
  bool finished_ = false;
  // The parents named, by the index of the object naming them, in scene order.
  std::vector<std::pair<std::size_t, std::string>> parents_;
  // A position, rotation or scale being read.
  Vec3* vec_target_ = nullptr;
  std::array<json, 3> vec_;
  int numbers_ = 0;
  // Inside a component's "fields" (1) or deeper in one of its values (2 and more): the field whose
  // name came last; within a list or object value, the lists and objects open around the place
  // being read, innermost last, and the member whose key came last in the innermost object.
  int field_depth_ = 0;
  json* field_value_ = nullptr;
  std::vector<json*> nested_;
  json* nested_key_ = nullptr;
};

bool SceneReader::key(std::string& k) {
  // A key given twice is left to the document, whose reading refuses it and says where.
  if (field_depth_ > 1) {
    auto [member, added] = nested_.back()->get_ref<json::object_t&>().emplace(std::move(k), nullptr);
    nested_key_ = &member->second;
    return added;
  }
  if (field_depth_ == 1) {
    auto [value, added] = component().fields.insert(k);
    field_value_ = &value;
    return added;
  }
  static constexpr std::pair<std::string_view, Key> kTop[] = {{"name", Key::name}, {"objects", Key::objects}};
  static constexpr std::pair<std::string_view, Key> kObject[] = {
      {"name", Key::name},         {"tag", Key::tag},
      {"active", Key::active},     {"parent", Key::parent},
      {"position", Key::position}, {"rotation", Key::rotation},
      {"scale", Key::scale},       {"components", Key::components}};
  static constexpr std::pair<std::string_view, Key> kComponent[] = {
      {"type", Key::type}, {"enabled", Key::enabled}, {"fields", Key::fields}};
  std::span<const std::pair<std::string_view, Key>> keys;
  switch (at()) {
    case At::top:
      keys = kTop;
      break;
    case At::object:
      keys = kObject;
      break;
    case At::component:
      keys = kComponent;
      break;
    default:
      return false;
  }
  key_ = Key::none;
  for (const auto& [name, key] : keys)
    if (k == name) key_ = key;
  if (key_ == Key::none || has(levels_.back(), key_)) return false;
  levels_.back().seen |= bit(key_);
  return true;
}

bool SceneReader::string(std::string& s) {
  if (field_depth_) return field_value(std::move(s));
  switch (at()) {
    case At::top:
      if (key_ != Key::name) return false;
      scene_.name = std::move(s);
      return true;
    case At::object:
      if (key_ == Key::name) return object().name = std::move(s), true;
      if (key_ == Key::tag) return object().tag = std::move(s), true;
      if (key_ == Key::parent) return parents_.emplace_back(scene_.objects.size() - 1, std::move(s)), true;
      return false;
    case At::component:
      if (key_ != Key::type) return false;
      component().type = registry_.find(s);
      return component().type != nullptr;
    default:
      return false;
  }
}

bool SceneReader::start_object(std::size_t) {
  if (field_depth_) return open_in_fields(true);
  switch (at()) {
    case At::none:
      return !finished_ && deeper(At::top);
    case At::objects:
      scene_.objects.emplace_back();
      return deeper(At::object);
    case At::components:
      object().components.emplace_back();
      return deeper(At::component);
    case At::component:
      if (key_ != Key::fields) return false;
      field_depth_ = 1;
      return depth() <= kMaxJsonDepth;
    default:
      return false;
  }
}

bool SceneReader::end_object() {
  if (field_depth_) return close_in_fields();
  const Level level = levels_.back();
  levels_.pop_back();
  switch (level.at) {
    case At::top:
      finished_ = true;
      return has(level, Key::name) && has(level, Key::objects);
    case At::object:
      return has(level, Key::name);
    case At::component:
      return component().type != nullptr;
    default:
      return false;
  }
}

// Once every object is read and their number known: names unique, each parent listed before its
// child. The index is made at its full size at once; growing it object by object would rehash it
// again and again, each time touching every entry of a table larger than the caches.
bool SceneReader::index_objects() {
  index_.reserve(scene_.objects.size());
  auto parent = parents_.begin();
  for (std::size_t i = 0; i < scene_.objects.size(); ++i) {
    if (parent != parents_.end() && parent->first == i) {
      scene_.objects[i].parent = index_.find(parent->second);
      if (scene_.objects[i].parent < 0) return false;
      ++parent;
    }
    if (!index_.add(static_cast<int>(i))) return false;
  }
  return true;
}

bool SceneReader::start_array(std::size_t) {
  if (field_depth_) return open_in_fields(false);
  if (at() == At::top && key_ == Key::objects) return deeper(At::objects);
  if (at() != At::object) return false;
  switch (key_) {
    case Key::components:
      return deeper(At::components);
    case Key::position:
      vec_target_ = &object().position;
      break;
    case Key::rotation:
      vec_target_ = &object().rotation;
      break;
    case Key::scale:
      vec_target_ = &object().scale;
      break;
    default:
      return false;
  }
  numbers_ = 0;
  return deeper(At::vec);
}

bool SceneReader::end_array() {
  if (field_depth_) return close_in_fields();
  const At closed = at();
  levels_.pop_back();
  return closed != At::vec || end_vec();
}

// Where the next value inside "fields" goes, as json::parse places it: the field's own value, the
// next item of a list, or the member of an object whose key came last.
json& SceneReader::place_in_fields() {
  if (nested_.empty()) return *field_value_;
  json& inner = *nested_.back();
  return inner.is_array() ? inner.emplace_back() : *nested_key_;
}

// A list or object inside "fields": a field's value begins or goes deeper.
bool SceneReader::open_in_fields(bool object) {
  if (++field_depth_ > kMaxJsonDepth - static_cast<int>(levels_.size())) return false;
  json& value = place_in_fields();
  value = object ? json::object() : json::array();
  nested_.push_back(&value);
  return true;
}

bool SceneReader::close_in_fields() {
  if (--field_depth_ == 0) return true;  // the end of "fields" itself
  nested_.pop_back();
  return true;
}

// Three numbers a float holds, taken as the document's check and reading take them.
bool SceneReader::end_vec() {
  if (numbers_ != 3) return false;
  for (const json& n : vec_)
    if (!fits_float(n)) return false;
  *vec_target_ = {vec_[0].get<float>(), vec_[1].get<float>(), vec_[2].get<float>()};
  return true;
}

}  // namespace

SceneData read_scene_text(const Registry& registry, std::string_view text, const std::string& file,
                          const AssetTable* assets) {
  {
    SceneData scene;
    ObjectIndex index(scene.objects);
    SceneReader reader(registry, scene, index);
    if (json::sax_parse(text, &reader) && reader.finished() && reader.index_objects()) {
      scene.file = file;
      check_scene_values(scene, index, assets);
      return scene;
    }
  }
  // Something is wrong with the file: the document's checks say what.
  return parse_scene(registry, parse_json_text(text, file), file, assets);
}

}  // namespace gv
