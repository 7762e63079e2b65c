// The data folder: a whole-file replace interrupted at any stage leaves the old content or the
// new, and no operation reaches outside the folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/data_folder.hpp"
#include "platform/engine/errors.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

namespace fs = std::filesystem;
using Stage = DataFolder::ReplaceStage;
constexpr Stage kStages[] = {Stage::opened, Stage::half_written, Stage::written, Stage::synced};

const char* name_of(Stage s) {
  switch (s) {
    case Stage::opened: return "opened";
    case Stage::half_written: return "half_written";
    case Stage::written: return "written";
    case Stage::synced: return "synced";
  }
  return "?";
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files of the folder, by name.
std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

const std::string kOld = "old content, long enough to be cut in half";
const std::string kNew = "NEW CONTENT, of another length altogether, to be cut in half too";

TEST(Replace, AFailureAtAnyStageLeavesTheOldContentAndNoTemporaryFile) {
  for (bool had_file : {true, false}) {
    for (Stage stage : kStages) {
      SCOPED_TRACE(std::string(name_of(stage)) + (had_file ? ", over an old file" : ", no old file"));
      testing::TempFolder folder;
      DataFolder data(folder.path());
      const std::string path = data.file("/Level1.fun");
      if (had_file) data.replace(path, kOld);
      data.set_fault_hook([stage](Stage s) {
        if (s == stage) throw IoError("disk gone");
      });
      EXPECT_THROW(data.replace(path, kNew), IoError);
      EXPECT_EQ(data.exists(path), had_file);
      if (had_file) {
        EXPECT_EQ(data.read(path), kOld);
      }
      EXPECT_EQ(listing(folder.path()), had_file ? std::vector<std::string>{"Level1.fun"} : std::vector<std::string>{});
      data.set_fault_hook(nullptr);
      data.replace(path, kNew);  // the next write goes through
      EXPECT_EQ(data.read(path), kNew);
    }
  }
}

TEST(Replace, AProcessKilledAtAnyStageLeavesOldOrNewNeverAMix) {
  // A real interruption: the process ends on the spot, no clean-up runs.
  for (Stage stage : kStages) {
    SCOPED_TRACE(name_of(stage));
    testing::TempFolder folder;
    DataFolder data(folder.path());
    const std::string path = data.file("/LevelName.fun");
    data.replace(path, kOld);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      data.set_fault_hook([stage](Stage s) {
        if (s == stage) ::_exit(3);
      });
      data.replace(path, kNew);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(slurp(path), kOld);  // every stage comes before the rename
    // A leftover temporary file does not stop the next replace.
    data.replace(path, kNew);
    EXPECT_EQ(slurp(path), kNew);
    EXPECT_EQ(listing(folder.path()), std::vector<std::string>{"LevelName.fun"});
  }
}

TEST(DataFolder, RefusesEveryPathOutsideTheFolder) {
  testing::TempFolder parent;
  const std::string root = parent.path() + "/data";
  fs::create_directories(root);
  DataFolder data(root);
  std::ofstream(parent.path() + "/x") << "outside";
  const std::string outside[] = {
      data.file("/../x"),             // climbs out
      data.file("/Star1/../../x"),     // climbs out through a folder
      root + "x",                      // a sibling whose name starts like the folder's
      parent.path() + "/x",            // plainly elsewhere
      data.file("/../data2/Level1.fun"),
  };
  for (const std::string& path : outside) {
    SCOPED_TRACE(path);
    EXPECT_THROW(data.exists(path), IoError);
    EXPECT_THROW(data.read(path), IoError);
    EXPECT_THROW(data.replace(path, "bytes"), IoError);
    EXPECT_THROW(data.remove(path), IoError);
    EXPECT_THROW(data.make_folder(path), IoError);
  }
  EXPECT_EQ(slurp(parent.path() + "/x"), "outside");
  EXPECT_FALSE(fs::exists(parent.path() + "/data2"));
  EXPECT_FALSE(fs::exists(root + "x"));

  // Inside, ".." that stays within the folder is fine.
  data.make_folder(data.file("/Star1"));
  data.replace(data.file("/Star1/../Level2.fun"), "in");
  EXPECT_EQ(data.read(data.file("/Level2.fun")), "in");
  try {
    data.read(data.file("/../x"));
    ADD_FAILURE() << "read outside the folder";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("outside the data folder"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace gv
