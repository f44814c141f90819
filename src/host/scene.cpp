/*
 * Maintains the tree of scene objects, in which each object owns its components and children, and
 * derives world poses from local ones. Touch marks a transform and its descendants stale, and the
 * next read that needs the cached world pose rebuilds it, ancestors first. Activity flows down the
 * tree through RefreshActiveInHierarchy, which reports each change to the world. Ownership lives
 * in the sibling lists, so reparenting moves a unique_ptr from one list to another and then
 * updates parent, scene, pose and activity in that order.
 */
#include "host/scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/log.h"
#include "host/world.h"

namespace host {

namespace {

// An axis with a zero divisor keeps its value, so no infinity or NaN gets into a scale: (2, 3, 4)
// / (2, 0, 1) gives (1, 3, 4).
Vec3 SafeDivide(const Vec3& a, const Vec3& b) {
  auto div = [](float x, float y) { return y == 0 ? x : x / y; };
  return Vec3(div(a.x, b.x), div(a.y, b.y), div(a.z, b.z));
}

}  // namespace

// ---- Transform ----

Transform* Transform::Parent() const {
  return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

// A null parent makes the object a root of the scene it is already in. Without keepWorldPose the
// local values stay, so the object shifts along with its new parent's frame. It joins the end of
// the new sibling list.
void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  SceneObject& self = *owner_;
  SceneObject* newParent = parent ? &parent->Owner() : nullptr;
  if (newParent == self.parent_) return;
  // IsChildOf also counts the transform itself, so parenting to oneself is refused too. A cycle
  // would make the walks up the parents endless.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("cannot parent '" + self.Name() + "' under its own descendant '" +
               newParent->Name() + "'");
    return;
  }
  // Read before the move, because afterwards these would be worked out under the new parent.
  const Vec3 worldPosition = Position();
  const Quat worldRotation = Rotation();
  const Vec3 worldScale = LossyScale();

  // This and Siblings both follow parent_, so they must run while it still names the old parent.
  self.TellAncestorsOfLoss();
  auto& from = self.Siblings();
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &self; });
  // Ownership is taken out before the erase, which would otherwise destroy the object.
  std::unique_ptr<SceneObject> owned = std::move(*it);
  from.erase(it);

  Scene& newScene = newParent ? *newParent->scene_ : *self.scene_;
  auto& to = newParent ? newParent->children_ : newScene.roots_;
  to.push_back(std::move(owned));
  self.parent_ = newParent;
  Touch();
  if (&newScene != self.scene_) {
    // Every object holds its own scene pointer, so the whole subtree has to be updated. The lambda
    // receives itself as `me` in order to recurse.
    auto moveScene = [&newScene](auto& me, SceneObject& o) -> void {
      o.scene_ = &newScene;
      for (auto& child : o.children_) me(me, *child);
    };
    moveScene(moveScene, self);
  }

  if (keepWorldPose) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    // A world scale of 6 under a parent scaled by 2 is stored as 3. The division is per axis, so a
    // rotated parent with uneven scale can still change the visible shape.
    Assign(localScale_, parent ? SafeDivide(worldScale, parent->LossyScale()) : worldScale);
  }
  // Roots count as having an active parent.
  self.RefreshActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
}

int Transform::ChildCount() const { return static_cast<int>(owner_->children_.size()); }

Transform& Transform::Child(int index) const {
  // at() throws for a bad index; a negative one becomes huge in the cast and throws as well.
  return owner_->children_.at(static_cast<std::size_t>(index))->transform_;
}

int Transform::SiblingIndex() const {
  SceneObject& self = *owner_;
  auto& list = self.Siblings();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &self) return static_cast<int>(i);
  return -1;
}

void Transform::SetSiblingIndex(int index) {
  SceneObject& self = *owner_;
  auto& list = self.Siblings();
  int from = SiblingIndex();
  int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from < 0 || from == to) return;
  // `to` is the position in the finished list: moving A to 2 in A B C D leaves B C D after the
  // erase and B C A D after the insert.
  auto owned = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(owned));
}

Transform& Transform::Root() {
  Transform* t = this;
  while (Transform* p = t->Parent()) t = p;
  return *t;
}

