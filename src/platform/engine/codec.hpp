/*
 * Converts component fields between scene JSON and C++ members, one codec per field type; lists,
 * maps, watched values and records hand their parts on to the codecs of the types they hold. A
 * value has to pass check before read gets it: check refuses what does not fit, and read then
 * indexes and converts without testing again. Errors gain a prefix at each list, map or record on
 * the way out, as in "sentences: item 2: expected a text, found 5". Reading a vector or map
 * rebuilds its elements, so bind has to follow read for references inside them to know their
 * owner.
 */
#pragma once
// How editor-set field values travel between scene files (JSON) and C++ members.
//
// Codec<V> exists for every field type a component may declare:
//   kind()          the kind's name, as `glintvale components` lists it
//   schema()        the JSON Schema of its scene-file value
//   check(j, ctx)   throws std::runtime_error with a reason when the value does not fit
//   read(v, j, ctx) sets the member from a checked value, resolving object names
//   write(v)        the current value as JSON (for state dumps and defaults)
//   bind(v, c, n)   names the owning component and field inside references
//   assets(v, out)  (asset fields only) adds the asset names the value holds to `out`
// Plain records (a conversation: a name and a list of sentences) declare
//   static void describe(RecordFields<R>&)
// and get a codec from their members.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/assets.hpp"
#include "platform/engine/codec_fwd.hpp"
#include "platform/engine/kind_name.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/watched.hpp"

namespace gv {

class GameObject;
struct TypeInfo;

// What checking a value may ask about the scene it comes from.
class CheckContext {
 public:
  virtual ~CheckContext() = default;
  // Whether an object of that name exists; with `kind` set, whether it carries such a component.
  virtual bool has_object(const std::string& name) const = 0;
  // The wanted kind comes as a predicate because a virtual function cannot be a template on the
  // component type.
  virtual bool has_component(const std::string& name, const std::function<bool(const Component&)>& is_kind) const = 0;
  // The build's assets that asset names must be found in; null when only the value's form is
  // checked (a scene checked on its own, outside a build).
  virtual const AssetTable* assets() const { return nullptr; }
};

// Hands out the object itself, where CheckContext only answers whether one exists. Containers pass
// it down unchanged, so a reference deep inside a list or record is resolved against the same
// scene.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  virtual GameObject* object(const std::string& name) const = 0;
};

// The value is quoted as JSON, so a text given for a number shows its quotes: expected a number,
// found "5". Being noreturn, it can end a check without a return after it.
[[noreturn]] inline void bad_value(const std::string& expected, const json& j) {
  throw std::runtime_error("expected " + expected + ", found " + j.dump());
}

