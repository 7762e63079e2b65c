// Record store figures: a save and a load through the store against the bare file operations
// they stand on, and the most the record decoder holds allocated per byte of input.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "figures.hpp"
#include "platform/engine/data_folder.hpp"
#include "platform/engine/log.hpp"
#include "storage/format/record_format.hpp"
#include "storage/save_system.hpp"

namespace gv {
namespace {
namespace fs = std::filesystem;

// A fresh folder for the files of one run, removed at exit.
struct BenchFolder {
  std::string path;
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "glintvale-storage-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

BenchFolder& folder() {
  static BenchFolder f;
  return f;
}

const Record_file& level1() { return *find_record_file("/Level1.fun"); }
const Record_texts coins = {"150"};

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// ---- save: the store against the bare calls of a crash-safe replace ----

void BM_StoreSave(benchmark::State& state) {
  DataFolder data(folder().path);
  for (auto _ : state) {
    Log log;  // a game's log keeps every line; a fresh one keeps the run's memory flat
    Save_System::save(data, log, level1(), coins);
  }
}

void BM_BareReplace(benchmark::State& state) {
  // The same calls as the store's replace: open the folder, look at the target, create a
  // temporary file exclusively, write, flush, close, rename, flush the folder.
  const std::string bytes = format::encode({"Player_data", {{"coins", "150"}}});
  const std::string& root = folder().path;
  for (auto _ : state) {
    const int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(dir >= 0, "open folder");
    struct stat st {};
    check(::fstatat(dir, "Bare1.fun", &st, AT_SYMLINK_NOFOLLOW) == 0 || errno == ENOENT, "fstatat");
    const int fd = ::openat(dir, ".bare.partial", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    check(fd >= 0, "open");
    check(::write(fd, bytes.data(), bytes.size() / 2) == static_cast<ssize_t>(bytes.size() / 2), "write");
    check(::write(fd, bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2) ==
              static_cast<ssize_t>(bytes.size() - bytes.size() / 2),
          "write");
    check(::fsync(fd) == 0, "fsync");
    check(::close(fd) == 0, "close");
    check(::renameat(dir, ".bare.partial", dir, "Bare1.fun") == 0, "rename");
    check(::fsync(dir) == 0, "fsync folder");
    check(::close(dir) == 0, "close folder");
  }
}

// ---- load: the store against open, read, close ----

void BM_StoreLoad(benchmark::State& state) {
  DataFolder data(folder().path);
  Log log;
  Save_System::save(data, log, level1(), coins);
  for (auto _ : state) {
    auto texts = Save_System::load(data, log, level1());
    check(texts.has_value(), "load");
    benchmark::DoNotOptimize(texts);
  }
  check(log.entries().size() == 1, "a load logged a line");
}

void BM_BareRead(benchmark::State& state) {
  const std::string path = folder().path + "/Bare2.fun";
  std::ofstream(path, std::ios::binary) << format::encode({"Player_data", {{"coins", "150"}}});
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    check(fd >= 0, "open");
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK(BM_StoreSave);
BENCHMARK(BM_BareReplace);
BENCHMARK(BM_StoreLoad);
BENCHMARK(BM_BareRead);

// ---- the decoder's peak heap per input byte, over the reader's fuzz corpus ----

fs::path corpus() {
  if (const char* dir = std::getenv("GLINTVALE_READER_CORPUS")) return dir;
  return fs::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "record_reader";
}

double reader_peak_alloc_ratio() {
  double worst = 0;
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(corpus())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) continue;  // nothing to divide by; an empty file allocates nothing anyway
    ++files;
    const std::size_t before = bench::live_bytes();
    bench::reset_peak();
    {
      const format::DecodeResult result = format::decode(bytes);  // held until measured
      benchmark::DoNotOptimize(result);
      worst = std::max(worst, static_cast<double>(bench::peak_bytes() - before) / static_cast<double>(bytes.size()));
    }
  }
  if (files == 0) throw std::runtime_error("no reader corpus at " + corpus().string());
  return worst;
}

const bool registered = [] {
  bench::ratio_figure("save_ratio", "BM_StoreSave", "BM_BareReplace");
  bench::ratio_figure("load_ratio", "BM_StoreLoad", "BM_BareRead");
  bench::value_figure("reader_peak_alloc_ratio", reader_peak_alloc_ratio);
  return true;
}();

}  // namespace
}  // namespace gv
