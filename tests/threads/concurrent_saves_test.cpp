// Saves of one record file from many writers at once: the file always reads as exactly one
// writer's whole record, and every writer either succeeded or was told it failed.
// scripts/soak-saves runs the same race between processes a thousand times.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "platform/engine/data_folder.hpp"
#include "platform/engine/errors.hpp"
#include "platform/engine/log.hpp"
#include "storage/format/record_format.hpp"
#include "storage/save_system.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

TEST(ConcurrentSaves, TwentyWritersLeaveOneWholeRecordAndNoStrayFile) {
  constexpr int kWriters = 20;
  constexpr int kRounds = 5;
  const Record_file& file = record_file("/LevelName.fun");
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testing::TempFolder folder;
    DataFolder data(folder.path());
    // Texts long enough that an interleaved write would show inside them.
    std::vector<Record_texts> texts;
    for (int w = 0; w < kWriters; ++w)
      texts.push_back({"Level" + std::to_string(w), std::string(4000 + 97 * w, static_cast<char>('a' + w))});

    std::atomic<int> ready{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.emplace_back([&, w] {
        Log log;
        ++ready;
        while (ready.load() < kWriters) std::this_thread::yield();
        try {
          Save_System::save(data, log, file, texts[w]);
          EXPECT_EQ(log.entries().size(), 1u);
        } catch (const IoError&) {
          ++failed;  // reported, and then it must not have logged success
          EXPECT_TRUE(log.entries().empty());
        }
      });
    for (auto& t : writers) t.join();

    EXPECT_LT(failed.load(), kWriters);
    const format::DecodeResult read = format::decode(data.read(data.file(file.name)));
    ASSERT_TRUE(read.record) << read.error;
    const Record_texts found = {read.record->members.at(0).second, read.record->members.at(1).second};
    EXPECT_NE(std::find(texts.begin(), texts.end(), found), texts.end()) << found[0];
    EXPECT_EQ(testing::files_in(folder.path()), std::set<std::string>{"/LevelName.fun"});
  }
}

}  // namespace
}  // namespace gv
