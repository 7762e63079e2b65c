#pragma once
// The component registry: every type the scene files may name, under its exact class name, with
// its editor-set fields (declared once, through member pointers, defaults taken from the member
// initialisers) and its public routines (what buttons and scene events call).
//
//   r.add<coinsaddition>().field("cointext", &coinsaddition::cointext);
//   r.add<MapEntry>("LoadLevel3", [] { return std::make_unique<MapEntry>(3, ...); })...
//
// Registering a type name twice is an error, and so is a field, routine or query name registered
// twice on one type.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/engine/codec.hpp"
#include "platform/engine/field_values.hpp"
#include "platform/engine/kind_name.hpp"
#include "platform/engine/object.hpp"

namespace gv {

struct Build;

struct FieldDesc {
  std::string name;
  std::string kind;
  std::string doc;
  std::function<json()> schema;
  std::function<void(const json&, const CheckContext&)> check;
  std::function<void(Component&, const json&, const ReadContext&)> read;
  std::function<json(const Component&)> write;
  std::function<void(Component&)> bind;
  std::function<void(const Component&, AssetNames&)> assets;  // set for asset fields only
};

struct RoutineDesc {
  std::string name;
  std::vector<std::string> params;  // kinds
  std::function<void(const json&, const CheckContext&)> check_args;
  std::function<void(Component&, const json&)> call;  // args: a JSON array
};

// A public routine that answers with a value and changes nothing (`expect_query` asks it).
struct QueryDesc {
  std::string name;
  std::string kind;  // of the answer
  std::function<json(const Component&)> ask;
};

struct TypeInfo;

// What a type's own scene check may ask of the scene being checked.
class SceneLookup : public CheckContext {
 public:
  // The types of the named object's components, in scene order; empty when there is no such object.
  virtual std::vector<const TypeInfo*> types_on(const std::string& object) const = 0;
  // The object whose component is being checked, and an object's parent (empty at the top).
  virtual const std::string& checked_object() const = 0;
  virtual std::string parent_of(const std::string& object) const = 0;
};
// Reports a problem with one field of the component being checked; it does not return.
using SceneFail = std::function<void(const std::string& field, const std::string& reason)>;

// Runs a hook on `count` components of one type, in order, each through a direct call of the
// type's own version. `items` points into a tick list: a null entry is a component removed
// during the pass, skipped. A failure is reported and the next component runs.
using RunHook = void (*)(Component* const* items, std::size_t count);

struct TypeInfo {
  std::string name;
  int order = 0;  // start-up and per-frame order: lower first, then scene order
  std::string doc;
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldDesc> fields;
  std::vector<RoutineDesc> routines;
  std::vector<QueryDesc> queries;
  bool has_start = false, has_update = false, has_late = false;
  RunHook update_run = nullptr, late_run = nullptr;  // set when the type has the hook
  std::unique_ptr<Component> prototype;              // holds the defaults and answers kind tests
  // How widgets plug into the engine, which knows none of them by name:
  std::function<void(Component&)> press;  // what a press of the object does (a button's)
  // A check of the component's fields against the whole scene, after each field's own check.
  std::function<void(const FieldValues& fields, const SceneLookup&, const SceneFail&)> check_scene;
  // A number the plug-in that registers the type gives it, so that its own code tells its kinds
  // apart with one comparison (the screen's parts); 0 for the rest.
  int role = 0;

