/*
 * Plays a build many times with seeded random inputs and reports which rules broke. explore()
 * checks the options and loads the build once, then run_seeds() forks one worker per seed, so a
 * crash, a hang or too much memory costs only that run. Each worker plays, shrinks a failure to a
 * scenario file and sends one JSON object back through a pipe; the parent turns a failed or absent
 * answer into a finding of the same shape. The collected results feed the text report, the
 * optional JUnit file and the exit code.
 */
#include "explore/explore.hpp"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>  // mkdtemp, setenv
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>

#include "explore/play.hpp"
#include "explore/shrink.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/log.hpp"
#include "scenario/scenario.hpp"
#include "scenario/xml.hpp"

namespace gv::explore {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLimitMemory = false;  // the sanitizers reserve far more address space than they use
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// __has_feature is tested on a level of its own, because a preprocessor without it cannot parse
// the call even behind an &&.
constexpr bool kLimitMemory = false;
#else
constexpr bool kLimitMemory = true;
#endif
#else
constexpr bool kLimitMemory = true;
#endif

// The files of a saved folder as the game names them ("/Level1.fun"), for every run's fresh folder
// and for the scenario that replays a finding.
std::vector<scenario::LaidFile> saved_files(const std::string& folder) {
  if (!fs::is_directory(folder))
    throw std::runtime_error("the saved folder " + quoted_text(folder) + " is not a folder");
  std::vector<scenario::LaidFile> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    // Tested before the file is added, so exactly kMaxSavedGameFiles files are accepted and the
    // next one throws. The size is checked before any byte is read.
    if (out.size() == scenario::kMaxSavedGameFiles || entry.file_size() > scenario::kMaxSavedGameBytes)
      throw std::runtime_error("the saved folder " + quoted_text(folder) + " holds more than a saved game does");
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out.push_back({"/" + fs::relative(entry.path(), folder).generic_string(), bytes.str()});
  }
  // Directory iteration has no specified order; sorting by name gives every run and every written
  // scenario the same list.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

json violation_json(const Violation& v) {
  return {{"rule", v.rule}, {"object", v.object}, {"detail", v.detail}, {"frame", v.frame}};
}

// One seed's run and, when it broke a rule, its shrinking and scenario: what a worker sends back.
json explore_seed(const Setup& setup, const ExploreOptions& o, const std::string& scene_name, std::uint64_t seed) {
  // The seed is the only source of the random inputs handed to play(), so the seed's number is
  // enough to ask for the same inputs again.
  Random random(seed);
  const auto started = Clock::now();
  const PlayResult run = play(setup, o.frames, &random);
  // Taken before shrinking, whose replays would otherwise count as playing time in the summary.
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  json result = {{"seed", seed}, {"frames", run.frames}, {"seconds", seconds}, {"warnings", json::array()}};
  for (const Violation& w : run.warnings) result["warnings"].push_back(violation_json(w));
  // A run that kept the rules has no "broken" key; the report, the JUnit file and the exit code
  // all go by that key's presence.
  if (!run.broken) return result;
  const Shrunk shrunk = shrink(setup, run);
  scenario::ScenarioOutline outline;
  // Written relative to the output folder, where the scenario itself is saved, so the path does
  // not depend on the current directory.
  outline.build = fs::relative(fs::absolute(o.build), fs::absolute(o.out)).generic_string();
  outline.scene = scene_name;
  outline.description = "explore seed " + std::to_string(seed) + ": rule " + run.broken->rule + " at " +
                        quoted_text(run.broken->object) + " (" + run.broken->detail + "), shrunk from " +
                        std::to_string(run.items.size()) + " inputs and " + std::to_string(run.broken->frame) +
                        " frames; check_rules fails in the last frame";
  outline.local_time = setup.local_time;
  for (const scenario::LaidFile& f : setup.files)
    outline.files.push_back({{"file", f.name}, {"bytes", scenario::hex_of(f.bytes)}});
  outline.inputs = shrunk.replay.inputs;
  // The scenario ends on the frame where the shortened replay breaks the rule. This relies on
  // shrink() handing back a replay that still breaks one.
  outline.frames = shrunk.replay.broken->frame;
  // Workers write into the same folder side by side; the seed in the name keeps their files apart.
  const std::string file = (fs::path(o.out) / (run.broken->rule + "-seed" + std::to_string(seed) + ".json")).string();
  scenario::write_scenario_file(file, outline);
  result["broken"] = violation_json(*run.broken);
  result["shrunk"] = {{"frame", shrunk.replay.broken->frame},
                      {"inputs", shrunk.items.size()},
                      {"steps", shrunk.replay.inputs.size()},
                      {"replays", shrunk.replays},
                      {"scenario", file}};
  return result;
}

// The parent's record of one child: its process, the read end of its pipe and the answer gathered
// so far. index is the seed's offset from seed_base and also its place in the results.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string scratch;  // the worker's temporary folder: what a crash or a kill leaves goes with it
  std::size_t index = 0;
  std::string text;
  Clock::time_point started;
  bool killed = false;
};

