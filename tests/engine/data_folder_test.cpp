// The data folder: a whole-file replace interrupted at any stage leaves the old content or the
// new, and no operation reaches outside the folder.
#include "platform/engine/data_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/engine/errors.hpp"
#include "platform/engine/log.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

namespace fs = std::filesystem;
using Stage = DataFolder::ReplaceStage;
// Both Replace tests walk this list, so a stage left out of it is never interrupted. `renamed` is
// the one stage at which they expect the new content to be in place already.
constexpr Stage kStages[] = {Stage::opened, Stage::half_written, Stage::written, Stage::synced, Stage::renamed};

// Labels the stage in a failure trace. The switch has no default, so a compiler that warns about
// unhandled enumerators can point here when a stage is added.
const char* name_of(Stage s) {
  switch (s) {
    case Stage::opened:
      return "opened";
    case Stage::half_written:
      return "half_written";
    case Stage::written:
      return "written";
    case Stage::synced:
      return "synced";
    case Stage::renamed:
      return "renamed";
  }
  // Reached only by a value outside the enumerators; without it such a value would run off the end
  // of a non-void function.
  return "?";
}

// Reads through a plain stream and not through DataFolder, so a check on the disk does not lean on
// the class under test. A file that cannot be opened reads as an empty string, the same as an
// empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// rfind with position 0 can match only at the very start, so "x.glintvale-1" is not taken for a
// temporary. The prefix has to agree with the names replace() gives its temporary files, or
// leftovers would show up in listing() as ordinary files.
bool is_temporary(const std::string& name) { return name.rfind(".glintvale-", 0) == 0; }

// Files of the folder, by name; a replace's own temporary files apart.
std::vector<std::string> listing(const std::string& folder, std::size_t* temporaries = nullptr) {
  std::vector<std::string> out;
  // Zeroed here, so a count left over from an earlier call is not added to.
  if (temporaries) *temporaries = 0;
  // One level deep: folders, links and pipes are listed by name like files, and nothing below them
  // is visited.
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (!is_temporary(name))
      out.push_back(name);
    else if (temporaries)
      ++*temporaries;
  }
  // directory_iterator gives entries in no specified order; sorting lets the tests compare whole
  // vectors.
  std::sort(out.begin(), out.end());
  return out;
}

// Turns a refusal into text that can be searched. A call that succeeds gives "no error", which
// holds none of the reasons the tests look for, so a missing refusal fails the search. Exceptions
// other than IoError pass through and fail the test.
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const IoError& e) {
    return e.what();
  }
  return "no error";
}

// The two texts differ from the first letter and in length, so a file holding part of one, or a
// piece of each, equals neither.
const std::string kOld = "old content, long enough to be cut in half";
const std::string kNew = "NEW CONTENT, of another length altogether, to be cut in half too";

// Runs each stage twice, with and without an earlier file, because the file to be left behind
// differs: the old content in one case, no file at all in the other.
TEST(Replace, AFailureAtAnyStageLeavesTheOldContentOrTheWholeNewAndNoTemporaryFile) {
  for (bool had_file : {true, false}) {
    for (Stage stage : kStages) {
      SCOPED_TRACE(std::string(name_of(stage)) + (had_file ? ", over an old file" : ", no old file"));
      testing::TempFolder folder;
      DataFolder data(folder.path());
      const std::string path = data.file("/Level1.fun");
      // Written before the hook is set, so this first replace runs to its end.
      if (had_file) data.replace(path, kOld);
      // The throw comes from inside replace(), in the place where a failing disk would raise its
      // own error, so the class has to clean up while the exception passes through it.
      data.set_fault_hook([stage](Stage s) {
        if (s == stage) throw IoError("disk gone");
      });
      // Expected for `renamed` too: the new content is visible by then, yet the caller is still
      // told that the write did not complete.
      EXPECT_THROW(data.replace(path, kNew), IoError);
      // Only a failure after the rename (the folder flush) leaves the new content.
      const bool renamed = stage == Stage::renamed;
      // With no old file, a failure at `synced` must leave nothing, while one at `renamed` leaves
      // the new file.
      EXPECT_EQ(data.exists(path), had_file || renamed);
      if (had_file || renamed) {
        EXPECT_EQ(data.read(path), renamed ? kNew : kOld);
      }
      std::size_t temporaries = 0;
      // Temporaries are counted apart from the names, so a leftover one fails the count below and
      // not this comparison.
      EXPECT_EQ(listing(folder.path(), &temporaries),
                (had_file || renamed) ? std::vector<std::string>{"Level1.fun"} : std::vector<std::string>{});
      EXPECT_EQ(temporaries, 0u);
      // Without this the hook would throw again at the same stage of the next replace.
      data.set_fault_hook(nullptr);
      data.replace(path, kNew);  // the next write goes through
      EXPECT_EQ(data.read(path), kNew);
    }
  }
}