  const FieldDesc* field(std::string_view n) const;
  const RoutineDesc* routine(std::string_view n) const;
  const QueryDesc* query(std::string_view n) const;
  bool ticks() const { return has_start || has_update || has_late; }
};

namespace detail {
// Whether T declares (or inherits from a component class) its own version of a hook.
template <class T>
constexpr bool own_start = !std::is_same_v<decltype(&T::start), void (Component::*)()>;
template <class T>
constexpr bool own_update = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
template <class T>
constexpr bool own_late = !std::is_same_v<decltype(&T::late_update), void (Component::*)()>;

template <class A>
using plain = std::remove_cvref_t<A>;

// Throws std::logic_error naming the type: a field, routine or query registered twice on it.
[[noreturn]] void refuse_repeat(const TypeInfo& type, const char* what, const char* name);

// "1000", "0.5": a bound as a message shows it.
std::string number_text(double d);

// Writes a failed hook's error entry, as Game::guarded does.
[[gnu::cold]] void report_failure(const Component& c, const char* what, const std::exception& e);

// The loop of a RunHook. One guard covers the whole run; after a failure the loop resumes
// with the next component. No prefetching: components made together lie together (the pool
// in component_pool.cpp) and the processor's own prefetch follows them; measured, a software
// prefetch a few components ahead only slowed the pass.
template <class T, class Call>
[[gnu::always_inline]] inline void run_each(Component* const* items, std::size_t count, const char* what, Call call) {
  std::size_t i = 0;
  while (i < count) {
    Component* c = nullptr;
    try {
      for (; i < count; ++i)
        if ((c = items[i])) call(static_cast<T&>(*c));
    } catch (const std::exception& e) {
      report_failure(*c, what, e);
      ++i;
    }
  }
}

// Qualified calls: not virtual, and inlined where the body is visible. Components are made
// as exactly their registered type (Registry::add checks), so this is the version a virtual
// call would reach.
template <class T>
void update_run(Component* const* items, std::size_t count) {
  run_each<T>(items, count, "update", [](T& t) { t.T::update(); });
}
template <class T>
void late_run(Component* const* items, std::size_t count) {
  run_each<T>(items, count, "late update", [](T& t) { t.T::late_update(); });
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M, class C>
  TypeBuilder& field(const char* name, M C::*member, const char* doc = "") {
    static_assert(std::is_base_of_v<C, T>);
    refuse_repeat("field", name, info_.field(name) != nullptr);
    FieldDesc f;
    f.name = name;
    f.kind = Codec<M>::kind();
    f.doc = doc;
    f.schema = [] { return Codec<M>::schema(); };
    f.check = [](const json& j, const CheckContext& c) { Codec<M>::check(j, c); };
    f.read = [member](Component& comp, const json& j, const ReadContext& c) {
      Codec<M>::read(static_cast<T&>(comp).*member, j, c);
    };
    f.write = [member](const Component& comp) { return Codec<M>::write(static_cast<const T&>(comp).*member); };
    const std::size_t index = info_.fields.size();
    TypeInfo* info = &info_;
    f.bind = [member, info, index](Component& comp) {
      Codec<M>::bind(static_cast<T&>(comp).*member, &comp, info->fields[index].name.c_str());
    };
    if constexpr (names_assets<M>)
      f.assets = [member](const Component& comp, AssetNames& out) {
        Codec<M>::assets(static_cast<const T&>(comp).*member, out);
      };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Bounds the number field added last to [lo, hi] in scene files and `set_field`: a value the
  // engine would turn into infinities a few steps later (a gravity scale of 3e38) is refused.
  TypeBuilder& range(double lo, double hi) {
    FieldDesc& f = info_.fields.back();
    f.check = [check = std::move(f.check), lo, hi](const json& j, const CheckContext& c) {
      check(j, c);
      if (const double v = j.get<double>(); !(v >= lo && v <= hi))
        throw std::runtime_error("expected a number from " + detail::number_text(lo) + " to " +
                                 detail::number_text(hi) + ", found " + j.dump());
    };
    f.schema = [schema = std::move(f.schema), lo, hi] {
      json s = schema();
      s["minimum"] = lo;
      s["maximum"] = hi;
      return s;
    };
    return *this;
  }

  template <class C, class... Args>
  TypeBuilder& routine(const char* name, void (C::*fn)(Args...)) {
    static_assert(std::is_base_of_v<C, T>);
    refuse_repeat("routine", name, info_.routine(name) != nullptr);
    RoutineDesc r;
    r.name = name;
    (r.params.push_back(Codec<detail::plain<Args>>::kind()), ...);
    r.check_args = [](const json& args, const CheckContext& ctx) {
      if (!args.is_array() || args.size() != sizeof...(Args))
        throw std::runtime_error("expected " + std::to_string(sizeof...(Args)) + " argument(s), found " + args.dump());
      std::size_t i = 0;
      (Codec<detail::plain<Args>>::check(args[i++], ctx), ...);
    };
    r.call = [fn](Component& comp, const json& args) {
      call_with(static_cast<T&>(comp), fn, args, std::index_sequence_for<Args...>{});
    };
    info_.routines.push_back(std::move(r));
    return *this;
  }

  template <class C, class R>
  TypeBuilder& query(const char* name, R (C::*fn)() const) {
    static_assert(std::is_base_of_v<C, T>);
    refuse_repeat("query", name, info_.query(name) != nullptr);
    info_.queries.push_back({name, Codec<detail::plain<R>>::kind(), [fn](const Component& comp) {
                               return Codec<detail::plain<R>>::write((static_cast<const T&>(comp).*fn)());
                             }});
    return *this;
  }

  TypeBuilder& order(int o) {
    info_.order = o;
    return *this;
  }
  TypeBuilder& doc(const char* d) {
    info_.doc = d;
    return *this;
  }
  // A press of the object (a scenario's press step, a touch) runs this routine of its first
  // component whose type has one.
  TypeBuilder& on_press(void (T::*fn)()) {
    info_.press = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
    return *this;
  }
  TypeBuilder& role(int r) {
    info_.role = r;
    return *this;
  }
  TypeBuilder& check_scene(std::function<void(const FieldValues&, const SceneLookup&, const SceneFail&)> check) {
    info_.check_scene = std::move(check);
    return *this;
  }

 private:
  void refuse_repeat(const char* what, const char* name, bool repeated) const {
    if (repeated) detail::refuse_repeat(info_, what, name);
  }
  struct NoRefs : ReadContext {
    GameObject* object(const std::string&) const override { return nullptr; }
  };
  template <class C, class... Args, std::size_t... I>
  static void call_with(T& self, void (C::*fn)(Args...), const json& args, std::index_sequence<I...>) {
    NoRefs none;
    std::tuple<detail::plain<Args>...> values;
    (Codec<detail::plain<Args>>::read(std::get<I>(values), args[I], none), ...);
    (self.*fn)(std::get<I>(values)...);
  }
  TypeInfo& info_;
};

class Registry {
 public:
  // Registers T under its class name (kind_name<T>()).
  template <class T>
  TypeBuilder<T> add() {
    return add<T>(kind_name<T>());
  }
  // Registers T under another name, for a class that serves several types (a map entry per
  // level) or stands in for a platform type.
  template <class T>
  TypeBuilder<T> add(const std::string& name) {
    return add<T>(name, [] { return std::make_unique<T>(); });
  }
  template <class T, class Make>
  TypeBuilder<T> add(const std::string& name, Make make) {
    static_assert(std::is_same_v<decltype(make()), std::unique_ptr<T>>, "a type's maker makes that type");
    TypeInfo& info = insert(name);
    info.make = [make, &info] {
      std::unique_ptr<Component> c(make());
      // The per-frame batches call T's own hooks directly; a subclass made in its place would
      // have its overrides skipped.
      const Component& made = *c;
      if (typeid(made) != typeid(T))
        throw std::logic_error("component type \"" + info.name + "\" made an object of another class");
      return c;
    };
    info.has_start = detail::own_start<T>;
    info.has_update = detail::own_update<T>;
    info.has_late = detail::own_late<T>;
    if constexpr (detail::own_update<T>) info.update_run = detail::update_run<T>;
    if constexpr (detail::own_late<T>) info.late_run = detail::late_run<T>;
    return TypeBuilder<T>(info);
  }

  // A settings document that builds may name: the hook checks it (std::runtime_error with the
  // reason) and may fill values of the build's scenes from it. Registering a name twice is an error.
  using SettingsHook = std::function<void(const json& doc, Build& build)>;
  void add_settings(const std::string& name, SettingsHook hook);
  const SettingsHook* settings_hook(std::string_view name) const;
  std::vector<std::string> settings_names() const;

  // A class-level reference of the game (a static instance, a persistent single), by the name a
  // scenario reads it under ("Ending_Phase.instence"): the component it holds in a running game,
  // or null when it holds none or its component was destroyed. Registering a name twice is an error.
  using ClassValue = std::function<const Component*(Game& game)>;
  void add_class_value(const std::string& name, ClassValue read);
  const ClassValue* class_value(std::string_view name) const;
  std::vector<std::string> class_value_names() const;

  // A class-level value of the running game that is no component (the running coin sum, the map's
  // judgement of a level's saved coins), by name ("coinsaddition.cointsum"): what the areas that
  // keep such values answer to the runner's summary and report, which know none of them by type.
  // `args` is a JSON array. Registering a name twice is an error.
  using ClassQuery = std::function<json(Game& game, const json& args)>;
  void add_class_query(const std::string& name, ClassQuery ask);
  const ClassQuery* class_query(std::string_view name) const;

  const TypeInfo* find(std::string_view name) const;
  // Creates a component of a registered type with its defaults and its references named.
  std::unique_ptr<Component> make(const TypeInfo& type) const;
  // Every type in name order.
  std::vector<const TypeInfo*> types() const;
  std::vector<std::string> type_names() const;
  // Makes the prototypes; call once after the last add.
  void finish();

 private:
  TypeInfo& insert(const std::string& name);
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
  std::map<std::string, SettingsHook, std::less<>> settings_;
  std::map<std::string, ClassValue, std::less<>> class_values_;
  std::map<std::string, ClassQuery, std::less<>> class_queries_;
};

template <class T>
void Codec<Ref<T>>::read(Ref<T>& v, const json& j, const ReadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  GameObject* o = ctx.object(j.get<std::string>());
  if constexpr (std::is_same_v<T, GameObject>)
    v = o;
  else if constexpr (std::is_same_v<T, Transform>)
    v = o ? &o->transform() : nullptr;
  else
    v = o ? o->get_component<T>() : nullptr;
}

template <class T>
json Codec<Ref<T>>::write(const Ref<T>& v) {
  T* t = v.get();
  if (t == nullptr) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>)
    return t->name();
  else
    return t->object().name();  // a component's or a transform's object
}

}  // namespace gv
