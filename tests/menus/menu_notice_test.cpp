#include "menus/menu_notice.h"

#include <gtest/gtest.h>

#include <string>

#include "host/time.h"
#include "host/ui.h"
#include "host/world.h"
#include "menus/amenu.h"

namespace shardkeep {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A notice inside a screen standing for home, with its close button and message text.
struct NoticeOnHome : ::testing::Test {
  host::World world{"Home"};
  host::SceneObject* screen = nullptr;
  MenuNotice* notice = nullptr;
  host::Text* message = nullptr;
  host::Button* close = nullptr;

  NoticeOnHome() {
    host::World::Batch batch(world);
    screen = &world.CreateObject("home");
    host::SceneObject& object = screen->CreateChild("notice");
    notice = &object.Add<MenuNotice>();
    close = &object.CreateChild("box").Add<host::Button>();
    message = &object.CreateChild("message").Add<host::Text>();
    notice->bClose = host::Ref<host::Button>(*close);
    notice->tMessage = host::Ref<host::Text>(*message);
    notice->showSeconds = 4;
  }

  bool Shown() const { return notice->Owner().ActiveInHierarchy(); }
  void Seconds(float seconds) {
    for (int frames = static_cast<int>(seconds / kFrame + 0.5f); frames > 0; --frames)
      world.Frame(kFrame);
  }
};

TEST_F(NoticeOnHome, HiddenUntilShownThenGoneAfterItsSecondsOfRealTime) {
  EXPECT_EQ(MenuNotice::Instance(world), notice);
  EXPECT_FALSE(Shown());

  world.GetTime().SetScale(0);  // a frozen game must not keep it up for ever
  notice->Show("Map2 could not be loaded");
  EXPECT_TRUE(Shown());
  EXPECT_EQ(message->text, "Map2 could not be loaded");
  Seconds(3.9f);
  EXPECT_TRUE(Shown());
  Seconds(0.2f);
  EXPECT_FALSE(Shown());
}

TEST_F(NoticeOnHome, ATapClosesIt) {
  notice->Show("Map3 could not be loaded");
  world.Frame(kFrame);
  ASSERT_TRUE(close->Click());
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(close->CanClick());
}

TEST_F(NoticeOnHome, ShowingAgainCountsAfresh) {
  notice->Show("first");
  Seconds(3);
  notice->Show("second");
  EXPECT_EQ(message->text, "second");
  Seconds(3);
  EXPECT_TRUE(Shown()) << "the first count would have closed it by now";
  Seconds(1.1f);
  EXPECT_FALSE(Shown());
}

// Its screen hidden and shown again (play pressed, then home): a fresh count, not an old one
// that stopped with the screen and would keep it up for ever.
TEST_F(NoticeOnHome, ItsScreenComingBackCountsAfresh) {
  notice->Show("Map2 could not be loaded");
  Seconds(2);
  screen->SetActive(false);
  Seconds(10);
  EXPECT_FALSE(Shown());
  screen->SetActive(true);
  EXPECT_TRUE(Shown());
  Seconds(3.9f);
  EXPECT_TRUE(Shown());
  Seconds(0.2f);
  EXPECT_FALSE(Shown());
}

TEST_F(NoticeOnHome, NoSecondsMeansItStaysUntilTapped) {
  notice->showSeconds = 0;
  notice->Show("stays");
  Seconds(30);
  EXPECT_TRUE(Shown());
  ASSERT_TRUE(close->Click());
  EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace shardkeep
