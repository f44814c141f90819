/*
 * Checks which font file is picked for the interface and what the error says when none is found.
 * Files are added to a temporary folder one at a time, so each call shows the effect of one more
 * candidate.
 */
#include "platform/ui/font_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/host/temp_dir.h"

namespace platform::ui {
namespace {

TEST(FindInterfaceFont, PrefersTheOverrideThenBoldThenRegular) {
  testing_support::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  const std::string folder = dir.Path().string();
  const std::string bold = folder + "/DejaVuSans-Bold.ttf";
  const std::string regular = folder + "/DejaVuSans.ttf";
  const std::string mine = folder + "/mine.ttf";

  FontChoice choice = FindInterfaceFont(std::nullopt, folder);
  EXPECT_EQ(choice.error, "interface font not found: looked for " + bold + " and " + regular +
                              " (install fonts-dejavu-core, or name a TrueType file in "
                              "SHARDKEEP_FONT)");

  // Regular comes first to show the fallback before bold overrides it. The temporary stream closes
  // at the end of the statement, so the file exists for the next call. Its content is no real
  // font: only its presence counts here.
  std::ofstream(regular) << "font";
  EXPECT_EQ(FindInterfaceFont(std::nullopt, folder).file, regular);
  std::ofstream(bold) << "font";
  EXPECT_EQ(FindInterfaceFont(std::nullopt, folder).file, bold);

  // A named font that is missing is said, not quietly swapped for the usual one.
  choice = FindInterfaceFont(mine, folder);
  EXPECT_FALSE(choice.Ok());
  EXPECT_EQ(choice.error, "interface font not found: " + mine + " (from SHARDKEEP_FONT)");
  EXPECT_FALSE(FindInterfaceFont(folder, folder).Ok());  // a folder is not a font
  std::ofstream(mine) << "font";
  choice = FindInterfaceFont(mine, folder);
  EXPECT_TRUE(choice.Ok()) << choice.error;
  EXPECT_EQ(choice.file, mine);
}

}  // namespace
}  // namespace platform::ui
