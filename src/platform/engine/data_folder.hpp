#pragma once
// The persistent data folder of one run. Paths are the folder path with a file name appended
// unchanged (the game's file names begin with "/"). Every operation refuses a path that would
// leave the folder, so a run never touches another folder than the one it was given.
#include <functional>
#include <string>
#include <string_view>

namespace gv {

class DataFolder {
 public:
  // Points at which a whole-file replace can be interrupted; tests inject a failure at each.
  enum class ReplaceStage { opened, half_written, written, synced };
  using FaultHook = std::function<void(ReplaceStage)>;

  explicit DataFolder(std::string root);

  // The folder path as components see it (no trailing separator).
  const std::string& path() const { return root_; }
  // The folder path followed by `name`, unchanged.
  std::string file(std::string_view name) const { return root_ + std::string(name); }

  bool exists(const std::string& path) const;
  // Deletes a file; false when there was none.
  bool remove(const std::string& path) const;
  void make_folder(const std::string& path) const;
  std::string read(const std::string& path) const;
  // Crash-safe replace: a temporary file in the same folder, flushed to disk, renamed over the
  // old one. An interruption at any moment leaves the old content or the new, never a mix.
  void replace(const std::string& path, std::string_view bytes) const;

  void set_fault_hook(FaultHook hook) { fault_ = std::move(hook); }

 private:
  void check_inside(const std::string& path) const;
  std::string root_;
  FaultHook fault_;
};

}  // namespace gv