// Whether a JSON number fits a float: 1e39 would be stored as infinity, and 1e400 already reads
// as one; either would then be dumped as null.
inline bool fits_float(const json& j) {
  // Has to come first: get<double>() on a text or list would throw the JSON library's own type
  // error instead of answering false.
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // Compared as doubles, before any narrowing: 3.4e38 passes and 1e39 does not. The isfinite test
  // also turns away NaN.
  return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

// Throws for a value that is not a number, or is one a float cannot hold.
inline void check_float(const json& j, const std::string& expected = "a number") {
  // Kept apart from the range test below, so that a wrong type and a number that is too large get
  // different messages.
  if (!j.is_number()) bad_value(expected, j);
  if (!fits_float(j))
    throw std::runtime_error("expected " + expected + " that a float holds (at most about 3.4e38 either way), found " +
                             (std::isfinite(j.get<double>()) ? j.dump() : std::string("a number too large to read")));
}

// The size test matters beyond the message: Codec<Vec3>::read takes elements 0 to 2 unasked, and
// indexing a constant JSON array past its end is undefined.
inline void check_vec3(const json& j) {
  if (!j.is_array() || j.size() != 3) bad_value("three numbers [x, y, z]", j);
  for (const json& n : j) check_float(n, "three numbers [x, y, z]");
}

// Field types whose values name assets.
template <class V>
concept names_assets = requires(const V& v, AssetNames& out) {
  // Satisfied when this call compiles. List and watched codecs offer assets only under the same
  // condition on their content, so a list of lists of sprites qualifies by recursion and a list of
  // integers does not.
  Codec<V>::assets(v, out);
};

template <>
struct Codec<std::int32_t> {
  static std::string kind() { return "int"; }
  static json schema() { return {{"type", "integer"}, {"minimum", INT32_MIN}, {"maximum", INT32_MAX}}; }
  static void check(const json& j, const CheckContext&) {
    // True for signed and unsigned integers alike, but not for 5.0, which JSON holds as a
    // floating-point number.
    if (!j.is_number_integer()) bad_value("an integer", j);
    // An unsigned number is compared as unsigned. Taken as int64, 18446744073709551615 would come
    // out as -1 and slip through the range test.
    if (j.is_number_unsigned() ? j.get<std::uint64_t>() > INT32_MAX
                               : (j.get<std::int64_t>() < INT32_MIN || j.get<std::int64_t>() > INT32_MAX))
      bad_value("a 32-bit integer", j);
  }
  static void read(std::int32_t& v, const json& j, const ReadContext&) {
    // The cast loses nothing for a checked value, which already lies within 32 bits.
    v = static_cast<std::int32_t>(j.get<std::int64_t>());
  }
  static json write(const std::int32_t& v) { return v; }
  // An integer holds no reference, so there is nothing to name. The empty function must still
  // exist, because lists, maps and records call bind on whatever type they hold.
  static void bind(std::int32_t&, const Component*, const char*) {}
};

template <>
struct Codec<float> {
  static std::string kind() { return "float"; }
  static json schema() { return {{"type", "number"}}; }
  // Stricter than the schema, which asks for a number of any size: 1e39 satisfies the schema but
  // is refused here.
  static void check(const json& j, const CheckContext&) { check_float(j); }
  // Integers are accepted too and are rounded to the nearest float: 16777217 passes the check and
  // is stored as 16777216.
  static void read(float& v, const json& j, const ReadContext&) { v = j.get<float>(); }
  static json write(const float& v) { return v; }
  static void bind(float&, const Component*, const char*) {}
};

template <>
struct Codec<bool> {
  static std::string kind() { return "bool"; }
  static json schema() { return {{"type", "boolean"}}; }
  static void check(const json& j, const CheckContext&) {
    // No conversion from numbers: 0 and 1 are refused.
    if (!j.is_boolean()) bad_value("true or false", j);
  }
  static void read(bool& v, const json& j, const ReadContext&) { v = j.get<bool>(); }
  static json write(const bool& v) { return v; }
  static void bind(bool&, const Component*, const char*) {}
};

template <>
struct Codec<std::string> {
  static std::string kind() { return "text"; }
  static json schema() { return {{"type", "string"}}; }
  static void check(const json& j, const CheckContext&) {
    // An empty text is a valid value here, unlike in an asset field, where null stands for
    // nothing.
    if (!j.is_string()) bad_value("a text", j);
  }
  static void read(std::string& v, const json& j, const ReadContext&) { v = j.get<std::string>(); }
  static json write(const std::string& v) { return v; }
  static void bind(std::string&, const Component*, const char*) {}
};

template <>
struct Codec<Vec3> {
  static std::string kind() { return "vector3"; }
  static json schema() {
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}};
  }
  static void check(const json& j, const CheckContext&) { check_vec3(j); }
  static void read(Vec3& v, const json& j, const ReadContext&) {
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  }
  static json write(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
  static void bind(Vec3&, const Component*, const char*) {}
};

template <class T>
struct Codec<AssetRef<T>> {
  static std::string kind() { return detail::AssetKind<T>::name; }
  static json schema() {
    // The minimum length binds texts only, so null still passes. An empty text is excluded because
    // an empty name is how AssetRef marks itself unset.
    return {{"type", {"string", "null"}},
            {"minLength", 1},
            {"description", std::string("name of a ") + kind() + " asset of the build's asset list"}};
  }
  static void check(const json& j, const CheckContext& ctx) {
    if (!j.is_null() && !(j.is_string() && !j.get_ref<const std::string&>().empty()))
      bad_value("the name of a " + kind() + " asset or null", j);
    // Without a table only the form is checked, so a misspelt name passes then and fails later,
    // when AssetRef::get looks it up.
    if (const AssetTable* table = ctx.assets(); table && j.is_string() && !table->find<T>(j.get<std::string>()))
      throw std::runtime_error("no " + kind() + " asset named " + j.dump() + " in the build's asset list");
  }
  static void read(AssetRef<T>& v, const json& j, const ReadContext&) {
    // The assignment copies the name only, so an owner and field bound earlier survive a new read
    // even though the temporary has none.
    v = AssetRef<T>(j.is_null() ? std::string() : j.get<std::string>());
  }
  // Unset is written as null, not as an empty text, which check would refuse if the dumped value
  // were read back.
  static json write(const AssetRef<T>& v) { return v.is_set() ? json(v.name()) : json(nullptr); }
  static void bind(AssetRef<T>& v, const Component* owner, const char* field) { v.bind(owner, field); }
  static void assets(const AssetRef<T>& v, AssetNames& out) {
    // An unset reference adds nothing; its empty name would otherwise be described as a missing
    // asset.
    if (v.is_set()) out.add<T>(v.name());
  }
};

