/*
 * Scene objects are mirrored into a Bullet world, which is stepped and queried, and the results go
 * back to the scene. Colliders and bodies that join are gathered into one Group per scene object,
 * and a change just marks the group as dirty. Sync then rebuilds dirty groups and moves those
 * whose transform changed; it runs before every step and query, so these see the current scene. A
 * step syncs, simulates, writes the poses of dynamic bodies back, syncs again for what they
 * carried, and finally reports new trigger contacts. Bullet holds raw pointers to parts, groups
 * and shapes, so a group is torn down before any of its members go.
 */
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "host/log.h"
#include "host/physics.h"

namespace host {

// Lets the physics system tell behaviours of contacts.
class PhysicsBridge {
 public:
  static bool IsLive(const Behaviour& behaviour) { return behaviour.live_; }
  static void TellContact(Behaviour& behaviour, Collider& other) {
    behaviour.OnTriggerContact(other);
  }
};

namespace {

// What a solver object's user pointer stands for.
constexpr int kPartTag = 1;
// Stored as the user index, it tells which type the user pointer is cast to: Part for kPartTag,
// Group for this one. An object with neither tag, such as the probe in Overlap, is accepted by no
// query and counts as layer 0.
constexpr int kBodyTag = 2;

// Rays longer than this meet float trouble in the broadphase and hit nothing useful anyway.
constexpr float kFarthestRay = 1e5f;
// Colliders may have a size of zero, so BuildShape raises dimensions to at least this.
constexpr float kSmallestDimension = 5e-4f;
constexpr float kDefaultMargin = 0.04f;

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
// The component order differs: Bullet takes x, y, z, w, while this constructor takes w first.
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform Pose(const Vec3& position, const Quat& rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}
// Multiplied on the right of an object's pose, so the offset turns with the object.
btTransform Offset(const Vec3& offset) {
  return btTransform(btQuaternion::getIdentity(), ToBt(offset));
}

// Contacts whose normal has less than this upwards (or downwards) part are walls: steeper than
// about 45 degrees, more than any ground a body is meant to stand on.
constexpr float kWallNormalUp = 0.7f;

// Called for every contact point of a dynamic body or a mesh collider, each step it is found.
// Smooths contacts on the shared edges of a mesh's triangles, so that bodies sliding or landing
// on ground made of many triangles are not kicked sideways by edges inside a flat surface (the
// solver always puts the mesh second in a convex-against-mesh contact). And walls hold nothing
// by friction: a body driven into one at a slant slides along it instead of sticking, while
// floors keep braking it.
bool OnContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                    const btCollisionObjectWrapper* second, int secondPart, int secondIndex) {
  btAdjustInternalEdgeContacts(point, second, first, secondPart, secondIndex);  // meshes only
  // A normal with y = 0.6, a slope of about 53 degrees, loses its friction; one with y = 0.8,
  // about 37 degrees, keeps it. The absolute value treats normals pointing down the same way.
  if (std::fabs(point.m_normalWorldOnB.y()) < kWallNormalUp) point.m_combinedFriction = 0;
  return false;
}

float MaxOf(const Vec3& v) { return std::max({v.x, v.y, v.z}); }

// One collider taking part.
struct Part {
  Collider* collider = nullptr;
  std::uint64_t id = 0;
  // Copied from the collider by BuildShape, so after a change it holds the old value until the
  // rebuild.
  bool trigger = false;
  bool mesh = false;
  // Keeps the message to one per part, since Build may run many times.
  bool warnedMeshOnBody = false;
  Vec3 offset{0, 0, 0};  // centre at the current scale
  // The order of the members from here on matters, because they are destroyed in reverse: the
  // object goes before its shape, the scaled shape before meshShape, meshShape before meshArray,
  // and that before the data it reads.
  std::shared_ptr<const ColliderShape::Mesh> meshData;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btBvhTriangleMeshShape> meshShape;
  std::unique_ptr<btTriangleInfoMap> meshEdges;
  std::unique_ptr<btCollisionShape> shape;    // null when there is nothing to collide with
  std::unique_ptr<btCollisionObject> object;  // when not part of a body's compound
  // Place in the body's compound, or -1 when the part is not in one.
  int childIndex = -1;
};

// Everything of one scene object in the solver: its colliders and its body.
struct Group {
  SceneObject* object = nullptr;
  RigidBody* body = nullptr;
  std::vector<std::unique_ptr<Part>> parts;  // in creation order
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> emptyShape;
  // Declared after the compound and the empty shape so that it is destroyed before the shape it
  // points to.
  std::unique_ptr<btRigidBody> rigid;
  // Number of shapes in the compound. At 0 the body uses emptyShape, collides with nothing and is
  // skipped by queries.
  int solidCount = 0;
  // `built` says that the solver holds objects of this group, `dirty` that the next sync must
  // build it. Both can be true: after Rebuild the old objects stay in use until then.
  bool built = false;
  bool dirty = true;
  // The pose and scale the solver has, to notice moves made by code.
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  // The transform's version when the above was taken: unchanged means nothing to look at.
  std::uint64_t seenVersion = 0;
  // Lets DropIfEmpty find the group's slot without a search.
  std::size_t index = 0;  // in Physics::Impl::groups
};

bool IsDynamic(const Group& group) {
  return group.rigid && group.body && !group.body->IsKinematic();
}

// Colliders without a body (group StaticFilter) pair only with proxies that take static ones,
// which are the few dynamic bodies. A moved one is checked against those alone instead of
// against every box in the trees, where crowds of enemies overlap each other for nothing.
class Broadphase final : public btDbvtBroadphase {
 public:
  btBroadphaseProxy* createProxy(const btVector3& min, const btVector3& max, int shapeType,
                                 void* user, int group, int mask, btDispatcher* dispatcher) override {
    btBroadphaseProxy* proxy =
        btDbvtBroadphase::createProxy(min, max, shapeType, user, group, mask, dispatcher);
    // Filter group and mask are fixed when the proxy is made, so membership in partners_ is
    // decided once, here.
    if (TakesStatic(*proxy)) partners_.push_back(static_cast<btDbvtProxy*>(proxy));
    return proxy;
  }
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    // Must come before the base call, which frees the proxy; a pointer left in the list would be
    // read by the next setAabb.
    std::erase(partners_, static_cast<btDbvtProxy*>(proxy));
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
  }
  void setAabb(btBroadphaseProxy* base, const btVector3& min, const btVector3& max,
               btDispatcher* dispatcher) override {
    if (base->m_collisionFilterGroup != btBroadphaseProxy::StaticFilter) {
      btDbvtBroadphase::setAabb(base, min, max, dispatcher);
      return;
    }
    auto* proxy = static_cast<btDbvtProxy*>(base);
    // The tree pairs up a proxy only when its box was refitted or left the fixed set.
    const bool wasFixed = proxy->stage == STAGECOUNT;
    const btDbvtNode* leaf = proxy->leaf;
    // A copy, because the base call may update the leaf's volume in place.
    const btDbvtVolume before = leaf->volume;
    // While this flag is set, the base call refits the proxy but skips its own search through the
    // trees. It is put back at once so that other proxies get the normal search.
    m_deferedcollide = true;
    btDbvtBroadphase::setAabb(base, min, max, dispatcher);
    m_deferedcollide = false;
    // Same leaf and same box mean this call cannot have brought a new overlap.
    if (!wasFixed && proxy->leaf == leaf && !NotEqual(before, proxy->leaf->volume)) return;
    // The pair cache applies the filter masks and returns a pair it already has, so repeated adds
    // are harmless. Pairs that came apart are left to the base class to clean up.
    for (btDbvtProxy* partner : partners_)
      if (partner != proxy && Intersect(proxy->leaf->volume, partner->leaf->volume))
        m_paircache->addOverlappingPair(proxy, partner);
  }

