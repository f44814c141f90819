#include "enemies/floating_text.h"

#include <algorithm>

#include "host/render.h"
#include "host/world.h"

namespace shardkeep {

namespace {
constexpr float kFadeSeconds = 1;
constexpr float kSamePoint = 0.00001f;
}  // namespace

void FloatingText::OnCreated() {
  BrimBehaviour::OnCreated();
  textMesh = host::Ref<host::Text3D>(Get<host::Text3D>());
}

void FloatingText::SetText(const std::string& text) {
  if (host::Text3D* mesh = textMesh.Get()) mesh->text = text;
}

void FloatingText::OnFirstFrame() {
  timeTemp = static_cast<float>(GetWorld().GetTime().Now());
  GetWorld().Destroy(Owner(), LifeTime);
}

void FloatingText::OnFrame() {
  const float now = static_cast<float>(GetWorld().GetTime().Now());
  const float fadeStart = timeTemp + LifeTime - kFadeSeconds;
  // Falls from 1 to 0 over the last second; a frame that overshoots the end reads as 0, not
  // as a negative opacity.
  if (FadeEnd && now >= fadeStart) alpha = std::max(0.0f, (fadeStart - now) + 1);

  if (host::Text3D* mesh = textMesh.Get())
    mesh->color = host::Color{TextColor.r, TextColor.g, TextColor.b, alpha};

  if (host::Camera* camera = host::Camera::Drawing(GetWorld())) {
    host::Transform& self = GetTransform();
    self.SetLocalScale(host::kVecOne);
    const host::Vec3 away = self.Position() - camera->GetTransform().Position();
    const float length = glm::length(away);
    // On the camera itself there is no direction to face: the zero direction gives no turn.
    const host::Vec3 forward = length < kSamePoint ? host::kVecZero : away / length;
    self.SetRotation(host::LookRotation(forward));
  }
}

}  // namespace shardkeep
