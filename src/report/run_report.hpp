#pragma once
// The HTML report of a scenario run (`glintvale run SCENARIO --report DIR`): a recorder that
// watches the run, and the page it writes, self-contained (no network, no script): the steps with
// their results, a timeline of frames with the scene changes and the expectations, the log lines
// at their frames, a plot over frames of the watched values (the running coin sum, and the
// scenario's `watch` list), and the scene picture at each expectation, the failing one opened.
//
//   RunRecorder recorder("out/index.html");
//   scenario::Options o;  o.scenario = "first_run.json";  o.observer = &recorder;
//   int code = scenario::run(game_registry(), o, std::cout, std::cerr);
//   if (!recorder.error().empty()) ...   // the page could not be written
//
// With many scenarios, each run writes its own page and write_index() lists them all.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/filmstrip.hpp"
#include "scenario/observer.hpp"
#include "scenario/scenario.hpp"

namespace gv::report {

struct StepRecord {
  scenario::StepInfo info;
  bool ran = false;
  scenario::Outcome outcome = scenario::Outcome::passed;
  std::uint64_t first_frame = 0, last_frame = 0;  // the frame before the step, and after it
  std::string scene;                              // the scene when it ended
  std::string report;                             // what failed
  std::string picture;                            // SVG, for expectations
  std::size_t objects_left_out = 0;               // of the picture
  std::string reached;                            // taps: what the touch reached, in words
};

struct LogRecord {
  std::uint64_t frame = 0;
  bool error = false;
  std::string text;
};

// A watched value's changes: each frame where it took a new value, and that value as shown.
struct SeriesPoint {
  std::uint64_t frame = 0;
  std::string text;              // as the game holds it ("220", "abc", "null" when absent)
  std::optional<double> number;  // when it reads as one
};

struct Series {
  std::string title;
  std::vector<SeriesPoint> points;
  std::size_t dropped = 0;  // changes past the limit, not kept
};

// What a run's page keeps at most, so that its size and the recorder's memory stay bounded
// whatever the scene's size or the run's length; the page says how much more there was.
struct ReportLimits {
  std::size_t log_lines = 10'000;
  std::size_t log_line_bytes = 1'000;  // a longer line is cut
  std::size_t series = 20;             // the running coin sum and the first 19 watched values
  std::size_t points = 2'000;          // changes of each value
  std::size_t pictures = 200;          // of passing expectations; as many again of failing ones
  std::size_t objects_drawn = 500;     // per picture
};

struct SceneChange {
  std::uint64_t frame = 0;
  std::string scene;
};

// What a finished run leaves for the index page.
struct RunSummary {
  std::string scenario;
  std::string page;  // the report's file
  int code = 0;
  std::size_t steps = 0, failed = 0;
  std::uint64_t frames = 0;
  std::string reason;  // the first failure's report on one line; empty when none
};

class RunRecorder : public scenario::Observer {
 public:
  explicit RunRecorder(std::string page, ReportLimits limits = {}) : limits_(limits) {
    summary_.page = std::move(page);
  }

  void begin(Game& game, const std::string& scenario, const std::vector<scenario::StepInfo>& steps,
             const std::vector<scenario::Watch>& watch) override;
  void log(const LogEntry& entry) override;
  void frame(Game& game) override;
  void step_done(Game& game, std::size_t number, scenario::Outcome outcome, const std::string& report) override;
  // Writes the page (crash-safe); a failure to write is kept in error().
  void end(Game& game, int code) override;

  const RunSummary& summary() const { return summary_; }
  const std::string& error() const { return error_; }
  // Whether end() wrote the page: a run cut short by an unexpected failure never ends.
  bool written() const { return written_; }

  // The page as it stands (end() writes it).
  std::string html() const;

 private:
  void sample(Game& game);
  void note_scene(Game& game);

  RunSummary summary_;
  ReportLimits limits_;
  std::vector<StepRecord> steps_;
  std::vector<scenario::Watch> watch_;
  std::vector<Series> series_;  // the coin sum first, then the watch list
  std::vector<SceneChange> scenes_;
  std::size_t scenes_seen_ = 0;
  std::vector<LogRecord> log_;
  std::size_t log_dropped_ = 0;
  std::size_t pictures_ = 0, failed_pictures_ = 0, pictures_left_out_ = 0;
  std::size_t watch_left_out_ = 0;  // watched values past limits_.series
  std::uint64_t step_start_frame_ = 0;
  Filmstrip film_;
  std::string error_;
  bool written_ = false;
};

// Plays one scenario (scenario::run with these options) with a recorder writing its page.
struct RecordedRun {
  int code = 0;        // the run's exit code
  RunSummary summary;  // scenario empty: it never began (malformed), so no page was written
  std::string error;   // why the page could not be written, or empty
  bool written = false;
};
RecordedRun run_with_report(const Registry& registry, scenario::Options options, const std::string& page,
                            std::ostream& out, std::ostream& err);

// A failure's report on one line: its lines joined by "; ", cut to a length an index row holds.
std::string one_line(const std::string& report);

// What a step acts on, from the step as written: "Coin3 \u2190 Hero", "Director.Probe.Say".
std::string step_target(const json& step);

// The index of a many-scenario run: each scenario, its outcome, the first failure's reason and a
// link to its page.
std::string index_html(const std::vector<RunSummary>& runs);

// "003-first_run.html": the page of the i-th (from 0) scenario of a suite, by its file name
// (its first 100 bytes).
std::string page_name(std::size_t index, const std::string& scenario);

}  // namespace gv::report
