// The report's page: plain HTML with inline SVG and a style sheet of its own, nothing fetched.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "report/picture.hpp"
#include "report/run_report.hpp"
#include "report/text.hpp"
#include "scenario/scenario.hpp"
#include "scenario/steps.hpp"

namespace gv::report {

namespace {

using scenario::Outcome;

// The class names here are those written by outcome_class, verdict_class and the page builders
// below; a name changed on one side only loses its styling.
constexpr const char* style = R"(
body{font-family:"DejaVu Sans",sans-serif;margin:1.5em;color:#222;background:#fff}
h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.6em}
.verdict{padding:.1em .5em;border-radius:.3em;color:#fff}.verdict.passed{background:#3c7a2e}
.verdict.failed{background:#b3261e}.verdict.error{background:#8a5a00}
details.step{border:1px solid #ddd;border-radius:.3em;margin:.3em 0;padding:.2em .6em}
details.step.failed,details.step.error{border-color:#b3261e;background:#fff4f2}
details.step.not-run{color:#999}summary{cursor:pointer}
.result{font-weight:bold}.passed .result{color:#3c7a2e}.failed .result,.error .result{color:#b3261e}
pre{background:#f4f4f4;padding:.5em;overflow-x:auto;white-space:pre-wrap}
table.log{border-collapse:collapse;font-size:.9em}table.log td{padding:0 .6em;vertical-align:top}
table.log td.frame{text-align:right;color:#666}tr.error td{color:#b3261e}
svg.scene-picture{border:1px solid #ccc;max-width:100%;height:auto}
.filmstrip{display:flex;flex-wrap:wrap;gap:4px}.filmstrip figure{margin:0;font-size:11px;text-align:center}
.legend{font-size:.9em;color:#555}
section.first-failure{border:2px solid #b3261e;border-radius:.3em;background:#fff4f2;padding:.2em .8em;margin:.6em 0}
section.first-failure h2{margin-top:.4em}section.first-failure svg.scene-picture{max-height:360px;width:auto}
td.reason{color:#b3261e;font-size:.9em}.target{font-family:monospace}
)";

// Rounds to two decimals. Adding 0.0 turns a negative zero into plain zero: -0.001 rounds to -0.0,
// which would otherwise keep its sign.
std::string num(double v) { return scenario::number_text(std::round(v * 100) / 100 + 0.0); }
// Cuts first and escapes afterwards, so that the cut cannot fall inside an escape such as
// &amp;amp; and the limit counts characters of the original text.
std::string text(const std::string& s) { return xml_text(printable(s, 4000)); }
// The same, line by line, for preformatted text.
std::string lines(const std::string& s) {
  std::string out;
  for (std::size_t at = 0; at < s.size();) {
    // Splits before calling text(), since printable would replace the line breaks as control
    // characters. A last line without a break ends at the size and gets no break added; the cut at
    // 4000 characters applies to each line by itself.
    const std::size_t end = std::min(s.find('\n', at), s.size());
    out += text(s.substr(at, end - at)) + (end < s.size() ? "\n" : "");
    at = end + 1;
  }
  return out;
}

const char* outcome_class(const StepRecord& s) {
  // Asked first, so the outcome of a step that did not run has no influence on its class.
  if (!s.ran) return "not-run";
  return s.outcome == Outcome::passed ? "passed" : s.outcome == Outcome::failed ? "failed" : "error";
}

const char* verdict_class(int code) {
  // Any code other than the two named ones counts as an error, here and in verdict_text.
  return code == scenario::exit_passed ? "passed" : code == scenario::exit_failed ? "failed" : "error";
}
const char* verdict_text(int code) {
  return code == scenario::exit_passed   ? "passed"
         : code == scenario::exit_failed ? "an expectation failed"
                                         : "stopped: malformed";
}

// Frames on a line 900 pixels wide: the scenes as bands, each expectation as a tick coloured by
// its result, each log line as a short mark below.
constexpr double plot_width = 900, left = 40;

double frame_x(std::uint64_t frame, std::uint64_t last) {
  // Frame 50 of 200 lies at 40 + 0.25 * 900 = 265. With a last frame of 0 everything sits at the
  // left edge, which avoids dividing 0 by 0.
  return left + (last == 0 ? 0 : static_cast<double>(frame) / static_cast<double>(last) * plot_width);
}

std::string timeline_svg(const std::vector<SceneChange>& scenes, const std::vector<StepRecord>& steps,
                         const std::vector<LogRecord>& log, std::uint64_t last) {
  static constexpr const char* band[] = {"#dbe7f5", "#e6f2dc", "#f6e7d2", "#ece0f3"};
  std::string out =
      "<svg class=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\" width=\"980\" height=\"76\" viewBox=\"0 0 980 76\" "
      "font-size=\"11\">\n";
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const double x0 = frame_x(scenes[i].frame, last);
    // A scene's band reaches to the start of the next one, and the last band to the right edge.
    // This relies on the scenes being in frame order.
    const double x1 = i + 1 < scenes.size() ? frame_x(scenes[i + 1].frame, last) : left + plot_width;
    // The band is at least one pixel wide, so a scene left in the frame it was entered still
    // shows. Its label is cut to 24 characters while the hover title has the longer name; the four
    // colours repeat from the fifth scene on.
    out += "<g class=\"scene\" data-scene=\"" + text(scenes[i].scene) + "\" data-frame=\"" +
           std::to_string(scenes[i].frame) + "\"><title>" + text(scenes[i].scene) + " from frame " +
           std::to_string(scenes[i].frame) + "</title><rect x=\"" + num(x0) + "\" y=\"4\" width=\"" +
           num(std::max(1.0, x1 - x0)) + "\" height=\"26\" fill=\"" + band[i % 4] + "\"/><text x=\"" + num(x0 + 3) +
           "\" y=\"21\">" + text(printable(scenes[i].scene, 24)) + "</text></g>\n";
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const StepRecord& s = steps[i];
    if (!s.ran || !s.info.expects) continue;
    // A step that ran over several frames is marked where it ended: one for frames 2 to 5 has its
    // tick at 5.
    const double x = frame_x(s.last_frame, last);
    const bool ok = s.outcome == Outcome::passed;
    // The link target is the id that html() gives the step's details element. Both number the
    // steps from 1 over the same list, counting those that get no tick, so the numbering must stay
    // the same in both places.
    out += "<a href=\"#step-" + std::to_string(i + 1) + "\"><line class=\"tick\" x1=\"" + num(x) +
           "\" y1=\"32\" x2=\"" + num(x) + "\" y2=\"" + (ok ? "44" : "52") + "\" stroke=\"" +
           (ok ? "#3c7a2e" : "#b3261e") + "\" stroke-width=\"" + (ok ? "1" : "3") + "\"><title>step " +
           std::to_string(i + 1) + " (" + text(s.info.kind) + ") at frame " + std::to_string(s.last_frame) +
           "</title></line></a>\n";
  }
  for (const LogRecord& l : log) {
    const double x = frame_x(l.frame, last);
    out += "<line x1=\"" + num(x) + "\" y1=\"56\" x2=\"" + num(x) + "\" y2=\"62\" stroke=\"" +
           (l.error ? "#b3261e" : "#888") + "\"/>";
  }
  out += "\n<text x=\"" + num(left) + "\" y=\"74\">0</text><text x=\"" + num(left + plot_width) +
         "\" y=\"74\" text-anchor=\"end\">" + std::to_string(last) + "</text>\n</svg>\n";
  return out;
}

// One chart per series: a step line through its changes, each change a point (hover: frame and value).
std::string plot_svg(const Series& s, std::uint64_t last) {
  constexpr double height = 110, top = 10, bottom = 90;
  double lo = 0, hi = 0;
  bool any = false;
  for (const SeriesPoint& p : s.points)
    if (p.number) {
      // The first number replaces the starting 0 instead of being compared with it, so a series
      // running from 100 to 110 fills the chart rather than being squeezed into its top by a range
      // from 0.
      lo = any ? std::min(lo, *p.number) : *p.number;
      hi = any ? std::max(hi, *p.number) : *p.number;
      any = true;
    }
  // A series with one constant value gets a range of one: a steady 7 is scaled from 7 to 8 and
  // drawn on the bottom line. A series without numbers gets the axis 0 to 1.
  if (hi == lo) hi = lo + 1;
  // SVG's y grows downwards, so the lowest value lies at 90 and the highest at 10. In a range of 0
  // to 4, the value 1 lies at 90 - 0.25 * 80 = 70.
  auto y = [&](double v) { return bottom - (v - lo) / (hi - lo) * (bottom - top); };
  std::string out = "<svg class=\"plot\" data-series=\"" + text(s.title) +
                    "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"980\" "
                    "height=\"" +
                    num(height) + "\" viewBox=\"0 0 980 " + num(height) + "\" font-size=\"11\">\n";
  out += "<line x1=\"" + num(left) + "\" y1=\"" + num(bottom) + "\" x2=\"" + num(left + plot_width) + "\" y2=\"" +
         num(bottom) + "\" stroke=\"#aaa\"/><text x=\"" + num(left - 4) + "\" y=\"" + num(bottom) +
         "\" text-anchor=\"end\">" + num(lo) + "</text><text x=\"" + num(left - 4) + "\" y=\"" + num(top + 4) +
         "\" text-anchor=\"end\">" + num(hi) + "</text>\n";
  // `open` tells whether a line is being drawn at this point. The first number moves to its place
  // with M; each further one runs level to its frame with H and then jumps with V, so a value is
  // shown as held until the frame in which it changed.
  std::string d;
  bool open = false;
  for (const SeriesPoint& p : s.points) {
    const double x = frame_x(p.frame, last);
    if (!p.number) {
      // A value that is not a number ends the line at its frame. The next number begins a new
      // piece with M, which leaves a gap in between.
      if (open) d += " H" + num(x);
      open = false;
      continue;
    }
    d += open ? " H" + num(x) + " V" + num(y(*p.number)) : " M" + num(x) + " " + num(y(*p.number));
    open = true;
  }
  // The last value still holds at the end of the run, so its line is carried to the right edge.
  if (open) d += " H" + num(left + plot_width);
  // Every piece begins with a space, and the first one is dropped here. A series without numbers
  // has no path, only its points.
  if (!d.empty()) out += "<path d=\"" + d.substr(1) + "\" fill=\"none\" stroke=\"#1f4e9b\" stroke-width=\"1.5\"/>\n";
  for (const SeriesPoint& p : s.points) {
    // Values that are not numbers have no height on the scale; they are put in red just below the
    // base line, at 98, where hovering still shows their text.
    const double x = frame_x(p.frame, last), py = p.number ? y(*p.number) : bottom + 8;
    out += "<circle class=\"point\" data-frame=\"" + std::to_string(p.frame) + "\" data-value=\"" + text(p.text) +
           "\" cx=\"" + num(x) + "\" cy=\"" + num(py) + "\" r=\"3\" fill=\"" + (p.number ? "#1f4e9b" : "#b3261e") +
           "\"><title>frame " + std::to_string(p.frame) + ": " + text(p.text) + "</title></circle>\n";
  }
  return out + "</svg>\n";
}

// The first failing step, at the top of a failed run's page: where it is written, its report, its
// picture and the last log lines up to it, so the page opens on what went wrong.
std::string first_failure_html(const std::vector<StepRecord>& steps, const std::vector<LogRecord>& log) {
  constexpr std::size_t log_lines = 12;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const StepRecord& s = steps[i];
    // Steps that did not run are passed over, whatever their outcome says. The same test picks the
    // step in html() that links up here instead of repeating its picture, so the two must agree.
    if (!s.ran || s.outcome == Outcome::passed) continue;
    std::string out = "<section class=\"first-failure\" id=\"failure\" data-step=\"" + std::to_string(i + 1) +
                      "\">\n<h2>Step " + std::to_string(i + 1) + " " +
                      (s.outcome == Outcome::failed ? "failed" : "could not be carried out") + ": <a href=\"#step-" +
                      std::to_string(i + 1) + "\">" + text(s.info.kind) + " " + text(step_target(s.info.source)) +
                      "</a></h2>\n<p class=\"place\">" + text(s.info.place) + "</p>\n<pre class=\"failure\">" +
                      lines(s.report) + "</pre>\n";
    // The picture goes in as markup, without text(), which would show its tags as words.
    if (!s.picture.empty()) out += "<figure class=\"picture\">\n" + s.picture + "</figure>\n";
    // Walks back from the end past the lines logged after the step's last frame, which needs a log
    // in frame order. `first` ends up as the number of lines kept: with lines at frames 1, 3, 5
    // and 8 and a step ending at 5, it is 3. Lines of that same frame are included, even those
    // written after the step.
    std::size_t first = log.size();
    while (first > 0 && log[first - 1].frame > s.last_frame) --first;
    // Compared before subtracting, as the type is unsigned: 20 lines give 8 to 19, while 5 lines
    // start at 0.
    std::size_t from = first > log_lines ? first - log_lines : 0;
    if (first > from) {
      out += "<h3 class=\"legend\">The last log lines before it</h3>\n<table class=\"log\">\n";
      for (std::size_t k = from; k < first; ++k)
        out += std::string(log[k].error ? "<tr class=\"error\">" : "<tr>") + "<td class=\"frame\">" +
               std::to_string(log[k].frame) + "</td><td>" + (log[k].error ? "error: " : "") + text(log[k].text) +
               "</td></tr>\n";
      out += "</table>\n";
    }
    return out + "</section>\n";
  }
  // With no failing step the result is empty and the page goes straight on to its summary line.
  return {};
}

// "at frame 5", or "frames 2\u20135" for a step that ran frames.
std::string frame_span(const StepRecord& s) {
  if (s.first_frame == s.last_frame) return "at frame " + std::to_string(s.last_frame);
  return "frames " + std::to_string(s.first_frame) + "\u2013" + std::to_string(s.last_frame);
}

}  // namespace

// Builds the page from what the recorder has gathered, without changing it, so it can be called
// repeatedly. Names, reports and log texts pass through text() or lines() before they enter the
// markup; the pictures and the film strip are put in as they are.
std::string RunRecorder::html() const {
  const RunSummary& r = summary_;
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>glintvale run: " +
                    text(r.scenario) + "</title>\n<style>" + style + "</style>\n</head>\n<body>\n";
  out += "<h1>" + text(r.scenario) + " <span class=\"verdict " + verdict_class(r.code) + "\">" + verdict_text(r.code) +
         "</span></h1>\n" + first_failure_html(steps_, log_);
  std::string road;
  for (const SceneChange& c : scenes_) road += (road.empty() ? "" : " \u2192 ") + text(c.scene);
  out += "<p class=\"overview\">" + std::to_string(r.steps) + " steps, " + std::to_string(r.frames) +
         " frames; scenes: " + (road.empty() ? "none" : road) + "</p>\n";

  // The run's frame count is the right end of the axis here and in each plot below, so a frame has
  // the same horizontal place in all of them and they can be compared by eye.
  out +=
      "<h2>Frames</h2>\n<p class=\"legend\">Scenes as bands; expectations as ticks (a failed one long and red, each "
      "a link to its step); log lines as marks below.</p>\n" +
      timeline_svg(scenes_, steps_, log_, r.frames) + film_.html();

  out += "<h2>Watched values</h2>\n";
  // What was dropped for a limit is counted on the page, here and in the sections below, so that a
  // reader does not take a shortened list for a complete one.
  if (watch_left_out_)
    out += "<p class=\"legend left-out\">" + std::to_string(watch_left_out_) +
           " more watched values were left out: a page plots at most " + std::to_string(limits_.series) +
           " values.</p>\n";
  for (const Series& s : series_) {
    out += "<h3 class=\"legend\">" + text(s.title) + " (" + std::to_string(s.points.size()) + " changes" +
           (s.dropped ? ", <span class=\"left-out\">" + std::to_string(s.dropped) + " more not kept</span>"
                      : std::string()) +
           ")</h3>\n" + plot_svg(s, r.frames);
  }

  out += "<h2>Steps</h2>\n";
  if (pictures_left_out_)
    out += "<p class=\"legend left-out\">" + std::to_string(pictures_left_out_) +
           " expectations have no picture: a page holds at most " + std::to_string(limits_.pictures) +
           " pictures of passing expectations and as many of failing ones.</p>\n";
  // Stays true until the loop meets the first step that ran and did not pass. The exchange stands
  // last in its condition, so passing and unrun steps do not use it up.
  bool first_failure = true;
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const StepRecord& s = steps_[i];
    // Steps that went wrong are unfolded from the start; passing and unrun ones show only their
    // summary until clicked.
    const bool open = s.ran && s.outcome != Outcome::passed;
    out += "<details class=\"step " + std::string(outcome_class(s)) + "\" id=\"step-" + std::to_string(i + 1) +
           "\" data-step=\"" + std::to_string(i + 1) + "\"" + (open ? " open" : "") + ">\n<summary>" +
           std::to_string(i + 1) + ". <b>" + text(s.info.kind) + "</b> <span class=\"target\">" +
           text(step_target(s.info.source)) + "</span>" + (s.info.note.empty() ? "" : " \u2014 " + text(s.info.note)) +
           " <span class=\"result\">" +
           (s.ran ? (s.outcome == Outcome::passed   ? "passed"
                     : s.outcome == Outcome::failed ? "failed"
                                                    : "could not be carried out")
                  : "not run") +
           "</span>" +
           (s.ran ? " <span class=\"legend\">" + frame_span(s) + (s.scene.empty() ? "" : ", in " + text(s.scene)) +
                        "</span>"
                  : std::string()) +
           "</summary>\n<p class=\"place legend\">" + text(s.info.place) + "</p>\n<pre class=\"source\">" +
           text(scenario::show(s.info.source)) + "</pre>\n";
    if (!s.report.empty()) out += "<pre class=\"failure\">" + lines(s.report) + "</pre>\n";
    if (!s.reached.empty()) out += "<p class=\"reached\">" + text(s.reached) + "</p>\n";
    // The first failure's picture is at the top of the page already.
    const bool shown_above = s.ran && s.outcome != Outcome::passed && std::exchange(first_failure, false);
    // The first failing step gets a link to the section with the id `failure`, which saves holding
    // a large picture twice. Other steps carry their own, and a step without a picture gets
    // neither.
    if (shown_above && !s.picture.empty())
      out += "<p class=\"legend\"><a href=\"#failure\">Its picture is at the top of the page.</a></p>\n";
    else if (!s.picture.empty())
      out += "<figure class=\"picture\">\n" + s.picture +
             (s.objects_left_out ? "<figcaption class=\"left-out\">" + std::to_string(s.objects_left_out) +
                                       " more objects not drawn: a picture shows at most " +
                                       std::to_string(limits_.objects_drawn) + ".</figcaption>\n"
                                 : std::string()) +
             "</figure>\n";
    out += "</details>\n";
  }

  out += "<h2>Log</h2>\n<table class=\"log\">\n";
  for (const LogRecord& l : log_)
    out += std::string(l.error ? "<tr class=\"error\">" : "<tr>") + "<td class=\"frame\">" + std::to_string(l.frame) +
           "</td><td>" + (l.error ? "error: " : "") + text(l.text) + "</td></tr>\n";
  out += "</table>\n";
  if (log_dropped_)
    out += "<p class=\"legend left-out\">" + std::to_string(log_dropped_) + " more log lines were not kept.</p>\n";
  return out + "</body>\n</html>\n";
}

// Folds a report of several lines into one for places with room for a single line: "a", "  b" and
// an empty line become "a; b".
std::string one_line(const std::string& report) {
  constexpr std::size_t most = 300;
  std::string out;
  for (std::size_t at = 0; at < report.size();) {
    const std::size_t end = std::min(report.find('\n', at), report.size());
    std::string line = report.substr(at, end - at);
    // Takes off the indentation. A line of spaces only finds no other character, is erased whole
    // and then skipped, so it leaves no stray separator.
    line.erase(0, line.find_first_not_of(' '));
    if (!line.empty()) out += (out.empty() ? "" : "; ") + line;
    at = end + 1;
  }
  // Cut only after joining, so the limit holds for the whole text, and by then no line break is
  // left for printable to replace.
  return printable(out, most);
}

// Names what a step is about from the keys it has. An object "Door" with component "Lock" and
// field "open" gives "Door.Lock.open"; a step with only a scene gives just that scene's name, and
// one with none of the keys gives an empty text.
std::string step_target(const json& step) {
  // A key that is missing or holds something other than a string counts as empty. The presence
  // test must come first, before the key is read from the constant step.
  auto text_of = [&](const char* key) {
    return step.contains(key) && step[key].is_string() ? step[key].get<std::string>() : "";
  };
  std::string out = text_of("object");
  for (const char* key : {"component", "field", "query", "routine"})
    if (const std::string part = text_of(key); !part.empty()) out += (out.empty() ? "" : ".") + part;
  // The second object follows an arrow, after the dotted path of the first is complete.
  if (const std::string other = text_of("other"); !other.empty()) out += " \u2190 " + other;
  for (const char* key : {"scene", "file", "unit", "name", "label"})
    if (const std::string part = text_of(key); !part.empty()) out += (out.empty() ? "" : " ") + part;
  return out;
}

std::string index_html(const std::vector<RunSummary>& runs) {
  std::size_t passed = 0;
  // Adds 1 for each passed run. Everything else goes into the heading's failed count, malformed
  // scenarios included, though their rows below say so separately.
  for (const RunSummary& r : runs) passed += r.code == scenario::exit_passed;
  std::string out =
      std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>glintvale run: ") +
      std::to_string(runs.size()) + " scenarios</title>\n<style>" + style + "</style>\n</head>\n<body>\n<h1>" +
      std::to_string(passed) + " passed, " + std::to_string(runs.size() - passed) +
      " failed</h1>\n<table class=\"runs\">\n";
  for (const RunSummary& r : runs) {
    // Only the file name is linked, so the link works while the pages lie in the same directory as
    // the index, wherever that directory is moved. A run without a page is listed by name, with no
    // link.
    const std::string page = std::filesystem::path(r.page).filename().string();
    const std::string name =
        page.empty() ? text(r.scenario) : "<a href=\"" + text(page) + "\">" + text(r.scenario) + "</a>";
    out += "<tr class=\"run " + std::string(verdict_class(r.code)) + "\"><td><span class=\"verdict " +
           verdict_class(r.code) + "\">" + verdict_text(r.code) + "</span></td><td>" + name + "</td><td>" +
           std::to_string(r.steps) + " steps, " + std::to_string(r.frames) + " frames</td><td class=\"reason\">" +
           text(r.reason) + "</td></tr>\n";
  }
  return out + "</table>\n</body>\n</html>\n";
}

}  // namespace gv::report