// A colour in scene files: [r, g, b, a], each from 0 to 1.
template <>
struct Codec<Colour> {
  static std::string kind() { return "colour"; }
  static json schema() {
    return {{"type", "array"},
            {"items", {{"type", "number"}, {"minimum", 0}, {"maximum", 1}}},
            {"minItems", 4},
            {"maxItems", 4}};
  }
  static void check(const json& j, const CheckContext&) {
    bool ok = j.is_array() && j.size() == 4;
    // The loop stops at the first component that fails, and nothing is indexed unless there are
    // exactly four. The limits 0 and 1 also make a separate float range test needless.
    for (std::size_t i = 0; ok && i < 4; ++i)
      ok = j[i].is_number() && j[i].get<double>() >= 0 && j[i].get<double>() <= 1;
    if (!ok) bad_value("a colour [r, g, b, a] with components from 0 to 1", j);
  }
  static void read(Colour& v, const json& j, const ReadContext&) {
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
  }
  static json write(const Colour& v) { return json::array({v.r, v.g, v.b, v.a}); }
  static void bind(Colour&, const Component*, const char*) {}
};

template <class T>
struct Codec<Ref<T>> {
  static std::string kind() {
    if constexpr (std::is_same_v<T, GameObject>)
      return "object";
    else if constexpr (std::is_same_v<T, Transform>)
      return "transform";
    else
      return "ref " + kind_name<T>();
  }
  static json schema() {
    std::string what = "name of a scene object";
    if constexpr (std::is_same_v<T, Transform>)
      what += " (its transform)";
    else if constexpr (!std::is_same_v<T, GameObject>)
      what += " carrying a " + kind_name<T>() + " (its first one)";
    return {{"type", {"string", "null"}}, {"description", what}};
  }
  static void check(const json& j, const CheckContext& ctx) {
    // Null means the reference is left unset, which is accepted here whatever the field is for.
    if (j.is_null()) return;
    if (!j.is_string()) bad_value("an object name or null", j);
    const auto name = j.get<std::string>();
    // Tested before the component, so that a misspelt object name is not reported as a missing
    // component.
    if (!ctx.has_object(name)) throw std::runtime_error("no object named \"" + name + "\"");
    // For an object or its transform the name alone is enough; other types need the object to
    // carry a matching component.
    if constexpr (!std::is_same_v<T, GameObject> && !std::is_same_v<T, Transform>) {
      // The dynamic_cast accepts derived classes: a field of type Ref<HeroController> is satisfied
      // by an object carrying a HostHeroController.
      if (!ctx.has_component(name, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }))
        throw std::runtime_error("object \"" + name + "\" has no " + kind_name<T>());
    }
  }
  static void read(Ref<T>& v, const json& j, const ReadContext& ctx);
  static json write(const Ref<T>& v);
  static void bind(Ref<T>& v, const Component* owner, const char* field) { v.bind(owner, field); }
};