// Unlike the thrown failure above, `_exit` runs no destructors and no handlers, so the disk keeps
// exactly what the stage had put there.
TEST(Replace, AProcessKilledAtAnyStageLeavesOldOrNewNeverAMix) {
  // A real interruption: the process ends on the spot, no clean-up runs.
  for (Stage stage : kStages) {
    SCOPED_TRACE(name_of(stage));
    testing::TempFolder folder;
    DataFolder data(folder.path());
    const std::string path = data.file("/LevelName.fun");
    data.replace(path, kOld);
    const pid_t child = ::fork();
    // A failed fork gives -1, and waitpid with -1 would wait for any child at all.
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Set after the fork, so it exists only in the child's copy of `data`; the parent's own
      // replace further down runs without a hook.
      data.set_fault_hook([stage](Stage s) {
        // Status 3 proves that the stage was reached. Had replace() never reported it, the child
        // would end with 0 and the check on the exit status would fail.
        if (s == stage) ::_exit(3);
      });
      data.replace(path, kNew);
      ::_exit(0);
    }
    int status = 0;
    // The child must have ended before the parent looks at the files.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(slurp(path), stage == Stage::renamed ? kNew : kOld);
    // The killed write's temporary file stays (no later write deletes what it did not create)
    // and does not stop the next replace.
    data.replace(path, "third");
    EXPECT_EQ(slurp(path), "third");
    std::size_t temporaries = 0;
    EXPECT_EQ(listing(folder.path(), &temporaries), std::vector<std::string>{"LevelName.fun"});
    // The rename turns the temporary file into the record, so none is left after it; a kill at any
    // earlier stage leaves the one that was being written.
    EXPECT_EQ(temporaries, stage == Stage::renamed ? 0u : 1u);
  }
}