 private:
  static bool TakesStatic(const btBroadphaseProxy& proxy) {
    return proxy.m_collisionFilterGroup != btBroadphaseProxy::StaticFilter &&
           (proxy.m_collisionFilterMask & btBroadphaseProxy::StaticFilter) != 0;
  }
  std::vector<btDbvtProxy*> partners_;
};

}  // namespace

// Owns the Bullet world and the mirror of the scene. A group goes from dirty to built in Build and
// back in TearDown; joining, leaving and setting changes never build anything themselves, they
// leave that to the next Sync.
struct Physics::Impl {
  class Dispatcher : public btCollisionDispatcher {
   public:
    Dispatcher(btCollisionConfiguration* config, const Impl& impl)
        : btCollisionDispatcher(config), impl_(impl) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
      // Asked for pairs while simulating, so a change in the layer table or in an object's layer
      // works without a rebuild. Contact tests do not pass through here, which is why
      // FindTriggerContacts checks the layers itself.
      return btCollisionDispatcher::needsCollision(a, b) &&
             impl_.LayersCollide(impl_.LayerOf(a), impl_.LayerOf(b));
    }

   private:
    const Impl& impl_;
  };

  struct Contact {
    Ref<Collider> a, b;
  };
  using ContactKey = std::pair<std::uint64_t, std::uint64_t>;

  // The configuration, dispatcher, broadphase and solver are handed to the world by pointer, so
  // they are declared before it and outlive it.
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config, *this};
  Broadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  // Held by pointer so that a Group keeps its address while the vector grows or is reordered;
  // byObject and the bodies' user pointers rely on that.
  std::vector<std::unique_ptr<Group>> groups;
  std::unordered_map<const SceneObject*, Group*> byObject;
  // Bit b of collide[a] says whether layers a and b collide. SetLayersCollide writes both
  // directions, so the table stays symmetric.
  std::array<std::uint32_t, Layers::kCount> collide;
  Vec3 gravity{0, -9.81f, 0};
  // Trigger pairs touching at the last step, keyed with the smaller id first.
  std::map<ContactKey, Contact> contacts;
  std::size_t partCount = 0;

  Impl() {
    collide.fill(0xffffffffu);
    // Several contact points from the first touch, so boxes land flat on meshes, not on a corner.
    config.setConvexConvexMultipointIterations();
    world.setGravity(ToBt(gravity));
    // Static colliders get their boxes refreshed when they move, not every step.
    world.setForceUpdateAllAabbs(false);
    // This hook is one global for the whole of Bullet, not one per world; each Impl sets it to the
    // same function.
    gContactAddedCallback = OnContactAdded;
  }

  // Components may outlive the system. Clearing their physics_ makes their later Leave a no-op
  // instead of a call into a destroyed object.
  ~Impl() {
    for (auto& group : groups) {
      TearDown(*group);
      for (auto& part : group->parts) part->collider->physics_ = nullptr;
      if (group->body) group->body->physics_ = nullptr;
    }
    groups.clear();
  }

  // ---- layers ----

  bool LayersCollide(int a, int b) const {
    // A layer out of range collides with everything.
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return true;
    // With collide[2] = 0b011, layer 2 meets layers 0 and 1 but not itself.
    return (collide[a] >> b) & 1u;
  }

  int LayerOf(const btCollisionObject* object) const {
    if (object->getUserIndex() == kPartTag)
      return static_cast<const Part*>(object->getUserPointer())->collider->Owner().Layer();
    if (object->getUserIndex() == kBodyTag)
      return static_cast<const Group*>(object->getUserPointer())->object->Layer();
    return 0;
  }

  // Whether a query with this mask and trigger rule looks at the object.
  bool Accepts(const btCollisionObject* object, LayerMask mask, QueryTriggers triggers) const {
    if (object->getUserIndex() == kPartTag) {
      const Part& part = *static_cast<const Part*>(object->getUserPointer());
      if (part.trigger && triggers == QueryTriggers::Ignore) return false;
      return mask.Contains(part.collider->Owner().Layer());
    }
    if (object->getUserIndex() == kBodyTag) {
      const Group& group = *static_cast<const Group*>(object->getUserPointer());
      return group.solidCount > 0 && mask.Contains(group.object->Layer());
    }
    return false;
  }

  // The collider behind a solver object; `shape` and `child` pick one out of a body's compound.
  Collider* Resolve(const btCollisionObject* object, const btCollisionShape* shape,
                    int child) const {
    if (object->getUserIndex() == kPartTag)
      return static_cast<const Part*>(object->getUserPointer())->collider;
    if (object->getUserIndex() != kBodyTag) return nullptr;
    const Group& group = *static_cast<const Group*>(object->getUserPointer());
    // The shape pointer identifies the part exactly, so it is tried first; the child index serves
    // when the reported shape is not one of the compound's children.
    for (const auto& part : group.parts)
      if (part->childIndex >= 0 && part->shape.get() == shape) return part->collider;
    for (const auto& part : group.parts)
      if (part->childIndex >= 0 && part->childIndex == child) return part->collider;
    return nullptr;
  }

  // ---- groups ----

  Group* Find(const SceneObject& object) const {
    auto it = byObject.find(&object);
    return it == byObject.end() ? nullptr : it->second;
  }

  Group& GroupOf(SceneObject& object) {
    if (Group* found = Find(object)) return *found;
    groups.push_back(std::make_unique<Group>());
    Group& group = *groups.back();
    group.index = groups.size() - 1;
    group.object = &object;
    byObject[&object] = &group;
    return group;
  }

  // `group` may be destroyed here, so callers must not touch it afterwards.
  void DropIfEmpty(Group& group) {
    if (!group.parts.empty() || group.body) return;
    TearDown(group);
    byObject.erase(group.object);
    const std::size_t at = group.index;
    if (at >= groups.size() || groups[at].get() != &group) return;
    // The last group fills the gap: dropping slot 1 of 4 moves the group from slot 3 there and
    // sets its index to 1. The order of groups therefore changes over time, and nothing may depend
    // on it.
    std::swap(groups[at], groups.back());
    groups[at]->index = at;
    groups.pop_back();
  }

  // A collider that joins again while still overlapping counts as a new contact and is reported
  // again.
  void DropContactsOf(const Collider& collider) {
    const std::uint64_t id = collider.Id();
    std::erase_if(contacts, [id](const auto& entry) {
      return entry.first.first == id || entry.first.second == id;
    });
  }

  // Takes the group out of the solver; the body keeps its velocities for the rebuild.
  void TearDown(Group& group) {
    if (!group.built) return;
    if (group.rigid) {
      // Copied before the solver body is destroyed, because Build starts the new one from these
      // fields.
      if (group.body && !group.body->IsKinematic()) {
        group.body->velocity_ = FromBt(group.rigid->getLinearVelocity());
        group.body->angularVelocity_ = FromBt(group.rigid->getAngularVelocity());
      }
      // The world keeps raw pointers, so the body leaves it before it is destroyed, and the
      // compound goes last because the body points to it.
      world.removeRigidBody(group.rigid.get());
      group.rigid.reset();
      group.compound.reset();
    }
    // The parts keep their shapes, and with them the costly mesh tree, until BuildShape decides
    // what can be reused.
    for (auto& part : group.parts) {
      if (part->object) world.removeCollisionObject(part->object.get());
      part->object.reset();
      part->childIndex = -1;
    }
    group.solidCount = 0;
    group.built = false;
    group.dirty = true;
  }

  // The part must be out of the solver already, since its shape is replaced; Build tears the group
  // down first. A part with nothing to collide with ends with a null shape.
  void BuildShape(Part& part, const Vec3& scale) {
    const ColliderShape desc = part.collider->Shape();
    const Vec3 size = glm::abs(scale);
    // The centre takes the signed scale and the dimensions its absolute value: with an x scale of
    // -2, a centre at 1 moves to -2 while a width of 3 becomes 6.
    part.offset = part.collider->Center() * scale;
    part.trigger = part.collider->IsTrigger();
    part.mesh = desc.kind == ColliderShape::Kind::Mesh;
    // Released before meshShape can be replaced below, because a scaled mesh shape points to it.
    part.shape.reset();
    switch (desc.kind) {
      case ColliderShape::Kind::Box: {
        const Vec3 half = glm::max(desc.size * size * 0.5f, Vec3(kSmallestDimension));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // Bullet counts a box's margin as part of its half size, so it may not exceed the thinnest
        // side: a half thickness of 0.02 gets a margin of 0.02 instead of 0.04.
        box->setMargin(std::min(kDefaultMargin, std::min({half.x, half.y, half.z})));
        part.shape = std::move(box);
        break;
      }
      case ColliderShape::Kind::Sphere:
        // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 3, 2)
        // becomes 1.5.
        part.shape = std::make_unique<btSphereShape>(
            std::max(desc.radius * MaxOf(size), kSmallestDimension));
        break;
      case ColliderShape::Kind::Capsule: {
        const float radius = std::max(desc.radius * std::max(size.x, size.z), kSmallestDimension);
        // Bullet wants the length of the straight part without the caps: height 2 with radius 0.5
        // gives 1, and height 0.8 with the same radius gives 0, a plain sphere.
        const float between = std::max(desc.height * size.y - 2 * radius, 0.0f);
        part.shape = std::make_unique<btCapsuleShape>(radius, between);
        break;
      }
      case ColliderShape::Kind::Mesh: {
        if (!desc.mesh || desc.mesh->indices.empty()) {
          part.meshShape.reset();
          part.meshEdges.reset();
          part.meshArray.reset();
          part.meshData.reset();
          break;
        }
        // Building the tree and the edge data is the expensive part, so it is done just for a new
        // mesh pointer. A change of scale reuses both and renews the wrapper below.
        if (desc.mesh != part.meshData) {
          part.meshShape.reset();
          // Bullet reads vertices and indices in place without copying them; this shared pointer
          // keeps them alive even when the collider gets another mesh.
          part.meshData = desc.mesh;
          btIndexedMesh indexed;
          indexed.m_numTriangles = static_cast<int>(desc.mesh->indices.size() / 3);
          indexed.m_triangleIndexBase =
              reinterpret_cast<const unsigned char*>(desc.mesh->indices.data());
          indexed.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
          indexed.m_numVertices = static_cast<int>(desc.mesh->vertices.size());
          indexed.m_vertexBase = reinterpret_cast<const unsigned char*>(desc.mesh->vertices.data());
          indexed.m_vertexStride = sizeof(Vec3);
          indexed.m_indexType = PHY_INTEGER;
          indexed.m_vertexType = PHY_FLOAT;
          part.meshArray = std::make_unique<btTriangleIndexVertexArray>();
          part.meshArray->addIndexedMesh(indexed, PHY_INTEGER);
          part.meshShape = std::make_unique<btBvhTriangleMeshShape>(part.meshArray.get(), true);
          part.meshEdges = std::make_unique<btTriangleInfoMap>();
          // OnContactAdded needs this data to correct contacts on edges shared by triangles.
          btGenerateInternalEdgeInfo(part.meshShape.get(), part.meshEdges.get());
        }
        part.shape =
            std::make_unique<btScaledBvhTriangleMeshShape>(part.meshShape.get(), ToBt(scale));
        break;
      }
    }
  }

  // Needs both the body and its solver body. Build calls it for a new body, BodySettingsChanged
  // for a live one.
  void ApplyBodySettings(Group& group) {
    const RigidBody& body = *group.body;
    btRigidBody& rigid = *group.rigid;
    if (body.UseGravity()) {
      rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      rigid.setGravity(ToBt(gravity));
    } else {
      // Without the flag, the next change of the world's gravity would give this body a pull
      // again.
      rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rigid.setGravity(btVector3(0, 0, 0));
    }
    const AxisLock frozen = body.FrozenRotation();
    const btVector3 factor(frozen.x ? 0 : 1, frozen.y ? 0 : 1, frozen.z ? 0 : 1);
    rigid.setAngularFactor(factor);
    // The factor holds back later impulses but not spin that is already there, so spin around a
    // frozen axis is removed here.
    rigid.setAngularVelocity(rigid.getAngularVelocity() * factor);
    rigid.setDamping(body.Drag(), body.SpinDrag());
    rigid.activate(true);
  }

  // Makes the solver objects from the current transform and settings. Solid parts of an object
  // with a body go into one compound; triggers, meshes and colliders without a body get an object
  // each.
  void Build(Group& group) {
    TearDown(group);
    const Transform& transform = group.object->GetTransform();
    // Noted here so that SyncGroup can compare later transforms with what the solver was given.
    group.position = transform.Position();
    group.rotation = transform.Rotation();
    group.scale = transform.LossyScale();
    const btTransform pose = Pose(group.position, group.rotation);
    for (auto& part : group.parts) BuildShape(*part, group.scale);

    if (group.body) {
      RigidBody& body = *group.body;
      group.compound =
          std::make_unique<btCompoundShape>(true, static_cast<int>(group.parts.size()));
      for (auto& part : group.parts) {
        if (!part->shape || part->trigger) continue;
        if (part->mesh) {
          if (!part->warnedMeshOnBody)
            Log::Error("mesh collider on '" + group.object->Name() +
                       "' stays static: a rigid body cannot carry a triangle mesh");
          part->warnedMeshOnBody = true;
          continue;
        }
        // The compound's origin is the object's own, so the centre of mass lies there and
        // WriteBack can use the body's pose as the object's without a correction.
        group.compound->addChildShape(Offset(part->offset), part->shape.get());
        part->childIndex = group.compound->getNumChildShapes() - 1;
      }
      group.solidCount = group.compound->getNumChildShapes();
      if (!group.emptyShape) group.emptyShape = std::make_unique<btEmptyShape>();
      btCollisionShape* shape = group.solidCount > 0
                                    ? static_cast<btCollisionShape*>(group.compound.get())
                                    : group.emptyShape.get();
      const bool kinematic = body.IsKinematic();
      // Bullet takes a mass of 0 as not dynamic, which a kinematic body must be.
      const float mass = kinematic ? 0.0f : body.Mass();
      btVector3 inertia(0, 0, 0);
      if (!kinematic && group.solidCount > 0) group.compound->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
      info.m_startWorldTransform = pose;
      group.rigid = std::make_unique<btRigidBody>(info);
      btRigidBody& rigid = *group.rigid;
      if (kinematic)
        rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      else  // its contacts pass through OnContactAdded
        rigid.setCollisionFlags(rigid.getCollisionFlags() |
                                btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
      // A body resting on a static collider that moves away must notice; bodies are few.
      rigid.setActivationState(DISABLE_DEACTIVATION);
      rigid.setUserPointer(&group);
      rigid.setUserIndex(kBodyTag);
      // A body without solid parts still moves by its velocity and gravity, but its mask of 0
      // pairs it with nothing.
      if (group.solidCount > 0)
        world.addRigidBody(&rigid);
      else
        world.addRigidBody(&rigid, btBroadphaseProxy::DefaultFilter, 0);
      // Comes before the velocities are restored, because the angular factor used there is set in
      // this call.
      ApplyBodySettings(group);
      if (!kinematic) {
        rigid.setLinearVelocity(ToBt(body.velocity_));
        rigid.setAngularVelocity(ToBt(body.angularVelocity_) * rigid.getAngularFactor());
      }
    }

    for (auto& part : group.parts) {
      // What has a childIndex is in the compound already; what has no shape gets no object.
      if (!part->shape || part->childIndex >= 0) continue;
      part->object = std::make_unique<btCollisionObject>();
      btCollisionObject& object = *part->object;
      object.setCollisionShape(part->shape.get());
      object.setWorldTransform(pose * Offset(part->offset));
      object.setUserPointer(part.get());
      object.setUserIndex(kPartTag);
      if (part->trigger) {
        // Trigger contacts come from contact tests after each step, so the pipeline needs no
        // pairs for them.
        object.setCollisionFlags(object.getCollisionFlags() |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addCollisionObject(&object, btBroadphaseProxy::SensorTrigger, 0);
      } else {
        if (part->mesh)
          object.setCollisionFlags(object.getCollisionFlags() |
                                   btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        // Static colliders skip each other, since neither of two could be pushed by the other.
        world.addCollisionObject(&object, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      }
    }
    group.built = true;
    group.dirty = false;
    group.seenVersion = transform.Version();
  }

  // Moves the parts that have their own object; those in a compound follow the body. The boxes are
  // refreshed by hand because the world does not do so each step.
  void PlaceParts(Group& group, const btTransform& pose) {
    for (auto& part : group.parts) {
      if (!part->object) continue;
      part->object->setWorldTransform(pose * Offset(part->offset));
      world.updateSingleAabb(part->object.get());
    }
  }

  // Brings the solver up to date with the scene: new and changed colliders, and poses and
  // scales set by code, by parents, by tweens or by agents.
  void Sync() {
    for (std::size_t i = 0; i < groups.size(); ++i) SyncGroup(*groups[i]);
  }

  void SyncGroup(Group& group) {
    const Transform& transform = group.object->GetTransform();
    // Sync runs before every query, and most objects stood still since the last one.
    if (!group.dirty && transform.Version() == group.seenVersion) return;
    // The scale is built into the shapes, so a new scale needs a full build, while a move does
    // not.
    if (group.dirty || transform.LossyScale() != group.scale) {
      Build(group);
      return;
    }
    // Noted even if the pose turns out unchanged, so that the next call can return early.
    group.seenVersion = transform.Version();
    const Vec3 position = transform.Position();
    const Quat rotation = transform.Rotation();
    if (position == group.position && rotation == group.rotation) return;
    const btTransform pose = Pose(position, rotation);
    PlaceParts(group, pose);
    if (group.rigid) {
      if (group.body->IsKinematic()) {
        // The last stepped pose stays the start of this move, so the solver sees its speed.
        group.rigid->setWorldTransform(pose);
      } else {
        // For a dynamic body a pose set by code is a jump: it keeps its velocity and gains none
        // from the move.
        group.rigid->setCenterOfMassTransform(pose);
        group.rigid->activate(true);
      }
      world.updateSingleAabb(group.rigid.get());
    }
    group.position = position;
    group.rotation = rotation;
  }

  // Dynamic bodies hand their new poses to their objects.
  void WriteBack() {
    for (auto& owned : groups) {
      Group& group = *owned;
      if (!group.built || !IsDynamic(group)) continue;
      const btTransform& pose = group.rigid->getWorldTransform();
      Transform& transform = group.object->GetTransform();
      transform.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
      // Read back from the transform instead of copied from the solver, because the conversion may
      // round. The exact values and version let the next sync see that code moved nothing;
      // otherwise each step would look like a jump.
      group.position = transform.Position();
      group.rotation = transform.Rotation();
      group.seenVersion = transform.Version();
      // Triggers and meshes on this same object follow now, as SyncGroup will skip it. Child
      // objects have groups of their own and are moved by the second Sync of the step.
      PlaceParts(group, pose);
    }
  }

  // ---- trigger contacts ----

  struct ContactCollector : btCollisionWorld::ContactResultCallback {
    ContactCollector(const Impl& impl, const btCollisionObject* self, LayerMask mask,
                     QueryTriggers triggers)
        : impl(impl), self(self), mask(mask), triggers(triggers) {}

    // Replaces Bullet's test of filter groups and masks, which would turn triggers away because
    // they are added with a mask of 0.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask,
                          triggers);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int,
                             int indexA, const btCollisionObjectWrapper* b, int,
                             int indexB) override {
      // Bullet also reports points that are close but still apart; just touching or overlapping
      // ones count.
      if (point.getDistance() > 0) return 0;
      // The tested object can come as either side of the pair.
      const bool selfIsA = a->getCollisionObject() == self;
      const btCollisionObjectWrapper* other = selfIsA ? b : a;
      Collider* collider = impl.Resolve(other->getCollisionObject(), other->getCollisionShape(),
                                        selfIsA ? indexB : indexA);
      // A pair can give several contact points, but the collider is listed once.
      if (collider && std::find(found.begin(), found.end(), collider) == found.end())
        found.push_back(collider);
      return 0;
    }

    const Impl& impl;
    const btCollisionObject* self;
    LayerMask mask;
    QueryTriggers triggers;
    std::vector<Collider*> found;
  };

  // Contacts of every trigger now; returns those that began since the last step, in order.
  std::vector<Contact> FindTriggerContacts() {
    std::vector<Part*> triggers;
    for (auto& group : groups)
      for (auto& part : group->parts)
        if (part->trigger && part->object) triggers.push_back(part.get());
    // Group order changes as groups are dropped, so sorting by id keeps the tests in a repeatable
    // order.
    std::sort(triggers.begin(), triggers.end(),
              [](const Part* a, const Part* b) { return a->id < b->id; });

    std::map<ContactKey, Contact> now;
    for (Part* trigger : triggers) {
      // Takes every layer and other triggers too; the layer table is applied to each result below.
      ContactCollector collector(*this, trigger->object.get(), LayerMask::All(),
                                 QueryTriggers::Collide);
      world.contactTest(trigger->object.get(), collector);
      Collider& self = *trigger->collider;
      for (Collider* other : collector.found) {
        if (&other->Owner() == &self.Owner()) continue;
        if (!LayersCollide(self.Owner().Layer(), other->Owner().Layer())) continue;
        // Two triggers find each other from both sides. With the smaller id first, 7 meeting 3 and
        // 3 meeting 7 both give the key {3, 7}, and emplace keeps one.
        const bool selfFirst = self.Id() < other->Id();
        Collider& first = selfFirst ? self : *other;
        Collider& second = selfFirst ? *other : self;
        now.emplace(ContactKey{first.Id(), second.Id()}, Contact{first, second});
      }
    }
    std::vector<Contact> began;
    for (auto& [key, contact] : now)
      if (!contacts.contains(key)) began.push_back(contact);
    // Pairs that came apart vanish here without a report, so touching again later counts as a new
    // contact.
    contacts = std::move(now);
    return began;
  }

  static bool TakesPart(const Ref<Collider>& collider) {
    return collider && collider->physics_ != nullptr;
  }

  // Tells every live behaviour on both objects. A contact whose collider is destroyed or
  // switched off meanwhile is dropped.
  static void Deliver(const std::vector<Contact>& began) {
    for (const Contact& contact : began) {
      const std::pair<const Ref<Collider>*, const Ref<Collider>*> sides[] = {
          {&contact.a, &contact.b}, {&contact.b, &contact.a}};
      for (const auto& [self, other] : sides) {
        // Leaves the loop over both sides, so the rest of this contact is dropped while later ones
        // go on.
        if (!TakesPart(*self) || !TakesPart(*other)) break;
        // Collected before any call, because a behaviour may add or remove components of the
        // object while it is being told.
        std::vector<Ref<Behaviour>> listeners;
        for (const auto& component : (*self)->Owner().Components())
          if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()))
            listeners.emplace_back(behaviour);
        for (const Ref<Behaviour>& listener : listeners) {
          // Asked again before each call, since the previous listener may have destroyed or
          // disabled either collider.
          if (!TakesPart(*self) || !TakesPart(*other)) break;
          Behaviour* behaviour = listener.Get();
          if (behaviour && PhysicsBridge::IsLive(*behaviour))
            PhysicsBridge::TellContact(*behaviour, *other->Get());
        }
      }
    }
  }

  // ---- queries ----

  struct RayCollector : btCollisionWorld::RayResultCallback {
    RayCollector(const Impl& impl, LayerMask mask, QueryTriggers triggers, bool nearestOnly)
        : impl(impl), mask(mask), triggers(triggers), nearestOnly(nearestOnly) {
      m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask,
                          triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
      const btCollisionObject* object = result.m_collisionObject;
      // For a compound, Bullet reports the number of the child in the triangle index field.
      const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
      const btCollisionShape* shape = nullptr;
      if (object->getCollisionShape()->isCompound() && child >= 0) {
        auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
        if (child < compound->getNumChildShapes()) shape = compound->getChildShape(child);
      }
      Collider* collider = impl.Resolve(object, shape, child);
      // Returning the fraction unchanged lets the ray go on as if this object were not there.
      if (!collider) return m_closestHitFraction;
      btVector3 normal = normalInWorldSpace
                             ? result.m_hitNormalLocal
                             : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
      hits.push_back({result.m_hitFraction, normal, collider});
      m_collisionObject = object;
      // Shrinking the fraction lets Bullet skip anything farther away. Otherwise it stays at its
      // start value, so hits behind a nearer one are reported as well. Even the nearest mode may
      // collect several hits on the way, which Cast sorts.
      if (nearestOnly) m_closestHitFraction = std::min(m_closestHitFraction, result.m_hitFraction);
      return m_closestHitFraction;
    }

    struct Hit {
      btScalar fraction;
      btVector3 normal;
      Collider* collider;
    };
    const Impl& impl;
    LayerMask mask;
    QueryTriggers triggers;
    bool nearestOnly;
    std::vector<Hit> hits;
  };

  std::vector<RayHit> Cast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           LayerMask mask, QueryTriggers triggers, bool nearestOnly) {
    const float length = glm::length(direction);
    // The negated comparisons also catch NaN, so bad input gives no hits instead of reaching the
    // solver.
    if (!(length > 1e-9f) || !(maxDistance > 0) || !IsFinite(origin)) return {};
    Sync();
    const Vec3 unit = direction / length;
    // An infinite distance is allowed and ends up as kFarthestRay.
    const float reach = std::min(maxDistance, kFarthestRay);
    const Vec3 end = origin + unit * reach;
    RayCollector collector(*this, mask, triggers, nearestOnly);
    world.rayTest(ToBt(origin), ToBt(end), collector);

    std::vector<RayHit> out;
    for (const auto& hit : collector.hits) {
      RayHit entry;
      // Fractions refer to the shortened ray: 0.25 of a reach of 20 is a distance of 5, whatever
      // the length of `direction` was.
      entry.distance = hit.fraction * reach;
      entry.point = origin + unit * entry.distance;
      const Vec3 normal = FromBt(hit.normal);
      // A hit without a usable normal gets one that faces back along the ray.
      entry.normal = glm::length(normal) > 1e-12f ? glm::normalize(normal) : -unit;
      entry.collider = hit.collider;
      // A ray can cross several triangles of one mesh collider; the nearest hit stands for the
      // collider.
      auto same = std::find_if(out.begin(), out.end(),
                               [&](const RayHit& h) { return h.collider == hit.collider; });
      if (same == out.end())
        out.push_back(entry);
      else if (entry.distance < same->distance)
        *same = entry;
    }
    // Equal distances are ordered by id, so the result does not depend on the order in which
    // Bullet found them.
    std::sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
      return a.distance != b.distance ? a.distance < b.distance
                                      : a.collider->Id() < b.collider->Id();
    });
    return out;
  }

  std::vector<Collider*> Overlap(const Vec3& point0, const Vec3& point1, float radius,
                                 LayerMask mask, QueryTriggers triggers) {
    if (!(std::isfinite(radius) && radius > 0) || !IsFinite(point0) || !IsFinite(point1)) {
      Log::Error("overlap test needs finite points and a radius above zero, got radius " +
                 std::to_string(radius));
      return {};
    }
    Sync();
    const Vec3 axis = point1 - point0;
    const float length = glm::length(axis);
    std::unique_ptr<btConvexShape> shape;
    btQuaternion rotation = btQuaternion::getIdentity();
    // The points are the centres of the round ends, and their distance is the straight length
    // Bullet expects. Its capsule stands along y and is turned onto the axis. Points that nearly
    // coincide make a sphere, which also avoids dividing by a length of zero.
    if (length > 1e-6f) {
      shape = std::make_unique<btCapsuleShape>(radius, length);
      rotation = shortestArcQuat(btVector3(0, 1, 0), ToBt(axis / length));
    } else {
      shape = std::make_unique<btSphereShape>(radius);
    }
    // Never added to the world; contactTest accepts an outside object, so the probe disturbs
    // nothing and ends with this call.
    btCollisionObject probe;
    probe.setCollisionShape(shape.get());
    probe.setWorldTransform(btTransform(rotation, ToBt((point0 + point1) * 0.5f)));
    ContactCollector collector(*this, &probe, mask, triggers);
    world.contactTest(&probe, collector);
    std::sort(collector.found.begin(), collector.found.end(),
              [](const Collider* a, const Collider* b) { return a->Id() < b->Id(); });
    return std::move(collector.found);
  }
};

