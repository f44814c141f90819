/*
 * Draws a world's 3D scene in one or two passes over shared instance data. Draw clears the target,
 * collects what the main camera should show into batches, uploads their instances once, renders
 * the casters into a shadow map if shadows are wanted, and then draws the visible scene. The GL
 * objects live in State and are made by the first Draw that has a camera and a non-empty size. The
 * passes depend on GL state set by Draw and by each other, so their order matters.
 */
#include "platform/scene_renderer.h"

#include <epoxy/gl.h>

#include <string>

#include "host/log.h"
#include "host/render.h"
#include "host/world.h"
#include "platform/gl/instanced_mesh.h"
#include "platform/gl/line_ribbons.h"
#include "platform/gl/scene_collector.h"
#include "platform/gl/scene_shaders.h"
#include "platform/gl/shader_program.h"
#include "platform/gl/shadow_fit.h"
#include "platform/gl/shadow_map.h"

namespace platform {

namespace {

// The way sunlight travels: down, away from the viewer and to the right, so it comes over the
// left shoulder of a camera looking along +z.
const host::Vec3 kSunDirection = glm::normalize(host::Vec3(0.35f, -1.0f, 0.45f));
// Makes `camera` the world's drawing camera for as long as this object lives, and clears it on
// every way out of the scope. Copying is disabled because a copy's destructor would clear it too
// early.
class DrawingCamera {
 public:
  DrawingCamera(host::World& world, host::Camera* camera) : world_(world) {
    host::Camera::SetDrawing(world_, camera);
  }
  ~DrawingCamera() { host::Camera::SetDrawing(world_, nullptr); }
  DrawingCamera(const DrawingCamera&) = delete;
  DrawingCamera& operator=(const DrawingCamera&) = delete;

 private:
  host::World& world_;
};

}  // namespace

struct SceneRenderer::State {
  bool tried = false;
  bool ready = false;
  gl::ShaderProgram scene, depth;
  struct {
    int viewProjection, sunViewProjection, sunDirection, eye, shadowMap, shadowTexel, lit,
        shadows, premultiply;
  } sceneUniforms{};
  int depthSunViewProjection = -1;
  std::unique_ptr<gl::MeshLibrary> meshes;
  std::unique_ptr<gl::InstanceBuffer> instances;
  std::unique_ptr<gl::ShadowMap> shadowMap;
  std::unique_ptr<gl::RibbonBuffer> ribbons;
  gl::SceneCollector collector;
  int drawCalls = 0;
  int shadowResolution = 0;
  float shadowExtent = 0;

  // GL objects need the context, so they come with the first frame. A broken shader is
  // reported once and the scene stays cleared.
  bool Prepare() {
    // `tried` is set before the shaders are built, so a failure is remembered: later frames return
    // false at once instead of compiling and logging again.
    if (tried) return ready;
    tried = true;
    std::string error;
    if (!scene.Build("scene", gl::kSceneVertexShader, gl::kSceneFragmentShader, error) ||
        !depth.Build("shadow depth", gl::kDepthVertexShader, gl::kDepthFragmentShader, error)) {
      host::Log::Error("the 3D scene cannot be drawn: " + error);
      return false;
    }
    // Filled by position, so the order must follow the struct's declaration. All the members are
    // ints, and a swapped pair would compile without complaint.
    sceneUniforms = {scene.Location("uViewProjection"), scene.Location("uSunViewProjection"),
                     scene.Location("uSunDirection"),   scene.Location("uEye"),
                     scene.Location("uShadowMap"),      scene.Location("uShadowTexel"),
                     scene.Location("uLit"),            scene.Location("uShadows"),
                     scene.Location("uPremultiply")};
    depthSunViewProjection = depth.Location("uSunViewProjection");
    meshes = std::make_unique<gl::MeshLibrary>();
    instances = std::make_unique<gl::InstanceBuffer>();
    ribbons = std::make_unique<gl::RibbonBuffer>();
    ready = true;
    return true;
  }

