#pragma once
// A live session: one game played in real time from a page's messages (messages.hpp), and
// optionally recorded as a scenario that `glintvale run` replays to the same state.
//
//   Session s(game_registry(), {.build_file = "game/build.json", .data = "save", .record = "s.json"});
//   s.submit(R"({"key": "RightArrow", "down": true})");   // any thread
//   s.run_frame();                                        // the game thread: inputs, then one frame
//   s.finish();                                           // the recording's final expectations
//
// Every input becomes the scenario step that a recording holds (hold_keys, pointer, tap,
// ad_player) and is carried out by that step's own code, so a replay does what the session did.
// Inputs queued for one frame are delivered in arrival order within the engine's phases: the ad
// player's choices first, then taps, then keys and the pointer. An input that the game cannot take
// now (an ad choice with no ad on screen) is dropped, and not recorded.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "live/messages.hpp"
#include "platform/engine/game.hpp"
#include "scenario/timeline.hpp"

namespace gv::live {

struct SessionOptions {
  std::string build_file;             // the build (game/build.json)
  std::string scene;                  // the first scene; empty for the build's first
  std::string data;                   // the data folder, made when missing
  std::optional<std::string> record;  // the scenario file to write, or none
};

// A session that cannot start (bad build or scene, unusable data folder, record file not writable).
struct SessionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Most messages waiting for one frame; more are refused until the game thread has taken them.
inline constexpr std::size_t kMaxQueuedMessages = 256;
// Most bytes of files in the data folder that a recording lays at its start.
inline constexpr std::size_t kMaxRecordedFolderBytes = std::size_t{16} << 20;

class Session {
 public:
  Session(const Registry& registry, const SessionOptions& options);
  ~Session();

  // Any thread. Empty when taken, else why refused; controls (pause, step, speed) act at once.
  std::string submit(std::string_view text);
  std::string submit(const Message& message);

  // The game thread.
  // Whether the game time should move now: not paused, or one step asked for.
  bool should_run();
  // Delivers the queued inputs as their steps and runs one frame; rewrites the recording when
  // inputs are unwritten and a tenth of a second has passed since it was last written, or frames
  // are and a second has.
  void run_frame();
  // Writes the recording with the final expectations (scene, running coin sum, labels on
  // screen, record files with their bytes). No more frames after it.
  void finish();

  Game& game() { return *game_; }
  double speed() const;
  bool paused() const;
  // Inputs dropped since the start (any thread), and the latest reason (the game thread), for the page.
  std::uint64_t dropped() const { return dropped_.load(); }
  const std::string& last_drop() const { return last_drop_; }
  // The recording as it stands (for tests and the final write).
  scenario::ScenarioOutline outline() const;

 private:
  void apply(const nlohmann::json& step);
  void write_record(bool final);
  std::vector<nlohmann::json> steps_of(const std::vector<Message>& inputs);

  const Registry& registry_;
  std::unique_ptr<Game> game_;
  std::optional<std::string> record_;
  scenario::ScenarioOutline outline_;

  mutable std::mutex mutex_;  // guards the fields below it
  std::deque<Message> queue_;
  // Written under the mutex; read without it too (the page's encoder asks every frame).
  std::atomic<bool> paused_{false};
  int steps_asked_ = 0;
  std::atomic<double> speed_{1};

  // Game thread only.
  std::vector<std::string> held_;                   // keys held, in the order pressed
  std::optional<std::array<float, 2>> pointer_at_;  // last pointer position, while a button is down
  std::array<float, 2> pressed_at_{};
  std::atomic<std::uint64_t> dropped_{0};
  std::string last_drop_;
  std::uint64_t written_frames_ = 0;
  bool unwritten_input_ = false;  // inputs recorded since the file was last written
  std::chrono::steady_clock::time_point written_at_;
  bool finished_ = false;
};

}  // namespace gv::live
