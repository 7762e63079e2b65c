#pragma once
// The benchmark harness: named figures computed after every benchmark ran, and an allocation
// hook for the benchmarks that count heap use.
//
// Figures may be registered at static-init time (e.g. from a lambda initialising a static bool)
// or from any function that runs before main's benchmarks finish; several .cpp files of one
// executable each add their own.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace gv::bench {

// After all benchmarks ran, prints "NAME: VALUE" (one per line, nothing else on those lines) for
// each figure, in the order they were registered.

// Real time per iteration of the numerator benchmark over that of the denominator, both measured
// in the same run. Names are as the console shows them ("BM_Frame/10000"). With repetitions the
// median of each is taken; repetitions of all benchmarks are interleaved to spread the noise.
void ratio_figure(std::string name, std::string numerator_benchmark, std::string denominator_benchmark);
// A value computed from the medians (seconds per iteration) of the benchmarks named, in the order
// named. A name written cpu("BM_X") takes the benchmark's CPU time of its thread instead of the
// real time: system calls count, waiting for the disk does not.
void median_figure(std::string name, std::vector<std::string> benchmarks,
                   std::function<double(const std::vector<double>&)> compute);
std::string cpu(std::string benchmark);
// The median of the values (the mean of the middle two for an even count).
double median_value(std::vector<double> values);
// The median of `runs` values of `one` (called once more first, to warm up).
double median_of(int runs, const std::function<double()>& one);
// A value computed by the function itself, after the benchmarks ran.
void value_figure(std::string name, std::function<double()> compute);

// Runs a benchmark's body; an exception (a full disk, a missing folder) fails that benchmark
// alone, with its reason, and the other benchmarks and figures still run.
template <class State, class Body>
void guarded(State& state, Body&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// Allocation hook (global operator new/delete replaced in figures.cpp): counters for the calling
// process, all threads together.
std::uint64_t allocations();  // operator new calls so far
std::size_t live_bytes();     // bytes requested by new and not yet deleted
std::size_t peak_bytes();     // highest live_bytes() since the last reset_peak()
void reset_peak();            // starts a new peak at the current live_bytes()

}  // namespace gv::bench
