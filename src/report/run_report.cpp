// What the recorder keeps of a run, frame by frame and step by step.
#include "report/run_report.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "collectibles/coins.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/registry.hpp"
#include "report/picture.hpp"
#include "report/screen_picture.hpp"
#include "platform/engine/screen.hpp"
#include "scenario/steps.hpp"
#include "scenario/steps.hpp"

namespace gv::report {

namespace {

// The value's text, and its number when it reads as one.
SeriesPoint value_point(std::uint64_t frame, const json& v) {
  SeriesPoint p{frame, v.is_string() ? v.get<std::string>() : scenario::show(v), std::nullopt};
  if (v.is_number()) {
    p.number = v.get<double>();
  } else if (v.is_boolean()) {
    p.number = v.get<bool>() ? 1 : 0;
  } else if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty() && std::isfinite(d)) p.number = d;
  }
  p.text = printable(p.text, 80);
  return p;
}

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
  watch_ = watch;
  auto add_series = [&](std::string title) {
    Series series;
    series.title = std::move(title);
    series_.push_back(std::move(series));
  };
  add_series("running coin sum");
  for (const scenario::Watch& w : watch_) add_series(w.title());
}

void RunRecorder::log(const LogEntry& e) {
  if (log_.size() >= max_log_lines) {
    ++log_dropped_;
    return;
  }
  log_.push_back({e.frame, e.level == LogLevel::error, e.text});
}

void RunRecorder::note_scene(Game& game) {
  const auto& entered = game.scenes_entered();
  for (; scenes_seen_ < entered.size(); ++scenes_seen_) scenes_.push_back({game.frame_count(), entered[scenes_seen_]});
}

void RunRecorder::sample(Game& game) {
  for (std::size_t i = 0; i < series_.size(); ++i) {
    const json v = i == 0 ? json(coinsaddition::cointsum(game)) : watched_value(game, watch_[i - 1]);
    SeriesPoint p = value_point(game.frame_count(), v);
    Series& s = series_[i];
    if (!s.points.empty() && s.points.back().text == p.text) continue;
    if (s.points.size() >= max_points) {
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
  return "the tap at [" + scenario::number_text(at.x) + ", " + scenario::number_text(at.y) + "] reached " + received(*hit) +
         (hit->pressed ? " and pressed \"" + hit->handler->name() + "\"" : "");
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
  // A tap's press lands in the next frame: what it reached is what the point reaches now.
  if (s.info.kind == "tap" && outcome == scenario::Outcome::passed) s.reached = tap_reached(game, s.info.source);
  // The failing one always has its picture; passing ones up to the limit.
  if (s.info.expects && (pictures_ < max_pictures || outcome != scenario::Outcome::passed)) {
    const json& step = s.info.source;
    const bool named = step.is_object() && step.contains("object") && step["object"].is_string();
    s.picture = to_svg(outlined_picture(game, named ? step["object"].get<std::string>() : std::string(), {.width = 640, .height = 360}));
    ++pictures_;
  }
}

void RunRecorder::end(Game& game, int code) {
  summary_.code = code;
  summary_.frames = game.frame_count();
  try {
    if (const auto folder = std::filesystem::path(summary_.page).parent_path(); !folder.empty())
      std::filesystem::create_directories(folder);
    write_named_file(summary_.page, html());
  } catch (const std::exception& e) {
    error_ = "cannot write the report \"" + summary_.page + "\": " + e.what();
  }
  // What the page shows is written; the index needs only the summary.
  steps_.clear();
  series_.clear();
  log_.clear();
  scenes_.clear();
}

RecordedRun run_with_report(const Registry& registry, scenario::Options options, const std::string& page, std::ostream& out,
                            std::ostream& err) {
  RunRecorder recorder(page);
  options.observer = &recorder;
  RecordedRun r;
  r.code = scenario::run(registry, options, out, err);
  r.summary = recorder.summary();
  r.error = recorder.error();
  return r;
}

std::string page_name(std::size_t index, const std::string& scenario) {
  char number[16];
  std::snprintf(number, sizeof number, "%03zu-", index + 1);
  std::string stem = std::filesystem::path(scenario).stem().string();
  for (char& c : stem)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return number + stem + ".html";
}

}  // namespace gv::report
