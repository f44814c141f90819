/*
 * Collider and rigid body settings are kept here in plain fields, and a component takes part in
 * physics only while its physics_ pointer is set. Enabling joins it to the world's Physics system;
 * disabling or destroying it leaves again. Setters check their input, store it and then notify
 * Physics, either to mark the object for a rebuild or to push a setting into the live body. While
 * the component is out, the same setters just store, and the next build reads the fields. Body
 * velocities are held twice: the solver's values win while they can be read, and the fields serve
 * otherwise.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "host/log.h"
#include "host/physics.h"

namespace host {

namespace {

// Stops at the decimal point, so zeros of the whole part survive: 10 becomes "10.000000", then
// "10." and finally "10", while 1.5 becomes "1.5".
std::string Describe(float value) {
  std::string text = std::to_string(value);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Refuses a negative or non-finite dimension, naming the object and the setting.
bool CheckDimension(const Component& component, const char* what, float value) {
  if (std::isfinite(value) && value >= 0) return true;
  Log::Error(std::string(what) + " of the collider on '" + component.Owner().Name() +
             "' must be zero or more, got " + Describe(value) + "; kept the old one");
  return false;
}

AxisBox Around(const Vec3& center, const Vec3& extents) {
  return {center - extents, center + extents};
}

}  // namespace

// ---- Collider ----

Collider::~Collider() { Leave(); }

void Collider::OnEnabled() { Physics::Of(GetWorld()).Join(*this); }

void Collider::OnDisabled() { Leave(); }

// The pointer is cleared before the call, so a second Leave, such as the destructor's after
// OnDisabled, does nothing.
void Collider::Leave() {
  if (!physics_) return;
  Physics* physics = physics_;
  physics_ = nullptr;
  physics->Leave(*this);
}

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vec3& center) {
  if (center_ == center) return;
  center_ = center;
  ShapeChanged();
}

// Just marks the object's group as dirty. The solver keeps the old shape until the next sync, so
// several changes in a row cost one rebuild.
void Collider::ShapeChanged() {
  if (physics_) physics_->Rebuild(Owner());
}

RigidBody* Collider::Body() const { return physics_ ? physics_->BodyOf(Owner()) : nullptr; }

// A rotated box is not axis-aligned any more, so its eight corners are transformed and boxed anew.
// The bits of `corner` pick the sides: 5 is binary 101 and takes max.x, min.y and max.z. The
// result starts inside out so that the first corner sets both ends.
AxisBox Collider::WorldBounds() const {
  const AxisBox local = LocalBounds();
  const Mat4 toWorld = GetTransform().LocalToWorld();
  AxisBox out{Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                 (corner & 4) ? local.max.z : local.min.z);
    const Vec3 world(toWorld * Vec4(p, 1.0f));
    out.min = glm::min(out.min, world);
    out.max = glm::max(out.max, world);
  }
  return out;
}

// ---- shapes ----

void BoxCollider::SetSize(const Vec3& size) {
  // One bad axis refuses the whole size, so a size is never half applied.
  if (!CheckDimension(*this, "size.x", size.x) || !CheckDimension(*this, "size.y", size.y) ||
      !CheckDimension(*this, "size.z", size.z) || size == size_)
    return;
  size_ = size;
  ShapeChanged();
}

AxisBox BoxCollider::LocalBounds() const { return Around(Center(), size_ * 0.5f); }

ColliderShape BoxCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Box;
  shape.size = size_;
  return shape;
}

void SphereCollider::SetRadius(float radius) {
  if (!CheckDimension(*this, "radius", radius) || radius == radius_) return;
  radius_ = radius;
  ShapeChanged();
}

AxisBox SphereCollider::LocalBounds() const { return Around(Center(), Vec3(radius_)); }

ColliderShape SphereCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Sphere;
  shape.radius = radius_;
  return shape;
}

void CapsuleCollider::SetRadius(float radius) {
  if (!CheckDimension(*this, "radius", radius) || radius == radius_) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!CheckDimension(*this, "height", height) || height == height_) return;
  height_ = height;
  ShapeChanged();
}

AxisBox CapsuleCollider::LocalBounds() const {
  // The height includes the round caps and cannot be less than the sphere they form: height 1 with
  // radius 0.8 gives a half height of 0.8, not 0.5.
  const float halfHeight = std::max(height_ * 0.5f, radius_);
  return Around(Center(), Vec3(radius_, halfHeight, radius_));
}

ColliderShape CapsuleCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Capsule;
  shape.radius = radius_;
  shape.height = height_;
  return shape;
}

// Everything is checked before anything is stored, so a refused mesh leaves the old one working.
// An empty index list passes and gives a collider with nothing to hit.
bool MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
  const std::string where = "mesh collider on '" + Owner().Name() + "': ";
  if (indices.size() % 3 != 0) {
    Log::Error(where + std::to_string(indices.size()) +
               " indices do not make whole triangles; kept the old mesh");
    return false;
  }
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= vertices.size()) {
      Log::Error(where + "index " + std::to_string(i) + " is " + std::to_string(indices[i]) +
                 " but there are only " + std::to_string(vertices.size()) +
                 " vertices; kept the old mesh");
      return false;
    }
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (!IsFinite(vertices[i])) {
      Log::Error(where + "vertex " + std::to_string(i) +
                 " is not a finite point; kept the old mesh");
      return false;
    }
  }
  // A new mesh object is made instead of editing the old one: the solver may still be reading the
  // old arrays, and it recognises a changed mesh by the changed pointer.
  auto mesh = std::make_shared<ColliderShape::Mesh>();
  mesh->vertices = std::move(vertices);
  mesh->indices = std::move(indices);
  mesh_ = std::move(mesh);
  ShapeChanged();
  return true;
}

AxisBox MeshCollider::LocalBounds() const {
  if (!mesh_ || mesh_->indices.empty()) return Around(Center(), Vec3(0));
  AxisBox out{Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
  // Goes through the indices, so vertices that no triangle uses do not stretch the box.
  for (std::uint32_t index : mesh_->indices) {
    out.min = glm::min(out.min, mesh_->vertices[index]);
    out.max = glm::max(out.max, mesh_->vertices[index]);
  }
  return {out.min + Center(), out.max + Center()};
}

ColliderShape MeshCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Mesh;
  shape.mesh = mesh_;
  return shape;
}

// ---- RigidBody ----

RigidBody::~RigidBody() { Leave(); }

void RigidBody::OnEnabled() { Physics::Of(GetWorld()).Join(*this); }

void RigidBody::OnDisabled() { Leave(); }

void RigidBody::Leave() {
  if (!physics_) return;
  Physics* physics = physics_;
  physics_ = nullptr;
  physics->Leave(*this);
}

// Falls back to the stored value while the body is out of physics or not built yet.
Vec3 RigidBody::Velocity() const {
  Vec3 linear, angular;
  if (physics_ && physics_->ReadVelocities(*this, linear, angular)) return linear;
  return velocity_;
}

Vec3 RigidBody::AngularVelocity() const {
  Vec3 linear, angular;
  if (physics_ && physics_->ReadVelocities(*this, linear, angular)) return angular;
  return angularVelocity_;
}

void RigidBody::SetVelocity(const Vec3& velocity) {
  velocity_ = velocity;
  // WriteVelocities sends both velocities, so the current spin is fetched first; otherwise a stale
  // stored spin would overwrite the solver's.
  angularVelocity_ = AngularVelocity();
  if (physics_) physics_->WriteVelocities(*this);
}

void RigidBody::SetAngularVelocity(const Vec3& velocity) {
  velocity_ = Velocity();
  angularVelocity_ = Vec3(frozenRotation_.x ? 0 : velocity.x, frozenRotation_.y ? 0 : velocity.y,
                          frozenRotation_.z ? 0 : velocity.z);
  if (physics_) physics_->WriteVelocities(*this);
}

void RigidBody::SetMass(float mass) {
  // Written as a negated test so that NaN is refused along with zero and negative masses.
  if (!(std::isfinite(mass) && mass > 0)) {
    Log::Error("mass of the rigid body on '" + Owner().Name() + "' must be above zero, got " +
               Describe(mass) + "; kept " + Describe(mass_));
    return;
  }
  if (mass == mass_) return;
  mass_ = mass;
  // Mass and inertia are fixed when the solver body is constructed, hence the rebuild.
  SettingsChanged(true);
}

void RigidBody::SetUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  SettingsChanged(false);
}

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  SettingsChanged(true);
}

void RigidBody::SetFrozenRotation(AxisLock frozen) {
  if (frozen == frozenRotation_) return;
  frozenRotation_ = frozen;
  SettingsChanged(false);
}

void RigidBody::SetDrag(float drag) {
  // NaN and infinity become 0 before the clamp, which would let NaN through; 1.5 becomes 1.
  drag_ = std::clamp(std::isfinite(drag) ? drag : 0.0f, 0.0f, 1.0f);
  SettingsChanged(false);
}

void RigidBody::SetSpinDrag(float drag) {
  spinDrag_ = std::clamp(std::isfinite(drag) ? drag : 0.0f, 0.0f, 1.0f);
  SettingsChanged(false);
}

// `rebuild` is for settings that the solver body is constructed from; the rest are applied to the
// live body at once.
void RigidBody::SettingsChanged(bool rebuild) {
  if (!physics_) return;
  if (rebuild)
    physics_->Rebuild(Owner());
  else
    physics_->BodySettingsChanged(*this);
}

}  // namespace host
