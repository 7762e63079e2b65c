#pragma once
// Told of every change to one folder's entries, made by any process: the kernel's file-change
// notifications (inotify), read on a thread of its own, which only counts them. Reading the count
// costs one atomic load, so a per-frame presence test can ask whether anything changed without a
// system call.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace gv {

class FolderWatch {
 public:
  // Watches `folder`; null when the system cannot (no notifications left, not a folder).
  static std::unique_ptr<FolderWatch> start(const std::string& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Grows with every entry made, removed or renamed in the folder, and with lost notifications.
  // kLost is set for good once the folder itself went away or was moved: from then on nothing
  // may be remembered of it.
  static constexpr std::uint64_t kLost = std::uint64_t{1} << 63;
  std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

 private:
  FolderWatch(int notify, int wake);
  void listen();

  int notify_, wake_;  // the inotify descriptor; an eventfd that ends the thread
  std::atomic<std::uint64_t> changes_{0};
  std::thread thread_;
};

}  // namespace gv
