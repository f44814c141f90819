#pragma once

#include "content/home_layout.h"

namespace host {
class Button;
class SceneObject;
}  // namespace host

namespace shardkeep {
class DeadTimer;
class LoadingScreen;
class LoseMenu;
class MenuHome;
class MenuInfo;
class MenuNotice;
class PauseMenu;
class WinMenu;
}  // namespace shardkeep

namespace shardkeep::content {

// The screens of the home scene, each a whole-screen child of `parent` with its screen
// behaviour. Screens wire their buttons when they are created, so build them inside the batch
// that creates the rest of the home scene, and set nothing on them afterwards.

// "Home": MenuHome; Background, Title, Tagline, Play (bPlay).
MenuHome& BuildHomeMenu(host::SceneObject& parent, const HomeLayout& layout);
// "Notice" inside `home` (the home screen), drawn over the rest of it: MenuNotice; Box
// (bClose), Message (tMessage), Hint. It hides itself at creation.
MenuNotice& BuildNotice(host::SceneObject& home, const HomeLayout& layout);
// "Info": MenuInfo; Panel, Icon, Coins (tCoin).
MenuInfo& BuildCoinCounter(host::SceneObject& parent, const HomeLayout& layout);
// "Pause": the in-game menu's pause button.
host::Button& BuildPauseButton(host::SceneObject& parent, const HomeLayout& layout);
// "PauseMenu": PauseMenu; Shade, Title, Continue, Restart, Leave, Graphics.
PauseMenu& BuildPauseMenu(host::SceneObject& parent, const HomeLayout& layout);
// "LoseMenu": LoseMenu; Shade, Title, Home.
LoseMenu& BuildLoseMenu(host::SceneObject& parent, const HomeLayout& layout);
// "WinMenu": WinMenu; Shade, Title, Continue.
WinMenu& BuildWinMenu(host::SceneObject& parent, const HomeLayout& layout);
// "Loading": LoadingScreen; Shade, Title. It hides itself at creation.
LoadingScreen& BuildLoadingScreen(host::SceneObject& parent, const HomeLayout& layout);
// "Respawn": DeadTimer; Text (_Text). It hides itself at creation.
DeadTimer& BuildRespawnCountdown(host::SceneObject& parent, const HomeLayout& layout);

}  // namespace shardkeep::content
