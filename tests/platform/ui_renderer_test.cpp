/*
 * Draws widgets, world-space bars, floating text and overlays through UiRenderer, then checks the
 * pixels. One hidden window serves the whole suite, while each test gets its own target, renderer
 * and world. A test adds objects to world_ and calls Draw, which clears, renders and reads back;
 * At and Share then work on that copy in memory. Widget and pixel coordinates both start at the
 * bottom left, so a layout rectangle can be used directly as the area to inspect.
 */
#include "platform/ui_renderer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "content/home_builder.h"
#include "host/assets.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"
#include "platform/gl_window.h"
#include "support/game/stand_in_maps.h"

namespace platform {
namespace {

using host::Vec2;
using host::Vec3;

struct Pixel {
  int r, g, b, a;
  // Highest channel less the lowest: 0 for any grey, 255 for pure red.
  int Saturation() const { return std::max({r, g, b}) - std::min({r, g, b}); }
  int Brightness() const { return r + g + b; }
};

// Draws into a framebuffer of our own, so readback never depends on how the window system
// treats a hidden window.
class Target {
 public:
  // Colour only, with no depth attached. The framebuffer stays bound afterwards, and Complete,
  // Clear and Read rely on that, as none of them binds it.
  Target(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  }
  ~Target() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteFramebuffers(1, &fbo_);
  }
  bool Complete() const {
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  Vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

  // Black, so that pixels nothing was drawn on do not count as lit.
  void Clear() {
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Bottom-left origin, like widgets.
  void Read() {
    // The copy is a snapshot: it stays as it is until the next Read, whatever is drawn meanwhile.
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    // Rows must follow each other without padding, because At finds a pixel as (y * width + x) *
    // 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  }
  // Needs a Read first. A position off the target is clamped and reads the nearest edge pixel.
  Pixel At(Vec2 p) const {
    const int x = std::clamp(static_cast<int>(p.x), 0, width_ - 1);
    const int y = std::clamp(static_cast<int>(p.y), 0, height_ - 1);
    const unsigned char* v = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {v[0], v[1], v[2], v[3]};
  }
  // Share of the pixels in `rect` that `test` accepts.
  template <class F>
  float Share(host::Rect rect, F test) const {
    // The far edges are left out, so {20, 20} to {200, 300} covers 180 x 280 pixels. An empty
    // rectangle gives 0 instead of a division by zero.
    int hits = 0, total = 0;
    for (int y = static_cast<int>(rect.min.y); y < static_cast<int>(rect.max.y); ++y)
      for (int x = static_cast<int>(rect.min.x); x < static_cast<int>(rect.max.x); ++x, ++total)
        if (test(At({x + 0.5f, y + 0.5f}))) ++hits;
    return total ? static_cast<float>(hits) / total : 0;
  }

 private:
  int width_, height_;
  GLuint fbo_ = 0, colour_ = 0;
  std::vector<unsigned char> pixels_;
};

// Brightness goes up to 765, so 60 ignores faint traces and still counts dim drawing.
bool Lit(const Pixel& p) { return p.Brightness() > 60; }

class UiRendererTest : public testing::Test {
 protected:
  // Opening a window once is enough for the suite. If it fails, the reason stays in error_ and
  // SetUp gives it when skipping each test.
  static void SetUpTestSuite() {
    window_ = GlWindow::Open({.title = "ui test", .width = 540, .height = 1170, .hidden = true},
                             error_);
  }
  static void TearDownTestSuite() { window_.reset(); }

  void SetUp() override {
    if (!window_) GTEST_SKIP() << error_;
    target_ = std::make_unique<Target>(540, 1170);
    ASSERT_TRUE(target_->Complete());
    renderer_ = std::make_unique<UiRenderer>(*window_);
    // The layout size equals the target's, so one layout unit is one pixel unless a test changes
    // it.
    world_.SetScreenSize(target_->Size());
    host::SceneObject& eye = world_.CreateObject("camera");
    // Ten units in front of the origin and looking along +z; the world-space tests build their
    // distances on this.
    eye.GetTransform().SetPosition({0, 0, -10});
    eye.Add<host::Camera>().isMain = true;
  }
  // Both go before the next test and before the suite closes the window, which the renderer was
  // built on and the target needs for its GL calls.
  void TearDown() override {
    renderer_.reset();
    target_.reset();
  }

  void Draw(std::span<const OverlayText> overlays = {}) {
    target_->Clear();
    renderer_->Draw(world_, target_->Size(), overlays);
    target_->Read();
  }

  // With both anchors at the lower-left corner, the offsets are plain screen coordinates and the
  // widget covers exactly `rect`.
  host::Image& AddImage(const std::string& name, host::Rect rect, host::Color color,
                        host::Transform* parent = nullptr) {
    host::SceneObject& object = world_.CreateObject(name, parent);
    auto& layout = object.Add<host::RectLayout>();
    layout.anchorMin = layout.anchorMax = {0, 0};
    layout.offsetMin = rect.min;
    layout.offsetMax = rect.max;
    auto& image = object.Add<host::Image>();
    image.color = color;
    return image;
  }

  static inline std::unique_ptr<GlWindow> window_;
  static inline std::string error_;
  std::unique_ptr<Target> target_;
  std::unique_ptr<UiRenderer> renderer_;
  host::World world_;
};

constexpr host::Color kRed{1, 0, 0, 1};
constexpr host::Color kBlue{0.2f, 0.4f, 1, 1};

TEST_F(UiRendererTest, ImagesShowInTheirRectanglesAndHiddenOnesDoNot) {
  AddImage("red", {{20, 20}, {200, 300}}, kRed);
  AddImage("switched off", {{300, 20}, {500, 300}}, kBlue).SetEnabled(false);
  AddImage("inactive", {{300, 400}, {500, 600}}, kBlue).Owner().SetActive(false);
  // Later siblings draw over earlier ones.
  AddImage("under", {{20, 800}, {200, 1000}}, kRed);
  // Covers only the right part of the one below, from x = 100 on. The two samples at the end tell
  // them apart: blue at x = 150, still red at x = 60.
  AddImage("over", {{100, 800}, {200, 1000}}, kBlue);
  Draw();

  const Pixel red = target_->At({110, 160});
  EXPECT_GT(red.r, 240);
  EXPECT_LT(red.g + red.b, 10);
  EXPECT_EQ(target_->Share({{0, 0}, {20, 20}}, Lit), 0);   // just outside its lower-left corner
  EXPECT_EQ(target_->Share({{210, 20}, {540, 700}}, Lit), 0);  // the hidden ones
  EXPECT_GT(target_->At({150, 900}).b, 240);
  EXPECT_GT(target_->At({60, 900}).r, 240);
}

TEST_F(UiRendererTest, TextDrawsInItsColourWithinItsRectangle) {
  host::SceneObject& object = world_.CreateObject("label");
  auto& layout = object.Add<host::RectLayout>();
  layout.anchorMin = layout.anchorMax = {0, 0};
  layout.offsetMin = {100, 600};
  layout.offsetMax = {440, 760};
  auto& text = object.Add<host::Text>("123");
  text.fontSize = 120;
  text.color = {1, 1, 0, 1};
  Draw();

  auto yellow = [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b < 60; };
  // Counts only strong yellow, so the soft edges of the glyphs are left out.
  const float inside = target_->Share({{100, 600}, {440, 760}}, yellow);
  EXPECT_GT(inside, 0.08f);  // strokes, not a filled box
  EXPECT_LT(inside, 0.6f);
  EXPECT_EQ(target_->Share({{0, 0}, {540, 560}}, Lit), 0);
  EXPECT_EQ(target_->Share({{0, 800}, {540, 1170}}, Lit), 0);
  // Centred: as much ink left of the middle as right of it, roughly.
  const float left = target_->Share({{100, 600}, {270, 760}}, yellow);
  const float right = target_->Share({{270, 600}, {440, 760}}, yellow);
  // A loose margin, half of the larger share, because the digits differ in shape and carry
  // different amounts of ink.
  EXPECT_NEAR(left, right, 0.5f * std::max(left, right));
}

TEST_F(UiRendererTest, ButtonsLookPressedAndDisabled) {
  auto& ui = world_.AddSystem<host::UiSystem>();
  // Each button is a blue square of 150 pixels, so the faces differ only through their state.
  auto button = [&](const char* name, float x) -> host::Button& {
    host::Image& face = AddImage(name, {{x, 100}, {x + 150, 250}}, kBlue);
    return face.Owner().Add<host::Button>();
  };
  button("enabled", 20);
  button("disabled", 190).SetClickable(false);
  button("pressed", 360);
  // The middle of the third button: 360 + 75 and 100 + 75. No release follows, so the button is
  // still held when the frame is drawn.
  ui.PointerDown(world_, {435, 175});
  ASSERT_NE(ui.PressedButton(), nullptr);
  Draw();

  const Pixel enabled = target_->At({95, 175});
  const Pixel disabled = target_->At({265, 175});
  const Pixel pressed = target_->At({435, 175});
  // A disabled button turns towards grey, while a pressed one gets darker but keeps its hue; the
  // last check keeps the two looks apart.
  EXPECT_LT(disabled.Saturation(), enabled.Saturation() / 2);
  EXPECT_LT(pressed.Brightness(), enabled.Brightness() * 0.9f);
  EXPECT_GT(pressed.Saturation(), enabled.Saturation() / 2);
}

// Fill amount 0.25 of each kind: the share lit, and which part of the rectangle it takes.
TEST_F(UiRendererTest, FilledImagesShowTheirShare) {
  struct Case {
    host::FillKind kind;
    const char* sprite;
    host::Rect lit;  // a quarter of the 200 x 200 rectangle at (100, 100)
  };
  const Case cases[] = {
      {host::FillKind::Horizontal, "", {{100, 100}, {150, 300}}},
      {host::FillKind::Vertical, "", {{100, 100}, {300, 150}}},
      {host::FillKind::Radial, "", {{200, 200}, {300, 300}}},  // 12 to 3 o'clock
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    host::Image& image = AddImage("filled", {{100, 100}, {300, 300}}, kRed);
    image.sprite = c.sprite;
    image.fillKind = c.kind;
    image.SetFill(0.25f);
    Draw();
    const host::Rect all{{100, 100}, {300, 300}};
    EXPECT_NEAR(target_->Share(all, Lit), 0.25f, 0.03f);
    // Together with the total share this fixes the place: a quarter of the area is lit, and nearly
    // all of it lies where it should. A horizontal fill of 0.25, for example, lights 50 of 200
    // columns, x from 100 to 150.
    EXPECT_GT(target_->Share(c.lit, Lit), 0.9f);
    // Removed at once, or the next fill would be drawn on top of this one.
    world_.DestroyNow(image.Owner());
  }
}

TEST_F(UiRendererTest, ScaledObjectsGrowAboutTheirCentre) {
  host::Image& image = AddImage("pulse", {{200, 500}, {300, 600}}, kRed);
  // The square of 100 about (250, 550) becomes 150 wide, from 175 to 325 across and 475 to 625 up.
  // The areas checked stay 5 pixels clear of those edges. Growth from a corner would leave part of
  // the first area dark.
  image.GetTransform().SetLocalScale({1.5f, 1.5f, 1});
  Draw();
  EXPECT_GT(target_->Share({{180, 480}, {320, 620}}, Lit), 0.95f);
  EXPECT_EQ(target_->Share({{0, 0}, {170, 1170}}, Lit), 0);
}

TEST_F(UiRendererTest, ALayoutForAnotherScreenStretchesOverTheDrawable) {
  // The layout is now 1080 x 2340 on a drawable of half that size, so coordinates are halved: the
  // image lands on x 100 to 200 and y 200 to 400.
  world_.SetScreenSize(target_->Size() * 2.0f);
  AddImage("red", {{200, 400}, {400, 800}}, kRed);
  Draw();
  EXPECT_GT(target_->Share({{102, 202}, {198, 398}}, Lit), 0.99f);
  // Share times the pixel count gives an area, here 100 x 200 = 20000 pixels. The margin of 400
  // allows for the edges.
  EXPECT_NEAR(target_->Share({{0, 0}, {540, 1170}}, Lit) * 540 * 1170, 100 * 200, 400);
}

TEST_F(UiRendererTest, WorldSpaceBarsFollowTheirUnitAndSkipWhatIsBehind) {
  auto bar = [&](const char* name, Vec3 at) {
    host::SceneObject& unit = world_.CreateObject(name);
    unit.GetTransform().SetPosition(at);
    unit.GetTransform().SetRotation(host::EulerDegrees(0, 70, 0));  // the bar still faces us
    host::SceneObject& object = unit.CreateChild("HealthBar");
    auto& layout = object.Add<host::RectLayout>();
    layout.inWorld = true;
    // With `inWorld` set, 100 layout units make one world unit, so the bar is 1.2 x 0.16 units.
    layout.SetFixed({0.5f, 0.5f}, {120, 16});
    auto& slider = object.Add<host::Slider>();
    // A transparent back and a full value leave the red fill as the only thing to be seen.
    slider.backColor = {0, 0, 0, 0};
    slider.fillColor = kRed;
    slider.SetValue(1);
  };
  bar("seen", {0, 0, 0});
  // Ten units behind the camera at z = -10. Projected without a check on depth, it could turn up
  // mirrored on the screen.
  bar("behind", {0, 0, -20});
  Draw();

  // 1.2 units at 10 units away, 60 degrees of view over 1170 pixels.
  const float pixelsPerUnit = 1170 * 0.5f / std::tan(glm::radians(30.0f)) / 10;
  // About 101 pixels to a unit, so the half width is about 61 pixels. The samples lie 4 pixels
  // inside and outside the ends.
  const float halfWidth = 0.6f * pixelsPerUnit;
  const Vec2 centre{270, 585};
  EXPECT_GT(target_->At(centre).r, 240);
  EXPECT_GT(target_->At(centre + Vec2{halfWidth - 4, 0}).r, 240);
  EXPECT_LT(target_->At(centre + Vec2{halfWidth + 4, 0}).r, 20);
  EXPECT_LT(target_->At(centre + Vec2{-halfWidth - 4, 0}).r, 20);
  // Only the seen bar: about 1.2 x 0.16 units of red.
  const float area = 1.2f * 0.16f * pixelsPerUnit * pixelsPerUnit;
  // Roughly 1970 pixels. A second bar of like size would go far past the 15% allowed.
  EXPECT_NEAR(target_->Share({{0, 0}, {540, 1170}}, Lit) * 540 * 1170, area, area * 0.15f);
}

TEST_F(UiRendererTest, FloatingTextShowsWhereItsObjectIsAndFades) {
  host::SceneObject& object = world_.CreateObject("damage");
  object.GetTransform().SetPosition({0, -3, 0});
  auto& text = object.Add<host::Text3D>("42");
  text.fontSize = 1;
  text.color = {1, 1, 1, 1};
  Draw();
  const float pixelsPerUnit = 1170 * 0.5f / std::tan(glm::radians(30.0f)) / 10;
  // Three units below the middle of the view, about 304 pixels, which puts the text near y = 281.
  const Vec2 at{270, 585 - 3 * pixelsPerUnit};
  const host::Rect around{at - Vec2{pixelsPerUnit, pixelsPerUnit * 0.5f},
                          at + Vec2{pixelsPerUnit, pixelsPerUnit * 0.5f}};
  const float solid = target_->Share(around, Lit);
  EXPECT_GT(solid, 0.05f);
  EXPECT_EQ(target_->Share({{0, 700}, {540, 1170}}, Lit), 0);

  text.color.a = 0.3f;
  Draw();
  // Looks for the peak, not the average, as most of the area is empty. White at alpha 0.3 over
  // black gives about 77 of 255, well below the limit of 120, while solid text would come near
  // 255.
  int brightest = 0;
  for (float y = around.min.y; y < around.max.y; ++y)
    for (float x = around.min.x; x < around.max.x; ++x)
      brightest = std::max(brightest, target_->At({x, y}).r);
  EXPECT_LT(brightest, 120);
}

TEST_F(UiRendererTest, NamedSpritesDrawShapesUnknownOnesARectangle) {
  // The shares are bounds on how much of the square the sprite covers, wide enough for small
  // changes to a drawing but not for a blank or a filled box.
  struct Case {
    const char* sprite;
    float minShare, maxShare;
  };
  const Case cases[] = {
      {"circle", 0.74f, 0.83f},     // pi / 4 of its square
      {"ring", 0.15f, 0.45f},
      {"coin", 0.74f, 0.83f},
      {"glow", 0.2f, 0.8f},
      {"arrow_down", 0.2f, 0.6f},
      {"icons/tower_archer", 0.15f, 0.6f},
      {"icons/tower_mortar", 0.15f, 0.7f},
      {"icons/tower_sentry", 0.15f, 0.6f},
      {"icons/enemy_grunt", 0.15f, 0.6f},
      {"icons/enemy_runner", 0.1f, 0.5f},
      {"icons/enemy_brute", 0.2f, 0.75f},
      {"no such sprite", 0.99f, 1.0f},
  };
  const host::Rect rect{{100, 100}, {300, 300}};
  std::set<std::vector<int>> looks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    host::Image& image = AddImage("sprite", rect, {0.9f, 0.9f, 0.9f, 1});
    image.sprite = c.sprite;
    Draw();
    // A lower threshold than Lit uses, so that the faint outer parts of soft shapes count too.
    const float share = target_->Share(rect, [](const Pixel& p) { return p.Brightness() > 30; });
    EXPECT_GE(share, c.minShare);
    EXPECT_LE(share, c.maxShare);
    std::vector<int> samples;
    // A grid of 10 x 10 brightness samples serves as the sprite's fingerprint.
    for (float y = 110; y < 300; y += 20)
      for (float x = 110; x < 300; x += 20) samples.push_back(target_->At({x, y}).Brightness());
    looks.insert(samples);
    world_.DestroyNow(image.Owner());
  }
  // The set drops duplicates, so two sprites with the same samples would make it smaller. This
  // separates the circle from the coin, whose allowed shares are the same.
  EXPECT_EQ(looks.size(), std::size(cases));  // each sprite its own picture
}

// The debug log over a red screen: white lines on a dark backdrop as tall as the lines kept,
// the newest that fit; a long line wraps inside the rectangle; the rest of the screen is as
// the widgets drew it.
TEST_F(UiRendererTest, OverlayTextGoesOverTheWidgetsKeepingItsLastLinesInItsRectangle) {
  AddImage("everything", {{0, 0}, {540, 1170}}, kRed);
  auto red = [](const Pixel& p) { return p.r > 240 && p.g + p.b < 10; };
  auto dark = [](const Pixel& p) { return p.Brightness() < 200; };
  auto white = [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; };

  std::string log;
  for (int i = 1; i <= 30; ++i) log += "line " + std::to_string(i) + "\n";
  // The text, its rectangle and the line height in pixels. At 40 a line, the 500 rows hold 12
  // lines and not 13.
  const OverlayText lines[] = {{log, {{10, 660}, {410, 1160}}, 40}};  // room for 12 lines
  Draw(lines);
  // Twelve lines of 40 pixels and the padding: 496 of the 500 rows, from the top.
  EXPECT_GT(target_->Share({{20, 670}, {60, 1150}}, dark), 0.6f);
  EXPECT_GT(target_->Share({{10, 660}, {410, 1160}}, white), 0.02f);
  // Checked from 5 pixels outside the rectangle, where each pixel must still be the plain red of
  // the image.
  EXPECT_EQ(target_->Share({{0, 0}, {540, 655}}, red), 1.0f) << "nothing below the rectangle";
  EXPECT_EQ(target_->Share({{415, 0}, {540, 1170}}, red), 1.0f) << "nothing right of it";
  // Every third pixel each way is enough to tell one set of digits from another.
  std::vector<int> kept;
  for (float y = 660; y < 1160; y += 3)
    for (float x = 10; x < 410; x += 3) kept.push_back(target_->At({x, y}).Brightness());
  std::string newest;
  // Thirty lines less the eighteen that do not fit start at 19. Drawn alone, these twelve must
  // give the very same samples as the full log.
  for (int i = 19; i <= 30; ++i) newest += "line " + std::to_string(i) + "\n";
  const OverlayText last[] = {{newest, {{10, 660}, {410, 1160}}, 40}};
  Draw(last);
  std::vector<int> alone;
  for (float y = 660; y < 1160; y += 3)
    for (float x = 10; x < 410; x += 3) alone.push_back(target_->At({x, y}).Brightness());
  EXPECT_EQ(kept, alone) << "the shown lines are lines 19 to 30";

  const OverlayText few[] = {{"one\ntwo\n", {{10, 660}, {410, 1160}}, 40}};
  Draw(few);
  EXPECT_GT(target_->Share({{20, 1090}, {60, 1150}}, dark), 0.6f);
  // Two lines and the padding take 80 + 16 = 96 rows, so the backdrop ends at y = 1064 and
  // everything under 1060 stays red.
  EXPECT_EQ(target_->Share({{10, 660}, {410, 1060}}, red), 1.0f) << "the backdrop fits the text";

  const OverlayText wrapped[] = {
      {"a line far too long to stand on one line of this box", {{10, 660}, {410, 1160}}, 40}};
  Draw(wrapped);
  EXPECT_GT(target_->Share({{20, 1040}, {60, 1150}}, dark), 0.6f) << "three lines or more";
  // A line that did not wrap would run on past the right edge at x = 410.
  EXPECT_EQ(target_->Share({{415, 0}, {540, 1170}}, red), 1.0f);

  const OverlayText none[] = {{"", {{10, 660}, {410, 1160}}, 40}};
  Draw(none);
  EXPECT_EQ(target_->Share({{0, 0}, {540, 1170}}, red), 1.0f);
}

TEST_F(UiRendererTest, TheHomeScreenShowsManyColours) {
  host::Assets assets{host::Assets::DefaultRoot()};
  testing_support::RegisterStandInMaps(world_);
  shardkeep::content::BuildHomeScene(world_, assets, testing_support::StandInMapBundle());
  // Lets the scene run for one frame before it is drawn.
  world_.Frame(1.0f / 60);
  Draw();
  std::set<std::tuple<int, int, int>> colours;
  // Steps of 7 give 78 x 168 samples, plenty for a screen made of large areas.
  for (float y = 0; y < 1170; y += 7)
    for (float x = 0; x < 540; x += 7) {
      const Pixel p = target_->At({x, y});
      // Dividing by 32 leaves eight levels a channel, so slight differences of shade mostly count
      // as one colour.
      colours.insert({p.r / 32, p.g / 32, p.b / 32});
    }
  EXPECT_GE(colours.size(), 6u);
}

}  // namespace
}  // namespace platform
