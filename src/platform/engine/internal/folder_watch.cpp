#include "platform/engine/folder_watch.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

namespace gv {

namespace {

// What can change whether a name of the folder is a regular file, and the folder's own end.
constexpr std::uint32_t kEntries = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// The process's one notification instance, its reading thread and the count of each folder.
struct Hub {
  std::mutex m;
  int fd = -1;
  bool reading = false;  // the thread runs
  std::uint64_t generation = 0;
  struct Watched {
    std::shared_ptr<FolderWatch::Count> count;
    int users = 0;
  };
  std::map<int, Watched> watched;  // by watch number

  // The thread: reads what the kernel tells and counts it against its folder, for good.
  void listen() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) break;
      for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;  // drained (EAGAIN)
        std::lock_guard lock(m);
        for (ssize_t at = 0; at < n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
          at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
          if (e->mask & IN_Q_OVERFLOW) {  // lost: every folder may have changed
            for (auto& [wd, w] : watched) w.count->fetch_add(1, std::memory_order_release);
            continue;
          }
          const auto it = watched.find(e->wd);
          if (it == watched.end()) continue;
          // Release: what the kernel had done before the event is seen by whoever sees the count.
          if (e->mask & kGone) it->second.count->fetch_or(FolderWatch::kLost, std::memory_order_release);
          it->second.count->fetch_add(1, std::memory_order_release);
          if (e->mask & IN_IGNORED) watched.erase(it);  // the kernel dropped the watch
        }
      }
    }
    std::lock_guard lock(m);
    for (auto& [wd, w] : watched) w.count->fetch_or(FolderWatch::kLost, std::memory_order_release);
    reading = false;
  }

  // Made at once, under the lock; false when the system has no instance or thread to spare.
  bool ready() {
    if (fd < 0) fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return false;
    if (!reading) {
      try {
        std::thread([this] { listen(); }).detach();  // lives as long as the process
      } catch (...) {
        return false;
      }
      reading = true;
    }
    return true;
  }
};

Hub& hub() {
  // Never destroyed: its thread may read it until the process ends.
  static Hub* const h = [] {
    auto* made = new Hub;
    // A fork copies the instance's memory but not its thread: the child starts afresh, and
    // forgets the parent's watches (its copies of them are never told and must not be ended).
    ::pthread_atfork([] { hub().m.lock(); }, [] { hub().m.unlock(); },
                     [] {
                       Hub& c = hub();
                       c.m.unlock();
                       if (c.fd >= 0) ::close(c.fd);
                       c.fd = -1;
                       c.reading = false;
                       ++c.generation;
                       c.watched.clear();
                     });
    return made;
  }();
  return *h;
}

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::start(const std::string& folder) {
  Hub& h = hub();
  std::lock_guard lock(h.m);
  if (!h.ready()) return nullptr;
  // Under the lock: the thread counts an event of the new watch only once it is listed.
  const int wd = ::inotify_add_watch(h.fd, folder.c_str(), kEntries | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
  if (wd < 0) return nullptr;
  auto& w = h.watched[wd];  // the same folder watched twice is one watch of the kernel's
  if (!w.count) w.count = std::make_shared<Count>(0);
  ++w.users;
  return std::unique_ptr<FolderWatch>(new FolderWatch(wd, w.count, h.generation));
}

FolderWatch::~FolderWatch() {
  Hub& h = hub();
  std::lock_guard lock(h.m);
  if (generation_ != h.generation) return;  // made before a fork, in the parent's instance
  const auto it = h.watched.find(descriptor_);
  if (it == h.watched.end() || it->second.count != count_) return;  // the kernel dropped it already
  if (--it->second.users == 0) {
    ::inotify_rm_watch(h.fd, descriptor_);  // its IN_IGNORED then finds nothing listed
    h.watched.erase(it);
  }
}

}  // namespace gv
