// The harness's main, its figures and the allocation hook.
#include "figures.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace gv::bench {
namespace {

// ---- figures ---------------------------------------------------------------------------------

constexpr std::string_view kCpu = "cpu:";

// A figure has one of two sources: from_medians for figures over benchmarks, or compute for value
// figures. The other function stays empty, and main tests compute to tell them apart.
struct Figure {
  std::string name;
  std::vector<std::string> benchmarks;  // empty for a value figure
  // Gets the medians in the order of `benchmarks`, so m[0] belongs to the first name.
  std::function<double(const std::vector<double>&)> from_medians;
  std::function<double()> compute;
};

// Function-local, so figures registered during static initialisation of any file find it built.
std::vector<Figure>& figures() {
  static std::vector<Figure> list;
  return list;
}

// Wraps the console reporter: keeps every repetition's real time per iteration, and shows the
// console only the summaries when there are repetitions.
class Collector : public benchmark::ConsoleReporter {
 public:
  explicit Collector(OutputOptions options) : ConsoleReporter(options) {}

  // Repetitions of a benchmark share one run name, so their samples gather in one vector for
  // median(). Aggregate runs are only passed on for display, never stored as samples.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        std::string name = run.run_name.str();
        if (run.error_occurred) {
          // One failed repetition is enough to deny the benchmark a median, even if others left
          // samples.
          failed_[name] = run.error_message;
        } else if (run.iterations > 0) {
          const auto iterations = static_cast<double>(run.iterations);
          // The accumulated time is in seconds for all iterations together, so 0.5 s over 1,000
          // iterations is stored as 0.0005, whatever display unit the benchmark chose.
          seconds_[name].push_back(run.real_accumulated_time / iterations);
          seconds_[std::string(kCpu) + name].push_back(run.cpu_accumulated_time / iterations);
        }
        if (run.repetitions > 1 && !run.error_occurred) continue;
      }
      shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  // Median seconds per iteration, or an explanation of why there is none.
  bool median(const std::string& name, double& out, std::string& why) const {
    // Failures are stored under the bare name only, while samples are stored with and without the
    // prefix; hence the stripped name here and the full name in the lookup of seconds_.
    const std::string bare = name.compare(0, kCpu.size(), kCpu) == 0 ? name.substr(kCpu.size()) : name;
    if (auto f = failed_.find(bare); f != failed_.end()) {
      why = "benchmark " + bare + " failed: " + f->second;
      return false;
    }
    auto it = seconds_.find(name);
    if (it == seconds_.end() || it->second.empty()) {
      // main searches for the words "did not run" to excuse filtered benchmarks, so change both
      // places together.
      why = "benchmark " + bare + " did not run";
      return false;
    }
    out = median_value(it->second);
    return true;
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
  std::map<std::string, std::string> failed_;
};

// Matches the flag alone or followed by '=', so "--benchmark_filter=Frame" matches
// "--benchmark_filter" but a longer flag that merely begins the same way does not.
bool has_flag(const std::vector<std::string>& args, std::string_view flag) {
  return std::any_of(args.begin(), args.end(), [&](const std::string& a) {
    return a.compare(0, flag.size(), flag) == 0 && (a.size() == flag.size() || a[flag.size()] == '=');
  });
}

// ---- allocation hook -------------------------------------------------------------------------

std::atomic<std::uint64_t> new_calls{0};
// Requested bytes, without headers or padding. The counters are constant-initialised, so
// allocations made by other static initialisers are counted correctly.
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

// Every block carries its requested size in a header just before the pointer handed out, so
// that unsized deletes can keep live_bytes exact. 16 bytes keep the default new alignment.
constexpr std::size_t header = 16;
static_assert(header >= sizeof(std::size_t) && header % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0);

// fetch_add returns the old total, hence the added n. With 100 bytes live, a peak of 120 and n =
// 50, now is 150 and the peak rises to 150. A failed exchange reloads seen, so the loop ends once
// another thread has stored a peak at least as high.
void count_in(std::size_t n) {
  new_calls.fetch_add(1, std::memory_order_relaxed);
  std::size_t now = live.fetch_add(n, std::memory_order_relaxed) + n;
  std::size_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

void count_out(std::size_t n) { live.fetch_sub(n, std::memory_order_relaxed); }

// align is 0 for the default alignment.
void* raw_allocate(std::size_t n, std::size_t align) noexcept {
  // The gap before the user pointer must be a multiple of the alignment and hold the header.
  // Alignment 64 gives a gap of 64, with the size in its last 16 bytes.
  std::size_t front = align > header ? align : header;
  // Keeps the sums below from wrapping round to a small block: front + align - 1 is less than 2 *
  // front.
  if (n > SIZE_MAX - 2 * front) return nullptr;
  void* raw = nullptr;
  if (align > header) {
    // aligned_alloc is given a multiple of the alignment. For n = 100 and align = 64, the 164
    // bytes needed round up to 192.
    std::size_t total = (n + front + align - 1) / align * align;
    raw = std::aligned_alloc(align, total);
  } else {
    raw = std::malloc(n + front);
  }
  if (!raw) return nullptr;
  char* user = static_cast<char*>(raw) + front;
  *reinterpret_cast<std::size_t*>(user - header) = n;
  return user;
}

// Follows the standard protocol of operator new: on failure call the new-handler and retry, until
// memory is found, no handler is installed or the handler throws. Only successful attempts are
// counted.
void* allocate(std::size_t n, std::size_t align, bool nothrow) {
  for (;;) {
    if (void* p = raw_allocate(n, align)) {
      count_in(n);
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (!handler) {
      if (nothrow) return nullptr;
      throw std::bad_alloc();
    }
    if (nothrow) {
      // The nothrow operators are noexcept, so an exception leaving the handler would terminate
      // the program; it becomes a null result instead.
      try {
        handler();
      } catch (...) {
        return nullptr;
      }
    } else {
      handler();
    }
  }
}

// `align` must be the one used for the allocation, as it decides how far before p the block
// starts. The size is read before the block is freed.
void release(void* p, std::size_t align) noexcept {
  if (!p) return;
  char* user = static_cast<char*>(p);
  count_out(*reinterpret_cast<std::size_t*>(user - header));
  std::size_t front = align > header ? align : header;
  std::free(user - front);
}

}  // namespace

// Sorts its own copy, leaving the caller's order alone. Needs at least one value; an even count
// averages the middle two, so {4, 1, 3, 2} gives 2.5.
double median_value(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void ratio_figure(std::string name, std::string numerator_benchmark, std::string denominator_benchmark) {
  // Copied first because the name is moved into the benchmark list below, while the lambda still
  // needs it for its message.
  const std::string denominator = denominator_benchmark;
  median_figure(std::move(name), {std::move(numerator_benchmark), std::move(denominator_benchmark)},
                [denominator](const std::vector<double>& m) {
                  // main catches this and reports the figure as not computed, rather than printing
                  // an infinite ratio.
                  if (m[1] <= 0) throw std::runtime_error("benchmark " + denominator + " took no time");
                  return m[0] / m[1];
                });
}

void median_figure(std::string name, std::vector<std::string> benchmarks,
                   std::function<double(const std::vector<double>&)> compute) {
  figures().push_back({std::move(name), std::move(benchmarks), std::move(compute), {}});
}

std::string cpu(std::string benchmark) { return std::string(kCpu) + benchmark; }

// The first call is a warm-up whose result is dropped, so runs = 5 calls `one` six times. `runs`
// must be at least 1.
double median_of(int runs, const std::function<double()>& one) {
  one();
  std::vector<double> values;
  for (int i = 0; i < runs; ++i) values.push_back(one());
  return median_value(std::move(values));
}

void value_figure(std::string name, std::function<double()> compute) {
  figures().push_back({std::move(name), {}, {}, std::move(compute)});
}

// Counts up from program start and is never reset, so callers take the difference of two readings.
std::uint64_t allocations() { return new_calls.load(std::memory_order_relaxed); }
std::size_t live_bytes() { return live.load(std::memory_order_relaxed); }
std::size_t peak_bytes() { return peak.load(std::memory_order_relaxed); }
// Restarts the peak at what is live now, not at zero, since those bytes still count towards the
// next peak.
void reset_peak() { peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace gv::bench

// ---- replaced global allocation functions ----------------------------------------------------

void* operator new(std::size_t n) { return gv::bench::allocate(n, 0, false); }
void* operator new[](std::size_t n) { return gv::bench::allocate(n, 0, false); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return gv::bench::allocate(n, 0, true); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return gv::bench::allocate(n, 0, true); }
void* operator new(std::size_t n, std::align_val_t a) {
  return gv::bench::allocate(n, static_cast<std::size_t>(a), false);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return gv::bench::allocate(n, static_cast<std::size_t>(a), false);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return gv::bench::allocate(n, static_cast<std::size_t>(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return gv::bench::allocate(n, static_cast<std::size_t>(a), true);
}

void operator delete(void* p) noexcept { gv::bench::release(p, 0); }
void operator delete[](void* p) noexcept { gv::bench::release(p, 0); }
// The size passed by the compiler is ignored; the header already holds it, so sized and unsized
// deletes count alike.
void operator delete(void* p, std::size_t) noexcept { gv::bench::release(p, 0); }
void operator delete[](void* p, std::size_t) noexcept { gv::bench::release(p, 0); }
void operator delete(void* p, const std::nothrow_t&) noexcept { gv::bench::release(p, 0); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { gv::bench::release(p, 0); }
void operator delete(void* p, std::align_val_t a) noexcept { gv::bench::release(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { gv::bench::release(p, static_cast<std::size_t>(a)); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
  gv::bench::release(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept {
  gv::bench::release(p, static_cast<std::size_t>(a));
}
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  gv::bench::release(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  gv::bench::release(p, static_cast<std::size_t>(a));
}

// ---- main ------------------------------------------------------------------------------------

int main(int argc, char** argv) {
  using namespace gv::bench;
  // Owned copies, because flags are added and Initialize wants writable char pointers. Nothing may
  // be added to args once cargs points into its strings.
  std::vector<std::string> args(argv, argv + argc);
  // Ratios compare benchmarks of one run: repeat them, interleaved, and take medians.
  if (!has_flag(args, "--benchmark_repetitions")) args.emplace_back("--benchmark_repetitions=5");
  // Interleaving spreads slow drifts of the machine over both sides of a ratio. As with the
  // repetitions, a flag given by the user wins.
  if (!has_flag(args, "--benchmark_enable_random_interleaving"))
    args.emplace_back("--benchmark_enable_random_interleaving=true");
  bool listing = has_flag(args, "--benchmark_list_tests") &&
                 std::find(args.begin(), args.end(), "--benchmark_list_tests=false") == args.end();
  bool filtered = has_flag(args, "--benchmark_filter");

  std::vector<char*> cargs;
  for (std::string& a : args) cargs.push_back(a.data());
  int count = static_cast<int>(cargs.size());
  cargs.push_back(nullptr);
  // Initialize removes the flags it knows and lowers count; whatever is left is reported as
  // unrecognised and ends the program with 2.
  benchmark::Initialize(&count, cargs.data());
  if (benchmark::ReportUnrecognizedArguments(count, cargs.data())) return 2;

  Collector reporter(isatty(STDERR_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                           : benchmark::ConsoleReporter::OO_Tabular);
  // Tables and errors go to stderr, so that stdout carries nothing but the figure lines.
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Listing runs no benchmark, so every figure that needs medians would be reported as missing.
  if (listing) return 0;

  int status = 0;
  for (const auto& figure : figures()) {
    double value = 0;
    std::string why;
    bool ok = false;
    std::vector<double> medians;
    // Stops at the first benchmark without a median, leaving its reason in why. A value figure has
    // no benchmarks, so all_of is true and it goes straight to compute.
    ok = std::all_of(figure.benchmarks.begin(), figure.benchmarks.end(),
                     [&](const std::string& b) { return reporter.median(b, medians.emplace_back(), why); });
    if (ok) {
      try {
        value = figure.compute ? figure.compute() : figure.from_medians(medians);
      } catch (const std::exception& e) {
        ok = false;
        why = e.what();
      }
    }
    if (ok) {
      // A stream of its own keeps the precision off std::cout. Four significant digits: 1.23456
      // prints as 1.235.
      std::ostringstream line;
      line << figure.name << ": " << std::setprecision(4) << value << '\n';
      std::cout << line.str();
    } else {
      std::cerr << "figure " << figure.name << " not computed: " << why << '\n';
      // A filter leaves benchmarks out on purpose; otherwise a missing figure is a failure.
      bool left_out = filtered && why.find("did not run") != std::string::npos;
      // The loop goes on after a failure, so the other figures are still printed. A benchmark that
      // ran and failed sets the status even under a filter.
      if (!left_out) status = 1;
    }
  }
  std::cout.flush();
  return status;
}
