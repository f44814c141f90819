/*
 * Computes widget rectangles from anchors and offsets, keeps slider and image values in range, and
 * turns finger presses into button clicks. No rectangle is stored: each query climbs the ancestor
 * layouts to the root and places every level inside the one above. Pointer routing builds on this,
 * testing widgets from the top down and then looking for a button on or above the hit. UiSystem
 * remembers the pressed button per finger, and each remembered press is matched by one count in
 * that button's pressCount_.
 */
#include "host/ui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/log.h"

namespace host {

Rect PlaceInParent(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin,
                   Vec2 offsetMax) {
  const Vec2 size = parent.Size();
  return Rect{parent.min + anchorMin * size + offsetMin, parent.min + anchorMax * size + offsetMax};
}

// ---- RectLayout ----

void RectLayout::SetOffsetSize(Vec2 size) {
  // Taken before the corners change, since it depends on both. With offsets -50 to 50, pivot 0 and
  // a new size of 200, keep is -50 and the corners become -50 and 150.
  const Vec2 keep = AnchorOffset();
  offsetMin = keep - size * pivot;
  offsetMax = offsetMin + size;
}

void RectLayout::SetAnchorOffset(Vec2 offset) {
  const Vec2 move = offset - AnchorOffset();
  offsetMin += move;
  offsetMax += move;
}

void RectLayout::SetFixed(Vec2 anchor, Vec2 size) {
  anchorMin = anchorMax = anchor;
  offsetMin = -size * pivot;
  offsetMax = offsetMin + size;
}

void RectLayout::SetStretch(Vec2 insetMin, Vec2 insetMax) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  offsetMin = insetMin;
  // Offsets grow to the right and up, so an inset of 10 from the upper-right corner is an offset
  // of -10.
  offsetMax = -insetMax;
}

RectLayout* RectLayout::ParentLayout() const {
  SceneObject* parent = Owner().Parent();
  return parent ? parent->GetInParents<RectLayout>(/*includeInactive=*/true) : nullptr;
}

bool RectLayout::InWorld() const {
  const RectLayout* layout = this;
  while (RectLayout* up = layout->ParentLayout()) layout = up;
  return layout->inWorld;
}

Rect RectLayout::ParentRect(Vec2 screenSize) const {
  if (RectLayout* parent = ParentLayout()) return parent->ScreenRect(screenSize);
  // An empty rectangle at the origin cancels the anchors, so the offsets alone place an in-world
  // root. On a nested layout the flag has no effect, as the parent is asked first.
  if (inWorld) return Rect{};
  return Rect{{0, 0}, screenSize};
}

Rect RectLayout::ScreenRect(Vec2 screenSize) const {
  return PlaceInParent(ParentRect(screenSize), anchorMin, anchorMax, offsetMin, offsetMax);
}

Rect RectLayout::ScreenRect() const { return ScreenRect(GetWorld().ScreenSize()); }

Vec2 RectLayout::PivotPoint(Vec2 screenSize) const {
  const Rect rect = ScreenRect(screenSize);
  return rect.min + rect.Size() * pivot;
}

void RectLayout::MovePivotTo(Vec2 point, Vec2 screenSize) {
  SetAnchorOffset(AnchorOffset() + (point - PivotPoint(screenSize)));
}

// ---- widgets ----

Widget::Widget() {
  if (!Owner().Get<RectLayout>()) Owner().Add<RectLayout>();
}

Rect Widget::ScreenRect() const {
  const RectLayout* layout = Layout();
  return layout ? layout->ScreenRect() : Rect{};
}

void Image::SetFill(float amount) {
  // std::clamp would pass a NaN straight through, as its comparisons are all false.
  if (std::isnan(amount)) {
    Log::Error("image on '" + Owner().Name() + "': fill amount is not a number; kept " +
               std::to_string(fill_));
    return;
  }
  fill_ = std::clamp(amount, 0.0f, 1.0f);
}

void Slider::SetMin(float min) {
  if (std::isnan(min)) {
    Log::Error("slider on '" + Owner().Name() + "': minimum is not a number; ignored");
    return;
  }
  min_ = min;
  // std::clamp needs min_ <= max_, so the range is put in order first. With range 0 to 1 and value
  // 0, a minimum of 5 gives the range 5 to 5 and onChanged hears 5 once.
  if (max_ < min_) max_ = min_;
  Clamp();
}

void Slider::SetMax(float max) {
  if (std::isnan(max)) {
    Log::Error("slider on '" + Owner().Name() + "': maximum is not a number; ignored");
    return;
  }
  max_ = max;
  if (min_ > max_) min_ = max_;
  Clamp();
}

void Slider::SetValue(float value) {
  if (std::isnan(value)) {
    Log::Error("slider on '" + Owner().Name() + "': value is not a number; ignored");
    return;
  }
  Store(std::clamp(value, min_, max_));
}

float Slider::Normalized() const {
  return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void Slider::Clamp() { Store(std::clamp(value_, min_, max_)); }

void Slider::Store(float value) {
  if (value == value_) return;
  // Stored before the event, so a listener that reads Value() sees the new value.
  value_ = value;
  onChanged.Invoke(value_);
}

bool Button::Click() {
  if (!CanClick()) return false;
  onClick.Invoke();
  return true;
}

// ---- pointer routing ----

Widget* WidgetAt(const World& world, Vec2 point) {
  const std::vector<Widget*> widgets = world.FindAll<Widget>();
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    Widget* widget = *it;
    if (!widget->Visible() || !widget->CatchesPointer()) continue;
    const RectLayout* layout = widget->Layout();
    if (!layout || layout->InWorld()) continue;
    if (layout->ScreenRect(world.ScreenSize()).Contains(point)) return widget;
  }
  return nullptr;
}

bool IsOverWidget(const World& world, Vec2 point) { return WidgetAt(world, point) != nullptr; }

Button* ButtonAt(const World& world, Vec2 point) {
  Widget* top = WidgetAt(world, point);
  if (!top) return nullptr;
  Button* button = top->Owner().GetInParents<Button>();
  return button && button->CanClick() ? button : nullptr;
}

void UiSystem::BeginFrame(World& world) {
  for (const FingerEvent& event : world.GetInput().FingerEvents()) {
    if (event.action == FingerAction::Down) PointerDown(world, event.position, event.finger);
    if (event.action == FingerAction::Up) PointerUp(world, event.position, event.finger);
  }
}

Ref<Button> UiSystem::TakePress(int finger) {
  auto it = pressed_.find(finger);
  if (it == pressed_.end()) return nullptr;
  Ref<Button> button = it->second;
  pressed_.erase(it);
  // The Ref is empty if the button was destroyed while held; then there is no count to lower.
  if (button) --button->pressCount_;
  return button;
}

void UiSystem::PointerDown(World& world, Vec2 point, int finger) {
  // Overwriting the entry instead would leave the old button's count one too high, and it would go
  // on reading as pressed.
  TakePress(finger);  // a press we never saw come up: forget it
  Button* button = ButtonAt(world, point);
  if (!button) return;
  ++button->pressCount_;
  pressed_[finger] = button;
}

Button* UiSystem::PointerUp(World& world, Vec2 point, int finger) {
  Button* button = TakePress(finger).Get();
  if (!button) return nullptr;
  // Released elsewhere, or something now covers it: no click.
  if (ButtonAt(world, point) != button) return nullptr;
  return button->Click() ? button : nullptr;
}

Button* UiSystem::PressedButton(int finger) const {
  auto it = pressed_.find(finger);
  return it == pressed_.end() ? nullptr : it->second.Get();
}

}  // namespace host
