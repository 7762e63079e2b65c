/*
 * Checks by text that a path lies under the root folder, then reads, deletes or replaces files
 * there through POSIX calls and std::filesystem. The public operations below run check_inside
 * before they touch the disk. Failures of the system become IoError with the path and the system's
 * reason. A replace writes a neighbouring temporary file and renames it over the target, so a
 * reader finds the old content or the new.
 */
#include "platform/engine/data_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/errors.hpp"

namespace gv {
namespace fs = std::filesystem;

namespace {
// Reads errno, so call it straight after the call that failed, before another one can overwrite
// the reason.
std::string sys_error(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Gives the descriptor up and leaves -1, which the destructor skips.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

void write_all(int fd, std::string_view bytes, const std::string& path) {
  // One write may take only part of the bytes, so the loop drops what was taken and goes on with
  // the rest.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError(sys_error("cannot write", path));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}
}  // namespace

DataFolder::DataFolder(std::string root) : root_(std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

void DataFolder::check_inside(const std::string& path) const {
  // Inside means: the folder path, then "/" and a relative name with no ".." segment. Checked on
  // the text, since a file that does not exist yet cannot be resolved.
  const bool prefixed = path.size() > root_.size() && path.compare(0, root_.size(), root_) == 0 &&
                        path[root_.size()] == '/';
  // Walk the segments after the folder: ".." may go back up, but never above the folder.
  bool climbs = false;
  // Depth counts the named segments entered so far. With root "/d", "/d/a/../b" goes 1, 0, 1 and
  // passes, while "/d/../x" reaches -1 and is refused.
  int depth = 0;
  for (std::size_t start = root_.size(); start < path.size() && !climbs;) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment(path.data() + start, end - start);
    if (segment == "..")
      climbs = --depth < 0;
    else if (!segment.empty() && segment != ".")
      ++depth;
    start = end + 1;
  }
  if (!prefixed || climbs) throw IoError("path \"" + path + "\" is outside the data folder");
}

bool DataFolder::exists(const std::string& path) const {
  check_inside(path);
  // An error while asking is not thrown: it reads as no file.
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool DataFolder::remove(const std::string& path) const {
  check_inside(path);
  std::error_code ec;
  const bool removed = fs::remove(path, ec);
  if (ec) throw IoError("cannot delete \"" + path + "\": " + ec.message());
  // A path with nothing there is no error and gives false.
  return removed;
}

void DataFolder::make_folder(const std::string& path) const {
  check_inside(path);
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) throw IoError("cannot make folder \"" + path + "\": " + ec.message());
}

std::string DataFolder::read(const std::string& path) const {
  check_inside(path);
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw IoError(sys_error("cannot open", path));
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the read before it took anything, so it is tried again.
      if (errno == EINTR) continue;
      throw IoError(sys_error("cannot read", path));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void DataFolder::replace(const std::string& path, std::string_view bytes) const {
  check_inside(path);
  const std::string temp = path + ".partial";
  auto stage = [&](ReplaceStage s) {
    if (fault_) fault_(s);
  };
  try {
    // O_TRUNC empties a partial file left by an earlier interrupted write.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) throw IoError(sys_error("cannot create", temp));
    stage(ReplaceStage::opened);
    // Written in two halves so that the fault hook can stop between them.
    write_all(fd.get(), bytes.substr(0, bytes.size() / 2), temp);
    stage(ReplaceStage::half_written);
    write_all(fd.get(), bytes.substr(bytes.size() / 2), temp);
    stage(ReplaceStage::written);
    // The bytes must be on disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (::fsync(fd.get()) != 0) throw IoError(sys_error("cannot flush", temp));
    // Closed by hand because the destructor ignores a failed close; release keeps it from closing
    // the same number twice.
    if (::close(fd.release()) != 0) throw IoError(sys_error("cannot close", temp));
    stage(ReplaceStage::synced);
    // The rename is atomic: whatever happens after this line, the file holds old or new content.
    if (::rename(temp.c_str(), path.c_str()) != 0) throw IoError(sys_error("cannot replace", path));
  } catch (...) {
    // The descriptor is closed by now. A failed clean-up is ignored so that the first error is the
    // one rethrown.
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw;
  }
}

}  // namespace gv