// ---- Physics ----

Physics& Physics::Of(World& world) {
  // The system is created on first use, so a world gets one when a collider or body is enabled or
  // other code asks for it.
  if (Physics* physics = world.GetSystem<Physics>()) return *physics;
  return world.AddSystem<Physics>();
}

Physics::Physics() : impl_(std::make_unique<Impl>()) {}

// Defined here because destroying impl_ needs the complete Impl.
Physics::~Physics() = default;

Vec3 Physics::Gravity() const { return impl_->gravity; }

void Physics::SetGravity(const Vec3& gravity) {
  // Kept besides the world's own copy because ApplyBodySettings gives it to bodies that are built
  // or switched to gravity later.
  impl_->gravity = gravity;
  impl_->world.setGravity(ToBt(gravity));
}

void Physics::SetLayersCollide(int layerA, int layerB, bool collide) {
  if (layerA < 0 || layerA >= Layers::kCount || layerB < 0 || layerB >= Layers::kCount) {
    Log::Error("layers " + std::to_string(layerA) + " and " + std::to_string(layerB) +
               " are not both in 0.." + std::to_string(Layers::kCount - 1));
    return;
  }
  // Both directions are written, because the dispatcher may ask about the pair in either order.
  auto set = [&](int a, int b) {
    if (collide)
      impl_->collide[a] |= 1u << b;
    else
      impl_->collide[a] &= ~(1u << b);
  };
  set(layerA, layerB);
  set(layerB, layerA);
}

