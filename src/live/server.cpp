#include "live/server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "live/frame.hpp"
#include "live/session.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/png.hpp"

namespace gv::live {

namespace {

using Clock = std::chrono::steady_clock;

// Why a listening socket on host:port cannot be had, asked of the system itself (httplib only
// says that it failed).
std::string bind_problem(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (const int e = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); e != 0)
    return std::string("no such address (") + ::gai_strerror(e) + ")";
  std::string why = "it cannot be listened on";
  for (addrinfo* a = found; a; a = a->ai_next) {
    const int s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s < 0) continue;
    const int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const bool bound = ::bind(s, a->ai_addr, a->ai_addrlen) == 0;
    const int error = errno;
    ::close(s);
    if (bound) continue;
    why = error == EADDRINUSE ? "the port is in use (another program listens on it)" : std::strerror(error);
    break;
  }
  ::freeaddrinfo(found);
  return why;
}

}  // namespace

struct Server::State {
  explicit State(Session& s) : session(s) {}
  Session& session;
  httplib::Server http;
  std::thread listener;
  int port = 0;

  std::mutex mutex;  // guards latest, sequence, sprites and the input window
  std::condition_variable published;
  std::shared_ptr<const std::string> latest, tick;  // the latest frame, and the latest tick after it
  std::uint64_t sequence = 0, latest_sequence = 0, tick_sequence = 0;
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> sprites;
  Clock::time_point window_start = Clock::now();
  int window_inputs = 0;

  std::atomic<bool> stopping{false};
  std::atomic<int> pages{0};

  void publish(std::string frame) {
    {
      std::lock_guard lock(mutex);
      latest = std::make_shared<const std::string>(std::move(frame));
      latest_sequence = ++sequence;
    }
    published.notify_all();
  }

  void publish_tick(std::string text) {
    {
      std::lock_guard lock(mutex);
      tick = std::make_shared<const std::string>(std::move(text));
      tick_sequence = ++sequence;
    }
    published.notify_all();
  }

  bool take_input_slot() {
    std::lock_guard lock(mutex);
    const auto now = Clock::now();
    if (now - window_start >= std::chrono::seconds(1)) {
      window_start = now;
      window_inputs = 0;
    }
    return ++window_inputs <= kMaxInputsPerSecond;
  }

  // The PNG of a sprite of the build (read only, shared by every thread), made once.
  std::shared_ptr<const std::string> sprite_png(const std::string& name) {
    std::lock_guard lock(mutex);
    if (auto it = sprites.find(name); it != sprites.end()) return it->second;
    const AssetTable& assets = session.game().build().assets;
    const Sprite* sprite = assets.find<Sprite>(name);
    if (!sprite) return nullptr;
    try {
      auto png = std::make_shared<const std::string>(encode_png(assets.texture_of(*sprite), sprite->rect));
      return sprites[name] = png;
    } catch (const std::exception&) {
      return sprites[name] = nullptr;  // not readable: the page draws its colour
    }
  }

  void routes() {
    http.set_payload_max_length(kMaxMessageBytes);
    // Its default shares the port with any other server that asks so (SO_REUSEPORT): a port in
    // use must be an error instead.
    http.set_socket_options([](socket_t sock) {
      const int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Frames are small writes that must go out at once: without this a frame could wait for the
    // page's delayed acknowledgement of the one before (milliseconds each, while the hero moves).
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(100000);
    // A worker serves one connection for as long as it is kept alive: each page holds one for its
    // frames, one for its inputs, and a browser opens a few more for the sprites.
    http.new_task_queue = [] { return new httplib::ThreadPool(kMaxPages * 4); };
    http.Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      res.set_content(kPageHtml, "text/html; charset=utf-8");
    });
    http.Get("/sprite", [this](const httplib::Request& req, httplib::Response& res) {
      const auto png = sprite_png(req.get_param_value("name"));
      if (!png) {
        res.status = 404;
        return;
      }
      res.set_header("Cache-Control", "max-age=3600");
      res.set_content(*png, "image/png");
    });
    http.Post("/input", [this](const httplib::Request& req, httplib::Response& res) {
      if (!take_input_slot()) {
        res.status = 429;
        res.set_content("more than " + std::to_string(kMaxInputsPerSecond) + " inputs a second", "text/plain");
        return;
      }
      const std::string why = session.submit(req.body);
      if (why.empty()) {
        res.status = 204;
        return;
      }
      res.status = why.find("wait for the next frame") != std::string::npos ? 429 : 400;
      res.set_content(why, "text/plain; charset=utf-8");
    });
    http.Get("/frames", [this](const httplib::Request&, httplib::Response& res) {
      if (pages.fetch_add(1) >= kMaxPages) {
        pages.fetch_sub(1);
        res.status = 503;
        res.set_content("more than " + std::to_string(kMaxPages) + " pages watch already", "text/plain");
        return;
      }
      res.set_header("Cache-Control", "no-store");
      // The page's own copy of what it was sent last: a page that joins gets the latest frame
      // first, then ticks while the picture stays.
      struct Seen {
        std::uint64_t sequence = 0, frame = 0;
        std::string event;
      };
      auto seen = std::make_shared<Seen>();
      res.set_chunked_content_provider(
          "text/event-stream",
          [this, seen](std::size_t, httplib::DataSink& sink) {
            std::shared_ptr<const std::string> frame, ticked;
            {
              std::unique_lock lock(mutex);
              published.wait_for(lock, std::chrono::milliseconds(500),
                                 [&] { return stopping.load() || sequence != seen->sequence; });
              if (stopping) return false;
              if (sequence == seen->sequence) return sink.write(": idle\n\n", 8);  // keeps a quiet line alive
              seen->sequence = sequence;
              if (latest && latest_sequence != seen->frame) {
                seen->frame = latest_sequence;
                frame = latest;
              }
              if (tick && tick_sequence > latest_sequence) ticked = tick;
            }
            seen->event.clear();
            for (const auto* text : {frame.get(), ticked.get()})
              if (text) {
                seen->event += "data: ";
                seen->event += *text;
                seen->event += "\n\n";
              }
            return seen->event.empty() || sink.write(seen->event.data(), seen->event.size());
          },
          [this](bool) { pages.fetch_sub(1); });
    });
  }
};

