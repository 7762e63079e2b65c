// Steps that run frames on the virtual clock, the clock's settings, and the local clock.
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

StepKind run_seconds(const char* name, Run::Clock clock) {
  return {name, Timing::frames, [clock](StepArgs& a) -> Action {
            const double s = a.number("seconds", 0, false);
            return [clock, s](Run& run) { run.seconds(clock, s); };
          }};
}

// Bounds of the clock settings: far beyond any scene's use, and small enough that the summed
// game time stays a finite number over any run (1e308 s a frame would make it infinite at once).
constexpr double kMaxFrameStep = 3600;  // an hour a frame
constexpr double kMaxTimeScale = 1000;

// A clock setting: one number, handed to the game at once.
StepKind setting(const char* name, const char* key, double min, bool min_allowed, double max,
                 void (*apply)(Game&, double)) {
  return {name, Timing::now, [key, min, min_allowed, max, apply](StepArgs& a) -> Action {
            const double v = a.number(key, min, min_allowed, max);
            return [apply, v](Run& run) { apply(run.game(), v); };
          }};
}

}  // namespace

void add_time_steps(StepTable& t) {
  t.add({"frames", Timing::frames, [](StepArgs& a) -> Action {
           const std::int64_t n = a.integer("count", 1, Run::max_frames_per_step);
           return [n](Run& run) { run.frames(n); };
         }});
  t.add(run_seconds("seconds", Run::Clock::scaled));
  t.add(run_seconds("real_seconds", Run::Clock::real));
  t.add(setting("frame_step", "seconds", 0, false, kMaxFrameStep, [](Game& g, double v) { g.set_frame_step(v); }));
  t.add(setting("time_scale", "scale", 0, true, kMaxTimeScale, [](Game& g, double v) { g.set_time_scale(v); }));
  t.add({"local_time", Timing::now, [](StepArgs& a) -> Action {
           const std::string text = a.text("time");
           const bool advancing = a.optional_boolean("advancing").value_or(true);
           LocalTime time;
           try {
             time = LocalTime::parse(text);
           } catch (const GameError& e) {
             a.fail(std::string("\"time\": ") + e.what());
           }
           return [time, advancing](Run& run) { run.game().clock().set(time, advancing); };
         }});
  t.add({"async_frames", Timing::now, [](StepArgs& a) -> Action {
           const auto n = static_cast<int>(a.integer("count", 1, 1'000'000));
           return [n](Run& run) { run.game().set_async_frames(n); };
         }});
}

}  // namespace gv::scenario
