// Remembered presence: what `exists` found stays true to every change made through the folder.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/data_folder.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

TEST(RememberedPresence, FollowsEveryChangeMadeThroughTheFolder) {
  testing::TempFolder dir;
  DataFolder data(dir.path());
  data.remember_presence(true);
  const std::string level = data.file("/Level1.fun"), picture = data.file("/Star1/a.png");
  EXPECT_FALSE(data.exists(level));
  EXPECT_FALSE(data.has_file("/Level1.fun"));
  data.replace(level, "x");
  EXPECT_TRUE(data.exists(level));
  EXPECT_TRUE(data.has_file("/Level1.fun"));
  data.make_folder(data.file("/Star1"));
  data.replace(picture, "p");
  EXPECT_TRUE(data.exists(picture));
  EXPECT_TRUE(data.remove(level));
  EXPECT_FALSE(data.exists(level));
  EXPECT_FALSE(data.has_file("/Level1.fun"));
  EXPECT_FALSE(data.exists(data.file("/Star1/../Level1.fun")));  // another spelling of the same file

  // Made from outside, it is seen only once presence is no longer remembered.
  std::ofstream(level) << "y";
  EXPECT_FALSE(data.exists(level));
  EXPECT_FALSE(data.has_file("/Level1.fun"));
  data.remember_presence(false);
  EXPECT_TRUE(data.exists(level));
  EXPECT_TRUE(data.has_file("/Level1.fun"));
}

}  // namespace
}  // namespace gv