// Starts at this object itself, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const SceneObject* o = owner_; o; o = o->parent_)
    if (&o->transform_ == &ancestor) return true;
  return false;
}

// Searches direct children only and returns the first match in sibling order.
Transform* Transform::FindChild(std::string_view name) const {
  for (auto& child : owner_->children_)
    if (child->Name() == name) return &child->transform_;
  return nullptr;
}

Mat4 Transform::LocalMatrix() const {
  // Built as translation * rotation * scale, so a point is scaled first, then rotated, then moved.
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

void Transform::Touch() {
  // A stale subtree is wholly stale already and counted a change when it went stale, so moving
  // a part every frame costs nothing below it until someone reads there.
  if (stale_) return;
  stale_ = true;
  // Counts changes from fresh to stale, not edits: two moves with no refresh in between add one.
  ++version_;
  for (auto& child : owner_->children_) child->transform_.Touch();
}

void Transform::RefreshWorld() const {
  if (!stale_) return;
  // Fresh only after the parent is, so a stale transform's descendants are always stale too.
  if (const Transform* p = Parent()) p->RefreshWorld();
  // Same products in the same order as walking the parents each time, so results keep their bits.
  Mat4 m = LocalMatrix();
  Quat q = localRotation_;
  Vec3 s = localScale_;
  for (const Transform* p = Parent(); p; p = p->Parent()) {
    m = p->LocalMatrix() * m;
    q = p->localRotation_ * q;
    // Multiplied per axis without regard to rotation, so this cannot express the skew that the
    // matrix may hold.
    s *= p->localScale_;
  }
  world_ = m;
  worldRotation_ = q;
  worldScale_ = s;
  stale_ = false;
}

Mat4 Transform::LocalToWorld() const {
  RefreshWorld();
  return world_;
}

// Inverted anew on each call, so keep the result when converting many points. A zero scale
// anywhere up the chain leaves the matrix without an inverse.
Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

// Refreshes only the parent's cache, and a root reads its local position directly, so this
// transform may still be stale afterwards.
Vec3 Transform::Position() const {
  const Transform* p = Parent();
  if (!p) return localPosition_;
  return Vec3(p->LocalToWorld() * Vec4(localPosition_, 1.0f));
}

void Transform::SetPosition(const Vec3& position) {
  const Transform* p = Parent();
  Assign(localPosition_, p ? Vec3(p->WorldToLocal() * Vec4(position, 1.0f)) : position);
}

Quat Transform::Rotation() const {
  RefreshWorld();
  return worldRotation_;
}

void Transform::SetRotation(const Quat& rotation) {
  const Transform* p = Parent();
  // World rotation is parent * local, so the local one is inverse(parent) * world. Normalizing
  // keeps rounding errors from building up.
  Assign(localRotation_, glm::normalize(p ? glm::inverse(p->Rotation()) * rotation : rotation));
}

void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

Vec3 Transform::LossyScale() const {
  RefreshWorld();
  return worldScale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(WorldToLocal() * Vec4(world, 1.0f));
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 direction = target - Position();
  // A target within about 1e-6 units gives no usable direction, so the rotation stays as it is.
  if (glm::dot(direction, direction) < 1e-12f) return;
  SetRotation(LookRotation(direction, up));
}

void Transform::Rotate(const Vec3& eulerDegrees) {
  // Multiplying on the right turns the object about its own axes, not its parent's.
  SetLocalRotation(localRotation_ * EulerDegrees(eulerDegrees.x, eulerDegrees.y, eulerDegrees.z));
}

// ---- SceneObject ----

SceneObject::SceneObject(Scene& scene, std::string name)
    : name_(std::move(name)), scene_(&scene), transform_(this) {}

void SceneObject::TellAncestorsOfLoss() {
  for (SceneObject* above = parent_; above; above = above->parent_) ++above->losesBelow_;
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::Siblings() {
  return parent_ ? parent_->children_ : scene_->roots_;
}

SceneObject::~SceneObject() {
  MarkDead();
  // Components first: their destructors may still look at the object's children.
  components_.clear();
  children_.clear();
}

World& SceneObject::GetWorld() const { return scene_->GetWorld(); }

void SceneObject::SetLayerRecursively(int layer) {
  layer_ = layer;
  for (auto& child : children_) child->SetLayerRecursively(layer);
}

// Under an inactive parent only the object's own flag changes; it takes effect once the parent
// becomes active.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // Descendants depend on this object only through this value, so if it is unchanged the subtree
  // below is already right.
  if (now == activeInHierarchy_) return;
  // Set before the world is told, so callbacks see the new state.
  activeInHierarchy_ = now;
  World& world = GetWorld();
  if (now)
    world.ObjectActivated(*this);
  else
    world.ObjectDeactivated(*this);
  // Callbacks may change the children; walk by index and re-read the parent's state.
  for (std::size_t i = 0; i < children_.size(); ++i)
    children_[i]->RefreshActiveInHierarchy(activeInHierarchy_);
}

SceneObject& SceneObject::CreateChild(std::string name) {
  return GetWorld().CreateObject(std::move(name), &transform_);
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  // The reference stays good after the move, since only the owning pointer changes hands.
  Component& added = *component;
  components_.push_back(std::move(component));
  if (auto* behaviour = dynamic_cast<Behaviour*>(&added)) {
    World& world = GetWorld();
    world.Register(*behaviour);
    // On an inactive object the behaviour is only registered here, not activated.
    if (activeInHierarchy_ && !destroying_) world.Activate(*behaviour);
  }
}

// ---- Component and Behaviour ----

Component::Component() : object_(detail::constructingOwner) {
  // Aborts at once, because later code reaches the owner without checking for null.
  if (!object_) {
    std::fprintf(stderr, "fatal: components are made with SceneObject::Add\n");
    std::abort();
  }
}

Component::~Component() = default;

Behaviour::Behaviour() = default;

Behaviour::~Behaviour() {
  // Normally the world has already unregistered and stopped us; this covers teardown paths.
  World& world = GetWorld();
  // Routine states hold a plain pointer to this behaviour, so they must be stopped before it goes
  // away.
  if (routineCount_ > 0) world.Routines().StopAllOf(this);
  world.Unregister(*this);
}

// Reaching a default body marks the hook as having nothing to do, and the world then refreshes
// what it calls. An override that calls the base version sets the same mark on itself.
void Behaviour::OnFrame() { Quiet(World::kCallsFrame); }
void Behaviour::OnAfterFrame() { Quiet(World::kCallsAfterFrame); }
void Behaviour::OnPhysicsStep() { Quiet(World::kCallsPhysicsStep); }

void Behaviour::Quiet(unsigned char hook) {
  quietHooks_ |= hook;
  GetWorld().RefreshCalls(*this);
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before creation, or on an inactive object, only the flag is stored and no callback runs.
  if (!created_ || !Owner().ActiveInHierarchy()) return;
  if (enabled) {
    GetWorld().Activate(*this);
  } else if (live_) {
    // Cleared before OnDisabled runs, so the callback already finds the behaviour out of service.
    // The check on live_ above keeps OnDisabled from running for a behaviour that is not live.
    live_ = false;
    GetWorld().RefreshCalls(*this);
    OnDisabled();
  }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (!Owner().ActiveInHierarchy() || !IsAlive()) {
    Log::Error("a routine cannot start on '" + Owner().Name() + "': the object is inactive");
    // The refused routine is destroyed with its parameter, without having run a step.
    return {};
  }
  return GetWorld().Routines().Start(this, std::move(routine));
}

void Behaviour::StopAllRoutines() { GetWorld().Routines().StopAllOf(this); }

// ---- Scene ----

Scene::~Scene() { roots_.clear(); }

SceneObject& Scene::CreateObject(std::string name) {
  roots_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
  return *roots_.back();
}

// Returns a separate list without objects under destruction, so the caller may change the tree
// while walking it. The pointers do not own their objects.
std::vector<SceneObject*> Scene::Roots() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (const auto& root : roots_)
    if (!root->destroying_) out.push_back(root.get());
  return out;
}

}  // namespace host
