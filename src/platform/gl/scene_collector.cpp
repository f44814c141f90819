/*
 * Turns the loaded scenes into one frame's draw lists. Collect stores the eye and empties the
 * lists, then Visit descends depth first from each root, carrying the parent's world matrix down
 * and filing live components by type: renderers into the mesh batcher, playing effects into
 * particles, line strips into ribbons. Thinning comes last because it needs the full particle
 * count. The results stay in the members until the next Collect.
 */
#include "platform/gl/scene_collector.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "host/render.h"
#include "host/world.h"
#include "platform/gl/material_style.h"
#include "platform/gl/particle_burst.h"

namespace platform::gl {

namespace {

// Scale applies first, then rotation, then translation, so an object is stretched along its own
// axes and its position is not affected by its own scale.
host::Mat4 LocalMatrix(const host::Transform& t) {
  host::Mat4 m = glm::translate(host::Mat4(1.0f), t.LocalPosition()) *
                 glm::mat4_cast(t.LocalRotation());
  return glm::scale(m, t.LocalScale());
}

// Half the diagonal of the unit cube (every primitive mesh fits in it) under `model`.
float UnitCubeRadius(const host::Mat4& model) {
  // The first three columns are the cube's edges in world space. Unscaled, their squares sum to 3
  // and the result is 0.5 * 1.732 = 0.866.
  float squared = 0;
  for (int axis = 0; axis < 3; ++axis) squared += glm::dot(model[axis], model[axis]);
  return 0.5f * std::sqrt(squared);
}

}  // namespace

void SceneCollector::Collect(const host::World& world, const Eye& eye, int maxParticles) {
  eye_ = eye;
  meshes_.Clear();
  particles_.clear();
  ribbons_.clear();
  for (host::Scene* scene : world.Scenes())
    for (host::SceneObject* root : scene->Roots()) Visit(*root, host::Mat4(1.0f));
  KeepEvenlyAtMost(particles_, maxParticles);
}

void KeepEvenlyAtMost(std::vector<Instance>& particles, int most) {
  if (most < 0 || particles.size() <= static_cast<std::size_t>(most)) return;
  // Every effect keeps its share, thinner, rather than the last ones vanishing whole.
  const std::size_t kept = static_cast<std::size_t>(most);
  const std::size_t from = particles.size();
  // Safe in place: kept < from, so the source index is never behind the slot being written.
  // Thinning 10 to 4 keeps items 0, 2, 5 and 7.
  for (std::size_t i = 0; i < kept; ++i) particles[i] = particles[i * from / kept];
  particles.resize(kept);
}

void SceneCollector::Visit(const host::SceneObject& object, const host::Mat4& parentWorld) {
  // Returning here drops the whole subtree, since children are reached only through their parent.
  if (!object.ActiveInHierarchy()) return;
  const host::Mat4 world = parentWorld * LocalMatrix(object.GetTransform());
  for (const auto& component : object.Components()) {
    if (!component->IsAlive()) continue;
    if (const auto* renderer = dynamic_cast<const host::Renderer*>(component.get())) {
      if (!renderer->visible) continue;
      const host::Material& material = renderer->DrawnMaterial();
      const SurfaceStyle style = StyleOf(material);
      if (style.hidden) continue;
      const host::Color& c = material.color;
      // Opaque surfaces get alpha 1 whatever the material's colour says.
      const Instance instance{world, {c.r, c.g, c.b, style.transparent ? c.a : 1.0f}};
      const MeshKind mesh = MeshKindFromName(renderer->mesh);
      const float distance = glm::length(host::Vec3(world[3]) - eye_.position);
      if (style.transparent) {
        meshes_.AddTransparent(mesh, style.blend, instance, distance);
      } else {
        // By its far side: what spans the back of the view (water, ground) goes after what
        // stands on it, and fails the depth test wherever that covers it.
        meshes_.AddOpaque(mesh, instance, distance + UnitCubeRadius(world));
      }
    } else if (const auto* effect = dynamic_cast<const host::ParticleEffect*>(component.get())) {
      if (!effect->IsPlaying() || !effect->IsActiveAndEnabled()) continue;
      EffectState state{world,           effect->color,   effect->duration,
                        effect->Elapsed(), effect->looping,
                        ParticleSeed(effect->Id(), effect->PlayCount())};
      AppendParticles(state, eye_.right, eye_.up, particles_);
    } else if (const auto* line = dynamic_cast<const host::LineStrip*>(component.get())) {
      if (!line->IsActiveAndEnabled()) continue;
      AppendRibbon(line->Points(), line->width, line->color, eye_.position, ribbons_);
    }
  }
  for (const auto& child : object.Children()) Visit(*child, world);
}

}  // namespace platform::gl
