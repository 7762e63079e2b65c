#include "scenario/suite.hpp"

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/engine/json_file.hpp"
#include "platform/engine/log.hpp"
#include "scenario/scenario.hpp"
#include "scenario/selection.hpp"
#include "scenario/xml.hpp"

namespace gv::scenario {

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = exit_malformed;
  std::string report;  // what the run wrote on its error stream, the data folder's line left out
  std::string data;    // the data folder, kept when the scenario did not pass
  std::uint64_t frames = 0;
  double seconds = 0;  // the run's time on the clock of the wall
};

std::string fresh_folder() {
  std::string pattern = (fs::temp_directory_path() / "glintvale-run-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a fresh data folder in " + fs::temp_directory_path().string());
  return pattern;
}

Outcome play_one(const Registry& registry, const StepTable& steps, const std::string& file, bool keep_going, Observer* observer) {
  Outcome result;
  try {
    result.data = fresh_folder();
  } catch (const std::exception& e) {
    result.report = std::string("glintvale run: ") + e.what() + "\n";
    return result;
  }
  Options o;
  o.scenario = file;
  o.data = result.data;
  o.quiet = true;
  o.keep_going = keep_going;
  o.observer = observer;
  o.frames_run = &result.frames;
  std::ostringstream out, err;
  const auto start = std::chrono::steady_clock::now();
  result.code = run(registry, steps, o, out, err);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.report = err.str();
  std::error_code ec;
  if (result.code == exit_passed) {
    fs::remove_all(result.data, ec);
    result.data.clear();
  }
  return result;
}

const char* verdict(int code) { return code == exit_passed ? "PASS" : code == exit_failed ? "FAIL" : "ERROR"; }

// The report's first line without the command's name, so that it begins with FILE:LINE:COL.
std::string first_line(const std::string& s) {
  std::string line = s.substr(0, s.find('\n'));
  constexpr std::string_view command = "glintvale run: ";
  return line.starts_with(command) ? line.substr(command.size()) : line;
}

// Seconds with millisecond precision, as JUnit readers take them.
std::string seconds_text(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

std::string junit(const std::vector<std::string>& files, const std::vector<Outcome>& results, const SuiteOptions& o,
                  double total_seconds) {
  std::size_t failures = 0, errors = 0;
  for (const Outcome& r : results) {
    failures += r.code == exit_failed;
    errors += r.code != exit_passed && r.code != exit_failed;
  }
  // Times vary from run to run; everything else is the same bytes whatever the jobs.
  auto time = [&](double s) { return o.junit_stable ? std::string() : " time=\"" + seconds_text(s) + "\""; };
  const std::string counts = "tests=\"" + std::to_string(files.size()) + "\" failures=\"" + std::to_string(failures) +
                             "\" errors=\"" + std::to_string(errors) + "\"";
  const std::string name = o.shards > 1 ? "glintvale run, shard " + std::to_string(o.shard) + " of " + std::to_string(o.shards)
                                        : "glintvale run";
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites " + counts + time(total_seconds) + ">\n";
  x += "  <testsuite name=\"" + xml_escape(name) + "\" " + counts + " skipped=\"0\"" + time(total_seconds) + ">\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Outcome& r = results[i];
    x += "    <testcase classname=\"glintvale.scenarios\" name=\"" + xml_escape(files[i]) + "\"" + time(r.seconds) + ">\n";
    x += "      <properties><property name=\"frames\" value=\"" + std::to_string(r.frames) + "\"/></properties>\n";
    if (r.code != exit_passed) {
      const char* tag = r.code == exit_failed ? "failure" : "error";
      x += "      <" + std::string(tag) + " message=\"" + xml_escape(first_line(r.report)) + "\" type=\"" +
           (r.code == exit_failed ? "expectation" : "malformed") + "\">" + xml_escape(r.report) + "</" + tag + ">\n";
    }
    x += "    </testcase>\n";
  }
  return x + "  </testsuite>\n</testsuites>\n";
}

}  // namespace

std::string xml_escape(std::string_view s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        out += (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') ? '?' : c;
    }
  }
  return out;
}

