#include "platform/engine/folder_watch.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace gv {

namespace {
// What can change whether a name of the folder is a regular file, and the folder's own end.
constexpr std::uint32_t kEntries = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::start(const std::string& folder) {
  const int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notify < 0) return nullptr;
  if (::inotify_add_watch(notify, folder.c_str(), kEntries | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0) {
    ::close(notify);
    return nullptr;
  }
  const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    ::close(notify);
    return nullptr;
  }
  std::unique_ptr<FolderWatch> watch(new FolderWatch(notify, wake));
  try {
    watch->thread_ = std::thread([w = watch.get()] { w->listen(); });
  } catch (...) {
    return nullptr;  // no thread to spare: the caller asks the folder itself
  }
  return watch;
}

FolderWatch::FolderWatch(int notify, int wake) : notify_(notify), wake_(wake) {}

FolderWatch::~FolderWatch() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  ::close(notify_);
  ::close(wake_);
}

void FolderWatch::listen() {
  alignas(inotify_event) char buffer[4096];
  pollfd fds[2] = {{notify_, POLLIN, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) return;
    for (;;) {
      const ssize_t n = ::read(notify_, buffer, sizeof buffer);
      if (n <= 0) break;  // drained (EAGAIN), or nothing more to tell
      std::uint64_t add = 0, lost = 0;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        ++add;
        if (e->mask & kGone) lost = kLost;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
      // Release: what the kernel had done before the event is seen by whoever sees the count.
      if (lost) changes_.fetch_or(lost, std::memory_order_release);
      changes_.fetch_add(add, std::memory_order_release);
    }
  }
  changes_.fetch_or(kLost, std::memory_order_release);  // no longer told: remember nothing
}

}  // namespace gv
