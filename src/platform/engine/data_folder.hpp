#pragma once
// The persistent data folder of one run. Paths are the folder path with a file name appended
// unchanged (the game's file names begin with "/"). Every operation stays inside the folder by
// what the file system resolves, not only by the path's text: it opens one segment at a time
// from the folder and never follows a link, so a link or a renamed folder inside cannot lead a
// read or a write elsewhere. Reads and writes take regular files only. Names below the folder
// hold no control character (NUL included).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/folder_watch.hpp"

namespace gv {

class DataFolder {
 public:
  // Points at which a whole-file replace can be interrupted; tests inject a failure at each.
  enum class ReplaceStage { opened, half_written, written, synced, renamed };
  using FaultHook = std::function<void(ReplaceStage)>;

  // The most `read` takes by default. Record files hold a few short texts (the largest real one
  // is well under 1 KB); anything this size is not a record file, and refusing it before reading
  // keeps a stray large file from costing memory.
  static constexpr std::size_t kMaxReadBytes = 256 * 1024;

  enum class EntryKind { file, folder, other };
  struct Entry {
    std::string name;  // without a leading "/"
    EntryKind kind;    // links, devices and pipes are `other`
    bool operator==(const Entry&) const = default;
  };

  explicit DataFolder(std::string root);

  // The folder path as components see it (no trailing separator).
  const std::string& path() const { return root_; }
  // The folder path followed by `name`, unchanged.
  std::string file(std::string_view name) const { return root_ + std::string(name); }

  // A regular file is there (a link, folder or device at the name is not a file of the folder).
  bool exists(const std::string& path) const;
  // The same, asked of the file system whatever is remembered: after a read failed, the answer
  // must be the folder's, not an earlier one.
  bool exists_on_disk(const std::string& path) const;
  // exists(file(name)), without building the path while presence is remembered: components
  // that test a file every frame then cost neither a system call nor an allocation.
  bool has_file(std::string_view name) const;
  // A folder is there (the data folder itself included).
  bool folder_exists(const std::string& path) const;
  // Deletes a regular file; false when there was none.
  bool remove(const std::string& path) const;
  // Makes the folder and any missing folders above it inside the data folder.
  void make_folder(const std::string& path) const;
  // The entries of one folder, sorted by name.
  std::vector<Entry> list(const std::string& folder) const;
  // Every regular file below the data folder, as the game names them ("/Level1.fun",
  // "/Star1/shot.png"), sorted; none when the data folder is not there. Links are not followed,
  // and names holding a control character are left out.
  std::vector<std::string> files() const;
  // The whole content of a regular file of at most `max_bytes` bytes.
  std::string read(const std::string& path, std::size_t max_bytes = kMaxReadBytes) const;
  // Crash-safe replace: a temporary file of this write alone, created beside the target, flushed
  // to disk, renamed over the target, then the folder flushed. An interruption at any moment
  // leaves the old content or the new, never a mix; concurrent writers each put a whole file.
  void replace(const std::string& path, std::string_view bytes) const;

  void set_fault_hook(FaultHook hook) { fault_ = std::move(hook); }

  // Remembers what `exists` found for the names directly in the folder, so that per-frame
  // presence tests cost no system call, and stays true to the folder: every replace, removal and
  // folder creation through this object forgets it all at once, and a change made from outside
  // (another process, another object) is told by the system's file-change notifications
  // (folder_watch.hpp) and forgets it all as soon as the watch has seen it. Where the system
  // cannot watch the folder, nothing is remembered. Off by default.
  //
  // `unwatched` leaves the watch out, for a caller that knows nothing else changes the folder
  // while it runs: the benchmarks weigh what the watch costs against it. Outside changes are
  // then never seen.
  enum class Outside { watched, unwatched };
  void remember_presence(bool on, Outside outside = Outside::watched);
  // A number that changes whenever what the folder holds may have changed, for callers that keep
  // an answer of their own until then; 0 when nothing may be kept (presence not remembered).
  std::uint64_t presence_version() const {
    if (!remember_) return 0;
    if (!watch_) return own_changes_ + 1;
    const std::uint64_t outside = watch_->changes();
    return outside & FolderWatch::kLost ? 0 : outside + own_changes_ + 1;
  }

 private:
  // The segments of `path` below the folder, with "." and ".." resolved; throws IoError when
  // the path is outside the folder or its name below it holds a control character.
  std::vector<std::string> segments(const std::string& path) const;
  // Touches the map only while remembering, so that writers on other threads of a folder that
  // does not remember (concurrent saves) share no state.
  void forget_presence() const {
    if (remember_) ++own_changes_;
  }
  std::string root_;
  FaultHook fault_;
  bool remember_ = false;
  std::unique_ptr<FolderWatch> watch_;
  mutable std::uint64_t own_changes_ = 0;
  mutable std::uint64_t presence_seen_ = 0;  // the version the map holds answers of
  mutable std::unordered_map<std::string, bool> presence_;
  mutable std::string scratch_;  // has_file's path, used only while remembering
};

// A new, empty folder "glintvale-KIND-XXXXXX" in the machine's temporary folder, for a run that was
// given no data folder. Throws std::runtime_error naming the temporary folder.
std::string make_fresh_folder(std::string_view kind);

// A fresh folder that is removed, with all it holds, when this ends.
class FreshFolder {
 public:
  explicit FreshFolder(std::string_view kind) : path_(make_fresh_folder(kind)) {}
  ~FreshFolder();
  FreshFolder(const FreshFolder&) = delete;
  FreshFolder& operator=(const FreshFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace gv
