#pragma once

// Rigid bodies, colliders, layers, ray casts, overlaps and trigger contacts. The solver lives
// behind this header; nothing here names its types.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/math.h"
#include "host/scene.h"
#include "host/world.h"

namespace host {

class Physics;
class RigidBody;

// ---- layers ----

// Collision layer names, one table per world. Layer 0 is "Default"; an object's layer is its
// SceneObject::Layer().
class Layers {
 public:
  static constexpr int kCount = 32;

  // Index of `name`, registering it if new. -1 (logged) for an empty name or a full table.
  static int Register(World& world, std::string_view name);
  static int IndexOf(World& world, std::string_view name);  // -1 when unknown
  static std::string NameOf(World& world, int layer);       // empty when unused or out of range
};

struct LayerMask {
  std::uint32_t bits = 0;

  static constexpr LayerMask All() { return {0xffffffffu}; }
  static constexpr LayerMask None() { return {0}; }
  static constexpr LayerMask Of(int layer) {
    return {layer >= 0 && layer < Layers::kCount ? 1u << layer : 0u};
  }
  // Unknown names are logged and left out, so a typo shows instead of hitting everything.
  static LayerMask FromNames(World& world, std::initializer_list<std::string_view> names);

  // Layers outside 0..31 are in no mask.
  constexpr bool Contains(int layer) const { return (bits & Of(layer).bits) != 0; }
  constexpr LayerMask operator|(LayerMask other) const { return {bits | other.bits}; }
  constexpr LayerMask operator&(LayerMask other) const { return {bits & other.bits}; }
  constexpr LayerMask operator~() const { return {~bits}; }
  friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

// Whether a query sees trigger colliders.
enum class QueryTriggers { Ignore, Collide };

// Axis-aligned box in world space.
struct AxisBox {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};

  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return max - min; }
  Vec3 Extents() const { return (max - min) * 0.5f; }
  bool Contains(const Vec3& point) const {
    return glm::all(glm::greaterThanEqual(point, min)) && glm::all(glm::lessThanEqual(point, max));
  }
};

// ---- colliders ----

// What a collider's solid looks like, in its object's local space (before scale).
struct ColliderShape {
  struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
  };
  enum class Kind { Box, Sphere, Capsule, Mesh };

  Kind kind = Kind::Box;
  Vec3 size{1, 1, 1};   // box
  float radius = 0.5f;  // sphere, capsule
  float height = 2.0f;  // capsule, end to end along Y
  std::shared_ptr<const Mesh> mesh;
};

// A solid or trigger volume on a scene object. Without a rigid body on the same object it is
// static: it follows its object's world pose and scale before each step and each query. A
// disabled collider, or one on an inactive object, takes no part in anything.
class Collider : public Behaviour {
 public:
  ~Collider() override;

  // A trigger reports contacts but pushes nothing.
  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

  // Offset of the shape from the object's origin, in local space.
  Vec3 Center() const { return center_; }
  void SetCenter(const Vec3& center);

  // World-space box around the shape as it stands now.
  AxisBox WorldBounds() const;
  virtual AxisBox LocalBounds() const = 0;

  // The live rigid body this collider is part of, if any.
  RigidBody* Body() const;

  virtual ColliderShape Shape() const = 0;

 protected:
  Collider() = default;
  void OnEnabled() override;
  void OnDisabled() override;
  // Shape parameters changed: the solid is rebuilt before the next step or query.
  void ShapeChanged();

 private:
  friend class Physics;
  void Leave();

  Physics* physics_ = nullptr;  // set while taking part
  bool isTrigger_ = false;
  Vec3 center_{0, 0, 0};
};

class BoxCollider final : public Collider {
 public:
  Vec3 Size() const { return size_; }
  void SetSize(const Vec3& size);  // negative sizes are refused (logged)
  AxisBox LocalBounds() const override;
  ColliderShape Shape() const override;

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);  // negative radii are refused (logged)
  AxisBox LocalBounds() const override;
  ColliderShape Shape() const override;

 private:
  float radius_ = 0.5f;
};

// Upright along the object's Y axis; the height runs end to end, caps included.
class CapsuleCollider final : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);
  AxisBox LocalBounds() const override;
  ColliderShape Shape() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

