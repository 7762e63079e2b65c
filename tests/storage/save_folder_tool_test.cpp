// The save-folder tools behind `glintvale saves list | dump | put`.
#include "storage/save_folder_tool.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "storage/format/record_format.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The name brings its own leading slash, since it is appended to a folder path that has none at
// its end. The stream is a temporary, so it is flushed and closed when the statement ends and the
// tools called next see the whole file.
void put_file(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream(folder + name, std::ios::binary) << bytes;
}

// Counts direct entries of whatever kind, so a pipe, a folder or a left-over temporary file raises
// the result as much as a record file does. Subfolders are not entered.
std::size_t file_count(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The files are written in an order unlike the one expected back, so the listing cannot simply
// follow creation. Six files give five lines: notes.txt is outside the table and leaves no trace,
// not even an error.
TEST(SavesTool, ListShowsEveryRecordFileInTableOrderAndFlagsTheOnesThatDoNotRead) {
  testing::TempFolder dir;
  const std::string d = dir.path();
  put_file(d, "/Saveunlock12.fun", format::encode({"Savetounlock12data", {{"Projectilespeed", "x"}}}));
  put_file(d, "/Level1.fun", format::encode({"Player_data", {{"coins", "150"}}}));
  put_file(d, "/LevelName.fun", format::encode({"Level_Data", {{"Levelname", "Level3"}, {"Totalcoins", "\xff"}}}));
  put_file(d, "/Levname.fun", "junk");
  // Decodes without trouble but is Player_data in the file meant for Zone_data. The listing still
  // shows its type and members and adds the error after them.
  put_file(d, "/Savezone1.fun", format::encode({"Player_data", {{"coins", "150"}}}));
  put_file(d, "/notes.txt", "not a record file");

  saves::Outcome o = saves::list(d);
  ASSERT_EQ(o.out.size(), 5u);
  // The reason comes from the decoder; only its place is fixed here.
  EXPECT_EQ(o.out[2].rfind(R"({"file":"/Levname.fun","error":")", 0), 0u) << o.out[2];
  // Dropped once its start has been checked, so the other four lines can be compared whole.
  o.out.erase(o.out.begin() + 2);
  EXPECT_EQ(
      o.out,
      (Lines{
          R"({"file":"/Level1.fun","type":"Player_data","members":{"coins":"150"}})",
          // a byte that is not UTF-8 is shown replaced
          R"({"file":"/LevelName.fun","type":"Level_Data","members":{"Levelname":"Level3","Totalcoins":")"
          "\uFFFD"
          R"("}})",
          R"({"file":"/Savezone1.fun","type":"Player_data","members":{"coins":"150"},"error":"holds Player_data where the game expects Zone_data"})",
          R"({"file":"/Saveunlock12.fun","type":"Savetounlock12data","members":{"Projectilespeed":"x"}})",
      }));
  EXPECT_EQ(o.exit_code, 1);

  // With the unreadable and the misplaced record gone, the byte that is not UTF-8 and notes.txt
  // remain, and neither counts as a failure. A folder that does not exist gives 2, apart from the
  // 1 for bad files.
  fs::remove(d + "/Levname.fun");
  fs::remove(d + "/Savezone1.fun");
  EXPECT_EQ(saves::list(d).exit_code, 0);
  EXPECT_EQ(saves::list(d + "/nowhere").exit_code, 2);
}

