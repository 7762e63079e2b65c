// What the recorder keeps of a run, frame by frame and step by step.
#include "report/run_report.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "platform/engine/json_file.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/screen.hpp"
#include "report/picture.hpp"
#include "report/screen_picture.hpp"
#include "scenario/steps.hpp"
#include "scenario/summary.hpp"

namespace gv::report {

namespace {

// The value's text, and its number when it reads as one.
SeriesPoint value_point(std::uint64_t frame, const json& v) {
  // A string keeps its own characters here, while other kinds go through show(). The number starts
  // absent, so null, arrays and objects stay text only.
  SeriesPoint p{frame, v.is_string() ? v.get<std::string>() : scenario::show(v), std::nullopt};
  if (v.is_number()) {
    p.number = v.get<double>();
  } else if (v.is_boolean()) {
    p.number = v.get<bool>() ? 1 : 0;
  } else if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The whole string has to be the number: "220" gets one, "12abc" and " 5" do not, since
    // from_chars stops early or fails on them. It also accepts "inf" and "nan", which isfinite()
    // keeps out of the plot.
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty() && std::isfinite(d)) p.number = d;
  }
  // Done after the number is read, so parsing sees the full string. sample() compares this
  // reworked text, so two values that print alike count as no change.
  p.text = printable(p.text, 80);
  return p;
}

// Gives JSON null when the object, label, component or field is absent, so watching something that
// does not exist yet plots "null" instead of stopping the run. A watch without a component reads
// the object's Label text.
json watched_value(Game& game, const scenario::Watch& w) {
  GameObject* o = game.find(w.object);
  if (!o) return nullptr;
  if (w.component.empty()) {
    const auto* label = o->get_component<Label>();
    return label ? json(label->text) : json();
  }
  const Component* c = o->component_named(w.component);
  if (!c) return nullptr;
  for (const FieldDesc& f : c->type().fields)
    if (f.name == w.field) return f.write(*c);
  return nullptr;
}

}  // namespace

void RunRecorder::begin(Game&, const std::string& scenario, const std::vector<scenario::StepInfo>& steps,
                        const std::vector<scenario::Watch>& watch) {
  summary_.scenario = scenario;
  summary_.steps = steps.size();
  for (const scenario::StepInfo& s : steps) {
    StepRecord r;
    r.info = s;
    steps_.push_back(std::move(r));
  }
  const std::size_t watched = std::min(watch.size(), limits_.series > 0 ? limits_.series - 1 : 0);
  watch_.assign(watch.begin(), watch.begin() + static_cast<std::ptrdiff_t>(watched));
  watch_left_out_ = watch.size() - watched;
  auto add_series = [&](std::string title) {
    Series series;
    series.title = std::move(title);
    series_.push_back(std::move(series));
  };
  add_series("running coin sum");
  for (const scenario::Watch& w : watch_) add_series(w.title());
}

void RunRecorder::log(const LogEntry& e) {
  if (log_.size() >= limits_.log_lines) {
    ++log_dropped_;
    return;
  }
  log_.push_back({e.frame, e.level == LogLevel::error,
                  e.text.size() > limits_.log_line_bytes ? printable(e.text, limits_.log_line_bytes) : e.text});
}

void RunRecorder::note_scene(Game& game) {
  const auto& entered = game.scenes_entered();
  // scenes_seen_ marks how far the game's list has been read, so a scene is recorded once. If two
  // were entered since the last call, both get the current frame.
  for (; scenes_seen_ < entered.size(); ++scenes_seen_) scenes_.push_back({game.frame_count(), entered[scenes_seen_]});
}

void RunRecorder::sample(Game& game) {
  for (std::size_t i = 0; i < series_.size(); ++i) {
    const json v = i == 0 ? scenario::ask_class(game, "coinsaddition.cointsum") : watched_value(game, watch_[i - 1]);
    SeriesPoint p = value_point(game.frame_count(), v);
    Series& s = series_[i];
    if (!s.points.empty() && s.points.back().text == p.text) continue;
    if (s.points.size() >= limits_.points) {
      ++s.dropped;
      continue;
    }
    s.points.push_back(std::move(p));
  }
}

void RunRecorder::frame(Game& game) {
  note_scene(game);
  sample(game);
  film_.frame(game);
}

