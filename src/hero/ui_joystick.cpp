#include "hero/ui_joystick.h"

#include "host/ui.h"
#include "host/world.h"
#include "loading/resources_manager.h"

namespace shardkeep {

namespace {

// Length-limited copy of v: shorter vectors stay as they are.
host::Vec2 ClampLength(host::Vec2 v, float maxLength) {
  const float length = glm::length(v);
  return length > maxLength && length > 0 ? v * (maxLength / length) : v;
}

void PlaceAt(const host::Ref<host::Image>& image, host::Vec2 point, host::Vec2 screen) {
  if (host::Image* widget = image.Get())
    if (host::RectLayout* layout = widget->Layout()) layout->MovePivotTo(point, screen);
}

}  // namespace

UiJoystick::UiJoystick() : pan_(std::make_unique<host::PanGesture>(0.0f)) {}

UiJoystick::~UiJoystick() = default;

void UiJoystick::OnCreated() {
  BrimBehaviour::OnCreated();
  if (host::Image* base = iBg.Get()) base->Owner().SetActive(false);
  pan_->SetIgnoreStart([this](host::Vec2 point) { return LandsOnTheInterface(point); });
  pan_->onStateUpdated.Add(*this, [this](host::PanGesture& gesture) { OnPanState(gesture); });
  GetWorld().GetInput().AddGesture(*pan_);
}

void UiJoystick::OnFirstFrame() {
  // A map load may rebuild the gesture list; the stick must keep steering afterwards.
  ResourcesManager* resources = RESOURCESMANAGER();
  if (!resources || !resources->sceneManager) return;
  resources->sceneManager->SceneLoad.Add(*this,
                                         [this] { GetWorld().GetInput().AddGesture(*pan_); });
}

bool UiJoystick::LandsOnTheInterface(host::Vec2 point) const {
  // A touch that lands on a button presses it, and one on a panel (the open tower list) is the
  // panel's; neither steers. A greyed-out button presses nothing, so the stick may start there.
  const host::Widget* top = host::WidgetAt(GetWorld(), point);
  if (!top) return false;
  const host::Button* button = top->Owner().GetInParents<host::Button>();
  return !button || button->CanClick();
}

float UiJoystick::GetMaxDistance() const { return MAX_DISTANCE * ScreenScaleH(); }

void UiJoystick::OnPanState(host::PanGesture& gesture) {
  if (!Owner().ActiveInHierarchy()) return;
  switch (gesture.GetState()) {
    case host::PanGesture::State::Began:
      _isPan = true;
      _startPos = _pos = gesture.FocusPoint();
      UpdateUI(e_Action::BEGAN);
      break;
    case host::PanGesture::State::Executing:
      _pos = gesture.FocusPoint();
      UpdateUI(e_Action::EXECUTING);
      break;
    case host::PanGesture::State::Ended:
      if (!_isPan) return;
      _isPan = false;
      UpdateUI(e_Action::ENDED);
      break;
    default:
      break;
  }
}

void UiJoystick::UpdateUI(e_Action action) {
  const float maxD = GetMaxDistance();
  if (host::Image* base = iBg.Get()) base->Owner().SetActive(_isPan);
  if (!isStatic && glm::distance(_pos, _startPos) > maxD)
    _startPos = _pos + ClampLength(_startPos - _pos, maxD);
  const host::Vec2 screen = GetWorld().ScreenSize();
  PlaceAt(iBg, _startPos, screen);
  PlaceAt(iPoint, _startPos + ClampLength(_pos - _startPos, maxD), screen);
  const float scale = ScreenScaleH();
  const host::Vec2 direction =
      scale > 0 ? (_pos - _startPos) / scale / MAX_DISTANCE : host::Vec2(0, 0);
  onMove_.Invoke(direction, action);
}

}  // namespace shardkeep