std::vector<std::string> scenario_files(const std::vector<std::string>& inputs) {
  std::vector<std::string> files;
  for (const std::string& input : inputs) {
    std::error_code ec;
    if (fs::is_regular_file(input, ec)) {
      files.push_back(input);
    } else if (fs::is_directory(input, ec)) {
      std::vector<std::string> found;
      for (auto it = fs::recursive_directory_iterator(input, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") found.push_back(it->path().generic_string());
      if (ec) throw std::runtime_error("cannot read the folder \"" + input + "\": " + ec.message());
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else {
      throw std::runtime_error("\"" + input + "\" is neither a scenario file nor a folder of them");
    }
  }
  return files;
}

std::vector<std::string> shard_of(const std::vector<std::string>& files, unsigned shard, unsigned shards) {
  std::vector<std::string> out;
  for (std::size_t i = shard - 1; i < files.size(); i += shards) out.push_back(files[i]);
  return out;
}

int run_suite(const Registry& registry, const StepTable& steps, const SuiteOptions& o, std::ostream& out, std::ostream& err) {
  std::vector<std::string> files;
  try {
    if (o.shards == 0 || o.shard == 0 || o.shard > o.shards)
      throw std::runtime_error("--shard K/N needs 1 <= K <= N, found " + std::to_string(o.shard) + "/" + std::to_string(o.shards));
    if (o.rerun_failed) {
      files = failed_in_junit(*o.rerun_failed);
      // With inputs too, only the failed ones among them.
      if (!o.inputs.empty()) {
        const std::vector<std::string> given = scenario_files(o.inputs);
        std::erase_if(files, [&](const std::string& f) { return std::find(given.begin(), given.end(), f) == given.end(); });
      }
    } else {
      files = scenario_files(o.inputs);
      if (files.empty()) throw std::runtime_error("no scenario files (*.json) in the folders given");
    }
  } catch (const std::exception& e) {
    err << "glintvale run: " << e.what() << "\n";
    return exit_malformed;
  }
  if (!o.filters.empty()) {
    const bool none_before = files.empty();
    files = filtered(files, o.filters);
    // A filter that matches nothing is a slip, not a passing suite.
    if (files.empty() && !none_before) {
      err << "glintvale run: no scenario matches --filter " << quoted_text(o.filters.front()) << "\n";
      return exit_malformed;
    }
  }
  if (o.rerun_failed && files.empty()) err << "glintvale run: no scenario failed in " << quoted_text(*o.rerun_failed) << ", so none runs\n";
  files = shard_of(files, o.shard, o.shards);
  if (o.list) {
    for (const std::string& f : files) out << f << "\n";
    return exit_passed;
  }
  const auto start = std::chrono::steady_clock::now();

  // Workers take the next scenario; this thread prints each result as soon as those before it are in.
  std::vector<Outcome> results(files.size());
  std::vector<bool> done(files.size(), false);
  std::mutex m;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
      Outcome r = play_one(registry, steps, files[i], o.keep_going, o.observer_for ? o.observer_for(i, files[i]) : nullptr);
      std::lock_guard lock(m);
      results[i] = std::move(r);
      done[i] = true;
      ready.notify_all();
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto jobs = static_cast<std::size_t>(std::min<std::size_t>(o.jobs ? o.jobs : cores, files.size()));
  std::vector<std::jthread> workers;
  for (std::size_t j = 0; j < jobs; ++j) workers.emplace_back(work);

  std::size_t passed = 0;
  int code = exit_passed;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::unique_lock lock(m);
    ready.wait(lock, [&] { return done[i]; });
    const Outcome& r = results[i];
    lock.unlock();
    out << verdict(r.code) << " " << files[i] << "\n" << std::flush;
    if (o.on_result) o.on_result(i, r.code, r.report);
    if (!r.report.empty() || !r.data.empty()) {
      err << r.report;
      if (!r.data.empty()) err << "data folder: " << r.data << "\n";
    }
    passed += r.code == exit_passed;
    code = std::max(code, r.code);
  }
  workers.clear();
  out << passed << " passed, " << files.size() - passed << " failed\n";
  if (o.junit) {
    try {
      write_named_file(*o.junit, junit(files, results, o, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
    } catch (const std::exception& e) {
      err << "glintvale run: cannot write the JUnit report to \"" << *o.junit << "\": " << e.what() << "\n";
      return exit_malformed;
    }
  }
  return code;
}

}  // namespace gv::scenario
