#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "host/scene.h"

// What the scene looks like, as plain data on components. Nothing here draws: the windowed
// front end reads these components each frame, and headless runs and tests only keep them.

namespace host {

class World;

// Named switches that pick shader variants ("_ALPHABLEND_ON").
class ShaderKeywords {
 public:
  void Enable(std::string_view keyword) { names_.emplace(keyword); }
  void Disable(std::string_view keyword);
  void Set(std::string_view keyword, bool on) { on ? Enable(keyword) : Disable(keyword); }
  bool IsEnabled(std::string_view keyword) const { return names_.find(keyword) != names_.end(); }
  const std::set<std::string, std::less<>>& All() const { return names_; }
  friend bool operator==(const ShaderKeywords&, const ShaderKeywords&) = default;

 private:
  std::set<std::string, std::less<>> names_;
};

// How a surface is drawn. A plain value: copying one gives an independent material.
struct Material {
  static constexpr int kShaderQueue = -1;  // draw in the shader's own queue

  std::string name;
  Color color;
  int renderQueue = kShaderQueue;  // higher queues draw later (transparent ones at 3000)
  ShaderKeywords keywords;

  void SetInt(std::string_view property, int value);
  int GetInt(std::string_view property, int fallback = 0) const;
  bool HasInt(std::string_view property) const { return ints_.find(property) != ints_.end(); }
  const std::map<std::string, int, std::less<>>& Ints() const { return ints_; }

  friend bool operator==(const Material&, const Material&) = default;

 private:
  std::map<std::string, int, std::less<>> ints_;
};

// A mesh drawn with a material. Many renderers may point at one shared material; the first call
// to OwnMaterial gives this renderer its own copy of it, and changes to the copy touch nobody
// else (a tint on one tower leaves the others alone).
class Renderer : public Component {
 public:
  explicit Renderer(std::string meshName = {}, std::shared_ptr<Material> shared = nullptr)
      : mesh(std::move(meshName)), shared_(std::move(shared)) {}

  std::string mesh;  // what to draw: "box", "sphere", a model name; the drawer decides
  bool visible = true;

  // May be null: the renderer then draws with the default material.
  const std::shared_ptr<Material>& SharedMaterial() const { return shared_; }
  // Also drops this renderer's own copy, so the new shared material shows.
  void SetSharedMaterial(std::shared_ptr<Material> material);

  // This renderer's own material, copied from the shared one (or the default) on first use.
  Material& OwnMaterial();
  void SetOwnMaterial(const Material& material) { own_ = std::make_unique<Material>(material); }
  bool HasOwnMaterial() const { return own_ != nullptr; }
  void DropOwnMaterial() { own_.reset(); }

  // What the drawer uses: the own copy if there is one, else the shared, else the default.
  const Material& DrawnMaterial() const;

 private:
  std::shared_ptr<Material> shared_;
  std::unique_ptr<Material> own_;
};

// An effect that plays for a while. A non-looping effect stops by itself once `duration`
// seconds of game time have passed since Play. Deactivating its object stops it.
class ParticleEffect : public Behaviour {
 public:
  float duration = 1;
  bool looping = false;
  bool playOnEnable = true;  // plays whenever it becomes active and enabled, creation included
  Color color;

  // Starts again from the beginning, also while already playing.
  void Play();
  void Stop() { playing_ = false; }
  bool IsPlaying() const { return playing_; }
  float Elapsed() const { return elapsed_; }
  // How many times Play ran: the drawer starts a fresh burst when this changes.
  int PlayCount() const { return playCount_; }

  // Moves the effect on by `seconds` of game time. The world does this every frame.
  void Advance(float seconds);

 protected:
  void OnEnabled() override;
  void OnDisabled() override { Stop(); }
  void OnFrame() override;

 private:
  bool playing_ = false;
  float elapsed_ = 0;
  int playCount_ = 0;
};

// A polyline through world points.
class LineStrip : public Behaviour {
 public:
  float width = 0.1f;
  Color color;

  void SetPoints(std::vector<Vec3> points) { points_ = std::move(points); }
  // Grows with points at the origin, or cuts the tail off. Negative counts read as 0.
  void SetPointCount(int count);
  // Out-of-range indices are reported and change nothing.
  void SetPoint(int index, const Vec3& point);
  Vec3 Point(int index) const;
  int PointCount() const { return static_cast<int>(points_.size()); }
  const std::vector<Vec3>& Points() const { return points_; }

 private:
  std::vector<Vec3> points_;
};

// Text floating in the world at its object's transform.
class Text3D : public Component {
 public:
  explicit Text3D(std::string initial = {}) : text(std::move(initial)) {}

  std::string text;
  Color color;
  float fontSize = 1;  // world units per line
  bool visible = true;
};

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 At(float distance) const { return origin + direction * distance; }
};

// A perspective view from its object's transform: looking along the transform's forward (+Z),
// its up (+Y) up the screen and its right (+X) to the right. Screen points are pixels from the
// bottom-left corner (see input.h).
class Camera : public Behaviour {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1000;
  bool isMain = false;
  Color background{0.2f, 0.3f, 0.4f, 1};

  // The first active, enabled camera marked isMain; failing that, the first active, enabled
  // camera; failing that, null.
  static Camera* Main(const World& world);

  // The camera the drawer is drawing `world` with at this moment; null outside drawing and
  // headless.
  static Camera* Drawing(const World& world);
  static void SetDrawing(World& world, Camera* camera);

  // The ray from the near plane through `pixel`.
  Ray RayFromScreen(Vec2 pixel, Vec2 screenSize) const;
  // x, y: the pixel where `world` shows; z: its depth in front of the camera in world units
  // (0 or less means behind the camera, where x and y mean nothing).
  Vec3 ProjectToScreen(const Vec3& world, Vec2 screenSize) const;

  // For the drawer: world to camera space (x right, y up, z forward) and camera space to clip
  // space, depth mapped to -1..1.
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;

 private:
  struct DrawingSlot;  // names the world's service slot
};

}  // namespace host