// Forked from this thread: the child shares the checked build, plays its seed and answers on a pipe.
Worker start_worker(const Setup& setup, const ExploreOptions& o, const std::string& scene_name, std::size_t index) {
  // mkdtemp replaces the X's in place, so the string has to be writable and holds the real folder
  // name afterwards.
  std::string scratch = (fs::temp_directory_path() / "glintvale-explore-worker-XXXXXX").string();
  if (!::mkdtemp(scratch.data()))
    throw std::runtime_error("cannot make a folder in " + fs::temp_directory_path().string());
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("cannot start a worker: ") + std::strerror(errno));
  if (pid == 0) {
    ::close(fds[0]);
    // The runs' fresh data folders go in the worker's own folder, which the explorer removes.
    ::setenv("TMPDIR", scratch.c_str(), 1);
    // Applies to the child alone. Once the limit is reached allocations fail, which usually
    // surfaces as bad_alloc and is caught below like other exceptions.
    if (kLimitMemory) {
      // Megabytes to bytes: 512 becomes 536,870,912. The cast comes before the shift so that the
      // shift is done in the wider type.
      const rlim_t bytes = static_cast<rlim_t>(o.memory_mb) << 20;
      const rlimit limit{bytes, bytes};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    std::string text;
    // Exceptions must not leave this block, or the child would go on running the parent's code.
    // They become an "error" answer, which worker_result() reports as no_crash.
    try {
      text = explore_seed(setup, o, scene_name, o.seed_base + index).dump();
    } catch (const std::exception& e) {
      text = json{{"seed", o.seed_base + index}, {"error", escape_controls(e.what())}}.dump();
    }
    // A pipe may take only part of a long answer at a time, so the loop goes on from the first
    // byte not yet written.
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + at, text.size() - at);
      // A nonzero code tells the parent not to trust the partial text. _exit also skips the exit
      // handlers and buffered output inherited from the parent.
      if (n <= 0) ::_exit(3);
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent's copy of the write end is closed by now, so end of file arrives once the child is
  // gone, and workers forked later do not inherit it and hold the pipe open.
  return {pid, fds[0], std::move(scratch), index, {}, Clock::now(), false};
}

// What became of a worker that ended: its answer, or the crash or hang that ended it.
json worker_result(const Worker& w, int status, std::uint64_t seed) {
  // Asked first, because the kill also shows up as death by a signal and would otherwise be
  // reported as a crash.
  if (w.killed)
    return {
        {"seed", seed},
        {"frames", 0},
        {"broken",
         {{"rule", "no_hang"}, {"object", "the run"}, {"frame", 0}, {"detail", "did not end within the time limit"}}}};
  // Exit code 0 alone is not enough: text that does not parse falls through to the crash result
  // below.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    try {
      json j = json::parse(w.text);
      if (!j.contains("error")) return j;
      return {{"seed", seed},
              {"frames", 0},
              {"broken", {{"rule", "no_crash"}, {"object", "the run"}, {"frame", 0}, {"detail", j["error"]}}}};
    } catch (const json::exception&) {
    }
  }
  const std::string how = WIFSIGNALED(status) ? std::string("killed by signal ") + strsignal(WTERMSIG(status))
                                              : "ended with code " + std::to_string(WEXITSTATUS(status));
  return {
      {"seed", seed},
      {"frames", 0},
      {"broken",
       {{"rule", "no_crash"}, {"object", "the run"}, {"frame", 0}, {"detail", how + " (out of memory, or a crash)"}}}};
}

