/*
 * Keeps material properties, chooses the material a renderer shows, times particle effects, guards
 * line points and does the camera maths between world and screen. Effects advance by the world's
 * frame delta through OnFrame, and the camera being drawn sits in a service slot of its world.
 * RayFromScreen and ProjectToScreen share HalfView, so they undo each other only when given the
 * same screen size.
 */
#include "host/render.h"

#include <cmath>
#include <string>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "host/log.h"
#include "host/world.h"

namespace host {

// ---- materials ----

void ShaderKeywords::Disable(std::string_view keyword) {
  // The transparent comparator lets find take a string_view, but erase by such a key needs C++23,
  // hence the iterator. An unknown keyword changes nothing.
  auto it = names_.find(keyword);
  if (it != names_.end()) names_.erase(it);
}

void Material::SetInt(std::string_view property, int value) {
  auto it = ints_.find(property);
  // Looking up first means a key string is built only for a new property, not on each overwrite.
  if (it == ints_.end()) {
    ints_.emplace(std::string(property), value);
  } else {
    it->second = value;
  }
}

int Material::GetInt(std::string_view property, int fallback) const {
  auto it = ints_.find(property);
  return it == ints_.end() ? fallback : it->second;
}

namespace {
const Material& DefaultMaterial() {
  static const Material material;
  return material;
}
}  // namespace

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  shared_ = std::move(material);
  own_.reset();
}

Material& Renderer::OwnMaterial() {
  // Copied once: later edits to the shared material no longer reach this renderer. The returned
  // reference lasts until the own material is replaced or dropped.
  if (!own_) own_ = std::make_unique<Material>(shared_ ? *shared_ : DefaultMaterial());
  return *own_;
}

const Material& Renderer::DrawnMaterial() const {
  if (own_) return *own_;
  if (shared_) return *shared_;
  return DefaultMaterial();
}

// ---- particle effects ----

void ParticleEffect::Play() {
  playing_ = true;
  elapsed_ = 0;
  ++playCount_;
}

void ParticleEffect::Advance(float seconds) {
  if (!playing_) return;
  elapsed_ += seconds;
  // Elapsed time is neither clamped nor wrapped: with duration 1, two steps of 0.6 stop the effect
  // at 1.2, and a looping one counts on past its duration.
  if (!looping && elapsed_ >= duration) playing_ = false;
}

void ParticleEffect::OnEnabled() {
  if (playOnEnable) Play();
}

void ParticleEffect::OnFrame() { Advance(GetWorld().GetTime().Delta()); }

// ---- lines ----

void LineStrip::SetPointCount(int count) {
  // Clamped before the cast, because a negative int would become a huge size_t.
  points_.resize(static_cast<std::size_t>(count < 0 ? 0 : count), kVecZero);
}

void LineStrip::SetPoint(int index, const Vec3& point) {
  if (index < 0 || index >= PointCount()) {
    Log::Error("line on '" + Owner().Name() + "': point " + std::to_string(index) +
               " is outside its " + std::to_string(PointCount()) + " points");
    return;
  }
  points_[static_cast<std::size_t>(index)] = point;
}

Vec3 LineStrip::Point(int index) const {
  if (index < 0 || index >= PointCount()) return kVecZero;
  return points_[static_cast<std::size_t>(index)];
}

// ---- cameras ----

Camera* Camera::Drawing(const World& world) {
  return world.Services().Get<Camera, DrawingSlot>();
}

void Camera::SetDrawing(World& world, Camera* camera) {
  world.Services().Set<Camera, DrawingSlot>(camera);
}

Camera* Camera::Main(const World& world) {
  Camera* first = nullptr;
  for (Camera* camera : world.FindAll<Camera>()) {
    if (!camera->Enabled()) continue;
    if (camera->isMain) return camera;
    if (!first) first = camera;
  }
  return first;
}

namespace {

// Half extents of the view at one unit in front of the camera.
Vec2 HalfView(float fieldOfView, Vec2 screenSize) {
  // For 60 degrees on a 1920x1080 screen, halfHeight is tan(30°) = 0.577 and the half width is
  // 0.577 * 1.778 = 1.026.
  const float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  return {halfHeight * aspect, halfHeight};
}

}  // namespace

Ray Camera::RayFromScreen(Vec2 pixel, Vec2 screenSize) const {
  const Vec2 half = HalfView(fieldOfView, screenSize);
  const Vec2 size{screenSize.x > 0 ? screenSize.x : 1, screenSize.y > 0 ? screenSize.y : 1};
  // Maps 0..size to -1..1: on a 1920 wide screen, pixel 1440 gives 0.5.
  const Vec2 ndc = pixel / size * 2.0f - 1.0f;
  const Transform& t = GetTransform();
  // Forward component 1, so scaling by the near distance lands on the near plane.
  const Vec3 through = t.Forward() + t.Right() * (ndc.x * half.x) + t.Up() * (ndc.y * half.y);
  return Ray{t.Position() + through * nearPlane, glm::normalize(through)};
}

Vec3 Camera::ProjectToScreen(const Vec3& world, Vec2 screenSize) const {
  const Transform& t = GetTransform();
  const Vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
  // A point level with the camera would divide by zero below, so it reports the screen centre at
  // depth 0.
  if (local.z == 0) return {screenSize * 0.5f, 0};
  const Vec2 half = HalfView(fieldOfView, screenSize);
  // local.z * half is the view's half extent at that depth. At 60 degrees, a point 10 ahead and
  // 5.77 up gets y = 1, the top edge.
  const Vec2 ndc{local.x / (local.z * half.x), local.y / (local.z * half.y)};
  const Vec2 pixel = (ndc + 1.0f) * 0.5f * screenSize;
  return {pixel, local.z};
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  const Mat4 rotation = glm::mat4_cast(glm::inverse(t.Rotation()));
  // Undoes the camera's pose: translate multiplies on the right, so a point is first moved by
  // -position and then unrotated. The object's scale plays no part.
  return glm::translate(rotation, -t.Position());
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

}  // namespace host
