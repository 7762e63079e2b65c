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

  // Names below the folder are not remembered (the watch sees only the folder's own entries):
  // one made from outside is seen at once. Outside changes to the folder's own names are the
  // watch's, tested with another process in tests/threads.
  const std::string other = data.file("/Star1/b.png");
  EXPECT_FALSE(data.exists(other));
  std::ofstream(other) << "q";
  EXPECT_TRUE(data.exists(other));
  data.remember_presence(false);
  std::ofstream(level) << "y";
  EXPECT_TRUE(data.exists(level));
  EXPECT_TRUE(data.has_file("/Level1.fun"));
  EXPECT_EQ(data.presence_version(), 0u) << "nothing may be kept once presence is not remembered";
}

}  // namespace
}  // namespace gv
