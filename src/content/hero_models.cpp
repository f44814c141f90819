#include "content/hero_models.h"

#include "content/primitives.h"

namespace shardkeep::content {

// A squat knight: legs, torso with head and arms, and a sword in the right hand.
HeroModelParts BuildHeroModel(host::SceneObject& root, const HeroSettings& s) {
  host::SceneObject& model = root.CreateChild("Model");
  AddPart(model, "LegL", Shape::Box, {-0.15f, 0.45f, 0}, {0.2f, 0.9f, 0.25f}, s.trim);
  AddPart(model, "LegR", Shape::Box, {0.15f, 0.45f, 0}, {0.2f, 0.9f, 0.25f}, s.trim);

  // Joints are plain objects so that posing one never scales what hangs below it.
  host::SceneObject& body = model.CreateChild("Body");
  body.GetTransform().SetLocalPosition({0, 0.9f, 0});
  AddPart(body, "Torso", Shape::Box, {0, 0.35f, 0}, {0.6f, 0.7f, 0.35f}, s.body);
  AddPart(body, "Head", Shape::Sphere, {0, 0.9f, 0}, {0.38f, 0.38f, 0.38f}, s.skin);

  host::SceneObject& armL = body.CreateChild("ArmL");
  armL.GetTransform().SetLocalPosition({-0.4f, 0.65f, 0});
  AddPart(armL, "Sleeve", Shape::Box, {0, -0.3f, 0}, {0.18f, 0.6f, 0.18f}, s.body);
  host::SceneObject& armR = body.CreateChild("ArmR");
  armR.GetTransform().SetLocalPosition({0.4f, 0.65f, 0});
  AddPart(armR, "Sleeve", Shape::Box, {0, -0.3f, 0}, {0.18f, 0.6f, 0.18f}, s.body);

  // The sword points forward out of the fist; its trigger box covers the blade.
  host::SceneObject& blade = armR.CreateChild("Sword");
  blade.GetTransform().SetLocalPosition({0, -0.6f, 0});
  blade.GetTransform().SetLocalRotation(host::EulerDegrees(90, 0, 0));
  AddPart(blade, "Hilt", Shape::Box, {0, 0, 0}, {0.28f, 0.06f, 0.08f}, s.trim);
  AddPart(blade, "Blade", Shape::Box, {0, s.swordSize.y * 0.5f + 0.03f, 0},
          {s.swordSize.x * 0.6f, s.swordSize.y, s.swordSize.z * 0.3f}, s.blade);
  return {&model, &blade};
}

}  // namespace shardkeep::content
