#pragma once
// Editor-set references as safe handles. An unset reference, or one whose target was destroyed,
// reads as empty; dereferencing it raises a MissingReference error that names the component and
// the field. A reference never dangles.
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/errors.hpp"
#include "platform/engine/handle.hpp"

namespace gv {

class GameObject;

class RefBase {
 public:
  // Names the owner and field for error messages; done by the registry when a component is made.
  void bind(const Component* owner, const char* field) {
    owner_ = owner;
    field_ = field;
  }
  bool is_set() const { return game_ != nullptr; }
  [[noreturn]] void fail() const;

 protected:
  GameObject* object_target() const;
  Component* component_target() const;
  void point_at(GameObject* object);
  void point_at(Component* component);

  Game* game_ = nullptr;
  Handle target_;
  const Component* owner_ = nullptr;
  const char* field_ = "reference";
};

// T is GameObject or a component kind.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(T* target) { *this = target; }  // NOLINT: a reference is made from a pointer
  Ref(const Ref&) = default;
  Ref& operator=(const Ref& other) {
    copy_target(other);
    return *this;
  }
  // Changes the target only; the owner and field names stay.
  Ref& operator=(T* target) {
    if (target == nullptr) {
      game_ = nullptr;
      target_ = {};
    } else {
      point_at(target);
    }
    return *this;
  }

  T* get() const {
    if constexpr (std::is_same_v<T, GameObject>)
      return object_target();
    else
      return static_cast<T*>(component_target());
  }
  explicit operator bool() const { return get() != nullptr; }
  T& operator*() const { return deref(); }
  T* operator->() const { return &deref(); }

 private:
  T& deref() const {
    if (T* t = get()) return *t;
    fail();
  }
  void copy_target(const RefBase& other) {
    const Ref& o = static_cast<const Ref&>(other);
    game_ = o.game_;
    target_ = o.target_;
  }
};

}  // namespace gv