template <class E>
struct Codec<std::vector<E>> {
  static std::string kind() { return "list of " + Codec<E>::kind(); }
  static json schema() { return {{"type", "array"}, {"items", Codec<E>::schema()}}; }
  static void check(const json& j, const CheckContext& ctx) {
    if (!j.is_array()) bad_value("a list", j);
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<E>::check(j[i], ctx);
      } catch (const std::exception& e) {
        // Items count from 0, so "item 2" is the third. Lists within lists build up a path such as
        // "item 0: item 2: ".
        throw std::runtime_error("item " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static void read(std::vector<E>& v, const json& j, const ReadContext& ctx) {
    // Clearing first makes the elements new. With resize alone, old ones would stay, and a record
    // read from {} would keep the members of whatever stood at that place before.
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) Codec<E>::read(v[i], j[i], ctx);
  }
  static json write(const std::vector<E>& v) {
    json out = json::array();
    for (const auto& e : v) out.push_back(Codec<E>::write(e));
    return out;
  }
  // The elements get the name of the whole field, without an index, so an unset asset in a list is
  // reported under the list's field. Elements added later are not covered until bind runs again.
  static void bind(std::vector<E>& v, const Component* owner, const char* field) {
    for (auto& e : v) Codec<E>::bind(e, owner, field);
  }
  // The constraint removes this function for elements that name no assets, which is what keeps
  // names_assets false for such lists.
  static void assets(const std::vector<E>& v, AssetNames& out) requires names_assets<E> {
    for (const auto& e : v) Codec<E>::assets(e, out);
  }
};

template <class T>
struct Codec<RefList<T>> {
  using Item = Codec<Ref<T>>;
  static std::string kind() { return "list of " + Item::kind(); }
  static json schema() { return {{"type", "array"}, {"items", Item::schema()}}; }
  // Borrowed from the vector codec, which suits because checking looks at the JSON alone and not
  // at the C++ container.
  static void check(const json& j, const CheckContext& ctx) { Codec<std::vector<Ref<T>>>::check(j, ctx); }
  static void read(RefList<T>& v, const json& j, const ReadContext& ctx) {
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) Item::read(v[i], j[i], ctx);
  }
  static json write(const RefList<T>& v) {
    json out = json::array();
    for (const auto& e : v) out.push_back(Item::write(e));
    return out;
  }
  // Binds the list itself, where the vector codec binds its elements one by one.
  static void bind(RefList<T>& v, const Component* owner, const char* field) { v.bind(owner, field); }
};

// Any JSON value (routine arguments bound to a button).
template <>
struct Codec<json> {
  static std::string kind() { return "value"; }
  // An empty schema accepts any value, in step with the empty check below; null is a value like
  // the others.
  static json schema() { return json::object(); }
  static void check(const json&, const CheckContext&) {}
  static void read(json& v, const json& j, const ReadContext&) { v = j; }
  static json write(const json& v) { return v; }
  static void bind(json&, const Component*, const char*) {}
};

template <class V>
struct Codec<std::map<std::string, V>> {
  static std::string kind() { return "map of " + Codec<V>::kind(); }
  static json schema() { return {{"type", "object"}, {"additionalProperties", Codec<V>::schema()}}; }
  static void check(const json& j, const CheckContext& ctx) {
    if (!j.is_object()) bad_value("an object", j);
    for (const auto& [k, v] : j.items()) {
      try {
        Codec<V>::check(v, ctx);
      } catch (const std::exception& e) {
        throw std::runtime_error(k + ": " + e.what());
      }
    }
  }
  static void read(std::map<std::string, V>& m, const json& j, const ReadContext& ctx) {
    // Entries whose keys are not in the new JSON disappear, and m[k] below starts each value from
    // its default.
    m.clear();
    for (const auto& [k, v] : j.items()) Codec<V>::read(m[k], v, ctx);
  }
  static json write(const std::map<std::string, V>& m) {
    json out = json::object();
    for (const auto& [k, v] : m) out[k] = Codec<V>::write(v);
    return out;
  }
  static void bind(std::map<std::string, V>& m, const Component* owner, const char* field) {
    for (auto& [k, v] : m) Codec<V>::bind(v, owner, field);
  }
};

// A drawn field (watched.hpp): as its value, the screen told when a read changes it.
template <class T>
struct Codec<Watched<T>> {
  static std::string kind() { return Codec<T>::kind(); }
  static json schema() { return Codec<T>::schema(); }
  static void check(const json& j, const CheckContext& ctx) { Codec<T>::check(j, ctx); }
  static void read(Watched<T>& v, const json& j, const ReadContext& ctx) {
    // Starts from the present value, because reading a record leaves members absent from the JSON
    // as they are. Working on a copy also means that a read that throws leaves the field
    // untouched.
    T next = v.get();
    Codec<T>::read(next, j, ctx);
    // One assignment through the wrapper, after the whole value is read, so that the change is not
    // made behind its back.
    v = std::move(next);
  }
  static json write(const Watched<T>& v) { return Codec<T>::write(v.get()); }
  static void bind(Watched<T>& v, const Component* owner, const char* field) {
    // Goes round the watch, since naming an owner changes nothing that is drawn.
    Codec<T>::bind(v.unwatched(), owner, field);
  }
  static void assets(const Watched<T>& v, AssetNames& out) requires names_assets<T> { Codec<T>::assets(v.get(), out); }
};

