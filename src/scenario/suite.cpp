#include "scenario/suite.hpp"

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/engine/json_file.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/utf8.hpp"
#include "scenario/scenario.hpp"
#include "scenario/xml.hpp"

namespace gv::scenario {

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = exit_malformed;
  std::string report;  // what the run wrote on its error stream, the data folder's line left out
  std::string data;    // the data folder, kept when the scenario did not pass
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
    result.report = std::string("glintvale run: ") + escape_controls(e.what()) + "\n";
    return result;
  }
  Options o;
  o.scenario = file;
  o.data = result.data;
  o.quiet = true;
  o.keep_going = keep_going;
  o.observer = observer;
  std::ostringstream out, err;
  result.code = run(registry, steps, o, out, err);
  result.report = err.str();
  std::error_code ec;
  if (result.code == exit_passed) {
    fs::remove_all(result.data, ec);
    result.data.clear();
  }
  return result;
}

const char* verdict(int code) { return code == exit_passed ? "PASS" : code == exit_failed ? "FAIL" : "ERROR"; }

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

std::string junit(const std::vector<std::string>& files, const std::vector<Outcome>& results, const SuiteOptions& o) {
  std::size_t failures = 0, errors = 0;
  for (const Outcome& r : results) {
    failures += r.code == exit_failed;
    errors += r.code != exit_passed && r.code != exit_failed;
  }
  const std::string counts = "tests=\"" + std::to_string(files.size()) + "\" failures=\"" + std::to_string(failures) +
                             "\" errors=\"" + std::to_string(errors) + "\"";
  const std::string name = o.shards > 1 ? "glintvale run, shard " + std::to_string(o.shard) + " of " + std::to_string(o.shards)
                                        : "glintvale run";
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites " + counts + ">\n";
  x += "  <testsuite name=\"" + xml_escape(name) + "\" " + counts + " skipped=\"0\">\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Outcome& r = results[i];
    const std::string head = "    <testcase classname=\"glintvale.scenarios\" name=\"" + xml_escape(files[i]) + "\"";
    if (r.code == exit_passed) {
      x += head + "/>\n";
      continue;
    }
    const char* tag = r.code == exit_failed ? "failure" : "error";
    x += head + ">\n      <" + tag + " message=\"" + xml_escape(first_line(r.report)) + "\" type=\"" +
         (r.code == exit_failed ? "expectation" : "malformed") + "\">" + xml_escape(r.report) + "</" + tag + ">\n    </testcase>\n";
  }
  return x + "  </testsuite>\n</testsuites>\n";
}

}  // namespace

std::string xml_escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Char ch = utf8_at(s, i);
    switch (ch.code) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\t': case '\n': case '\r': out += static_cast<char>(ch.code); break;
      // What XML 1.0 cannot hold at all: bytes that are no UTF-8, U+FFFE and U+FFFF.
      case kNotUtf8: case 0xFFFE: case 0xFFFF: out += "\uFFFD"; break;
      default:
        if (ch.code < 0x20)
          out += '?';
        else
          out.append(s, i, ch.length);
    }
    i += ch.length;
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
      if (ec) throw std::runtime_error("cannot read the folder \"" + escape_controls(input) + "\": " + ec.message());
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else {
      throw std::runtime_error("\"" + escape_controls(input) + "\" is neither a scenario file nor a folder of them");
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
    files = scenario_files(o.inputs);
    if (files.empty()) throw std::runtime_error("no scenario files (*.json) in the folders given");
  } catch (const std::exception& e) {
    err << "glintvale run: " << e.what() << "\n";
    return exit_malformed;
  }
  files = shard_of(files, o.shard, o.shards);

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
    // Escaped as error entries are: a file name with a line break would print lines of its own.
    out << verdict(r.code) << " " << escape_controls(files[i]) << "\n" << std::flush;
    if (!r.report.empty() || !r.data.empty()) {
      err << r.report;
      if (!r.data.empty()) err << "data folder: " << escape_controls(r.data) << "\n";
    }
    passed += r.code == exit_passed;
    code = std::max(code, r.code);
  }
  workers.clear();
  out << passed << " passed, " << files.size() - passed << " failed\n";
  if (o.junit) {
    try {
      write_named_file(*o.junit, junit(files, results, o));
    } catch (const std::exception& e) {
      err << "glintvale run: cannot write the JUnit report to \"" << escape_controls(*o.junit) << "\": " << escape_controls(e.what()) << "\n";
      return exit_malformed;
    }
  }
  return code;
}

}  // namespace gv::scenario
