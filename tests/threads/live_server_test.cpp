// The live server with real connections: the game thread, the HTTP workers and the pages meet
// here. Pages are httplib clients on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "game/registry.hpp"
#include "live/server.hpp"
#include "live/session.hpp"
#include "support/test_game.hpp"

namespace gv::live {
namespace {

class LiveServer : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<Session>(game_registry(),
                                         SessionOptions{GLINTVALE_GAME_DIR "/build.json", "Level1", data_.path(), {}});
    server_ = std::make_unique<Server>(*session_, ServeOptions{"127.0.0.1", 0});
    game_ = std::thread([this] { server_->run(stop_); });
  }
  void TearDown() override {
    stop_ = true;
    game_.join();
  }
  httplib::Client client() {
    httplib::Client c("127.0.0.1", server_->port());
    c.set_read_timeout(5, 0);
    return c;
  }
  // Reads frames from /frames until `enough` frames came, then leaves (mid-stream).
  std::vector<std::string> watch(int enough) {
    std::vector<std::string> frames;
    std::string pending;
    client().Get("/frames", [&](const char* data, std::size_t n) {
      pending.append(data, n);
      for (std::size_t end; (end = pending.find("\n\n")) != std::string::npos;) {
        if (pending.starts_with("data: ")) frames.push_back(pending.substr(6, end - 6));
        pending.erase(0, end + 2);
      }
      return static_cast<int>(frames.size()) < enough;
    });
    return frames;
  }
  std::uint64_t frame_of(const std::string& frame) {
    return nlohmann::json::parse(frame)["frame"].get<std::uint64_t>();
  }

  testing::TempFolder data_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<Server> server_;
  std::atomic<bool> stop_{false};
  std::thread game_;
};

TEST_F(LiveServer, ServesThePageAndTwoPagesBothSeeTheGameGoOn) {
  auto page = client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<canvas id=\"screen\""), std::string::npos);
  EXPECT_EQ(page->body.find("<script src"), std::string::npos) << "the page loads no script from elsewhere";
  std::vector<std::string> a, b;
  // The whole frame, then ticks once a second while the level rests.
  std::thread other([&] { b = watch(3); });
  a = watch(3);
  other.join();
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_LT(frame_of(a.front()), frame_of(a.back()));
  EXPECT_LT(frame_of(b.front()), frame_of(b.back()));
  // A page that joins gets the whole frame first; then ticks while the picture stays (the level
  // at rest), each with the frame number now.
  for (const auto* page : {&a, &b}) {
    const auto frame = nlohmann::json::parse(page->front());
    EXPECT_EQ(frame["scene"], "Level1");
    EXPECT_FALSE(frame["items"].empty());
    for (std::size_t i = 1; i < page->size(); ++i) {
      const auto later = nlohmann::json::parse((*page)[i]);
      EXPECT_TRUE(later.contains("tick") ? later.size() == 3 : later.contains("items")) << later.dump();
    }
  }
}

TEST_F(LiveServer, GarbageHugeMessagesAndALeavingPageChangeNothing) {
  auto c = client();
  const auto garbage = c.Post("/input", "\x01\x02 not json", "application/json");
  ASSERT_TRUE(garbage);
  EXPECT_EQ(garbage->status, 400);
  EXPECT_NE(garbage->body.find("one JSON object"), std::string::npos);
  const auto huge = c.Post("/input", std::string(1 << 20, '{'), "application/json");
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 413);
  // A page that reads one frame and leaves, many times over.
  for (int i = 0; i < 5; ++i) watch(1);
  const auto key = c.Post("/input", R"({"key": "RightArrow", "down": true})", "application/json");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->status, 204);
  const auto before = frame_of(watch(1).front());
  EXPECT_GT(frame_of(watch(3).back()), before) << "the game goes on";
  EXPECT_EQ(session_->dropped(), 0u);
  const auto missing = c.Get("/sprite?name=no-such-sprite");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST(LiveServerBind, APortInUseIsAClearErrorAndTheDefaultIsThisMachineOnly) {
  testing::TempFolder data;
  Session session(game_registry(), {GLINTVALE_GAME_DIR "/build.json", "", data.path(), {}});
  EXPECT_EQ(ServeOptions{}.host, "127.0.0.1");
  Server first(session, {"127.0.0.1", 0});
  try {
    Server second(session, {"127.0.0.1", first.port()});
    ADD_FAILURE() << "a second server listened on port " << first.port();
  } catch (const BindError& e) {
    EXPECT_NE(std::string(e.what()).find("the port is in use"), std::string::npos) << e.what();
  }
  try {
    Server elsewhere(session, {"203.0.113.7", 0});  // an address of no machine here
    ADD_FAILURE() << "listened on an address this machine does not have";
  } catch (const BindError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot listen on 203.0.113.7"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace gv::live