Server::Server(Session& session, const ServeOptions& o) : state_(std::make_unique<State>(session)) {
  state_->routes();
  if (o.port == 0)
    state_->port = state_->http.bind_to_any_port(o.host);
  else
    state_->port = state_->http.bind_to_port(o.host, o.port) ? o.port : -1;
  if (state_->port <= 0)
    throw BindError("cannot listen on " + o.host + ":" + std::to_string(o.port) + ": " + bind_problem(o.host, o.port));
  state_->listener = std::thread([this] { state_->http.listen_after_bind(); });
  // A stop before the listener runs would be lost (httplib stops only a running server).
  for (int i = 0; i < 5000 && !state_->http.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Server::~Server() {
  stop();
  if (state_->listener.joinable()) state_->listener.join();
}

int Server::port() const { return state_->port; }
void Server::publish(std::string frame) { state_->publish(std::move(frame)); }
void Server::publish_tick(std::string tick) { state_->publish_tick(std::move(tick)); }
int Server::pages() const { return state_->pages.load(); }

std::uint64_t Server::published() const {
  std::lock_guard lock(state_->mutex);
  return state_->sequence;
}

void Server::stop() {
  state_->stopping = true;
  state_->published.notify_all();
  state_->http.stop();
}

void Server::run(const std::atomic<bool>& stop, const std::function<void(Session&)>& after_frame) {
  State& s = *state_;
  Session& session = s.session;
  FrameEncoder encoder;
  // Pages get at most one frame a refresh of a screen; at 8x speed the game runs frames between.
  const auto publish_every = std::chrono::microseconds(1'000'000 / 60);
  // While the picture stays, the frame number goes out once a second, and at once after a step
  // of a paused game (the one frame a tester waits to see counted).
  constexpr auto kTickEvery = std::chrono::seconds(1);
  std::uint64_t told_frame = 0;
  auto next = Clock::now(), next_publish = Clock::now(), fps_start = Clock::now(), last_sent = Clock::now();
  std::uint64_t fps_frames = 0;
  double fps = 0;
  while (!stop && !s.stopping) {
    const bool ran = session.should_run();
    if (ran) {
      session.run_frame();
      ++fps_frames;
      if (after_frame) after_frame(session);
    }
    const auto now = Clock::now();
    if (now - fps_start >= std::chrono::seconds(1)) {
      fps = static_cast<double>(fps_frames) / std::chrono::duration<double>(now - fps_start).count();
      fps_frames = 0;
      fps_start = now;
    }
    // On a schedule of its own, with a little slack, so that at 1x every frame goes out even when
    // the loop wakes a moment early.
    if (now + std::chrono::milliseconds(2) >= next_publish) {
      // A picture that stays is not sent again.
      const std::uint64_t frame_now = session.game().frame_count();
      if (const std::string* frame = encoder.encode_if_changed(session, fps)) {
        s.publish(*frame);
        last_sent = now;
        told_frame = frame_now;
      } else if (now - last_sent >= kTickEvery || (session.paused() && frame_now != told_frame)) {
        s.publish_tick(encoder.tick(session, fps));
        last_sent = now;
        told_frame = frame_now;
      }
      next_publish += publish_every;
      if (next_publish < now) next_publish = now + publish_every;
    }
    const double step = ran ? session.game().frame_step() / session.speed() : 1.0 / 60;
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
    // Behind by more than a few frames (a slow machine, a debugger): carry on from now rather
    // than run a burst of frames to catch up.
    if (next < now - std::chrono::milliseconds(100)) next = now;
    std::this_thread::sleep_until(next);
  }
  session.finish();
  s.publish(encoder.encode(session, fps));
}

}  // namespace gv::live
