/*
 * Builds a tower's body from primitive shapes under one "Model" object. Each body function sets
 * fixed parts on the model, hangs a "Turret" joint on it with a "Barrel" inside, and returns the
 * fire point within that chain. BuildTowerModel picks the function, moves the fire point by the
 * offset from the file and returns the model, turret and fire point for the tower builder to put
 * components on. One colour is used for every part.
 */
#include "content/tower_models.h"

#include "content/primitives.h"

namespace shardkeep::content {

namespace {

// Makes an object with no shape of its own, to serve as a pivot: whatever is put below it is
// placed relative to it and moves with it.
host::SceneObject& Joint(host::SceneObject& parent, const char* name, const host::Vec3& at,
                         const host::Quat& rotation = host::QuatIdentity()) {
  host::SceneObject& joint = parent.CreateChild(name);
  joint.GetTransform().SetLocalPosition(at);
  joint.GetTransform().SetLocalRotation(rotation);
  return joint;
}

// Cylinders and cones stand along y; this lays them along the barrel's z.
const host::Quat kAlongZ = host::EulerDegrees(90, 0, 0);

// A stone watchtower with battlements and a crossbow on top: the all-round shooter.
host::SceneObject& Archer(host::SceneObject& model, const host::Color& c) {
  AddPart(model, "base", Shape::Cylinder, {0, 0.8f, 0}, {1.2f, 1.6f, 1.2f}, c);
  AddPart(model, "platform", Shape::Box, {0, 1.7f, 0}, {1.45f, 0.2f, 1.45f}, c);
  for (int i = 0; i < 4; ++i) {
    // The index runs through the four corners: 0 is (-0.6, -0.6), 1 is (0.6, -0.6), 2 is (-0.6,
    // 0.6) and 3 is (0.6, 0.6). With a width of 0.25 the outer faces end at 0.725, flush with the
    // edge of the platform.
    const float x = (i % 2 == 0 ? -1.f : 1.f) * 0.6f;
    const float z = (i < 2 ? -1.f : 1.f) * 0.6f;
    AddPart(model, "merlon", Shape::Box, {x, 1.95f, z}, {0.25f, 0.3f, 0.25f}, c);
  }
  host::SceneObject& turret = Joint(model, "Turret", {0, 2.0f, 0});
  AddPart(turret, "mount", Shape::Cylinder, {0, 0.1f, 0}, {0.3f, 0.2f, 0.3f}, c);
  host::SceneObject& barrel = Joint(turret, "Barrel", {0, 0, 0});
  AddPart(barrel, "stock", Shape::Box, {0, 0.3f, 0.15f}, {0.16f, 0.14f, 0.9f}, c);
  AddPart(barrel, "limbs", Shape::Box, {0, 0.3f, 0.5f}, {1.0f, 0.08f, 0.1f}, c);
  AddPart(barrel, "bolt", Shape::Cone, {0, 0.36f, 0.55f}, {0.07f, 0.4f, 0.07f}, c, kAlongZ);
  // Level with the bolt but at z 0, so the file's offset decides how far forward shots start; a z
  // of 0.5 lies within the bolt, which spans 0.35 to 0.75.
  return Joint(barrel, "FirePoint", {0, 0.36f, 0});
}

// A squat iron drum with a stubby tube pointing skywards: lobs shells over the near ground.
host::SceneObject& Mortar(host::SceneObject& model, const host::Color& c) {
  AddPart(model, "base", Shape::Cylinder, {0, 0.3f, 0}, {1.7f, 0.6f, 1.7f}, c);
  AddPart(model, "rim", Shape::Cylinder, {0, 0.65f, 0}, {1.3f, 0.1f, 1.3f}, c);
  host::SceneObject& turret = Joint(model, "Turret", {0, 0.75f, 0});
  AddPart(turret, "housing", Shape::Sphere, {0, 0.2f, 0}, {1.0f, 0.8f, 1.0f}, c);
  host::SceneObject& barrel = Joint(turret, "Barrel", {0, 0, 0});
  // The negative turn about x tips the tube's z axis upwards. The fire point hangs below this
  // joint, so its offset follows the tilt: 0.8 along z comes out about 0.61 higher and 0.51
  // further forward.
  host::SceneObject& tube = Joint(barrel, "Tube", {0, 0.35f, 0}, host::EulerDegrees(-50, 0, 0));
  AddPart(tube, "tube", Shape::Cylinder, {0, 0, 0.4f}, {0.45f, 0.9f, 0.45f}, c, kAlongZ);
  AddPart(tube, "muzzle", Shape::Cylinder, {0, 0, 0.82f}, {0.55f, 0.12f, 0.55f}, c, kAlongZ);
  return Joint(tube, "FirePoint", {0, 0, 0});
}

// A slim post with a twin-barrelled head: cheap, short-ranged and quick.
host::SceneObject& Sentry(host::SceneObject& model, const host::Color& c) {
  AddPart(model, "foot", Shape::Box, {0, 0.08f, 0}, {0.9f, 0.16f, 0.9f}, c);
  AddPart(model, "post", Shape::Cylinder, {0, 0.7f, 0}, {0.28f, 1.2f, 0.28f}, c);
  host::SceneObject& turret = Joint(model, "Turret", {0, 1.35f, 0});
  AddPart(turret, "head", Shape::Box, {0, 0.12f, 0}, {0.5f, 0.34f, 0.5f}, c);
  host::SceneObject& barrel = Joint(turret, "Barrel", {0, 0, 0});
  AddPart(barrel, "gunL", Shape::Cylinder, {-0.1f, 0.12f, 0.4f}, {0.08f, 0.5f, 0.08f}, c, kAlongZ);
  AddPart(barrel, "gunR", Shape::Cylinder, {0.1f, 0.12f, 0.4f}, {0.08f, 0.5f, 0.08f}, c, kAlongZ);
  // Halfway between the two guns, so shots leave from the middle rather than from either barrel.
  return Joint(barrel, "FirePoint", {0, 0.12f, 0});
}

}  // namespace

TowerModelParts BuildTowerModel(host::SceneObject& root, const TowerLook& look) {
  host::SceneObject& model = root.CreateChild("Model");
  // The scale sits on the model alone, so the shapes, joints and fire point offset all grow with
  // it, while siblings under the root do not.
  model.GetTransform().SetLocalScale({look.scale, look.scale, look.scale});
  host::SceneObject* muzzle = nullptr;
  // Every TowerModel value needs a case here, since muzzle starts as null and is used right after
  // the switch.
  switch (look.model) {
    case TowerModel::Archer: muzzle = &Archer(model, look.color); break;
    case TowerModel::Mortar: muzzle = &Mortar(model, look.color); break;
    case TowerModel::Sentry: muzzle = &Sentry(model, look.color); break;
  }
  // The file's fire point is an offset from the barrel's muzzle base.
  host::Transform& point = muzzle->GetTransform();
  // The offset is added, not assigned, which keeps the height each body chose: for the archer, {0,
  // 0, 0.5} gives {0, 0.36, 0.5}.
  point.SetLocalPosition(point.LocalPosition() + look.firePoint);
  // The turret is found by name, so each body must keep a joint called "Turret" on the model.
  return {&model, &model.GetTransform().FindChild("Turret")->Owner(), muzzle};
}

}  // namespace shardkeep::content