// Each case puts something other than a regular file in the way, then asks for all the operations
// on it. exists() answers false, while read, replace and remove throw and name what they found.
TEST(DataFolder, LinksAndFilesThatAreNotRegularAreNeitherFollowedNorReplacedNorDeleted) {
  testing::TempFolder parent;
  const std::string root = parent.path() + "/data";
  const std::string outside = parent.path() + "/outside";
  fs::create_directories(root);
  fs::create_directories(outside + "/dir");
  std::ofstream(outside + "/secret") << "outside";
  DataFolder data(root);
  const std::string record = data.file("/Level1.fun");

  // One hostile layout with the path to try on it. `lay` runs after the folder is cleared, so the
  // cases do not see each other's entries.
  struct Case {
    const char* what;
    std::function<void()> lay;  // puts the hostile thing in the folder
    std::string path;           // the path the game uses
    const char* reason;         // in every refusal
  };
  const Case cases[] = {
      {"a link to a file outside", [&] { fs::create_symlink(outside + "/secret", record); }, record, "a link"},
      {"a link to a file inside",
       [&] {
         std::ofstream(root + "/real");
         fs::create_symlink("real", record);
       },
       record, "a link"},
      {"a folder at the record name", [&] { fs::create_directories(record + "/keep"); }, record, "a folder"},
      {"a pipe at the record name", [&] { ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0); }, record, "a pipe"},
      {"a link to a folder outside, as a folder",
       [&] { fs::create_directory_symlink(outside + "/dir", root + "/Star1"); }, data.file("/Star1/shot.png"), "link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::clear_folder(root);
    c.lay();
    // Takes the type of the first entry below the root: "Level1.fun" for the record, "Star1" for
    // "/Star1/shot.png". symlink_status does not follow a link, so a link that was replaced by a
    // file would show as a changed type.
    const auto kind =
        fs::symlink_status(root + "/" + fs::path(c.path).lexically_relative(root).begin()->string()).type();
    EXPECT_FALSE(data.exists(c.path));
    for (const std::string& error : {error_of([&] { data.read(c.path); }), error_of([&] { data.replace(c.path, "x"); }),
                                     error_of([&] { data.remove(c.path); })})
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Whatever was there is there still, and nothing outside changed.
    EXPECT_EQ(fs::symlink_status(root + "/" + fs::path(c.path).lexically_relative(root).begin()->string()).type(),
              kind);
    // Two entries only where the case also laid "real" as the link's target; one in all the
    // others.
    EXPECT_EQ(listing(root, nullptr).size(), fs::exists(root + "/real") ? 2u : 1u);
    EXPECT_EQ(slurp(outside + "/secret"), "outside");
    EXPECT_TRUE(fs::is_empty(outside + "/dir"));
  }
  testing::clear_folder(root);
  fs::create_directory_symlink(outside + "/dir", root + "/Star1");
  EXPECT_FALSE(data.folder_exists(data.file("/Star1")));
  // "deeper" would be created in the outside folder if the link were followed, which the emptiness
  // check after it would show.
  EXPECT_NE(error_of([&] { data.make_folder(data.file("/Star1/deeper")); }).find("link"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(outside + "/dir"));
}

TEST(DataFolder, RefusesAFileAboveTheReadLimitBeforeReadingIt) {
  testing::TempFolder folder;
  DataFolder data(folder.path());
  const std::string path = data.file("/Level1.fun");
  // Sparse: three gigabytes that take no room on disk, and must take none in memory either.
  {
    // The temporary stream closes at the end of this statement, so its byte is on file before the
    // size is stretched.
    std::ofstream(path).put('x');
    fs::resize_file(path, 3ull << 30);
  }
  // 3 << 30 is 3221225472, the size the message must give.
  EXPECT_NE(error_of([&] { data.read(path); }).find("too large to be read: 3221225472 bytes, more than 262144"),
            std::string::npos);
  // The limit is inclusive: a file of exactly kMaxReadBytes is read whole.
  fs::resize_file(path, DataFolder::kMaxReadBytes);
  EXPECT_EQ(data.read(path).size(), DataFolder::kMaxReadBytes);
  // The second argument is a limit for this one call; the same file, just read, is now refused.
  EXPECT_THROW(data.read(path, 10), IoError);
}

TEST(DataFolder, MakesTestsAndListsFoldersInside) {
  testing::TempFolder folder;
  DataFolder data(folder.path());
  // The root itself counts as a folder inside.
  EXPECT_TRUE(data.folder_exists(data.path()));
  EXPECT_FALSE(data.folder_exists(data.file("/Star1")));
  // Makes both levels in one call; "/Star1" did not exist before.
  data.make_folder(data.file("/Star1/2026"));
  EXPECT_TRUE(data.folder_exists(data.file("/Star1")));
  EXPECT_TRUE(data.folder_exists(data.file("/Star1/2026")));
  data.replace(data.file("/Star1/2026/shot.png"), "png");
  data.replace(data.file("/Level1.fun"), "record");
  ::mkfifo((folder.path() + "/pipe").c_str(), 0644);
  fs::create_symlink("/", folder.path() + "/root");
  // A file in the place of a folder is a plain false here, but an error when make_folder has to
  // pass through it.
  EXPECT_FALSE(data.folder_exists(data.file("/Level1.fun")));
  EXPECT_THROW(data.make_folder(data.file("/Level1.fun/x")), IoError);

  using K = DataFolder::EntryKind;
  // One level only, in byte order, so capitals come before small letters. Links and pipes are both
  // `other`, whatever the link points to.
  EXPECT_EQ(data.list(data.path()),
            (std::vector<DataFolder::Entry>{
                {"Level1.fun", K::file}, {"Star1", K::folder}, {"pipe", K::other}, {"root", K::other}}));
  // Goes down into folders and gives paths from the root with a leading slash. The pipe and the
  // link are left out, and "/root" is not followed, though it leads to the whole file system.
  EXPECT_EQ(data.files(), (std::vector<std::string>{"/Level1.fun", "/Star1/2026/shot.png"}));
  // Laid by another tool: names no operation of the folder takes are no files of it.
  fs::create_directories(folder.path() + "/odd\nfolder");
  std::ofstream(folder.path() + "/odd\nfolder/Level1.fun") << "record";
  std::ofstream(folder.path() + "/x\x01") << "record";
  EXPECT_EQ(data.files(), (std::vector<std::string>{"/Level1.fun", "/Star1/2026/shot.png"}));
  EXPECT_THROW(data.list(data.file("/root")), IoError);
  EXPECT_THROW(data.list(data.file("/../")), IoError);
}

// Paths that leave the folder are a caller's error, so even exists() throws here instead of
// answering false as it does for a link.
TEST(DataFolder, RefusesEveryPathOutsideTheFolder) {
  testing::TempFolder parent;
  const std::string root = parent.path() + "/data";
  fs::create_directories(root);
  DataFolder data(root);
  // A real file at the target, so a refusal cannot be mistaken for a file that was not found.
  std::ofstream(parent.path() + "/x") << "outside";
  const std::string outside[] = {
      data.file("/../x"),           // climbs out
      data.file("/Star1/../../x"),  // climbs out through a folder
      root + "x",                   // a sibling whose name starts like the folder's
      parent.path() + "/x",         // plainly elsewhere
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

  // A NUL cuts the name the system sees ("..\0" opens as ".."), and other control characters
  // would forge lines where the name is shown: names holding any of them are refused whole.
  fs::create_directories(parent.path() + "/out");
  // Names with a NUL are built with an explicit length, as a plain literal would end at it:
  // "/..\0/x" is 6 characters, the NUL included.
  const std::string hostile[] = {
      std::string("/..\0/x", 6),
      std::string("/..\0/out/v.txt", 14),
      std::string("/Level1.fun\0evil", 16),
      std::string("/Star1\0/../../x", 15),
      "/a\nb.fun",
      "/Level1.fun\r",
      "/\x1b[31mred",
      "/x\x7f",
      "/Star1/\tshot.png",
  };
  for (const std::string& name : hostile) {
    // Escaped, so that a failing case does not print raw control characters into the test output.
    SCOPED_TRACE(escape_controls(name));
    // file() only builds the path; the refusal is expected from the operations that use it.
    const std::string path = data.file(name);
    EXPECT_NE(error_of([&] { (void)data.exists(path); }).find("control character"), std::string::npos);
    // Takes the name from the root and not the full path, so it needs its own check of the name.
    EXPECT_THROW(data.has_file(name), IoError);
    EXPECT_THROW(data.folder_exists(path), IoError);
    EXPECT_THROW(data.read(path), IoError);
    EXPECT_THROW(data.replace(path, "bytes"), IoError);
    EXPECT_THROW(data.remove(path), IoError);
    EXPECT_THROW(data.make_folder(path), IoError);
    EXPECT_THROW(data.list(path), IoError);
  }
  EXPECT_EQ(slurp(parent.path() + "/x"), "outside");
  EXPECT_TRUE(fs::is_empty(parent.path() + "/out"));
  EXPECT_TRUE(fs::is_empty(root));

  // Inside, ".." that stays within the folder is fine.
  data.make_folder(data.file("/Star1"));
  data.replace(data.file("/Star1/../Level2.fun"), "in");
  // Read back under the plain spelling, which shows that the ".." was resolved and the file landed
  // in the root.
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
