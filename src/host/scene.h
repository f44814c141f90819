#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "host/routine.h"

namespace host {

class World;
class Scene;
class SceneObject;
class Component;
class Behaviour;
class Collider;

// Position, rotation and scale of a scene object, relative to its parent, and its place in the
// hierarchy. Lives inside its scene object and shares its life.
class Transform {
 public:
  SceneObject& Owner() const { return *owner_; }

  Transform* Parent() const;
  // keepWorldPose keeps the world position, rotation and (as far as it can) scale.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  int ChildCount() const;
  Transform& Child(int index) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  Transform& Root();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  Transform* FindChild(std::string_view name) const;  // direct children only

  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& position) { Assign(localPosition_, position); }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& rotation) { Assign(localRotation_, glm::normalize(rotation)); }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& scale) { Assign(localScale_, scale); }

  // Changes whenever the world pose or scale may have: this transform's or an ancestor's local
  // values, or its parent. Lets per-frame readers skip objects that stood still.
  std::uint64_t Version() const {
    RefreshWorld();
    return version_;
  }

  Vec3 Position() const;
  void SetPosition(const Vec3& position);
  Quat Rotation() const;
  void SetRotation(const Quat& rotation);
  void SetPositionAndRotation(const Vec3& position, const Quat& rotation);
  Vec3 LossyScale() const;

  Vec3 Forward() const { return Rotation() * kVecForward; }
  Vec3 Up() const { return Rotation() * kVecUp; }
  Vec3 Right() const { return Rotation() * kVecRight; }

  Mat4 LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }

  void LookAt(const Vec3& target, const Vec3& up = kVecUp);
  void Translate(const Vec3& worldOffset) { SetPosition(Position() + worldOffset); }
  void Rotate(const Vec3& eulerDegrees);  // about local axes

 private:
  friend class SceneObject;
  explicit Transform(SceneObject* owner) : owner_(owner) {}
  Mat4 LocalMatrix() const;

  // Writes the bits and, only if they differ, tells this subtree its world pose moved.
  template <class T>
  void Assign(T& field, const T& value) {
    const bool same = std::memcmp(&field, &value, sizeof(T)) == 0;
    field = value;
    if (!same) Touch();
  }
  void Touch();
  // Recomputes the world values below if stale, ancestors first.
  void RefreshWorld() const;

  SceneObject* owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  std::uint64_t version_ = 1;
  // Stale: the world values are out of date, and so are all descendants'.
  mutable bool stale_ = true;
  mutable Mat4 world_{1.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
};

inline detail::Life* LifeOf(const Transform& transform);

