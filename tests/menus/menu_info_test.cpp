/*
 * Checks how the coin text follows the balance: a gain shrinks it and a loss swells it, the number
 * changes at the peak, and the size then returns to 1. The tests set coins on the shared data
 * object, step the clock to chosen moments and read text and scale. They start from a settled 200,
 * since SetUp outwaits the first pulse and a failed assert there stops the test body.
 */
#include <gtest/gtest.h>

#include "menus/menu_fixture.h"

namespace shardkeep::testing {
namespace {

class CoinCounter : public MenuHomeScene {
 protected:
  void SetUp() override {
    world.RunFor(0.3f);  // let the pulse of the first 200 coins end
    ASSERT_EQ(Text(), "200");
    ASSERT_FLOAT_EQ(Scale(), 1.0f);
  }
  const std::string& Text() const { return coinText->text; }
  float Scale() const { return coinText->GetTransform().LocalScale().x; }
};

struct PulseCase {
  int from, to;
  float peak;
};

TEST_F(CoinCounter, PulsesThenShowsTheNewBalance) {
  for (PulseCase c : {PulseCase{200, 210, 0.8f}, PulseCase{210, 150, 1.2f}}) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    data->SetCoin(c.from);
    world.RunFor(0.3f);
    data->SetCoin(c.to);
    EXPECT_EQ(Text(), std::to_string(c.from)) << "the old value shows while it pulses";
    EXPECT_FLOAT_EQ(Scale(), 1.0f);

    world.RunFor(0.1f);
    EXPECT_EQ(Text(), std::to_string(c.from));
    // Halfway to the peak: 0.9 for 0.8, 1.1 for 1.2. At 0.1 of 0.125 s the scale must be past it.
    const float half = (1.0f + c.peak) / 2;
    EXPECT_TRUE(c.peak < 1 ? Scale() < half : Scale() > half) << Scale();

    world.RunFor(0.05f);  // 0.15 s: past the peak at 0.125 s
    EXPECT_EQ(Text(), std::to_string(c.to));
    EXPECT_TRUE(c.peak < 1 ? Scale() < 1 : Scale() > 1) << "on its way back: " << Scale();

    world.RunFor(0.15f);  // 0.3 s: back to full size
    EXPECT_EQ(Text(), std::to_string(c.to));
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_EQ(info->prev(), c.to);
  }
}

TEST_F(CoinCounter, AChangeMidPulseRestartsFromTheLastStoredValue) {
  data->SetCoin(210);
  world.RunFor(0.05f);
  // The label still reads 200 here, so jumping to 210 tells the stored value from the shown one.
  data->SetCoin(190);  // a loss cuts the gain's pulse short
  EXPECT_EQ(Text(), "210") << "restarts from the value stored last, not the one shown";
  EXPECT_FLOAT_EQ(Scale(), 1.0f);

  world.RunFor(0.1f);  // the cut pulse would have shown 210 and shrunk; this one swells
  EXPECT_EQ(Text(), "210");
  EXPECT_GT(Scale(), 1.0f);

  world.RunFor(0.4f);
  EXPECT_EQ(Text(), "190");
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(CoinCounter, FrozenWhilePaused) {
  PlayStoredLevel();
  world.RunFor(0.3f);
  ASSERT_TRUE(bPause->Click());
  data->SetCoin(data->coin() + 10);
  const std::string before = Text();
  world.RunFor(1.0f);
  EXPECT_EQ(Text(), before);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

}  // namespace
}  // namespace shardkeep::testing