// Member list of a plain record, built from member pointers.
template <class R>
class RecordFields {
 public:
  // Wraps one member's codec in functions of the same signatures for any member type, so that
  // members of different types fit in one vector. Those that touch a value take the record and
  // find the member in it.
  struct Member {
    std::string name;
    std::function<std::string()> kind;
    std::function<json()> schema;
    std::function<void(const json&, const CheckContext&)> check;
    std::function<void(R&, const json&, const ReadContext&)> read;
    std::function<json(const R&)> write;
    std::function<void(R&, const Component*, const char*)> bind;
  };
  // Returns the list itself so that describe can chain its calls: f("name", &R::name)("sentences",
  // &R::sentences). The lambdas keep the member pointer, not a record, and so serve any instance
  // of R.
  template <class M>
  RecordFields& operator()(const char* name, M R::*member) {
    members.push_back({name, [] { return Codec<M>::kind(); }, [] { return Codec<M>::schema(); },
                       [](const json& j, const CheckContext& c) { Codec<M>::check(j, c); },
                       [member](R& r, const json& j, const ReadContext& c) { Codec<M>::read(r.*member, j, c); },
                       [member](const R& r) { return Codec<M>::write(r.*member); },
                       [member](R& r, const Component* o, const char* f) { Codec<M>::bind(r.*member, o, f); }});
    return *this;
  }
  std::vector<Member> members;
};

template <class R>
const std::vector<typename RecordFields<R>::Member>& record_members() {
  // Built on first use and kept for the rest of the program, so describe runs once per record type
  // and the reference returned stays valid.
  static const auto members = [] {
    RecordFields<R> f;
    R::describe(f);
    return f.members;
  }();
  return members;
}

// Chosen for a type whose describe can have its address taken; other types drop out without an
// error. An overloaded describe would not match, and the record must also declare record_name.
template <class R>
struct Codec<R, std::void_t<decltype(&R::describe)>> {
  static std::string kind() { return R::record_name; }
  static json schema() {
    json props = json::object();
    for (const auto& m : record_members<R>()) props[m.name] = m.schema();
    // Unknown members are forbidden, but none is listed as required, which agrees with check and
    // read.
    return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
  }
  static void check(const json& j, const CheckContext& ctx) {
    if (!j.is_object()) bad_value(std::string("a ") + R::record_name + " object", j);
    // Walks the keys of the JSON rather than the declared members: that is how a misspelt key is
    // caught, while a member left out passes.
    for (const auto& item : j.items()) {
      const std::string& key = item.key();
      const json& value = item.value();
      const auto& ms = record_members<R>();
      auto it = std::find_if(ms.begin(), ms.end(), [&key](const auto& m) { return m.name == key; });
      if (it == ms.end()) throw std::runtime_error("unknown member \"" + key + "\" of " + R::record_name);
      try {
        it->check(value, ctx);
      } catch (const std::exception& e) {
        throw std::runtime_error(key + ": " + e.what());
      }
    }
  }
  static void read(R& v, const json& j, const ReadContext& ctx) {
    // Members are read in the order describe lists them. One left out keeps its value: reading
    // {"name": "Ann"} changes the name and leaves the sentences alone.
    for (const auto& m : record_members<R>())
      if (j.contains(m.name)) m.read(v, j[m.name], ctx);
  }
  static json write(const R& v) {
    json out = json::object();
    for (const auto& m : record_members<R>()) out[m.name] = m.write(v);
    return out;
  }
  // Members receive the outer field's name rather than their own, so an unset asset inside a
  // record is reported under the component's field.
  static void bind(R& v, const Component* owner, const char* field) {
    for (const auto& m : record_members<R>()) m.bind(v, owner, field);
  }
};

}  // namespace gv
