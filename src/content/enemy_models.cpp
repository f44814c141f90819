/*
 * Builds an enemy's body in two layers: empty joints that the animator turns, and primitive shapes
 * hung from them. BuildEnemyModel makes and scales the "Model" object, then picks one body
 * function by the look's model; that function lays out the joints with MakeSkeleton and dresses
 * them with AddPart. Positions are local to the parent joint, so moving a joint carries its pieces
 * along.
 */
#include "content/enemy_models.h"

#include "content/primitives.h"

namespace shardkeep::content {

namespace {

const host::Color kEye{1.0f, 0.85f, 0.2f, 1};
const host::Color kSteel{0.72f, 0.74f, 0.78f, 1};
const host::Color kWood{0.45f, 0.3f, 0.18f, 1};

// The joints every body has, placed for its proportions.
struct Skeleton {
  host::SceneObject* body;
  host::SceneObject* head;
  host::SceneObject* armL;
  host::SceneObject* armR;
  host::SceneObject* legL;
  host::SceneObject* legR;
};

host::SceneObject& Joint(host::SceneObject& parent, const char* name, const host::Vec3& at) {
  host::SceneObject& joint = parent.CreateChild(name);
  joint.GetTransform().SetLocalPosition(at);
  return joint;
}

// The hip height is measured from the model's origin, but neck and shoulder from the hip, because
// head and arms are children of the body. For the grunt, hip 0.8 and neck 0.72 put the head joint
// at 1.52. The legs hang from the model instead, so turning the body leaves them in place.
Skeleton MakeSkeleton(host::SceneObject& model, float hip, float hipWidth, float neck,
                      float shoulder, float shoulderWidth) {
  Skeleton s{};
  s.legL = &Joint(model, "LegL", {-hipWidth, hip, 0});
  s.legR = &Joint(model, "LegR", {hipWidth, hip, 0});
  s.body = &Joint(model, "Body", {0, hip, 0});
  s.head = &Joint(*s.body, "Head", {0, neck, 0});
  s.armL = &Joint(*s.body, "ArmL", {-shoulderWidth, shoulder, 0});
  s.armR = &Joint(*s.body, "ArmR", {shoulderWidth, shoulder, 0});
  return s;
}

// Each box is centred half its length below the joint, so it swings from its top end. The callers
// pass the hip height as the length: the grunt's 0.8 leg on a 0.8 hip ends exactly at the ground.
void Legs(const Skeleton& s, float length, float thickness, const host::Color& color) {
  const host::Vec3 size{thickness, length, thickness};
  AddPart(*s.legL, "leg", Shape::Box, {0, -length / 2, 0}, size, color);
  AddPart(*s.legR, "leg", Shape::Box, {0, -length / 2, 0}, size, color);
}

// The front distance has to reach the head's surface or the eyes vanish inside it. The grunt's
// head is centred at 0.02 and 0.34 deep, so its face lies at 0.19, the value passed, and half of
// each eye sticks out.
void Eyes(host::SceneObject& head, float height, float spread, float front, float size) {
  AddPart(head, "eyeL", Shape::Sphere, {-spread, height, front}, {size, size, size}, kEye);
  AddPart(head, "eyeR", Shape::Sphere, {spread, height, front}, {size, size, size}, kEye);
}

// A squat goblin soldier with a club: the plain melee walker.
void Grunt(host::SceneObject& model, const EnemyLook& look) {
  const Skeleton s = MakeSkeleton(model, 0.8f, 0.15f, 0.72f, 0.62f, 0.38f);
  Legs(s, 0.8f, 0.22f, look.trim);
  AddPart(*s.body, "torso", Shape::Box, {0, 0.36f, 0}, {0.6f, 0.72f, 0.36f}, look.body);
  // Slightly wider and deeper than the torso, 0.64 against 0.6 and 0.4 against 0.36, so it stands
  // 0.02 out on each side instead of sharing the torso's faces.
  AddPart(*s.body, "belt", Shape::Box, {0, 0.06f, 0}, {0.64f, 0.12f, 0.4f}, look.accent);
  AddPart(*s.head, "head", Shape::Box, {0, 0.18f, 0.02f}, {0.36f, 0.34f, 0.34f}, look.body);
  AddPart(*s.head, "earL", Shape::Cone, {-0.22f, 0.22f, 0}, {0.1f, 0.22f, 0.1f}, look.body,
          host::EulerDegrees(0, 0, 60));
  AddPart(*s.head, "earR", Shape::Cone, {0.22f, 0.22f, 0}, {0.1f, 0.22f, 0.1f}, look.body,
          host::EulerDegrees(0, 0, -60));
  Eyes(*s.head, 0.22f, 0.08f, 0.19f, 0.06f);
  AddPart(*s.armL, "arm", Shape::Box, {0, -0.28f, 0}, {0.16f, 0.6f, 0.16f}, look.body);
  AddPart(*s.armR, "arm", Shape::Box, {0, -0.28f, 0}, {0.16f, 0.6f, 0.16f}, look.body);
  // Hung from the right arm's joint just past the hand end, so an attack that swings the arm
  // swings the club too.
  AddPart(*s.armR, "club", Shape::Cylinder, {0, -0.62f, 0.22f}, {0.14f, 0.55f, 0.14f}, kWood,
          host::EulerDegrees(70, 0, 0));
}

// A lean hooded raider with two blades, leaning into its run: fast and frail.
void Runner(host::SceneObject& model, const EnemyLook& look) {
  const Skeleton s = MakeSkeleton(model, 0.75f, 0.1f, 0.6f, 0.52f, 0.26f);
  Legs(s, 0.75f, 0.14f, look.trim);
  // Set on the joint, not on the torso piece, so head and arms lean with it while the legs stay
  // upright.
  s.body->GetTransform().SetLocalRotation(host::EulerDegrees(12, 0, 0));
  AddPart(*s.body, "torso", Shape::Box, {0, 0.3f, 0}, {0.38f, 0.6f, 0.24f}, look.body);
  AddPart(*s.body, "scarf", Shape::Box, {0, 0.55f, 0}, {0.42f, 0.1f, 0.28f}, look.accent);
  AddPart(*s.head, "hood", Shape::Cone, {0, 0.2f, 0}, {0.32f, 0.42f, 0.32f}, look.trim);
  Eyes(*s.head, 0.14f, 0.06f, 0.12f, 0.05f);
  AddPart(*s.armL, "arm", Shape::Box, {0, -0.24f, 0}, {0.11f, 0.5f, 0.11f}, look.body);
  AddPart(*s.armR, "arm", Shape::Box, {0, -0.24f, 0}, {0.11f, 0.5f, 0.11f}, look.body);
  // The blade sits at x 0 on its arm, so both sides can share the same numbers without mirroring.
  for (host::SceneObject* arm : {s.armL, s.armR})
    AddPart(*arm, "blade", Shape::Cone, {0, -0.5f, 0.2f}, {0.07f, 0.45f, 0.07f}, kSteel,
            host::EulerDegrees(90, 0, 0));
}

// A hulking horned ogre with stone fists: slow, heavy, hard to bring down.
void Brute(host::SceneObject& model, const EnemyLook& look) {
  const Skeleton s = MakeSkeleton(model, 0.9f, 0.26f, 0.95f, 0.8f, 0.66f);
  Legs(s, 0.9f, 0.34f, look.trim);
  AddPart(*s.body, "torso", Shape::Box, {0, 0.48f, 0}, {1.05f, 0.95f, 0.62f}, look.body);
  AddPart(*s.body, "belly", Shape::Sphere, {0, 0.3f, 0.2f}, {0.8f, 0.6f, 0.45f}, look.body);
  AddPart(*s.body, "strap", Shape::Box, {0, 0.5f, 0.02f}, {1.08f, 0.16f, 0.66f}, look.accent,
          host::EulerDegrees(0, 0, 35));
  AddPart(*s.head, "head", Shape::Sphere, {0, 0.14f, 0.12f}, {0.46f, 0.42f, 0.46f}, look.body);
  AddPart(*s.head, "hornL", Shape::Cone, {-0.2f, 0.34f, 0.08f}, {0.1f, 0.3f, 0.1f}, kSteel,
          host::EulerDegrees(0, 0, 30));
  AddPart(*s.head, "hornR", Shape::Cone, {0.2f, 0.34f, 0.08f}, {0.1f, 0.3f, 0.1f}, kSteel,
          host::EulerDegrees(0, 0, -30));
  Eyes(*s.head, 0.18f, 0.1f, 0.33f, 0.07f);
  for (host::SceneObject* arm : {s.armL, s.armR}) {
    AddPart(*arm, "arm", Shape::Box, {0, -0.36f, 0}, {0.3f, 0.78f, 0.3f}, look.body);
    // Overlaps the arm to leave no gap at the wrist: the arm ends at -0.75 and the fist begins at
    // -0.61.
    AddPart(*arm, "fist", Shape::Sphere, {0, -0.82f, 0.04f}, {0.42f, 0.42f, 0.42f},
            look.accent);
  }
}

}  // namespace

host::SceneObject& BuildEnemyModel(host::SceneObject& root, const EnemyLook& look) {
  host::SceneObject& model = root.CreateChild("Model");
  // Scales only the body. The collider and health bar sit on the root or beside the model, so
  // their sizes in the file must already suit the scaled body.
  model.GetTransform().SetLocalScale({look.scale, look.scale, look.scale});
  // With no default case, a model value missing from this list would leave "Model" empty, without
  // the joints the animator poses.
  switch (look.model) {
    case EnemyModel::Grunt: Grunt(model, look); break;
    case EnemyModel::Runner: Runner(model, look); break;
    case EnemyModel::Brute: Brute(model, look); break;
  }
  return model;
}

}  // namespace shardkeep::content
