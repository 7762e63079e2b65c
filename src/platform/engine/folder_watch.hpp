#pragma once
// Told of every change to one folder's entries, made by any process: the kernel's file-change
// notifications (inotify). One notification instance and one thread serve every watch of the
// process: the thread only counts what it is told, per folder, and reading a count costs one
// atomic load, so a per-frame presence test can ask whether anything changed without a system
// call. The instance is made once and kept: closing one makes the kernel wait for its readers to
// leave, milliseconds that a suite of short runs would pay once each.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace gv {

class FolderWatch {
 public:
  // Watches `folder`; null when the system cannot (no notifications left, not a folder).
  static std::unique_ptr<FolderWatch> start(const std::string& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Grows with every entry made, removed or renamed in the folder, and with lost notifications.
  // kLost is set for good once the folder itself went away or was moved, or the watch ended:
  // from then on nothing may be remembered of it.
  static constexpr std::uint64_t kLost = std::uint64_t{1} << 63;
  std::uint64_t changes() const { return count_->load(std::memory_order_acquire); }

  using Count = std::atomic<std::uint64_t>;

 private:
  FolderWatch(int descriptor, std::shared_ptr<Count> count, std::uint64_t generation)
      : descriptor_(descriptor), count_(std::move(count)), generation_(generation) {}
  int descriptor_;                // the watch's number in the process's instance
  std::shared_ptr<Count> count_;  // shared with every watch of the same folder
  std::uint64_t generation_;      // of the instance it was made in (a forked child makes its own)
};

}  // namespace gv
