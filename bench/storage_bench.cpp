// Record store figures: a save and a load through the store against the bare file operations
// they stand on (real and CPU time), and the most the record decoder holds allocated per byte of
// input, over its fuzz corpus and the worst inputs the format allows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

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

const Record_file& level1() { return record_file("/Level1.fun"); }
const Record_texts coins = {"150"};

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// ---- save: the store against the bare calls of a crash-safe replace ----

// The bytes the store writes for level1() with `coins`.
const std::string& level1_bytes() {
  static const std::string bytes = [] {
    format::Record record{std::string(level1().type->name), {}};
    const auto members = level1().type->members();
    for (std::size_t k = 0; k < members.size(); ++k) record.members.emplace_back(members[k], coins[k]);
    return format::encode(record);
  }();
  return bytes;
}

// One save of level1() through the store.
struct StoreSave {
  DataFolder data{folder().path};
  Log log;  // keeps a bounded window of lines, so one serves every save
  void operator()() { Save_System::save(data, log, level1(), coins); }
};

// The same calls as the store's replace, with the same bytes: open the folder, look at the target,
// create a temporary file of a new name exclusively, write once, flush, close, rename, flush the
// folder. The target is the store's own file and the temporary names are as long as its, so that
// the file system does the same work, and whatever state of it makes a save dearer (where the
// new file lands) falls on both sides alike.
struct BareReplace {
  void operator()() {
    static unsigned long long serial = 0;  // every temporary name new, whoever replaces
    const char* target = "Level1.fun";
    char temp[64];
    std::snprintf(temp, sizeof temp, ".glintvale-%ld-%016llx.partial", static_cast<long>(::getpid()), ++serial);
    const std::string& bytes = level1_bytes();
    const int dir = ::open(folder().path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(dir >= 0, "open folder");
    struct stat st {};
    check(::fstatat(dir, target, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno == ENOENT, "fstatat");
    const int fd = ::openat(dir, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    check(fd >= 0, "open");
    check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
    check(::fsync(fd) == 0, "fsync");
    check(::close(fd) == 0, "close");
    check(::renameat(dir, temp, dir, target) == 0, "rename");
    check(::fsync(dir) == 0, "fsync folder");
    check(::close(dir) == 0, "close folder");
  }
};

// Both sides are measured alike: the same fixed number of saves per repetition (an estimate taken
// during a slow moment would otherwise give one side a tenth of the other's saves), the same
// untimed warm-up before each, which also leaves the target file in place.
constexpr int kSaves = 100;
constexpr int kRepetitions = 15;
constexpr int kWarmUpSaves = 10;
void as_save_pair(benchmark::internal::Benchmark* b) { b->Iterations(kSaves)->Repetitions(kRepetitions); }
// The name the console and the figures know a benchmark of the pair by.
std::string save_pair(const char* name) {
  return std::string(name) + "/iterations:" + std::to_string(kSaves) + "/repeats:" + std::to_string(kRepetitions);
}

template <class Save>
void run_saves(benchmark::State& state) {
  bench::guarded(state, [&] {
    Save save;
    for (int k = 0; k < kWarmUpSaves; ++k) save();
    for (auto _ : state) save();
  });
}
void BM_StoreSave(benchmark::State& state) { run_saves<StoreSave>(state); }
void BM_BareReplace(benchmark::State& state) { run_saves<BareReplace>(state); }

// The CPU time of a flush moves with the disk and the host by far more than the store's own work
// weighs, and from one second to the next; repetitions of two benchmarks, however interleaved,
// meet different moments. So the CPU figure pairs the sides: in turns of a few saves each, the
// side that goes first alternating, both meet the same moment within milliseconds. Each side's
// saves are timed one by one (the clock's own cost falls on both alike).
constexpr int kSavesPerTurn = 5;
constexpr int kTurns = 40;  // each side's, per block
constexpr int kBlocks = 21;

double thread_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Appends the CPU time of each of a turn's saves.
template <class Save>
void turn(Save& save, std::vector<double>& times) {
  for (int k = 0; k < kSavesPerTurn; ++k) {
    const double start = thread_cpu_seconds();
    save();
    times.push_back(thread_cpu_seconds() - start);
  }
}

// One block: the median CPU time of a save through the store over that of the same calls by
// hand. Medians, because now and then a save takes several times the usual (the disk busy with
// other work), and for stretches every other save costs a quarter more (where the file system
// puts the new file), whichever side it falls on.
double paired_save_cpu_ratio() {
  StoreSave store;
  BareReplace bare;
  std::vector<double> on_store, on_bare;
  for (int k = 0; k < kTurns; ++k) {
    if (k % 2 == 0) {
      turn(store, on_store);
      turn(bare, on_bare);
    } else {
      turn(bare, on_bare);
      turn(store, on_store);
    }
  }
  const double bare_median = bench::median_value(on_bare);
  if (bare_median <= 0) throw std::runtime_error("the saves by hand took no CPU time");
  return bench::median_value(on_store) / bare_median;
}

// ---- load: the store against open, read, close ----

void BM_StoreLoad(benchmark::State& state) {
  bench::guarded(state, [&] {
    DataFolder data(folder().path);
    Log log;
    Save_System::save(data, log, level1(), coins);
    for (auto _ : state) {
      auto texts = Save_System::load(data, log, level1());
      check(texts.has_value(), "load");
      benchmark::DoNotOptimize(texts);
    }
    check(log.entries().size() == 1, "a load logged a line");
  });
}

void BM_BareRead(benchmark::State& state) {
  bench::guarded(state, [&] {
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
  });
}

BENCHMARK(BM_StoreSave)->Apply(as_save_pair);
BENCHMARK(BM_BareReplace)->Apply(as_save_pair);
BENCHMARK(BM_StoreLoad);
BENCHMARK(BM_BareRead);

// ---- the decoder's peak heap per input byte: the reader's fuzz corpus and the worst inputs ----

fs::path corpus() {
  if (const char* dir = std::getenv("GLINTVALE_READER_CORPUS")) return dir;
  return fs::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "record_reader";
}

// Peak heap of one decode over the input's size.
double peak_per_byte(const std::string& bytes) {
  const std::size_t before = bench::live_bytes();
  bench::reset_peak();
  const format::DecodeResult result = format::decode(bytes);  // held until measured
  benchmark::DoNotOptimize(result);
  return static_cast<double>(bench::peak_bytes() - before) / static_cast<double>(bytes.size());
}

// Inputs of about `size` bytes that make the decoder hold the most: the largest counts and
// lengths the format allows, as whole files and as files cut short of what they claim.
std::vector<std::string> worst_inputs(std::size_t size) {
  std::vector<std::string> inputs;
  auto text = [](std::size_t n) { return std::string(n, 'x'); };
  // "m" + std::to_string(k) trips a false -Wrestrict of GCC 12 at -O3; append instead.
  auto member = [](std::size_t k, std::size_t padding) {
    std::string name = "m";
    name += std::to_string(k);
    name.append(padding, 'x');
    return name;
  };
  // One member whose text fills the file.
  inputs.push_back(format::encode({"Player_data", {{"coins", text(size)}}}));
  // The most members, with long names and texts.
  format::Record many{text(size / 8), {}};
  for (std::size_t k = 0; k < format::max_members; ++k)
    many.members.emplace_back(member(k, size / 64), text(size / 64));
  inputs.push_back(format::encode(many));
  // One long text referred to by every other member: each reference copies it.
  format::Record refs{"R", {}};
  std::vector<format::MemberForm> forms;
  for (std::size_t k = 0; k < format::max_members; ++k) {
    refs.members.emplace_back(member(k, 0), k == 0 ? text(size) : "");
    forms.push_back(k == 0 ? format::MemberForm{} : format::MemberForm{format::MemberForm::Kind::reference, 0});
  }
  inputs.push_back(format::encode(refs, forms));
  // Files cut at `size` bytes that claim a text of four times that, and the most members.
  inputs.push_back(format::encode({"Player_data", {{"coins", text(4 * size)}}}).substr(0, size));
  inputs.push_back(format::encode(many).substr(0, size));
  return inputs;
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
    worst = std::max(worst, peak_per_byte(bytes));
  }
  if (files == 0) throw std::runtime_error("no reader corpus at " + corpus().string());
  for (std::size_t size = 100; size <= 10'000'000; size *= 10)
    for (const std::string& bytes : worst_inputs(size)) worst = std::max(worst, peak_per_byte(bytes));
  return worst;
}

const bool registered = [] {
  // Real time of a save through the store over the same system calls by hand, folder flush
  // included on both sides; goal about 1 (the flushes dominate both).
  bench::ratio_figure("save_ratio", save_pair("BM_StoreSave"), save_pair("BM_BareReplace"));
  // CPU time of this thread for saves through the store over the same calls by hand, the sides
  // taking turns (median of blocks): the store's own work; goal <= 1.1.
  bench::value_figure("save_cpu_ratio", [] { return bench::median_of(kBlocks, paired_save_cpu_ratio); });
  // Real time of a load through the store over open, read and close by hand; goal about 1.
  bench::ratio_figure("load_ratio", "BM_StoreLoad", "BM_BareRead");
  // The decoder's most heap held per input byte, over the fuzz corpus and the worst inputs of
  // 100 bytes to 10 MB; goal <= 4 at every size.
  bench::value_figure("reader_peak_alloc_ratio", reader_peak_alloc_ratio);
  return true;
}();

}  // namespace
}  // namespace gv