TEST(SavesTool, WhatTheGameRefusesIsAnErrorWithTheGamesReason) {
  testing::TempFolder dir;
  const std::string d = dir.path();
  put_file(d, "/Level1.fun", format::encode({"Player_data", {{"coin", "150"}}}));
  // Both members reach the reason text, but the members object shows one value per name, and that
  // is the later 160.
  put_file(d, "/Level2.fun", format::encode({"Player_data", {{"coins", "150"}, {"coins", "160"}}}));
  put_file(d, "/old.fun", format::encode({"Player_data", {{"coin", "150"}}}));
  put_file(d, "/other.fun", format::encode({"Save_data", {{"coins", "150"}}}));
  // Four files, two lines: old.fun and other.fun are not in the table, so only dump, which takes a
  // path, reports on them.
  EXPECT_EQ(
      saves::list(d).out,
      (Lines{
          R"({"file":"/Level1.fun","type":"Player_data","members":{"coin":"150"},"error":"its Player_data has the members \"coin\" where the record type has \"coins\""})",
          R"({"file":"/Level2.fun","type":"Player_data","members":{"coins":"160"},"error":"its Player_data has the members \"coins\", \"coins\" where the record type has \"coins\""})"}));
  EXPECT_EQ(saves::list(d).exit_code, 1);
  // A name outside the table is read as the record type its class names.
  for (const char* name : {"/Level1.fun", "/Level2.fun", "/old.fun", "/other.fun"}) {
    SCOPED_TRACE(name);
    const saves::Outcome o = saves::dump(d + name);
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.out.at(0).find(R"("error":)"), std::string::npos) << o.out[0];
  }
  EXPECT_NE(saves::dump(d + "/other.fun").out[0].find("Save_data, which is no record type of the game"),
            std::string::npos);
}

TEST(SavesTool, DumpShowsOneFileByPathAndFailsWhenItDoesNotRead) {
  testing::TempFolder dir;
  put_file(dir.path(), "/Level4.fun", format::encode({"Player_data", {{"coins", "Zoë"}}}));
  // The whole record is 135 bytes and its class name begins at offset 99, so these 100 bytes end
  // after the P of Player_data.
  put_file(dir.path(), "/cut.fun", format::encode({"Player_data", {{"coins", "150"}}}).substr(0, 100));

  const saves::Outcome good = saves::dump(dir.path() + "/Level4.fun");
  EXPECT_EQ(good.out,
            Lines{R"({"file":")" + dir.path() + R"(/Level4.fun","type":"Player_data","members":{"coins":"Zoë"}})"});
  EXPECT_EQ(good.exit_code, 0);
  for (const char* bad : {"/cut.fun", "/missing.fun"}) {
    SCOPED_TRACE(bad);
    const saves::Outcome o = saves::dump(dir.path() + bad);
    ASSERT_EQ(o.out.size(), 1u);
    EXPECT_NE(o.out[0].find(R"("error":)"), std::string::npos) << o.out[0];
    EXPECT_EQ(o.exit_code, 1);
  }
}

TEST(SavesTool, PutWritesThroughTheStoreAndRefusesUnknownNamesAndWrongCounts) {
  testing::TempFolder dir;
  const saves::Outcome ok = saves::put(dir.path(), "/LevelName.fun", {"Level3", "1234"});
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_EQ(
      ok.out,
      Lines{R"({"file":"/LevelName.fun","type":"Level_Data","members":{"Levelname":"Level3","Totalcoins":"1234"}})"});
  EXPECT_EQ(saves::list(dir.path()).out, ok.out);

  struct Case {
    const char* name;
    Record_texts texts;
  };
  // In turn: a name outside the table, a name in other letter case, two texts for a type with one
  // member, and one text for a type with two. The file count stays at the one file put above.
  for (const Case& c : {Case{"/Level16.fun", {"1"}}, Case{"/levelname.fun", {"a", "b"}},
                        Case{"/Level1.fun", {"1", "2"}}, Case{"/LevelName.fun", {"Level3"}}}) {
    SCOPED_TRACE(c.name);
    const saves::Outcome o = saves::put(dir.path(), c.name, c.texts);
    EXPECT_EQ(o.exit_code, 2);
    ASSERT_EQ(o.err.size(), 1u);
    EXPECT_NE(o.err[0].find(c.name), std::string::npos) << o.err[0];
    EXPECT_EQ(file_count(dir.path()), 1u);
  }
}