namespace {
std::string tap_reached(const Game& game, const json& step) {
  Vec2 at;
  std::optional<Hit> hit;
  if (step.contains("at")) {
    at = {step["at"][0].get<float>(), step["at"][1].get<float>()};
    hit = hit_at(game, at.x, at.y);
  } else if (const GameObject* o = game.find(step.value("object", ""))) {
    hit = hit_at_centre(game, *o, at);
  }
  if (!hit) return {};
  return "the tap at [" + scenario::number_text(at.x) + ", " + scenario::number_text(at.y) + "] reached " +
         received(*hit) + (hit->pressed ? " and pressed \"" + hit->handler->name() + "\"" : "");
}

// Keeps at most `most` objects' marks of a picture, the outline of `outlined` (drawn last) among
// them, so that a page of a large scene stays a readable size; says how many it left out.
std::size_t keep_objects(Picture& p, std::size_t most, const std::string& outlined) {
  if (p.objects.size() <= most) return 0;
  const std::size_t left_out = p.objects.size() - most;
  const bool keep_last = most > 0 && !outlined.empty() && p.objects.back().name == outlined;
  if (keep_last) std::swap(p.objects[most - 1], p.objects.back());
  p.objects.resize(most);
  return left_out;
}
}  // namespace

void RunRecorder::step_done(Game& game, std::size_t number, scenario::Outcome outcome, const std::string& report) {
  // Steps that change the game at once (a label set, a call delivered now) show in the plot too.
  if (game.frame_count() > 0) sample(game);
  StepRecord& s = steps_.at(number - 1);
  s.ran = true;
  s.outcome = outcome;
  s.first_frame = step_start_frame_;
  s.last_frame = game.frame_count();
  step_start_frame_ = s.last_frame;
  s.scene = game.scene_name();
  s.report = report;
  summary_.failed += outcome != scenario::Outcome::passed;
  if (outcome != scenario::Outcome::passed && summary_.reason.empty()) summary_.reason = one_line(report);
  // A tap's press lands in the next frame: what it reached is what the point reaches now.
  if (s.info.kind == "tap" && outcome == scenario::Outcome::passed) s.reached = tap_reached(game, s.info.source);
  // Passing and failing expectations have their pictures up to the limit each, so the failing
  // one has its own however many passed before it.
  if (s.info.expects) {
    std::size_t& taken = outcome == scenario::Outcome::passed ? pictures_ : failed_pictures_;
    if (taken < limits_.pictures) {
      const json& step = s.info.source;
      const bool named = step.is_object() && step.contains("object") && step["object"].is_string();
      const std::string object = named ? step["object"].get<std::string>() : std::string();
      Picture picture = outlined_picture(game, object, {.width = 640, .height = 360});
      s.objects_left_out = keep_objects(picture, limits_.objects_drawn, object);
      s.picture = to_svg(picture);
      ++taken;
    } else {
      ++pictures_left_out_;
    }
  }
}

void RunRecorder::end(Game& game, int code) {
  summary_.code = code;
  summary_.frames = game.frame_count();
  try {
    if (const auto folder = std::filesystem::path(summary_.page).parent_path(); !folder.empty())
      std::filesystem::create_directories(folder);
    write_named_file(summary_.page, html());
    written_ = true;
  } catch (const std::exception& e) {
    error_ = "cannot write the report \"" + summary_.page + "\": " + e.what();
  }
  // What the page shows is written; the index needs only the summary.
  steps_.clear();
  series_.clear();
  log_.clear();
  scenes_.clear();
}

RecordedRun run_with_report(const Registry& registry, scenario::Options options, const std::string& page,
                            std::ostream& out, std::ostream& err) {
  RunRecorder recorder(page);
  options.observer = &recorder;
  RecordedRun r;
  r.code = scenario::run(registry, options, out, err);
  r.summary = recorder.summary();
  r.error = recorder.error();
  r.written = recorder.written();
  return r;
}

std::string page_name(std::size_t index, const std::string& scenario) {
  char number[16];
  std::snprintf(number, sizeof number, "%03zu-", index + 1);
  // Cut well below the 255 bytes a file name may have; the number keeps the names apart.
  constexpr std::size_t kStemBytes = 100;
  std::string stem = std::filesystem::path(scenario).stem().string().substr(0, kStemBytes);
  for (char& c : stem)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return number + stem + ".html";
}

}  // namespace gv::report