// A static triangle mesh in local space (ground, walls). Never part of a moving body.
class MeshCollider final : public Collider {
 public:
  // Returns false (logged, naming the object) and keeps the old mesh when an index is out of
  // range or the index count is not a multiple of three.
  bool SetMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
  std::size_t TriangleCount() const { return mesh_ ? mesh_->indices.size() / 3 : 0; }
  AxisBox LocalBounds() const override;
  ColliderShape Shape() const override;

 private:
  std::shared_ptr<const ColliderShape::Mesh> mesh_;
};

// ---- rigid body ----

struct AxisLock {
  bool x = false, y = false, z = false;
  friend bool operator==(const AxisLock&, const AxisLock&) = default;
};

// Makes its object move under the solver. The colliders on the same object (not on children)
// form its solid. After each step the object's transform gets the body's pose; a pose set by
// code (a teleport, a tween) is taken over before the next step.
class RigidBody final : public Behaviour {
 public:
  ~RigidBody() override;

  // Metres and radians per second. Setting acts on the body at once and wakes it.
  Vec3 Velocity() const;
  void SetVelocity(const Vec3& velocity);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& velocity);  // frozen axes stay at zero

  float Mass() const { return mass_; }
  void SetMass(float mass);  // must be above zero; refused (logged) otherwise

  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);

  // Kinematic: moved only by its transform, pushes dynamic bodies, is pushed by nothing.
  bool IsKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);

  AxisLock FrozenRotation() const { return frozenRotation_; }
  void SetFrozenRotation(AxisLock frozen);

  // Share of the speed lost per second, 0..1 (clamped).
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float SpinDrag() const { return spinDrag_; }
  void SetSpinDrag(float drag);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class Physics;
  void Leave();
  void SettingsChanged(bool rebuild);

  Physics* physics_ = nullptr;
  // Velocities while the body is not in the solver (and carried over when it is rebuilt).
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
  float mass_ = 1.0f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  AxisLock frozenRotation_;
  float drag_ = 0.0f;
  float spinDrag_ = 0.05f;
};

// ---- the system ----

struct RayHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  float distance = 0;
  // Valid until something is destroyed; keep a Ref<Collider> to hold on to it.
  Collider* collider = nullptr;
};

// The physics of one world. Steps once per fixed physics step, right after the behaviours'
// physics step, then tells behaviours of trigger contacts that began.
class Physics final : public FrameSystem {
 public:
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

  // The world's physics, made on first use.
  static Physics& Of(World& world);

  Physics();  // worlds make theirs through Of
  ~Physics() override;

  Vec3 Gravity() const;
  void SetGravity(const Vec3& gravity);

  // Everything collides with everything unless switched off here (both ways at once).
  void SetLayersCollide(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;

  // Nearest collider along the ray; one the ray starts inside is not hit. A zero direction
  // finds nothing.
  std::optional<RayHit> Raycast(const Vec3& origin, const Vec3& direction,
                                float maxDistance = kUnlimited, LayerMask mask = LayerMask::All(),
                                QueryTriggers triggers = QueryTriggers::Ignore);
  // Every collider along the ray, nearest first, one hit each.
  std::vector<RayHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                 float maxDistance = kUnlimited, LayerMask mask = LayerMask::All(),
                                 QueryTriggers triggers = QueryTriggers::Ignore);
  // Colliders touching the capsule between the two cap centres, in creation order.
  std::vector<Collider*> OverlapCapsule(const Vec3& point0, const Vec3& point1, float radius,
                                        LayerMask mask = LayerMask::All(),
                                        QueryTriggers triggers = QueryTriggers::Collide);
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                       LayerMask mask = LayerMask::All(),
                                       QueryTriggers triggers = QueryTriggers::Collide);

  void PhysicsStep(World& world, float step) override;

  // Colliders taking part now (for tools and tests).
  std::size_t ColliderCount() const;

 private:
  friend class Collider;
  friend class RigidBody;
  struct Impl;

  void Join(Collider& collider);
  void Leave(Collider& collider);
  void Join(RigidBody& body);
  void Leave(RigidBody& body);
  void Rebuild(SceneObject& object);  // shape or body settings changed
  void BodySettingsChanged(RigidBody& body);
  void WriteVelocities(RigidBody& body);
  bool ReadVelocities(const RigidBody& body, Vec3& linear, Vec3& angular) const;
  RigidBody* BodyOf(const SceneObject& object) const;

  std::unique_ptr<Impl> impl_;
};

}  // namespace host