TEST(SavesTool, RefusesWhatIsNotARegularFileWithoutWaitingOnItOrReadingIt) {
  testing::TempFolder dir;
  const std::string d = dir.path();
  // Opening a pipe for reading normally blocks until a writer comes, so a tool that opened it
  // before looking at its kind would hang here.
  ASSERT_EQ(::mkfifo((d + "/Level1.fun").c_str(), 0644), 0);  // nobody ever writes to it
  fs::create_directory(d + "/Level2.fun");
  // Reported as a link, not as the device behind it; following it would mean reading zeros without
  // end.
  fs::create_symlink("/dev/zero", d + "/Level3.fun");
  struct Case {
    std::string path;
    const char* reason;
  };
  for (const Case& c : {Case{d + "/Level1.fun", "is a pipe"}, Case{"/dev/zero", "is a device"},
                        Case{d + "/Level2.fun", "is a folder"}, Case{d + "/Level3.fun", "is a link"}}) {
    SCOPED_TRACE(c.path);
    const saves::Outcome o = saves::dump(c.path);
    ASSERT_EQ(o.out.size(), 1u);
    EXPECT_NE(o.out[0].find(c.reason), std::string::npos) << o.out[0];
    EXPECT_EQ(o.exit_code, 1);
  }
  const saves::Outcome listed = saves::list(d);
  ASSERT_EQ(listed.out.size(), 3u);
  EXPECT_EQ(listed.exit_code, 1);
  // Name and count are acceptable this time, so the result is 1, a write that failed, and not the
  // 2 of a refused request.
  const saves::Outcome put = saves::put(d, "/Level2.fun", {"150"});
  EXPECT_EQ(put.exit_code, 1);
  EXPECT_TRUE(fs::is_directory(d + "/Level2.fun"));
  EXPECT_EQ(file_count(d), 3u);
}

TEST(SavesTool, PutWritesNullMembersAndReferencesThatTheGameReadsBack) {
  using Kind = format::MemberForm::Kind;
  testing::TempFolder dir;
  // The empty form leaves the first member an ordinary string; the second points back to member 0
  // and so must carry the same text.
  const saves::Outcome ref = saves::put(dir.path(), "/LevelName.fun", {"Level1", "Level1"}, {{}, {Kind::reference, 0}});
  EXPECT_EQ(ref.exit_code, 0) << (ref.err.empty() ? "" : ref.err[0]);
  const saves::Outcome null = saves::put(dir.path(), "/Level1.fun", {""}, {{Kind::null}});
  EXPECT_EQ(null.exit_code, 0);
  std::ifstream in(dir.path() + "/LevelName.fun", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // The explicit length 6 is needed because the literal holds zero bytes, at which a plain C
  // string would end.
  EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\x09\x03\x00\x00\x00\x0b", 6));  // a reference to string id 3
  EXPECT_EQ(
      saves::list(dir.path()).out,
      (Lines{
          R"({"file":"/Level1.fun","type":"Player_data","members":{"coins":""}})",
          R"({"file":"/LevelName.fun","type":"Level_Data","members":{"Levelname":"Level1","Totalcoins":"Level1"}})"}));

  struct Case {
    const char* name;
    Record_texts texts;
    std::vector<format::MemberForm> forms;
  };
  // Refused in turn: a null member that has a text, a reference whose text differs from its
  // target's, a reference to a later member, and one form for two texts.
  for (const Case& c :
       {Case{"/Level1.fun", {"x"}, {{Kind::null}}}, Case{"/LevelName.fun", {"a", "b"}, {{}, {Kind::reference, 0}}},
        Case{"/LevelName.fun", {"a", "a"}, {{Kind::reference, 1}, {}}}, Case{"/LevelName.fun", {"a", "a"}, {{}}}}) {
    SCOPED_TRACE(c.texts[0]);
    testing::TempFolder empty;
    EXPECT_EQ(saves::put(empty.path(), c.name, c.texts, c.forms).exit_code, 2);
    EXPECT_EQ(file_count(empty.path()), 0u);
  }
}

}  // namespace
}  // namespace gv
