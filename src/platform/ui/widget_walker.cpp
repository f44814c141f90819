/*
 * Turns the scene's widgets into ImGui vertices, walking objects depth first. Visit paints a
 * screen-space tree as soon as it meets one, but queues world-space trees and 3D texts in
 * worldItems_, which Paint sorts by depth and draws once the walk is over. Inside a tree,
 * PaintTree passes the map and the look down by value, so a scale or a button's state reaches the
 * descendants and not the siblings. Widgets are first emitted in layout coordinates, and
 * MapVertices then moves the new vertices onto the surface.
 */
#include "platform/ui/widget_walker.h"

#include <algorithm>

#include "host/render.h"
#include "host/scene.h"
#include "host/ui.h"
#include "host/world.h"
#include "platform/ui/sprite_painter.h"
#include "platform/ui/text_painter.h"
#include "platform/ui/world_canvas.h"

namespace platform::ui {

namespace {

constexpr float kPressedDarken = 0.8f;
constexpr float kGreyMix = 0.75f;
constexpr float kGreyDarken = 0.8f;

// Where a layout tree starts: a rectangle with no rectangle above it.
bool IsLayoutRoot(const host::RectLayout& layout) { return layout.ParentLayout() == nullptr; }

}  // namespace

host::Color WidgetWalker::Look::Apply(host::Color color) const {
  if (greyed) {
    // The grey value is taken before any channel is overwritten, since all three blend towards the
    // same one. Pure red (1, 0, 0) has grey 0.3 and becomes (0.38, 0.18, 0.18): red is (1 - 0.7 *
    // 0.75) * 0.8. Alpha keeps its value here and below.
    const float grey = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    color.r = (color.r + (grey - color.r) * kGreyMix) * kGreyDarken;
    color.g = (color.g + (grey - color.g) * kGreyMix) * kGreyDarken;
    color.b = (color.b + (grey - color.b) * kGreyMix) * kGreyDarken;
  }
  color.r *= darken;
  color.g *= darken;
  color.b *= darken;
  return color;
}

WidgetWalker::WidgetWalker(ImDrawList& screen, ImDrawList& world, const UiFont& font,
                           host::Vec2 drawableSize)
    : screenList_(screen),
      worldList_(world),
      font_(font),
      drawableSize_(drawableSize),
      layoutSize_(drawableSize) {}

void WidgetWalker::Paint(const host::World& world) {
  // The items point into the scene without owning anything, so those of an earlier call must go
  // before the walk queues new ones.
  worldItems_.clear();
  const host::Vec2 layout = world.ScreenSize();
  // A world without a usable size is laid out at the drawable's size. UiRenderer::Draw makes the
  // same choice for its overlays; the two must agree or overlays and widgets drift apart.
  layoutSize_ = layout.x > 0 && layout.y > 0 ? layout : drawableSize_;
  const host::Camera* camera = host::Camera::Main(world);
  for (host::Scene* scene : world.Scenes())
    for (host::SceneObject* root : scene->Roots()) Visit(*root, camera);
  // Nearer bars and numbers cover farther ones; ties keep scene order.
  std::stable_sort(worldItems_.begin(), worldItems_.end(),
                   [](const WorldItem& a, const WorldItem& b) { return a.depth > b.depth; });
  // UiRenderer passes the background list for world items, so they end up beneath the screen
  // widgets although they are painted after them.
  for (const WorldItem& item : worldItems_) PaintWorldItem(item);
}

// Outside any widget tree: the 3D part of the scene, which may hold world-space trees and texts.
void WidgetWalker::Visit(const host::SceneObject& object, const host::Camera* camera) {
  if (!object.ActiveInHierarchy() || object.BeingDestroyed()) return;
  if (const host::RectLayout* layout = object.Get<host::RectLayout>();
      layout && IsLayoutRoot(*layout)) {
    if (!layout->inWorld) {
      const Surface screen = Surface::Screen(layoutSize_, drawableSize_);
      PaintTree(screenList_, object, {}, {}, screen, /*isRoot=*/true);
    } else if (camera) {
      if (auto placed = PlaceWorldCanvas(*layout, *camera, drawableSize_))
        worldItems_.push_back({layout, nullptr, placed->depth, placed->surface});
    }
    // PaintTree covers the children of a layout root, so going on to them here would paint the
    // tree twice. A world tree that could not be placed is dropped whole.
    return;
  }
  if (camera) {
    for (const host::Text3D* text : object.GetAll<host::Text3D>()) {
      if (!text->visible || text->text.empty() || text->color.a <= 0) continue;
      if (auto placed = PlaceFacingCamera(object, *camera, drawableSize_))
        worldItems_.push_back({nullptr, text, placed->depth, placed->surface});
    }
  }
  for (const auto& child : object.Children()) Visit(*child, camera);
}

void WidgetWalker::PaintWorldItem(const WorldItem& item) {
  if (item.canvas) {
    PaintTree(worldList_, item.canvas->Owner(), {}, {}, item.surface, /*isRoot=*/true);
    return;
  }
  const host::Text3D& text = *item.text;
  // The surface shrinks pixels by kWorldUnitsPerPixel, so the size is enlarged by the same factor
  // first: a font size of 0.5 is painted at 50 pixels and spans 0.5 world units again at scale 1.
  const float pixelSize = text.fontSize / kWorldUnitsPerPixel;
  const int first = worldList_.VtxBuffer.Size;
  PaintText(worldList_, font_, ToPaint(host::Rect{}), text.text, pixelSize, text.color,
            host::TextAlign::Center);
  MapVertices(worldList_, first, {}, item.surface);
}

void WidgetWalker::PaintTree(ImDrawList& list, const host::SceneObject& object, LayoutMap map,
                             Look look, const Surface& surface, bool isRoot) {
  if (!object.ActiveInHierarchy() || object.BeingDestroyed()) return;
  // A world tree's root scale is already in its placement.
  const host::RectLayout* layout = object.Get<host::RectLayout>();
  if (layout && !(isRoot && surface.InWorld())) {
    const host::Vec3 scale = object.GetTransform().LocalScale();
    if (scale.x != 1 || scale.y != 1)
      map = map.ScaledAbout(layout->PivotPoint(layoutSize_), {scale.x, scale.y});
  }
  if (const host::Button* button = object.Get<host::Button>()) {
    // Nested buttons add up: a pressed button inside a pressed one draws at 0.8 * 0.8 = 0.64.
    // Greying is only ever switched on, so an enabled button under a disabled one stays grey.
    if (button->Pressed()) look.darken *= kPressedDarken;
    if (!button->CanClick()) look.greyed = true;
  }
  // The object's own widgets go in before its children's, which puts the children on top.
  PaintWidgets(list, object, map, look, surface);
  for (const auto& child : object.Children())
    PaintTree(list, *child, map, look, surface, /*isRoot=*/false);
}

void WidgetWalker::PaintWidgets(ImDrawList& list, const host::SceneObject& object,
                                const LayoutMap& map, const Look& look, const Surface& surface) {
  for (const host::Widget* widget : object.GetAll<host::Widget>()) {
    if (!widget->Visible() || !widget->Layout()) continue;
    const PaintRect rect = ToPaint(widget->Layout()->ScreenRect(layoutSize_));
    // Remembers where this widget's vertices start, so that MapVertices leaves those of earlier
    // widgets, already mapped, alone.
    const int first = list.VtxBuffer.Size;
    if (const auto* image = dynamic_cast<const host::Image*>(widget)) {
      PaintImage(list, rect, image->sprite, look.Apply(image->color), image->Fill(),
                 image->fillKind);
    } else if (const auto* slider = dynamic_cast<const host::Slider*>(widget)) {
      // The back fills the whole rectangle and must come first, because the fill is drawn over it.
      PaintImage(list, rect, {}, look.Apply(slider->backColor), 1, host::FillKind::Horizontal);
      PaintImage(list, rect, {}, look.Apply(slider->fillColor), slider->Normalized(),
                 host::FillKind::Horizontal);
    } else if (const auto* text = dynamic_cast<const host::Text*>(widget)) {
      PaintText(list, font_, rect, text->text, text->fontSize, look.Apply(text->color),
                text->align);
    }
    MapVertices(list, first, map, surface);
  }
}

}  // namespace platform::ui
