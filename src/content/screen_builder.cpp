/*
 * Assembles the screens of the home scene out of the small widget helpers. A builder makes a named
 * panel or a shaded overlay, puts the screen's behaviour on it, creates the widgets from the
 * HomeLayout looks and stores references to them in the behaviour's fields. The returned behaviour
 * is the caller's handle to the finished screen. Creation order matters throughout, because a
 * widget made later draws over those made before it.
 */
#include "content/screen_builder.h"

#include "content/screen_widgets.h"
#include "host/ui.h"
#include "menus/dead_timer.h"
#include "menus/loading_screen.h"
#include "menus/lose_menu.h"
#include "menus/menu_home.h"
#include "menus/menu_info.h"
#include "menus/menu_notice.h"
#include "menus/pause_menu.h"
#include "menus/win_menu.h"

namespace shardkeep::content {

namespace {

// A whole-screen overlay: the shade first, so everything else of the screen draws over it.
host::SceneObject& AddOverlay(host::SceneObject& parent, const char* name,
                              const HomeLayout::Overlay& look) {
  host::SceneObject& screen = AddPanel(parent, name);
  AddShade(screen, "Shade", look.shade);
  AddText(screen, "Title", look.title);
  return screen;
}

host::Ref<host::Button> RefTo(host::Button& button) { return host::Ref<host::Button>(button); }

}  // namespace

MenuHome& BuildHomeMenu(host::SceneObject& parent, const HomeLayout& layout) {
  host::SceneObject& screen = AddPanel(parent, "Home");
  // The behaviour goes on before its button exists, so bPlay is still unset at this point. That
  // works only while the batch holds back creation until the builder has filled the field.
  MenuHome& menu = screen.Add<MenuHome>();
  AddShade(screen, "Background", layout.home.background);
  AddText(screen, "Title", layout.home.title);
  AddText(screen, "Tagline", layout.home.tagline);
  menu.bPlay = RefTo(AddButton(screen, "Play", layout.home.bPlay, layout));
  return menu;
}

MenuNotice& BuildNotice(host::SceneObject& home, const HomeLayout& layout) {
  const HomeLayout::Notice& look = layout.home.notice;
  host::SceneObject& screen = AddPanel(home, "Notice");
  MenuNotice& notice = screen.Add<MenuNotice>();
  notice.showSeconds = look.seconds;
  // The box is itself the button behind bClose. It is made before the message and the hint so that
  // both draw on top of it.
  notice.bClose = RefTo(AddButton(screen, "Box", look.box, layout));
  notice.tMessage = host::Ref<host::Text>(AddText(screen, "Message", look.message));
  AddText(screen, "Hint", look.hint);
  return notice;
}

MenuInfo& BuildCoinCounter(host::SceneObject& parent, const HomeLayout& layout) {
  host::SceneObject& counter = AddPanel(parent, "Info");
  MenuInfo& info = counter.Add<MenuInfo>();
  // The panel comes first so that the icon and the number are drawn over it.
  AddImage(counter, "Panel", layout.hud.coinPanel);
  AddImage(counter, "Icon", layout.hud.coinIcon);
  info.tCoin = host::Ref<host::Text>(AddText(counter, "Coins", layout.hud.coins));
  return info;
}

// There is no panel and no behaviour here: the button is a direct child of parent, and the caller
// gets the button itself to wire.
host::Button& BuildPauseButton(host::SceneObject& parent, const HomeLayout& layout) {
  return AddButton(parent, "Pause", layout.hud.bPause, layout);
}

PauseMenu& BuildPauseMenu(host::SceneObject& parent, const HomeLayout& layout) {
  // The overlay already holds its shade and title when the buttons are made. The shade stops
  // presses for what lies below it, so buttons made before it would be covered and out of reach.
  host::SceneObject& screen = AddOverlay(parent, "PauseMenu", layout.pause.screen);
  PauseMenu& menu = screen.Add<PauseMenu>();
  menu.bContinue = RefTo(AddButton(screen, "Continue", layout.pause.bContinue, layout));
  menu.bRestart = RefTo(AddButton(screen, "Restart", layout.pause.bRestart, layout));
  menu.bLeave = RefTo(AddButton(screen, "Leave", layout.pause.bLeave, layout));
  host::Button& graphics = AddButton(screen, "Graphics", layout.pause.bGraphics, layout);
  menu.bGraphics = RefTo(graphics);
  // AddButton puts the caption in a "Label" child, so the text is found by searching down from the
  // button's object. The result is dereferenced at once, which relies on AddButton giving every
  // button a label.
  menu.tGraphics = host::Ref<host::Text>(*graphics.Owner().GetInChildren<host::Text>());
  return menu;
}

LoseMenu& BuildLoseMenu(host::SceneObject& parent, const HomeLayout& layout) {
  host::SceneObject& screen = AddOverlay(parent, "LoseMenu", layout.lose.screen);
  LoseMenu& menu = screen.Add<LoseMenu>();
  menu.bHome = RefTo(AddButton(screen, "Home", layout.lose.bHome, layout));
  return menu;
}

WinMenu& BuildWinMenu(host::SceneObject& parent, const HomeLayout& layout) {
  host::SceneObject& screen = AddOverlay(parent, "WinMenu", layout.win.screen);
  WinMenu& menu = screen.Add<WinMenu>();
  menu.bContinue = RefTo(AddButton(screen, "Continue", layout.win.bContinue, layout));
  return menu;
}

LoadingScreen& BuildLoadingScreen(host::SceneObject& parent, const HomeLayout& layout) {
  return AddOverlay(parent, "Loading", layout.loading).Add<LoadingScreen>();
}

DeadTimer& BuildRespawnCountdown(host::SceneObject& parent, const HomeLayout& layout) {
  // A plain panel rather than an overlay: with no shade, the countdown neither tints the scene nor
  // stops presses across the whole screen.
  host::SceneObject& screen = AddPanel(parent, "Respawn");
  DeadTimer& timer = screen.Add<DeadTimer>();
  timer._Text = host::Ref<host::Text>(AddText(screen, "Text", layout.respawn));
  return timer;
}

}  // namespace shardkeep::content
