#include "platform/ui_renderer.h"

#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <cfloat>
#include <optional>

#include "host/log.h"
#include "host/world.h"
#include "platform/gl_window.h"
#include "platform/ui/overlay_painter.h"
#include "platform/ui/paint_space.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/widget_walker.h"

namespace platform {

namespace {

// Paint space lies partly off the screen until the vertices are mapped, and the draw list
// culls text against its clip rectangle: paint with a boundless one, then clip to the screen.
constexpr float kBoundless = 1e7f;

void ClipToScreen(ImDrawData& data, host::Vec2 size) {
  for (int i = 0; i < data.CmdListsCount; ++i)
    for (ImDrawCmd& command : data.CmdLists[i]->CmdBuffer)
      command.ClipRect = ImVec4(0, 0, size.x, size.y);
}

}  // namespace

struct UiRenderer::State {
  ImGuiContext* context = nullptr;
  std::optional<ui::UiFont> font;
  bool ready = false;
};

UiRenderer::UiRenderer(GlWindow& /*window*/) : state_(std::make_unique<State>()) {
  // The window's context is current on this thread; the draw context only keeps the font atlas
  // and the draw lists, never windows, widgets or input of its own.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  state_->context = ImGui::CreateContext();
  ImGui::SetCurrentContext(state_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  state_->font.emplace();
  state_->ready = ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!state_->ready) host::Log::Error("interface drawing could not set up its GL program");
  ImGui::SetCurrentContext(previous);
}

UiRenderer::~UiRenderer() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(state_->context);
  if (state_->ready) ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(state_->context);
  ImGui::SetCurrentContext(previous == state_->context ? nullptr : previous);
}

void UiRenderer::Draw(host::World& world, host::Vec2 drawableSize,
                      std::span<const OverlayText> overlays) {
  if (!state_->ready || drawableSize.x <= 0 || drawableSize.y <= 0) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(state_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(drawableSize.x, drawableSize.y);
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.DeltaTime = 1.0f / 60.0f;  // nothing here animates by it

  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  ImDrawList& worldList = *ImGui::GetBackgroundDrawList();
  ImDrawList& screenList = *ImGui::GetForegroundDrawList();
  for (ImDrawList* list : {&worldList, &screenList})
    list->PushClipRect({-kBoundless, -kBoundless}, {kBoundless, kBoundless}, false);
  ui::WidgetWalker(screenList, worldList, *state_->font, drawableSize).Paint(world);
  const host::Vec2 layout = world.ScreenSize();
  const ui::Surface screen =
      ui::Surface::Screen(layout.x > 0 && layout.y > 0 ? layout : drawableSize, drawableSize);
  for (const OverlayText& overlay : overlays) {
    const int first = screenList.VtxBuffer.Size;
    ui::PaintOverlay(screenList, *state_->font, overlay);
    ui::MapVertices(screenList, first, {}, screen);
  }
  for (ImDrawList* list : {&worldList, &screenList}) list->PopClipRect();
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  ClipToScreen(*data, drawableSize);
  ImGui_ImplOpenGL3_RenderDrawData(data);
  ImGui::SetCurrentContext(previous);
}

}  // namespace platform
