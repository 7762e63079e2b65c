#pragma once
// Serves a live session over HTTP (cpp-httplib): the page at "/", frames as server-sent events at
// "/frames", inputs as POST "/input" (one message a request, messages.hpp), sprites as PNG at
// "/sprite?name=NAME". The game runs on the thread that calls run(), paced by the wall clock:
// one frame step of game time per frame step of wall time, times the speed. Pages never hold the
// game up: each gets the latest frame when it is ready for one, skipping those it missed.
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace gv::live {

class Session;

struct ServeOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port
};

// The address cannot be listened on: the port in use, a host that is no address of this machine.
struct BindError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// At most this many pages receive frames at once; one more is refused (503) until one leaves.
inline constexpr int kMaxPages = 8;
// At most this many inputs a second from all pages together; more are refused (429).
inline constexpr int kMaxInputsPerSecond = 2000;

class Server {
 public:
  // Binds at once: a BindError when it cannot.
  Server(Session& session, const ServeOptions& options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const;
  // Runs the game and serves until `stop` is set (any thread, a signal handler's flag) or stop().
  // `after_frame`, when given, is called on the game thread after every frame (a test's look at
  // the game while pages play it).
  void run(const std::atomic<bool>& stop, const std::function<void(Session&)>& after_frame = {});
  void stop();
  // Hands a frame (FrameEncoder's) to every page; the game loop does so itself.
  void publish(std::string frame);
  // Hands a tick (FrameEncoder::tick) to every page that has the latest frame.
  void publish_tick(std::string tick);
  // Pages receiving frames now.
  int pages() const;
  // Frames published to pages so far.
  std::uint64_t published() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The page, embedded at build time from page.html.
extern const char* const kPageHtml;

}  // namespace gv::live
