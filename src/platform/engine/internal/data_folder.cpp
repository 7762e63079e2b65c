#include "platform/engine/data_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>  // mkdtemp
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/engine/errors.hpp"
#include "platform/engine/log.hpp"

namespace gv {

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Deep enough for any folder the game makes; it bounds the open folders of a listing.
constexpr int kMaxListDepth = 32;

std::string because(int error) {
  if (error == ELOOP) return "it leads through a link, which the data folder does not follow";
  return std::strerror(error);
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw IoError(what + " " + quoted_text(path) + ": " + because(error));
}

std::string kind_of(mode_t mode) {
  if (S_ISLNK(mode)) return "a link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The file's type, not following a link; nullopt when nothing is there.
std::optional<struct stat> look(int dir, const std::string& name, const std::string& path) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return st;
  if (errno == ENOENT) return std::nullopt;
  fail("cannot look at", path, errno);
}

void require_regular(const struct stat& st, const std::string& path) {
  if (!S_ISREG(st.st_mode))
    throw IoError(quoted_text(path) + " is " + kind_of(st.st_mode) + "; only regular files are read and written");
}

void write_all(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", path, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// A name no other write uses: the process id and 64 random bits. Forked processes share the
// generator's state, hence the process id; creating the file exclusively settles the rest.
struct TemporaryName {
  char text[64];
};
TemporaryName temporary_name() {
  thread_local std::mt19937_64 random{(static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                      std::random_device{}()};
  static constexpr std::string_view prefix = ".glintvale-", suffix = ".partial";
  TemporaryName name;
  char* const end = name.text + sizeof name.text - 1;
  char* p = std::copy(prefix.begin(), prefix.end(), name.text);
  p = std::to_chars(p, end, static_cast<long>(::getpid())).ptr;
  *p++ = '-';
  const std::uint64_t bits = random();
  for (int shift = 60; shift >= 0; shift -= 4) *p++ = "0123456789abcdef"[(bits >> shift) & 0xf];
  *std::copy(suffix.begin(), suffix.end(), p) = '\0';
  return name;
}

// The folder that holds segment `count` of the path (the folder itself for 0), opened one
// segment at a time without following links; missing folders are made when `create` is set.
// A failure leaves -1 and errno.
Fd open_folder(const std::string& root, const std::vector<std::string>& segments, std::size_t count, bool create) {
  Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t k = 0; k < count && dir.get() >= 0; ++k) {
    const char* name = segments[k].c_str();
    int next = ::openat(dir.get(), name, kFolderFlags);
    if (next < 0 && errno == ENOENT && create) {
      if (::mkdirat(dir.get(), name, 0755) != 0 && errno != EEXIST) return Fd();
      next = ::openat(dir.get(), name, kFolderFlags);
    }
    struct stat st {};
    if (next < 0 && errno == ENOTDIR && ::fstatat(dir.get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
      errno = ELOOP;  // say why: the folder on the way is a link
    const int error = errno;
    dir = Fd(next);  // closes the folder above
    errno = error;
  }
  return dir;
}

}  // namespace

DataFolder::DataFolder(std::string root) : root_(std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::vector<std::string> DataFolder::segments(const std::string& path) const {
  // The folder path, then "/" and a relative name; ".." may go back up, but never above the
  // folder. Since no segment is followed through a link, the text says where the path leads.
  const std::size_t base = root_ == "/" ? 0 : root_.size();
  const bool prefixed = path.size() >= root_.size() && path.compare(0, root_.size(), root_) == 0 &&
                        (path.size() == root_.size() || path[base] == '/');
  // A NUL ends the name the system calls see, so "..\0" would pass the test below as a name and
  // open as ".."; a line break or escape would forge lines wherever the name is shown. No name
  // the game or a scenario gives holds one, so all control characters are refused.
  if (prefixed && has_controls(std::string_view(path).substr(base)))
    throw IoError("name " + quoted_text(path.substr(base)) +
                  " holds a control character, which no name in the data folder may hold");
  std::vector<std::string> out;
  bool climbs = !prefixed;
  for (std::size_t start = base; start < path.size() && !climbs;) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = std::string_view(path).substr(start, end - start);
    if (segment == "..") {
      climbs = out.empty();
      if (!climbs) out.pop_back();
    } else if (!segment.empty() && segment != ".") {
      out.emplace_back(segment);
    }
    start = end + 1;
  }
  if (climbs) throw IoError("path " + quoted_text(path) + " is outside the data folder");
  return out;
}

bool DataFolder::exists(const std::string& path) const {
  // The version is read before the folder is asked: a change after it shows in the next one.
  const std::uint64_t version = presence_version();
  if (version != 0) {
    if (version != presence_seen_) {
      presence_.clear();
      presence_seen_ = version;
    } else if (const auto it = presence_.find(path); it != presence_.end()) {
      return it->second;
    }
  }
  const auto segs = segments(path);
  if (segs.empty()) return false;
  const Fd dir = open_folder(root_, segs, segs.size() - 1, false);
  struct stat st {};
  const bool found =
      dir.get() >= 0 && ::fstatat(dir.get(), segs.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  // Only names directly in the folder: the watch does not see into folders below it.
  if (version != 0 && segs.size() == 1) presence_.emplace(path, found);
  return found;
}

bool DataFolder::exists_on_disk(const std::string& path) const {
  if (remember_) presence_.erase(path);
  return exists(path);
}

bool DataFolder::has_file(std::string_view name) const {
  if (!remember_) return exists(file(name));
  scratch_.assign(root_).append(name);
  return exists(scratch_);
}

void DataFolder::remember_presence(bool on, Outside outside) {
  presence_.clear();  // nothing remembered before may outlive a switch
  watch_ = on && outside == Outside::watched ? FolderWatch::start(root_) : nullptr;
  remember_ = on && (watch_ || outside == Outside::unwatched);
}

bool DataFolder::folder_exists(const std::string& path) const {
  const auto segs = segments(path);
  return open_folder(root_, segs, segs.size(), false).get() >= 0;
}

bool DataFolder::remove(const std::string& path) const {
  forget_presence();
  const auto segs = segments(path);
  if (segs.empty()) throw IoError("cannot delete the data folder itself");
  const Fd dir = open_folder(root_, segs, segs.size() - 1, false);
  if (dir.get() < 0) {
    if (errno == ENOENT) return false;
    fail("cannot delete", path, errno);
  }
  const auto st = look(dir.get(), segs.back(), path);
  if (!st) return false;
  require_regular(*st, path);
  if (::unlinkat(dir.get(), segs.back().c_str(), 0) != 0) {
    if (errno == ENOENT) return false;
    fail("cannot delete", path, errno);
  }
  // As for a replace: a deletion reported as done survives a power cut.
  if (::fsync(dir.get()) != 0) fail("deleted, but cannot flush the folder of", path, errno);
  return true;
}

void DataFolder::make_folder(const std::string& path) const {
  forget_presence();
  const auto segs = segments(path);
  if (open_folder(root_, segs, segs.size(), true).get() < 0) fail("cannot make folder", path, errno);
}

std::vector<DataFolder::Entry> DataFolder::list(const std::string& folder) const {
  const auto segs = segments(folder);
  Fd dir = open_folder(root_, segs, segs.size(), false);
  if (dir.get() < 0) fail("cannot list", folder, errno);
  DIR* stream = ::fdopendir(dir.get());
  if (stream == nullptr) fail("cannot list", folder, errno);
  dir.release();  // the stream owns it now
  std::vector<Entry> out;
  while (const dirent* e = ::readdir(stream)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    EntryKind kind = EntryKind::other;
    if (::fstatat(::dirfd(stream), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      kind = S_ISREG(st.st_mode) ? EntryKind::file : S_ISDIR(st.st_mode) ? EntryKind::folder : EntryKind::other;
    out.push_back({name, kind});
  }
  ::closedir(stream);
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return out;
}

std::vector<std::string> DataFolder::files() const {
  std::vector<std::string> out;
  const auto walk = [&](const auto& self, const std::string& below, int depth) -> void {
    if (depth > kMaxListDepth)
      throw IoError("folders nested deeper than " + std::to_string(kMaxListDepth) + " levels in " + quoted_text(root_));
    for (const Entry& e : list(root_ + below)) {
      if (has_controls(e.name)) continue;  // no operation takes such a name, so the game has no such file
      if (e.kind == EntryKind::file) out.push_back(below + "/" + e.name);
      if (e.kind == EntryKind::folder) self(self, below + "/" + e.name, depth + 1);
    }
  };
  if (!folder_exists(root_)) return out;  // nothing saved yet, or the folder was taken away
  walk(walk, "", 0);
  std::sort(out.begin(), out.end());
  return out;
}

std::string DataFolder::read(const std::string& path, std::size_t max_bytes) const {
  const auto segs = segments(path);
  if (segs.empty()) throw IoError(quoted_text(path) + " is the data folder, not a file in it");
  const Fd dir = open_folder(root_, segs, segs.size() - 1, false);
  if (dir.get() < 0) fail("cannot open", path, errno);
  // Looked at before opening, so that opening never touches a device or waits on a pipe.
  const auto before = look(dir.get(), segs.back(), path);
  if (!before) fail("cannot open", path, ENOENT);
  require_regular(*before, path);
  const Fd fd(::openat(dir.get(), segs.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) fail("cannot open", path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail("cannot look at", path, errno);
  require_regular(st, path);  // it may have been swapped since
  const auto too_large = [&](std::uint64_t size) {
    return IoError(quoted_text(path) + " is too large to be read: " + std::to_string(size) + " bytes, more than " +
                   std::to_string(max_bytes));
  };
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) throw too_large(static_cast<std::uint64_t>(st.st_size));
  std::string out(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), max_bytes) + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == out.size()) {  // grew while being read
      if (got > max_bytes) throw too_large(got);
      out.resize(std::min(out.size() * 2, max_bytes + 1));
    }
    const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", path, errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

namespace {

// The steps of a replace after the checks, in the folder `dir`: a file of this write alone,
// written, flushed, renamed over `name`, the folder flushed. `stage` is told each step done; a
// test's hook throws from it. Without a hook it is an empty function, so that path carries no
// trace of the hook, and the file goes out in one write.
template <class Stage>
void put_in_place(int dir, const std::string& name, const std::string& path, std::string_view bytes,
                  const Stage& stage) {
  constexpr bool split = std::is_same_v<Stage, DataFolder::FaultHook>;
  // Exclusive creation never opens what is there, link or not.
  TemporaryName temp;
  Fd fd;
  for (int attempt = 0; fd.get() < 0; ++attempt) {
    temp = temporary_name();
    fd = Fd(::openat(dir, temp.text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0 && (errno != EEXIST || attempt == 100)) fail("cannot create a temporary file for", path, errno);
  }
  using S = DataFolder::ReplaceStage;
  bool renamed = false;
  try {
    stage(S::opened);
    // Split in two only for a test's hook, to stop in the middle of the file.
    const std::size_t first = split ? bytes.size() / 2 : bytes.size();
    write_all(fd.get(), bytes.substr(0, first), path);
    stage(S::half_written);
    if (first < bytes.size()) write_all(fd.get(), bytes.substr(first), path);
    stage(S::written);
    if (::fsync(fd.get()) != 0) fail("cannot flush", path, errno);
    if (::close(fd.release()) != 0) fail("cannot close", path, errno);
    stage(S::synced);
    // The rename is atomic: whatever happens after this line, the file holds old or new content.
    if (::renameat(dir, temp.text, dir, name.c_str()) != 0) fail("cannot replace", path, errno);
    renamed = true;
    stage(S::renamed);
    // The rename itself lives in the folder: without this a power cut can bring the old file back.
    if (::fsync(dir) != 0) fail("replaced, but cannot flush the folder of", path, errno);
  } catch (...) {
    // Only the file this write created, and only while it still has the temporary name.
    if (!renamed) ::unlinkat(dir, temp.text, 0);
    throw;
  }
}

}  // namespace

void DataFolder::replace(const std::string& path, std::string_view bytes) const {
  forget_presence();
  const auto segs = segments(path);
  if (segs.empty()) throw IoError(quoted_text(path) + " is the data folder, not a file in it");
  const std::string& name = segs.back();
  const Fd dir = open_folder(root_, segs, segs.size() - 1, false);
  if (dir.get() < 0) fail("cannot replace", path, errno);
  if (const auto st = look(dir.get(), name, path)) require_regular(*st, path);
  if (fault_) [[unlikely]]
    put_in_place(dir.get(), name, path, bytes, fault_);
  else
    put_in_place(dir.get(), name, path, bytes, [](ReplaceStage) {});
}

std::string make_fresh_folder(std::string_view kind) {
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  std::string pattern = (temp / ("glintvale-" + std::string(kind) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a fresh data folder in " + temp.string());
  return pattern;
}

FreshFolder::~FreshFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace gv