std::vector<json> run_seeds(const Setup& setup, const ExploreOptions& o, const std::string& scene_name) {
  // Without a limit set, two minutes plus a second for every 2000 frames: 20000 frames get 120 +
  // 10 = 130 seconds. Shrinking happens in the worker too and counts against it.
  const double limit = o.time_limit > 0 ? o.time_limit : 120 + static_cast<double>(o.frames) / 2000;
  // One slot per seed, filled by index, so the report comes out in seed order whatever order the
  // workers finish in.
  std::vector<json> results(o.seeds);
  std::vector<Worker> running;
  std::size_t next = 0;
  while (next < o.seeds || !running.empty()) {
    // Tops the pool up as workers finish; a jobs value of 0 still runs one at a time.
    while (running.size() < std::max(1u, o.jobs) && next < o.seeds)
      running.push_back(start_worker(setup, o, scene_name, next++));
    std::vector<pollfd> fds;
    for (const Worker& w : running) fds.push_back({w.fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), 100);
    // Goes backwards because erasing an entry shifts only those after it, which are already done;
    // fds[i] therefore keeps matching running[i].
    for (std::size_t i = running.size(); i-- > 0;) {
      Worker& w = running[i];
      // Any event counts, not just POLLIN: a closed pipe may report only a hang-up, and the read
      // then returns 0. With no events the poll above still returns after 100 ms, so silent
      // workers have their time checked.
      if (fds[i].revents) {
        char buffer[1 << 16];
        const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
        if (n > 0) {
          w.text.append(buffer, static_cast<std::size_t>(n));
          // More may follow, so the worker stays in the list until a read finds the end of the
          // pipe.
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        ::close(w.fd);
        // Reaped only after the pipe is drained. Waiting earlier could block for ever, with the
        // child stuck writing an answer larger than the pipe holds.
        int status = 0;
        ::waitpid(w.pid, &status, 0);
        results[w.index] = worker_result(w, status, o.seed_base + w.index);
        // The error code overload does not throw, so a folder that cannot be removed does not end
        // the whole exploration.
        std::error_code ignored;
        fs::remove_all(w.scratch, ignored);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (!w.killed && std::chrono::duration<double>(Clock::now() - w.started).count() > limit) {
        ::kill(w.pid, SIGKILL);
        // The worker is not reaped here: its death closes the pipe, and a later pass collects it
        // as usual. The flag prevents a second kill and makes the result no_hang.
        w.killed = true;
      }
    }
  }
  return results;
}

// One test case per seed, failed when the result has a "broken" key. Texts from the run are
// escaped, since object names and details may hold characters that XML reserves.
void write_junit(const std::string& file, const std::vector<json>& results) {
  std::size_t failures = 0;
  for (const json& r : results) failures += r.contains("broken");
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n  <testsuite name=\"explore\" tests=\"" +
                    std::to_string(results.size()) + "\" failures=\"" + std::to_string(failures) + "\">\n";
  for (const json& r : results) {
    xml += "    <testcase classname=\"explore\" name=\"seed " + std::to_string(r["seed"].get<std::uint64_t>()) + "\"";
    if (!r.contains("broken")) {
      xml += "/>\n";
      continue;
    }
    const json& b = r["broken"];
    const std::string message = "rule " + b["rule"].get<std::string>() + " at " + b["object"].get<std::string>() +
                                ": " + b["detail"].get<std::string>();
    // The body of a failure is the scenario's path when the run was shrunk; a crash or a hang has
    // none and repeats the message.
    xml += ">\n      <failure message=\"" + scenario::xml_escape(message) + "\">" +
           scenario::xml_escape(r.contains("shrunk") ? r["shrunk"]["scenario"].get<std::string>() : message) +
           "</failure>\n    </testcase>\n";
  }
  xml += "  </testsuite>\n</testsuites>\n";
  write_named_file(file, xml);
}

}  // namespace

int explore(const Registry& registry, const ExploreOptions& o, std::ostream& out, std::ostream& err) {
  const auto started = Clock::now();
  Setup setup;
  std::string scene_name;
  // Everything that can be wrong with the options is settled before the first fork, so a mistake
  // gives one usage error and not a failed run for each seed.
  try {
    if (o.seeds == 0 || o.frames == 0) throw std::runtime_error("--seeds and --frames are 1 or more");
    setup.registry = &registry;
    // Loaded once and shared as const; the forked workers get it with the parent's memory and need
    // not load it again.
    setup.build = std::make_shared<const Build>(load_build(registry, o.build));
    // Without a scene option the first scene of the build is played. A negative index stands for
    // an unknown name, and only a given name can lead to it.
    setup.scene = o.scene ? setup.build->index_of(*o.scene) : 0;
    if (setup.scene < 0) throw std::runtime_error("scene " + quoted_text(*o.scene) + " is not in the build");
    scene_name = setup.build->scenes.at(static_cast<std::size_t>(setup.scene)).name;
    if (o.data) setup.files = saved_files(*o.data);
    for (const std::string& r : o.rules)
      if (!find_rule(r)) throw std::runtime_error("no rule named " + quoted_text(r));
    setup.rules = o.rules;
    setup.limits.world_margin = o.world_margin;
    if (const std::string why = scenario::folder_problem(o.out); !why.empty())
      throw std::runtime_error("cannot use " + quoted_text(o.out) + " for the scenarios: " + why);
  } catch (const std::exception& e) {
    err << "glintvale explore: " << escape_controls(e.what()) << "\n";
    return exit_usage;
  }
  std::vector<json> results;
  try {
    results = run_seeds(setup, o, scene_name);
  } catch (const std::exception& e) {
    err << "glintvale explore: " << escape_controls(e.what()) << "\n";
    return exit_usage;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::uint64_t frames = 0;
  double playing = 0;  // seconds of the runs themselves, shrinking apart
  std::map<std::string, int> broken, warned;
  for (const json& r : results) {
    // The defaults cover crashes and hangs, whose results are made by the parent and carry no
    // seconds or warnings.
    frames += r.value("frames", std::uint64_t{0});
    playing += r.value("seconds", 0.0);
    const std::uint64_t seed = r["seed"].get<std::uint64_t>();
    for (const json& w : r.value("warnings", json::array())) {
      ++warned[w["rule"].get<std::string>()];
      out << "seed " << seed << ": warning " << w["rule"].get<std::string>() << " in "
          << quoted_text(w["object"].get<std::string>()) << " at frame " << w["frame"] << ": "
          << escape_controls(w["detail"].get<std::string>()) << "\n";
    }
    if (!r.contains("broken")) continue;
    const json& b = r["broken"];
    ++broken[b["rule"].get<std::string>()];
    out << "seed " << seed << ": rule " << b["rule"].get<std::string>() << " broken at frame " << b["frame"] << " by "
        << quoted_text(b["object"].get<std::string>()) << ": " << escape_controls(b["detail"].get<std::string>());
    // Only a worker that ended normally after breaking a rule sends this key. After a crash or a
    // hang no inputs came back, so there is nothing shrunk to show.
    if (r.contains("shrunk")) {
      const json& s = r["shrunk"];
      out << "\n  shrunk to " << s["inputs"] << " inputs (" << s["steps"] << " steps), broken at frame " << s["frame"]
          << ": " << escape_controls(s["scenario"].get<std::string>());
    } else {
      out << "\n  replay: glintvale explore " << o.build << (o.scene ? " --scene " + *o.scene : "")
          << " --seeds 1 --seed-base " << seed << " --frames " << o.frames;
    }
    out << "\n";
  }
  // Joins the counts by rule name in the map's alphabetical order, as in "a 2, b 1", or gives
  // "none" for an empty map.
  const auto listing = [](const std::map<std::string, int>& m) {
    std::string s;
    for (const auto& [name, n] : m) s += (s.empty() ? "" : ", ") + name + " " + std::to_string(n);
    return s.empty() ? std::string("none") : s;
  };
  // Two rates: the first divides by elapsed time, the second by the runs' summed playing time.
  // Four parallel runs of 1000 frames, 10 s each, give about 400 frames/s overall and 100 a run.
  // Both guard against a zero divisor.
  out << "explore: " << results.size() << " runs, " << frames << " frames in " << std::fixed << std::setprecision(1)
      << seconds << " s (" << std::setprecision(0) << (seconds > 0 ? frames / seconds : 0) << " frames/s; "
      << (playing > 0 ? frames / playing : 0) << " a run, shrinking apart); broken rules: " << listing(broken)
      << "; warnings: " << listing(warned) << "\n";
  // The stream belongs to the caller, so the fixed notation set above is dropped again.
  out.unsetf(std::ios::floatfield);
  if (o.junit) try {
      write_junit(*o.junit, results);
    } catch (const std::exception& e) {
      err << "glintvale explore: cannot write " << quoted_text(*o.junit) << ": " << escape_controls(e.what()) << "\n";
      return exit_usage;
    }
  // Warnings are listed but leave the exit code alone; only broken rules, crashes and hangs
  // included, change it.
  return broken.empty() ? exit_clean : exit_broken;
}

}  // namespace gv::explore
