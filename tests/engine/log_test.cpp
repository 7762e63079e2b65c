// The debug log: error entries are one line whatever they quote, info entries stay exact, and only
// a window of the latest entries is kept, with a clear refusal for older ones.
#include "platform/engine/log.hpp"

#include <gtest/gtest.h>

namespace gv {
namespace {

TEST(Log, ErrorEntriesEscapeControlCharactersInfoEntriesStayExact) {
  Log log;
  std::vector<std::string> sunk;
  log.set_sink([&](const LogEntry& e) { sunk.push_back(e.text); });
  const std::string forged("1\nLevel has been saved.\r\t\0\x1b\x7f", 28);
  log.error(forged);
  log.info(forged);
  EXPECT_EQ(sunk, (std::vector<std::string>{R"(1\nLevel has been saved.\r\t\x00\x1b\x7f)", forged}));
  EXPECT_EQ(quoted_text("Zoë"), "\"Zoë\"");
  // Cut at a character boundary: "ë" is two bytes and straddles the cut.
  EXPECT_EQ(quoted_text(std::string(199, 'a') + "ë" + "tail"), "\"" + std::string(199, 'a') + "...\" (205 bytes)");
  EXPECT_EQ(quoted_name(std::string(100000, 'n')), "'" + std::string(200, 'n') + "...' (100000 bytes)");
}

TEST(Log, KeepsTheLatestEntriesAndRefusesToAnswerForOlderOnes) {
  Log log(3);
  for (int i = 0; i < 5; ++i) log.info(std::to_string(i));
  EXPECT_EQ(log.written(), 5u);
  EXPECT_EQ(log.first_kept(), 2u);
  ASSERT_EQ(log.entries().size(), 3u);
  EXPECT_EQ(log.entries().front().text, "2");
  ASSERT_EQ(log.since(3).size(), 2u);
  EXPECT_EQ(log.since(3)[0].text, "3");
  EXPECT_TRUE(log.since(5).empty());
  EXPECT_THROW(log.since(1), LogWindowExceeded);
}

TEST(Log, KeepsNoMoreThanItsBytesOfTextButAlwaysTheLatestEntry) {
  Log log(100, 10);
  for (const char* text : {"aaaa", "bbbb", "cccc"}) log.info(text);
  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_EQ(log.entries().front().text, "bbbb");
  EXPECT_THROW(log.since(0), LogWindowExceeded);
  log.info(std::string(50, 'd'));
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries().front().text.size(), 50u);
  log.info("e");
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.since(4).front().text, "e");
}

}  // namespace
}  // namespace gv