  // The shadow map at `resolution`, made again when the window's size asks for another; null
  // where the driver cannot draw into one.
  gl::ShadowMap* ShadowMapOf(int resolution) {
    // An incomplete map is kept as well, so an unsupported resolution is not attempted again each
    // frame; a different resolution does get a new attempt. Only the very first map can log the
    // error.
    if (!shadowMap || shadowMap->Resolution() != resolution) {
      const bool first = !shadowMap;
      shadowMap = std::make_unique<gl::ShadowMap>(resolution);
      if (!shadowMap->Complete() && first)
        host::Log::Error("the shadow map is not supported here; the scene draws without shadows");
    }
    return shadowMap->Complete() ? shadowMap.get() : nullptr;
  }

  // Shared by both passes, with the caller's shader already in use. When `blended` is false the
  // blend and depth-write state is left as it is; when true, each batch sets its own, and the last
  // batch's settings remain afterwards.
  void DrawBatches(const std::vector<gl::Batch>& batches, bool blended) {
    for (const gl::Batch& batch : batches) {
      if (blended) {
        glBlendFunc(batch.blend.source, batch.blend.destination);
        glDepthMask(batch.blend.depthWrite ? GL_TRUE : GL_FALSE);
        gl::ShaderProgram::Set(sceneUniforms.premultiply, batch.blend.premultiply ? 1 : 0);
      }
      meshes->Draw(batch.mesh, *instances, batch.first, batch.count);
      ++drawCalls;
    }
  }

  // False when nothing was drawn into the shadow map.
  bool ShadowPass(gl::ShadowMap& map, const host::Mat4& sunViewProjection) {
    const auto& casters = collector.Meshes().Shadow();
    // Returns before the map's pass begins, so its contents are not renewed; the caller must then
    // draw without shadows.
    if (casters.empty()) return false;
    map.BeginPass();
    depth.Use();
    gl::ShaderProgram::Set(depthSunViewProjection, sunViewProjection);
    DrawBatches(casters, false);
    map.EndPass();
    return true;
  }

