// Remembered presence and changes made by another process while a game runs: the folder's watch
// is told of them on a thread of its own, and the next frame's presence tests see them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/character/character.hpp"
#include "storage/presence.hpp"
#include "storage/save_system.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// Runs `change` in a child process and waits for it; only system calls there.
void from_another_process(const std::function<bool()>& change) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(change() ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

bool write_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return fd >= 0 && ::write(fd, "x", 1) == 1 && ::close(fd) == 0;
}

// Until the watch has been told of something since `before`; the change is then the folder's.
void until_told(const DataFolder& data, std::uint64_t before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (data.presence_version() == before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_NE(data.presence_version(), before) << "the watch was told of nothing";
}

constexpr const char* kLevel = R"({"name": "Level", "objects": [
  {"name": "Hero", "components": [{"type": "HeroController"}, {"type": "JumpAbility", "fields": {"number_of_jumps": 2}}]},
  {"name": "Upgrades", "components": [{"type": "Load_TripleJump", "fields": {"player": "Hero"}}]}]})";

TEST(OutsideChanges, AFileLaidReplacedAndRemovedByAnotherProcessIsSeenByTheNextFrame) {
  TestGame g({kLevel});
  g.data().remember_presence(true);
  g.start("Level");
  g.frames(2);
  JumpAbility& jump = g.object("Hero").require<JumpAbility>();
  EXPECT_EQ(jump.number_of_jumps(), 2);
  const std::string file = g.folder() + "/TripleJump.fun";

  std::uint64_t before = g.data().presence_version();
  from_another_process([&] { return write_file(file); });
  until_told(g.data(), before);
  g.frames(1);
  EXPECT_EQ(jump.number_of_jumps(), 3) << "laid";

  // Replaced the way saves replace: a file of its own renamed over the old one.
  before = g.data().presence_version();
  from_another_process(
      [&] { return write_file(file + ".new") && ::rename((file + ".new").c_str(), file.c_str()) == 0; });
  until_told(g.data(), before);
  jump.set_number_of_jumps(1);
  g.frames(1);
  EXPECT_EQ(jump.number_of_jumps(), 3) << "replaced, still owned";

  before = g.data().presence_version();
  from_another_process([&] { return ::unlink(file.c_str()) == 0; });
  until_told(g.data(), before);
  jump.set_number_of_jumps(1);
  g.frames(1);
  EXPECT_EQ(jump.number_of_jumps(), 1) << "removed: nothing writes the value any more";
  EXPECT_FALSE(record_present(g.game(), record_file("/TripleJump.fun")));
}

TEST(OutsideChanges, ARecordFileThatVanishedGivesTheErrorLineWithItsPath) {
  TestGame g({R"({"name": "Level", "objects": []})"});
  g.data().remember_presence(true);
  g.start("Level");
  const std::string path = g.folder() + "/Level3.fun";
  Save_System::save(g.data(), g.log(), record_file("/Level3.fun"), {"150"});
  ASSERT_TRUE(record_present(g.game(), record_file("/Level3.fun")));  // remembered as there
  g.new_lines();
  // At once, before the watch may have been told: the load must not trust what it remembers.
  from_another_process([&] { return ::unlink(path.c_str()) == 0; });
  EXPECT_FALSE(Save_System::load(g.data(), g.log(), record_file("/Level3.fun")));
  EXPECT_EQ(g.new_lines(), std::vector<std::string>{"Error" + path});
}

}  // namespace
}  // namespace gv
