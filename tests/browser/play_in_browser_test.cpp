// `glintvale play` as a player meets it: headless Chromium driven through chromedriver (WebDriver
// over HTTP) presses real keys and clicks on the page of a live session served in this process.
// The test looks at the game through the server's after-frame hook, on the game thread, and polls
// for the state it waits for (the coin label changed, the result panel shown) rather than
// counting frames, so the level's layout may change.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "browser/browser_fixture.hpp"
#include "game/registry.hpp"
#include "live/server.hpp"
#include "live/session.hpp"
#include "platform/ads/host_ads.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/png.hpp"
#include "platform/engine/screen.hpp"
#include "scenario/scenario.hpp"
#include "scenario/state.hpp"
#include "storage/save_folder_tool.hpp"
#include "support/test_game.hpp"

namespace gv::live {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// Gathers six bits per digit and emits a byte once eight or more are waiting; `bits` counts the
// waiting ones. For "TWFu", T is 19 and W is 22, so value is 19 * 64 + 22 = 1238 with 12 bits;
// shifted right by 4 it gives 77, "M", and 4 bits wait for the next digit.
std::string from_base64(const std::string& text) {
  std::string out;
  int bits = 0, value = 0;
  for (const char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    // strchr also finds the terminating zero of `digits`, so a zero byte needs its own test. Other
    // characters outside the alphabet, such as line breaks, are passed over too.
    if (!at || c == 0) continue;  // padding
    value = (value << 6) | static_cast<int>(at - digits);
    if ((bits += 6) >= 8) out += static_cast<char>((value >> (bits -= 8)) & 0xff);
  }
  return out;
}

// Binding to port 0 makes the system choose an unused loopback port, which getsockname reads back.
// The socket is closed before returning so that chromedriver can bind the port itself.
int free_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

// What the test needs of the game, copied on the game thread after each frame.
struct Seen {
  std::string coins, prev_total;
  bool result_panel = false, coins_panel = false, watch_pressable = false, ad_showing = false;
  float hero_x = 0;
  std::uint64_t frame = 0;
  std::map<std::string, std::array<float, 2>> centres;  // of the buttons the test clicks
};

// Two threads work here: the test's own talks to chromedriver, while game_ runs the server and
// calls look() after each frame. Snapshots pass between them in seen_, under seen_mutex_, and the
// request to end in the atomic stop_. A test calls serve() first, then presses and clicks, and may
// end with expect_replay_is_the_same(); no new frame comes after that.
class PlayInBrowser : public ::testing::Test {
 protected:
  // A failure or a skip returns from here at once. Googletest then leaves out the test's body but
  // still runs TearDown(), which therefore checks what was started.
  void SetUp() override {
    chromium_ = testing::find_chromium();
    const std::string driver = testing::find_chromedriver();
    if (chromium_.empty() || driver.empty()) {
      if (std::getenv("GLINTVALE_REQUIRE_BROWSER")) FAIL() << "no chromium or chromedriver on PATH";
      GTEST_SKIP() << "no chromium or chromedriver on PATH (scripts/setup --browser installs them)";
    }
    driver_port_ = free_port();
    driver_pid_ = ::fork();
    // The child becomes chromedriver, with its output sent to /dev/null. If execl fails, _exit
    // ends the child without running the exit handlers it inherited from the test process.
    if (driver_pid_ == 0) {
      const std::string port = "--port=" + std::to_string(driver_port_);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execl(driver.c_str(), driver.c_str(), port.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(driver_pid_, 0);
    driver_ = std::make_unique<httplib::Client>("127.0.0.1", driver_port_);
    driver_->set_read_timeout(60, 0);
    // Up to 100 tries with 100 ms pauses give the driver about ten seconds to start listening;
    // until then Get() yields no response and `r` is false.
    for (int i = 0; i < 100; ++i) {
      if (auto r = driver_->Get("/status"); r && r->status == 200) break;
      std::this_thread::sleep_for(100ms);
    }
  }

  // The order matters: the browser is closed while the driver still runs to do it, the game thread
  // is joined before the members it uses are destroyed, and waitpid reaps the driver after
  // SIGTERM. game_ is not joinable if the replay check has already ended the session.
  void TearDown() override {
    if (!session_id_.empty()) driver_->Delete("/session/" + session_id_);
    stop_ = true;
    if (game_.joinable()) game_.join();
    if (driver_pid_ > 0) {
      ::kill(driver_pid_, SIGTERM);
      ::waitpid(driver_pid_, nullptr, 0);
    }
  }

  // Must come before anything that uses the browser or waits on seen(). The game thread starts
  // before the page is opened, because the WebDriver url command returns only after the page has
  // loaded, and the page comes from that server.
  void serve(const std::string& scene) {
    session_ = std::make_unique<Session>(
        game_registry(), SessionOptions{GLINTVALE_GAME_DIR "/build.json", scene, data_.path(), record_});
    server_ = std::make_unique<Server>(*session_, ServeOptions{"127.0.0.1", 0});
    game_ = std::thread([this] { server_->run(stop_, [this](Session& s) { look(s.game()); }); });
    // A browser of its own: a fresh profile, headless, the window of a phone held sideways.
    json args = {"--headless",
                 "--disable-gpu",
                 "--no-first-run",
                 "--disable-background-networking",
                 "--window-size=1280,720",
                 "--user-data-dir=" + profile_.path()};
    // Chromium's sandbox refuses to start as root.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    const json caps = {
        {"capabilities",
         {{"alwaysMatch",
           {{"browserName", "chrome"}, {"goog:chromeOptions", {{"binary", chromium_}, {"args", args}}}}}}}};
    const json made = call("POST", "/session", caps);
    session_id_ = made["value"]["sessionId"].get<std::string>();
    call("POST", path("/url"), {{"url", "http://127.0.0.1:" + std::to_string(server_->port()) + "/"}});
    canvas_ = element("#screen");
    // From here on seen() holds real values, so a test may read the starting coins at once.
    ASSERT_TRUE(wait_for([&] { return seen().frame > 0; }));
  }

  // Runs on the game thread, between frames. The snapshot is built from scratch each time, so a
  // label, panel or button that has gone leaves its empty default, and the mutex is held just for
  // the final move.
  void look(Game& g) {
    Seen s;
    s.frame = g.frame_count();
    const auto text = [&](const char* name) {
      const GameObject* o = g.find(name);
      return o && o->get_component<Label>() ? o->get_component<Label>()->text.get() : std::string();
    };
    const auto active = [&](const char* name) {
      const GameObject* o = g.find(name);
      return o && o->active_in_hierarchy();
    };
    s.coins = text("CoinText");
    s.prev_total = text("PrevTotal");
    s.result_panel = active("ResultPanel");
    s.coins_panel = active("GetCoinsPanel");
    if (const GameObject* w = g.find("WatchButton"); w && w->get_component<Button>())
      s.watch_pressable = w->get_component<Button>()->pressable();
    if (const GameObject* hero = g.find("Hero")) s.hero_x = hero->transform().position().x;
    if (ads::HostAds* sdk = ads::existing_host_ads(g)) s.ad_showing = sdk->showing(std::nullopt) != nullptr;
    const Vec2 screen = tap_screen(g);
    for (const char* name : {"SaveButton", "WatchButton"})
      if (const GameObject* o = g.find(name))
        if (const auto box = screen_box(*o, screen.x, screen.y)) s.centres[name] = {box->centre_x(), box->centre_y()};
    std::lock_guard lock(seen_mutex_);
    seen_ = std::move(s);
  }
  Seen seen() {
    std::lock_guard lock(seen_mutex_);
    return seen_;
  }
  // `done` is tested before the clock, so a condition that already holds passes at once. The limit
  // is looked at between tests: a `done` that makes WebDriver calls can overrun it by the length
  // of those calls.
  bool wait_for(const std::function<bool()>& done, std::chrono::seconds most = 60s) {
    const auto until = std::chrono::steady_clock::now() + most;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  // ---- WebDriver
  std::string path(const std::string& rest) { return "/session/" + session_id_ + rest; }
  // Uses EXPECT, as ASSERT needs a function returning void. No response gives a null value, and a
  // body that is not JSON gives a discarded value instead of an exception.
  json call(const std::string& method, const std::string& where, const json& body = json::object()) {
    auto r = method == "GET" ? driver_->Get(where) : driver_->Post(where, body.dump(), "application/json");
    EXPECT_TRUE(r) << method << " " << where;
    if (!r) return json();
    EXPECT_EQ(r->status, 200) << method << " " << where << ": " << r->body.substr(0, 400);
    return json::parse(r->body, nullptr, false);
  }
  // WebDriver answers with an object whose one key is a fixed identifier from the standard; taking
  // the first value avoids spelling it out.
  std::string element(const std::string& css) {
    const json found = call("POST", path("/element"), {{"using", "css selector"}, {"value", css}});
    return found["value"].begin().value().get<std::string>();
  }
  // Real key presses: a key goes down (and stays held) or up.
  void key(const char* webdriver_key, bool down) {
    call("POST", path("/actions"),
         {{"actions",
           json::array(
               {{{"type", "key"},
                 {"id", "keyboard"},
                 {"actions", json::array({{{"type", down ? "keyDown" : "keyUp"}, {"value", webdriver_key}}})}}})}});
  }
  // The short hold gives the game time to see the key down. Both calls use the "keyboard" source
  // of key(), whose state WebDriver keeps between calls, so an arrow held earlier stays held
  // through the jump.
  void jump() {
    key("\xEE\x80\x93", true);  // U+E013, the up arrow
    std::this_thread::sleep_for(60ms);
    key("\xEE\x80\x93", false);
  }
  // A mouse click on the canvas at a point of the tap screen.
  void click_game(std::array<float, 2> at) {
    // The rectangle is in page coordinates and the pointer moves in viewport ones, which agree
    // while nothing is scrolled. With a canvas 1280 wide at x 0, tap point 960 lands at 960 / 1920
    // * 1280 = 640.
    const json rect = call("GET", path("/element/" + canvas_ + "/rect"))["value"];
    const double w = rect["width"].get<double>(), h = rect["height"].get<double>();
    // The page fits the tap screen into the canvas's rectangle; the page does not scroll.
    const int x = static_cast<int>(rect["x"].get<double>() + at[0] / 1920.0 * w);
    const int y = static_cast<int>(rect["y"].get<double>() + at[1] / 1080.0 * h);
    call("POST", path("/actions"),
         {{"actions",
           json::array({{{"type", "pointer"},
                         {"id", "mouse"},
                         {"parameters", {{"pointerType", "mouse"}}},
                         {"actions", json::array({{{"type", "pointerMove"}, {"origin", "viewport"}, {"x", x}, {"y", y}},
                                                  {{"type", "pointerDown"}, {"button", 0}},
                                                  {{"type", "pointerUp"}, {"button", 0}}})}}})}});
  }
  void click_element(const std::string& css) { call("POST", path("/element/" + element(css) + "/click")); }
  std::string attribute(const std::string& css, const std::string& name) {
    const json v = call("GET", path("/element/" + element(css) + "/attribute/" + name))["value"];
    return v.is_string() ? v.get<std::string>() : std::string();
  }

  // Ends the session and replays its recording: the same state and the same files.
  void expect_replay_is_the_same() {
    // After the join no frame changes the game, so this thread can read it and replay its
    // recording.
    stop_ = true;
    game_.join();
    const std::string live_state = (fs::path(work_.path()) / "live_state.json").string();
    scenario::write_state(session_->game(), live_state);
    testing::TempFolder replay;
    scenario::Options o;
    o.scenario = record_;
    o.data = replay.path();
    o.state = (fs::path(work_.path()) / "replay_state.json").string();
    o.quiet = true;
    std::ostringstream out, err;
    EXPECT_EQ(scenario::run(game_registry(), o, out, err), scenario::exit_passed) << err.str();
    const auto bytes = [](const std::string& p) {
      std::ifstream in(p, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      return s.str();
    };
    EXPECT_EQ(bytes(live_state), bytes(*o.state));
    EXPECT_EQ(saves::list(data_.path()).out, saves::list(replay.path()).out);
  }

  std::string chromium_;
  int driver_port_ = 0;
  pid_t driver_pid_ = -1;
  std::unique_ptr<httplib::Client> driver_;
  std::string session_id_, canvas_;
  testing::TempFolder data_, work_, profile_;
  // Declared after work_, because members are initialised in order of declaration and this one
  // reads its path.
  std::string record_ = (fs::path(work_.path()) / "session.json").string();
  std::unique_ptr<Session> session_;
  std::unique_ptr<Server> server_;
  std::atomic<bool> stop_{false};
  std::thread game_;
  std::mutex seen_mutex_;
  Seen seen_;
};

constexpr const char* kRight = "\xEE\x80\x94";  // U+E014, the right arrow
constexpr const char* kLeft = "\xEE\x80\x92";   // U+E012, the left arrow

TEST_F(PlayInBrowser, LevelOneWalkedRightWithAJumpToTheEndThenSaved) {
  serve("Level1");
  const std::string coins = seen().coins;
  key(kRight, true);
  std::this_thread::sleep_for(300ms);
  jump();
  // On to the level's end, jumping whenever the hero stands still against something.
  Seen last = seen();
  bool coin_changed = false;
  ASSERT_TRUE(wait_for(
      [&] {
        const Seen s = seen();
        coin_changed = coin_changed || s.coins != coins;
        // Polls come about every 20 ms and two may see the same frame, where an equal position
        // means nothing. So ten frames must pass before the hero is judged to stand still; an
        // advance of no more than 0.001 units in that time brings a jump.
        if (s.frame < last.frame + 10) return s.result_panel;
        if (s.hero_x <= last.hero_x + 1e-3f) jump();
        last = s;
        return s.result_panel;
      },
      90s))
      << "the result panel never showed";
  key(kRight, false);
  EXPECT_TRUE(coin_changed) << "the coin label never changed";
  const std::string final_coins = seen().coins;
  ASSERT_TRUE(seen().centres.count("SaveButton"));
  click_game(seen().centres["SaveButton"]);
  ASSERT_TRUE(wait_for([&] { return fs::exists(data_.path() + "/LevelName.fun"); }, 10s));
  std::this_thread::sleep_for(200ms);
  // The level's coins and the level's name with the total, as first_run.json expects them.
  const auto lines = saves::list(data_.path()).out;
  const auto has = [&](const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has(R"("file":"/Level1.fun","type":"Player_data","members":{"coins":")" + final_coins + "\"}"))
      << ::testing::PrintToString(lines);
  EXPECT_TRUE(has(R"("file":"/LevelName.fun")") && has(R"("Levelname":"Level1")")) << ::testing::PrintToString(lines);
  // What the player sees at the end of the level, kept in the build tree (tests/browser/).
  const std::string shot = from_base64(call("GET", path("/screenshot"))["value"].get<std::string>());
  EXPECT_EQ(decode_png(shot, "page").width, 1280);
  fs::create_directories(GLINTVALE_BROWSER_OUT);
  std::ofstream(GLINTVALE_BROWSER_OUT "/play_level1_end.png", std::ios::binary) << shot;
  const std::string page_fps = attribute("#status", "data-page-fps");
  std::cout << "page frames a second in headless Chromium, level 1: " << page_fps << "\n";
  // Comes last, since it ends the game thread that serves the page.
  expect_replay_is_the_same();
}

TEST_F(PlayInBrowser, ARewardedAdWatchedOnThePagePaysItsCoins) {
  serve("Level1");
  key(kLeft, true);  // the video chest stands left of the hero
  ASSERT_TRUE(wait_for([&] { return seen().coins_panel; }, 30s));
  key(kLeft, false);
  ASSERT_TRUE(wait_for([&] { return seen().watch_pressable; }, 30s));
  click_game(seen().centres["WatchButton"]);
  // The game and the page change at different moments, so both are awaited: first the ad in the
  // game, then the overlay's style, without which the click on #ad-watch could find it still
  // hidden.
  ASSERT_TRUE(wait_for([&] { return seen().ad_showing; }, 30s));
  ASSERT_TRUE(wait_for([&] { return attribute("#ad", "style").find("flex") != std::string::npos; }, 10s));
  click_element("#ad-watch");
  ASSERT_TRUE(wait_for([&] { return seen().prev_total == "5000"; }, 30s)) << seen().prev_total;
  expect_replay_is_the_same();
  EXPECT_EQ(session_->dropped(), 0u) << session_->last_drop();
}

}  // namespace
}  // namespace gv::live