// An object in a scene: a name, a layer, an active flag, a transform, children and components.
// Scenes own their objects; objects own their children and components.
class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  void SetLayerRecursively(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  Scene& GetScene() const { return *scene_; }
  World& GetWorld() const;

  SceneObject* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
  SceneObject& CreateChild(std::string name);

  // Adds a component. If the object is active in the hierarchy, a behaviour's creation step
  // (and enable step) runs before this returns, unless the world is building a batch.
  template <class T, class... Args>
  T& Add(Args&&... args);

  template <class T>
  T* Get() const;
  template <class T>
  std::vector<T*> GetAll() const;
  // Self first, then descendants depth first in child order.
  template <class T>
  T* GetInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetAllInChildren(bool includeInactive = false) const;
  // The same components in the same order, handed to `each` without gathering them first.
  template <class T, class F>
  void ForEachInChildren(F&& each, bool includeInactive = false) const;
  // Self first, then ancestors.
  template <class T>
  T* GetInParents(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  bool BeingDestroyed() const { return destroying_; }
  // Grows whenever an object below this one is destroyed or moved out from under it, so a
  // pointer to a descendant found while it read the same is still good.
  std::uint32_t LosesBelow() const { return losesBelow_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class World;
  friend class Behaviour;
  SceneObject(Scene& scene, std::string name);

  void AttachComponent(std::unique_ptr<Component> component);
  // The list that owns this object: the parent's children or the scene's roots.
  std::vector<std::unique_ptr<SceneObject>>& Siblings();
  void RefreshActiveInHierarchy(bool parentActive);
  // This object leaves its ancestors: each of them counts a loss below.
  void TellAncestorsOfLoss();
  // Stops as soon as visit returns false; returns false then.
  template <class F>
  bool VisitDepthFirst(bool includeInactive, F& visit) const;

  std::string name_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  std::uint32_t losesBelow_ = 0;
  Scene* scene_;
  SceneObject* parent_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

inline detail::Life* LifeOf(const Transform& transform) { return transform.Owner().LifeBlock(); }

// Something attached to a scene object. Constructed only through SceneObject::Add, so the
// constructor may already use Owner().
class Component : public Object {
 public:
  Component();
  ~Component() override;

  SceneObject& Owner() const { return *object_; }
  Transform& GetTransform() const { return object_->GetTransform(); }
  World& GetWorld() const { return object_->GetWorld(); }
  template <class T>
  T* Get() const {
    return object_->Get<T>();
  }

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* object_;
  bool destroying_ = false;
};

// A component with a lifecycle: the world calls it at the points below.
class Behaviour : public Component {
 public:
  Behaviour();
  ~Behaviour() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return enabled_ && Owner().ActiveInHierarchy(); }

  // Starts a routine owned by this behaviour; its first step runs inside this call. Refused
  // (logged, empty handle) while the object is inactive.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle) { handle.Stop(); }
  void StopAllRoutines();

  bool HasCreated() const { return created_; }
  bool HasHadFirstFrame() const { return firstFrameDone_; }

 protected:
  // Lifecycle, in the order the world calls them.
  virtual void OnCreated() {}        // once: added to an active object, or its first activation
  virtual void OnEnabled() {}        // each time it becomes active and enabled
  virtual void OnDisabled() {}       // each time it stops being active and enabled
  virtual void OnFirstFrame() {}     // once, before its first OnFrame
  // OnFrame, OnAfterFrame and OnPhysicsStep: see the private section.
  virtual void OnTriggerContact(Collider& /*other*/) {}  // a trigger contact began
  virtual void OnDestroyed() {}      // being destroyed (if it was ever created)
  virtual void OnQuit() {}           // the application is quitting; destructions follow

 private:
  // The per-frame hooks. Left as they are here, they say so the first time they run and are
  // not called again: most behaviours override one hook or none, and thousands of empty calls
  // a frame add up. Override them (at any access); they are private here so that an override
  // cannot call them, which would switch the override off for good.
  virtual void OnFrame();        // each frame
  virtual void OnAfterFrame();   // each frame, after every OnFrame and routine
  virtual void OnPhysicsStep();  // each fixed physics step

  friend class World;
  friend class SceneObject;
  friend class PhysicsBridge;

  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // between OnEnabled and OnDisabled
  bool firstFrameDone_ = false;
  bool quitTold_ = false;
  void Quiet(unsigned char hook);
  unsigned char quietHooks_ = 0;  // hooks found to be the empty ones above (World::kCalls bits)
  int routineCount_ = 0;
  std::size_t registryIndex_ = static_cast<std::size_t>(-1);
  friend class RoutineScheduler;
};

// A set of root objects. Several scenes may be loaded at once; one is active and new objects go
// there unless a parent says otherwise.
class Scene final : public Object {
 public:
  ~Scene() override;
  const std::string& Name() const { return name_; }
  World& GetWorld() const { return *world_; }

  SceneObject& CreateObject(std::string name);
  std::vector<SceneObject*> Roots() const;
  std::size_t RootCount() const { return roots_.size(); }

 private:
  friend class World;
  friend class SceneObject;
  friend class Transform;
  Scene(World& world, std::string name) : name_(std::move(name)), world_(&world) {}

  std::string name_;
  World* world_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

// ---- templates ----

namespace detail {
// The scene object that the component being constructed belongs to.
inline thread_local SceneObject* constructingOwner = nullptr;
}  // namespace detail

template <class T, class... Args>
T& SceneObject::Add(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "only components can be added");
  SceneObject* previous = detail::constructingOwner;
  detail::constructingOwner = this;
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  detail::constructingOwner = previous;
  T& ref = *component;
  AttachComponent(std::move(component));
  return ref;
}

template <class T>
T* SceneObject::Get() const {
  for (const auto& component : components_) {
    if (component->destroying_) continue;
    if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetAll() const {
  std::vector<T*> out;
  for (const auto& component : components_) {
    if (component->destroying_) continue;
    if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
  }
  return out;
}

template <class F>
bool SceneObject::VisitDepthFirst(bool includeInactive, F& visit) const {
  if (!includeInactive && !activeInHierarchy_) return true;
  if (!visit(*this)) return false;
  for (const auto& child : children_)
    if (!child->VisitDepthFirst(includeInactive, visit)) return false;
  return true;
}

template <class T>
T* SceneObject::GetInChildren(bool includeInactive) const {
  T* found = nullptr;
  auto visit = [&](const SceneObject& o) {
    found = o.Get<T>();
    return found == nullptr;
  };
  VisitDepthFirst(includeInactive, visit);
  return found;
}

template <class T>
std::vector<T*> SceneObject::GetAllInChildren(bool includeInactive) const {
  std::vector<T*> out;
  ForEachInChildren<T>([&](T& found) { out.push_back(&found); }, includeInactive);
  return out;
}

template <class T, class F>
void SceneObject::ForEachInChildren(F&& each, bool includeInactive) const {
  auto visit = [&](const SceneObject& o) {
    for (const auto& component : o.components_) {
      if (component->destroying_) continue;
      if (auto* typed = dynamic_cast<T*>(component.get())) each(*typed);
    }
    return true;
  };
  VisitDepthFirst(includeInactive, visit);
}

template <class T>
T* SceneObject::GetInParents(bool includeInactive) const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (T* found = o->Get<T>()) return found;
  }
  return nullptr;
}

}  // namespace host