  // Goes from opaque to transparent to glowing things, so that the later, blended ones are tested
  // against the depth the opaque ones wrote. A null `shadows` turns shadowing off in the shader.
  void MainPass(const host::Mat4& viewProjection, const host::Mat4& sunViewProjection,
                const host::Vec3& eye, const gl::Batch& particles, const gl::ShadowMap* shadows) {
    scene.Use();
    const auto& u = sceneUniforms;
    gl::ShaderProgram::Set(u.viewProjection, viewProjection);
    gl::ShaderProgram::Set(u.sunViewProjection, sunViewProjection);
    gl::ShaderProgram::Set(u.sunDirection, kSunDirection);
    gl::ShaderProgram::Set(u.eye, eye);
    // The sampler reads texture unit 0, which must agree with the unit given to BindTexture below.
    gl::ShaderProgram::Set(u.shadowMap, 0);
    // The width of one shadow texel in texture coordinates: a map 2048 across gives 1/2048, about
    // 0.00049.
    gl::ShaderProgram::Set(u.shadowTexel, shadows ? 1.0f / shadows->Resolution() : 0.0f);
    gl::ShaderProgram::Set(u.lit, 1);
    gl::ShaderProgram::Set(u.shadows, shadows ? 1 : 0);
    gl::ShaderProgram::Set(u.premultiply, 0);
    if (shadows) shadows->BindTexture(0);

    const gl::InstanceBatcher& batcher = collector.Meshes();
    DrawBatches(batcher.Opaque(), false);

    // A see-through box would otherwise show its far side through its near one.
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    DrawBatches(batcher.Transparent(), true);
    glDisable(GL_CULL_FACE);

    // Sparks glow: added light, nothing hides behind them.
    gl::ShaderProgram::Set(u.lit, 0);
    gl::ShaderProgram::Set(u.shadows, 0);
    // Set explicitly because the transparent batches may have left depth writes either on or off.
    // It stays off for the ribbons too.
    glDepthMask(GL_FALSE);
    if (particles.count > 0) {
      gl::ShaderProgram::Set(u.premultiply, 1);
      // Source and destination are simply added, so overlapping sparks brighten each other and
      // their order does not matter. Alpha plays no part in these factors, hence the premultiply
      // switch above.
      glBlendFunc(GL_ONE, GL_ONE);
      meshes->Draw(particles.mesh, *instances, particles.first, particles.count);
      ++drawCalls;
    }
    // The ribbons go back to ordinary alpha blending but keep the unlit, unshadowed settings made
    // for the sparks.
    gl::ShaderProgram::Set(u.premultiply, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (ribbons->Draw(collector.Ribbons())) ++drawCalls;
  }
};

SceneRenderer::SceneRenderer() : state_(std::make_unique<State>()) {}

// Defined here, where State is a complete type, because the unique_ptr's deleter needs that.
SceneRenderer::~SceneRenderer() = default;

int SceneRenderer::LastDrawCalls() const { return state_->drawCalls; }
int SceneRenderer::LastShadowResolution() const { return state_->shadowResolution; }
float SceneRenderer::LastShadowExtent() const { return state_->shadowExtent; }

void SceneRenderer::Draw(host::World& world, host::Vec2 drawableSize, const SceneLook& look) {
  State& s = *state_;
  // Reset before any early return, so a frame that draws nothing reports zeros, not the previous
  // frame's numbers.
  s.drawCalls = 0;
  s.shadowResolution = 0;
  s.shadowExtent = 0;
  GLint drawTarget = 0, readTarget = 0;
  // The shadow work uses a framebuffer of its own, so the caller's bindings are remembered here
  // and restored before the main pass.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawTarget);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readTarget);
  const int width = static_cast<int>(drawableSize.x), height = static_cast<int>(drawableSize.y);

  host::Camera* camera = host::Camera::Main(world);
  const host::Color clear = camera ? camera->background : host::Color{0, 0, 0, 1};
  glViewport(0, 0, width, height);
  // Scissor, depth mask and colour mask all limit glClear, so each is reset first to clear the
  // whole target.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The clear has already happened, so without a camera the target is plain black, and with broken
  // shaders it shows the camera's background.
  if (!camera || width <= 0 || height <= 0 || !s.Prepare()) return;

  DrawingCamera drawing(world, camera);
  const host::Transform& eye = camera->GetTransform();
  const host::Mat4 viewProjection =
      camera->ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height)) *
      camera->ViewMatrix();
  s.collector.Collect(world, {eye.Position(), eye.Right(), eye.Up()}, look.maxParticles);
  // Built before the upload below, so that the sparks' quads are among the uploaded instances that
  // particles.first and particles.count refer to.
  const gl::Batch particles =
      s.collector.Meshes().Build(gl::MeshKind::Quad, s.collector.Particles());
  s.instances->Upload(s.collector.Meshes().Instances());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  host::Mat4 sunViewProjection(1.0f);
  gl::ShadowMap* shadows =
      look.shadows ? s.ShadowMapOf(gl::ShadowResolutionFor(drawableSize)) : nullptr;
  if (shadows) {
    // The sun's view is fitted to the ground this camera sees, so the map's texels are spent on
    // what is in view.
    const gl::SunView sun = gl::FitSunView(gl::VisibleGround(*camera, drawableSize),
                                           kSunDirection, shadows->Resolution());
    sunViewProjection = sun.viewProjection;
    if (s.ShadowPass(*shadows, sunViewProjection)) {
      s.shadowResolution = shadows->Resolution();
      s.shadowExtent = sun.extent;
    } else {
      // With no casters the map was not drawn this frame and may hold old depths; null keeps the
      // main pass from sampling it.
      shadows = nullptr;
    }
  }

  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawTarget));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readTarget));
  glViewport(0, 0, width, height);
  s.MainPass(viewProjection, sunViewProjection, eye.Position(), particles, shadows);

  // Depth writes are switched back on, and blending and depth testing off, so the sparks' and
  // ribbons' settings do not leak into whatever draws next.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace platform
