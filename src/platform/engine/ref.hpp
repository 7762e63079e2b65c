#pragma once
// Editor-set references as safe handles. An unset reference, or one whose target was destroyed,
// reads as empty; dereferencing it raises a MissingReference error that names the component and
// the field. A reference never dangles. Ref<Transform> targets an object and yields its transform;
// RefList holds an ordered list of references (waypoints) with checked access by index.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/errors.hpp"
#include "platform/engine/handle.hpp"

namespace gv {

class GameObject;
class Transform;

// Out of line, where GameObject is complete.
Transform* transform_of(GameObject* object);
GameObject& object_of(Transform& transform);

class RefBase {
 public:
  // Names the owner and field for error messages; done by the registry when a component is made.
  void bind(const Component* owner, const char* field) {
    owner_ = owner;
    field_ = field;
  }
  bool is_set() const { return tables_ != nullptr; }
  [[noreturn]] void fail() const;

 protected:
  GameObject* object_target() const { return tables_ ? tables_->objects.get(target_) : nullptr; }
  Component* component_target() const { return tables_ ? tables_->components.get(target_) : nullptr; }
  void point_at(GameObject* object);
  void point_at(Component* component);
  void point_at(Transform* transform) { point_at(&object_of(*transform)); }

  // The tables of the target's game; null while unset.
  const HandleTables* tables_ = nullptr;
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
      tables_ = nullptr;
      target_ = {};
    } else {
      point_at(target);
    }
    return *this;
  }

  T* get() const {
    if constexpr (std::is_same_v<T, GameObject>)
      return object_target();
    else if constexpr (std::is_same_v<T, Transform>)
      return transform_of(object_target());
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
    tables_ = o.tables_;
    target_ = o.target_;
  }
};

// A list failure: the list is shorter than `index`, or its item there is unset or destroyed.
[[noreturn]] void fail_list_item(const Component* owner, const char* field, std::int64_t index, std::size_t size,
                                 bool out_of_range, bool was_set);

// An editor-set ordered list of references. Indices are 32-bit, as the components count them.
template <class T>
class RefList {
 public:
  RefList() = default;
  RefList(const RefList& other) : items_(other.items_) {}
  // Changes the items only; the owner and field names stay.
  RefList& operator=(const RefList& other) {
    items_.resize(other.items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i] = other.items_[i];
    return *this;
  }

  std::int32_t size() const { return static_cast<std::int32_t>(items_.size()); }
  bool empty() const { return items_.empty(); }
  // The target of item `index`; MissingReference naming the component, field and index when the
  // list has no such item or the item is unset or destroyed.
  T& at(std::int64_t index) const {
    const bool inside = index >= 0 && static_cast<std::uint64_t>(index) < items_.size();
    if (!inside) fail_list_item(owner_, field_, index, items_.size(), true, false);
    const Ref<T>& item = items_[static_cast<std::size_t>(index)];
    if (T* t = item.get()) return *t;
    fail_list_item(owner_, field_, index, items_.size(), false, item.is_set());
  }
  const Ref<T>& ref(std::size_t index) const { return items_.at(index); }
  void push_back(T* target) {
    items_.emplace_back(target);
    items_.back().bind(owner_, field_);
  }
  void clear() { items_.clear(); }
  void resize(std::size_t n) { items_.resize(n); }
  Ref<T>& operator[](std::size_t index) { return items_[index]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  void bind(const Component* owner, const char* field) {
    owner_ = owner;
    field_ = field;
    for (auto& item : items_) item.bind(owner, field);
  }

 private:
  std::vector<Ref<T>> items_;
  const Component* owner_ = nullptr;
  const char* field_ = "list";
};

}  // namespace gv
