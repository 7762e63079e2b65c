#include "scenario/suite.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/engine/data_folder.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/utf8.hpp"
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

// Each build file of the suite loaded and checked once, then shared read-only by every run that
// names it, on any thread. Keyed by the file's canonical path, so that two spellings of one build
// share it.
class BuildCache {
 public:
  explicit BuildCache(const Registry& registry) : registry_(registry) {}
  std::shared_ptr<const Build> operator()(const std::string& build_file) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(build_file, ec);
    const std::string key = ec ? build_file : canonical.string();
    std::lock_guard lock(m_);
    auto& build = builds_[key];
    // A build that failed is not kept: each of its scenarios reports the failure itself.
    if (!build) build = std::make_shared<const Build>(load_build(registry_, build_file));
    return build;
  }

 private:
  const Registry& registry_;
  std::mutex m_;
  std::map<std::string, std::shared_ptr<const Build>> builds_;
};

// Plays one scenario quietly on the fresh data folder `data`, which goes once the scenario passed.
Outcome play_one(const Registry& registry, const StepTable& steps, const std::string& file, bool keep_going,
                 Observer* observer, BuildCache& builds, std::string data) {
  Outcome result;
  result.data = std::move(data);
  Options o;
  o.scenario = file;
  o.data = result.data;
  o.quiet = true;
  o.keep_going = keep_going;
  o.observer = observer;
  o.builds = [&builds](const std::string& build_file) { return builds(build_file); };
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

Outcome no_folder(const std::exception& e) {
  Outcome result;
  result.report = std::string("glintvale run: ") + escape_controls(e.what()) + "\n";
  return result;
}

// ---- each scenario in a worker process ----
// A scenario that crashes or runs out of memory ends its worker, not the suite: the suite reports
// it as that scenario's error and goes on with a new worker. Workers are forked from this thread
// while it is the process's only one and run scenarios one after another, each on a data folder
// the suite made, keeping the builds they loaded; results come back over a socket.

bool send_all(int fd, const void* bytes, std::size_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    const ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    p += sent;
    n -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool receive_all(int fd, void* bytes, std::size_t n) {
  char* p = static_cast<char*>(bytes);
  while (n > 0) {
    const ssize_t got = ::recv(fd, p, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool send_text(int fd, const std::string& text) {
  const std::uint64_t n = text.size();
  return send_all(fd, &n, sizeof n) && send_all(fd, text.data(), text.size());
}

bool receive_text(int fd, std::string& text) {
  std::uint64_t n = 0;
  if (!receive_all(fd, &n, sizeof n) || n > (std::uint64_t{1} << 32)) return false;
  text.resize(static_cast<std::size_t>(n));
  return receive_all(fd, text.data(), text.size());
}

// A worker's life: a scenario's index and data folder in, its outcome out, until the suite hangs up.
[[noreturn]] void serve(int fd, const Registry& registry, const StepTable& steps, const std::vector<std::string>& files,
                        bool keep_going, BuildCache& builds) {
  for (;;) {
    std::uint64_t index = 0;
    std::string data;
    if (!receive_all(fd, &index, sizeof index) || !receive_text(fd, data) || index >= files.size()) ::_exit(0);
    const Outcome r = play_one(registry, steps, files[index], keep_going, nullptr, builds, std::move(data));
    const std::int32_t code = r.code;
    if (!send_all(fd, &code, sizeof code) || !send_all(fd, &r.frames, sizeof r.frames) ||
        !send_all(fd, &r.seconds, sizeof r.seconds) || !send_text(fd, r.report) || !send_text(fd, r.data))
      ::_exit(0);
  }
}

// Why a worker ended without giving its scenario's outcome.
std::string died(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = ::strsignal(signal);
    return "killed by signal " + std::to_string(signal) + (name ? " (" + std::string(name) + ")" : "");
  }
  if (WIFEXITED(status)) return "ended with exit status " + std::to_string(WEXITSTATUS(status));
  return "ended";
}

class WorkerPool {
 public:
  WorkerPool(const Registry& registry, const StepTable& steps, const std::vector<std::string>& files, bool keep_going,
             std::size_t jobs)
      : registry_(registry), steps_(steps), files_(files), keep_going_(keep_going), builds_(registry), workers_(jobs) {}
  ~WorkerPool() {
    for (Worker& w : workers_) stop(w);
  }

  // Runs every scenario; `done(i, outcome)` is told of each as it ends, in any order.
  template <class Done>
  void run(const Done& done) {
    for (Worker& w : workers_) give_work(w, done);
    std::vector<pollfd> polled;
    std::vector<Worker*> busy;
    for (;;) {
      polled.clear();
      busy.clear();
      for (Worker& w : workers_)
        if (w.running) {
          polled.push_back({w.fd, POLLIN, 0});
          busy.push_back(&w);
        }
      if (polled.empty()) return;
      if (::poll(polled.data(), polled.size(), -1) < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(std::string("cannot wait for the suite's runs: ") + std::strerror(errno));
      }
      for (std::size_t k = 0; k < polled.size(); ++k)
        if (polled[k].revents) collect(*busy[k], done);
    }
  }

 private:
  struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::optional<std::size_t> running;  // the scenario it plays
    std::string data;                    // that scenario's data folder
  };

  bool start(Worker& w) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(pair[0]);
      ::close(pair[1]);
      return false;
    }
    if (pid == 0) {
      // Only its own end: a sibling's socket held here would keep the suite from seeing it die.
      ::close(pair[0]);
      for (const Worker& other : workers_)
        if (other.fd >= 0) ::close(other.fd);
      serve(pair[1], registry_, steps_, files_, keep_going_, builds_);
    }
    ::close(pair[1]);
    w.pid = pid;
    w.fd = pair[0];
    return true;
  }

  void stop(Worker& w) {
    if (w.fd >= 0) ::close(w.fd);  // the worker reads the end of its input and leaves
    if (w.pid > 0)
      while (::waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    w = Worker{};
  }

  // The next scenario to `w`, starting a worker if it has none; the last ones stop it.
  template <class Done>
  void give_work(Worker& w, const Done& done) {
    while (next_ < files_.size()) {
      const std::size_t index = next_++;
      std::string data;
      try {
        data = make_fresh_folder("run");
      } catch (const std::exception& e) {
        done(index, no_folder(e));
        continue;
      }
      if (w.pid < 0 && !start(w)) {
        Outcome r;
        r.report = "glintvale run: " + escape_controls(files_[index]) +
                   ": cannot start a process to run it: " + std::strerror(errno) + "\n";
        r.data = data;
        done(index, std::move(r));
        continue;
      }
      const std::uint64_t i = index;
      w.running = index;
      w.data = data;
      if (!send_all(w.fd, &i, sizeof i) || !send_text(w.fd, data)) {
        lost(w, done);
        continue;
      }
      return;
    }
    stop(w);
  }

  template <class Done>
  void collect(Worker& w, const Done& done) {
    std::int32_t code = 0;
    Outcome r;
    if (!receive_all(w.fd, &code, sizeof code) || !receive_all(w.fd, &r.frames, sizeof r.frames) ||
        !receive_all(w.fd, &r.seconds, sizeof r.seconds) || !receive_text(w.fd, r.report) ||
        !receive_text(w.fd, r.data)) {
      lost(w, done);
    } else {
      r.code = code;
      const std::size_t index = *w.running;
      w.running.reset();
      done(index, std::move(r));
    }
    give_work(w, done);
  }

  // The worker died with its scenario: that scenario's error, and a new worker for the rest.
  template <class Done>
  void lost(Worker& w, const Done& done) {
    ::close(w.fd);
    w.fd = -1;
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    Outcome r;
    r.report = "glintvale run: " + escape_controls(files_[*w.running]) +
               ": the run died before it ended: " + died(status) + "\n";
    r.data = w.data;
    const std::size_t index = *w.running;
    w = Worker{};
    done(index, std::move(r));
  }

  const Registry& registry_;
  const StepTable& steps_;
  const std::vector<std::string>& files_;
  bool keep_going_;
  BuildCache builds_;  // filled in each worker, for the scenarios it plays
  std::vector<Worker> workers_;
  std::size_t next_ = 0;
};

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
  const std::string name = o.shards > 1
                               ? "glintvale run, shard " + std::to_string(o.shard) + " of " + std::to_string(o.shards)
                               : "glintvale run";
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites " + counts + time(total_seconds) + ">\n";
  x += "  <testsuite name=\"" + xml_escape(name) + "\" " + counts + " skipped=\"0\"" + time(total_seconds) + ">\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Outcome& r = results[i];
    x += "    <testcase classname=\"glintvale.scenarios\" name=\"" + xml_escape(files[i]) + "\"" + time(r.seconds) +
         ">\n";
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
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Char ch = utf8_at(s, i);
    switch (ch.code) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out += static_cast<char>(ch.code);
        break;
      // What XML 1.0 cannot hold at all: bytes that are no UTF-8, U+FFFE and U+FFFF.
      case kNotUtf8:
      case 0xFFFE:
      case 0xFFFF:
        out += "\uFFFD";
        break;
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
      for (auto it = fs::recursive_directory_iterator(input, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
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

// Needs 1 <= shard <= shards, which run_suite checks first; with shards at 0 the index would never
// advance. For 7 files, shard 2 of 3 takes indices 1 and 4, while shard 1 takes 0, 3 and 6, so
// slice sizes differ by at most one.
std::vector<std::string> shard_of(const std::vector<std::string>& files, unsigned shard, unsigned shards) {
  std::vector<std::string> out;
  for (std::size_t i = shard - 1; i < files.size(); i += shards) out.push_back(files[i]);
  return out;
}

int run_suite(const Registry& registry, const StepTable& steps, const SuiteOptions& o, std::ostream& out,
              std::ostream& err) {
  std::vector<std::string> files;
  try {
    if (o.shards == 0 || o.shard == 0 || o.shard > o.shards)
      throw std::runtime_error("--shard K/N needs 1 <= K <= N, found " + std::to_string(o.shard) + "/" +
                               std::to_string(o.shards));
    if (o.rerun_failed) {
      files = failed_in_junit(*o.rerun_failed);
      // With inputs too, only the failed ones among them.
      if (!o.inputs.empty()) {
        const std::vector<std::string> given = scenario_files(o.inputs);
        std::erase_if(files,
                      [&](const std::string& f) { return std::find(given.begin(), given.end(), f) == given.end(); });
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
  if (o.rerun_failed && files.empty())
    err << "glintvale run: no scenario failed in " << quoted_text(*o.rerun_failed) << ", so none runs\n";
  files = shard_of(files, o.shard, o.shards);
  if (o.list) {
    for (const std::string& f : files) out << f << "\n";
    return exit_passed;
  }
  const auto start = std::chrono::steady_clock::now();

  std::vector<Outcome> results(files.size());
  std::vector<bool> done(files.size(), false);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto jobs = static_cast<std::size_t>(std::min<std::size_t>(o.jobs ? o.jobs : cores, files.size()));
  std::size_t printed = 0, passed = 0;
  int code = exit_passed;
  // Each result as soon as those before it are in.
  auto print_ready = [&] {
    for (; printed < files.size() && done[printed]; ++printed) {
      const Outcome& r = results[printed];
      // Escaped as error entries are: a file name with a line break would print lines of its own.
      out << verdict(r.code) << " " << escape_controls(files[printed]) << "\n" << std::flush;
      if (o.on_result) o.on_result(printed, r.code, r.report);
      if (!r.report.empty() || !r.data.empty()) {
        err << r.report;
        if (!r.data.empty()) err << "data folder: " << escape_controls(r.data) << "\n";
      }
      passed += r.code == exit_passed;
      code = std::max(code, r.code);
    }
  };

  if (!o.observer_for) {
    try {
      WorkerPool pool(registry, steps, files, o.keep_going, jobs);
      pool.run([&](std::size_t i, Outcome r) {
        results[i] = std::move(r);
        done[i] = true;
        print_ready();
      });
    } catch (const std::exception& e) {
      err << "glintvale run: " << escape_controls(e.what()) << "\n";
      return exit_malformed;
    }
  } else {
    // An observer lives in this process (the report's pages): the runs share it on threads.
    BuildCache builds(registry);
    std::mutex m;
    std::condition_variable ready;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
        Outcome r;
        try {
          r = play_one(registry, steps, files[i], o.keep_going, o.observer_for(i, files[i]), builds,
                       make_fresh_folder("run"));
        } catch (const std::exception& e) {
          r = no_folder(e);
        }
        std::lock_guard lock(m);
        results[i] = std::move(r);
        done[i] = true;
        ready.notify_all();
      }
    };
    std::vector<std::jthread> workers;
    for (std::size_t j = 0; j < jobs; ++j) workers.emplace_back(work);
    while (printed < files.size()) {
      std::unique_lock lock(m);
      ready.wait(lock, [&] { return done[printed]; });
      print_ready();
    }
  }

  out << passed << " passed, " << files.size() - passed << " failed\n";
  if (o.junit) {
    try {
      write_named_file(
          *o.junit,
          junit(files, results, o, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
    } catch (const std::exception& e) {
      err << "glintvale run: cannot write the JUnit report to \"" << escape_controls(*o.junit)
          << "\": " << escape_controls(e.what()) << "\n";
      return exit_malformed;
    }
  }
  return code;
}

}  // namespace gv::scenario