bool Physics::LayersCollide(int layerA, int layerB) const {
  return impl_->LayersCollide(layerA, layerB);
}

std::optional<RayHit> Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                       LayerMask mask, QueryTriggers triggers) {
  // The hits come back sorted, so the first is the nearest.
  auto hits = impl_->Cast(origin, direction, maxDistance, mask, triggers, true);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RayHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction,
                                        float maxDistance, LayerMask mask, QueryTriggers triggers) {
  return impl_->Cast(origin, direction, maxDistance, mask, triggers, false);
}

std::vector<Collider*> Physics::OverlapCapsule(const Vec3& point0, const Vec3& point1, float radius,
                                               LayerMask mask, QueryTriggers triggers) {
  return impl_->Overlap(point0, point1, radius, mask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                              QueryTriggers triggers) {
  return impl_->Overlap(center, center, radius, mask, triggers);
}

void Physics::PhysicsStep(World&, float step) {
  impl_->Sync();
  // With 0 substeps Bullet takes `step` as a single step instead of dividing it into fixed ones,
  // so the caller decides the step size.
  impl_->world.stepSimulation(step, 0);
  impl_->WriteBack();
  // Children of bodies and triggers carried by them stand where the step left them.
  impl_->Sync();
  // Comes last, so behaviours see the poses after the step. What they change is picked up by the
  // next sync, and they work from a list that later changes to `contacts` cannot disturb.
  Impl::Deliver(impl_->FindTriggerContacts());
}

std::size_t Physics::ColliderCount() const { return impl_->partCount; }

void Physics::Join(Collider& collider) {
  if (collider.physics_) return;
  Group& group = impl_->GroupOf(collider.Owner());
  // Leaves the group dirty, so the new part enters the solver at the next sync and not here.
  impl_->TearDown(group);
  auto part = std::make_unique<Part>();
  part->collider = &collider;
  part->id = collider.Id();
  // Inserting before the first larger id keeps the parts sorted: 5 goes between 3 and 7, even if
  // that collider was switched off and on again.
  auto at = std::find_if(group.parts.begin(), group.parts.end(),
                         [&](const auto& p) { return p->id > part->id; });
  group.parts.insert(at, std::move(part));
  collider.physics_ = this;
  ++impl_->partCount;
}

void Physics::Leave(Collider& collider) {
  collider.physics_ = nullptr;
  impl_->DropContactsOf(collider);
  Group* group = impl_->Find(collider.Owner());
  if (!group) return;
  auto it = std::find_if(group->parts.begin(), group->parts.end(),
                         [&](const auto& p) { return p->collider == &collider; });
  if (it == group->parts.end()) return;
  // Before the erase, because the world and the compound still point to the part's object and
  // shape.
  impl_->TearDown(*group);
  group->parts.erase(it);
  --impl_->partCount;
  impl_->DropIfEmpty(*group);
}

void Physics::Join(RigidBody& body) {
  if (body.physics_) return;
  Group& group = impl_->GroupOf(body.Owner());
  // The refused body keeps a null physics_, so its velocities and settings stay in its own fields.
  if (group.body) {
    Log::Error("'" + body.Owner().Name() +
               "' already has a rigid body; the second one takes no part");
    return;
  }
  impl_->TearDown(group);
  group.body = &body;
  body.physics_ = this;
}

void Physics::Leave(RigidBody& body) {
  body.physics_ = nullptr;
  Group* group = impl_->Find(body.Owner());
  // Protects the group when a body leaves that is not the one it holds.
  if (!group || group->body != &body) return;
  // Done while group->body is still set, so that the last velocities are saved into the leaving
  // body.
  impl_->TearDown(*group);
  group->body = nullptr;
  impl_->DropIfEmpty(*group);
}

void Physics::Rebuild(SceneObject& object) {
  if (Group* group = impl_->Find(object)) group->dirty = true;
}

void Physics::BodySettingsChanged(RigidBody& body) {
  Group* group = impl_->Find(body.Owner());
  // Without a solver body there is nothing to update; the coming build applies the settings.
  if (group && group->body == &body && group->rigid) impl_->ApplyBodySettings(*group);
}

void Physics::WriteVelocities(RigidBody& body) {
  Group* group = impl_->Find(body.Owner());
  // If nothing is built yet, the fields already hold the values and Build will use them. A
  // kinematic body gets its speed from its moves, not from here.
  if (!group || group->body != &body || !group->rigid || body.IsKinematic()) return;
  group->rigid->setLinearVelocity(ToBt(body.velocity_));
  group->rigid->setAngularVelocity(ToBt(body.angularVelocity_) * group->rigid->getAngularFactor());
  group->rigid->activate(true);
}

bool Physics::ReadVelocities(const RigidBody& body, Vec3& linear, Vec3& angular) const {
  Group* group = impl_->Find(body.Owner());
  // False tells the caller to use its stored velocities, as during the time between joining and
  // the first sync.
  if (!group || group->body != &body || !group->rigid) return false;
  linear = FromBt(group->rigid->getLinearVelocity());
  angular = FromBt(group->rigid->getAngularVelocity());
  return true;
}

RigidBody* Physics::BodyOf(const SceneObject& object) const {
  Group* group = impl_->Find(object);
  return group ? group->body : nullptr;
}

}  // namespace host
