/*
 * Plays a scene or scenario file in a fresh data folder up to the wanted frame, then calls a
 * drawing function on the live game. The snapshot functions differ only in that drawing function;
 * take reads the file and chooses the route by its top-level keys. A scene is run directly in a
 * Game, while a scenario goes through scenario::run with a Camera observing it. Errors in the
 * file, the build or the frame asked for are reported as SnapshotError. Saving the result is a
 * separate step, write_picture.
 */
#include "report/snapshot.hpp"

#include <filesystem>
#include <sstream>

#include "platform/engine/data_folder.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/json_file.hpp"
#include "scenario/observer.hpp"
#include "scenario/scenario.hpp"

namespace gv::report {

namespace {

namespace fs = std::filesystem;

int scene_index(const Build& build, const std::string& file) {
  for (std::size_t i = 0; i < build.scenes.size(); ++i) {
    std::error_code ec;
    // Compares the files themselves, not their paths, so "a/../s.json" matches "s.json". With the
    // error code given, a listed scene that is missing on disk counts as no match instead of
    // throwing.
    if (fs::equivalent(build.scenes[i].file, file, ec)) return static_cast<int>(i);
  }
  return -1;
}

using Draw = std::function<Picture(const Game&)>;

Picture scene_picture(const Registry& registry, const std::string& file, std::uint64_t frames,
                      const std::optional<std::string>& build_file, const Draw& draw) {
  std::vector<std::string> candidates;
  // A named build is the only one tried. Otherwise the scene's own folder comes before its parent,
  // and a build that does not list the scene passes the search on.
  if (build_file) {
    candidates.push_back(*build_file);
  } else {
    const fs::path folder = fs::path(file).parent_path();
    for (const fs::path& f : {folder / "build.json", folder / ".." / "build.json"})
      if (std::error_code ec; fs::is_regular_file(f, ec)) candidates.push_back(f.string());
  }
  for (const std::string& candidate : candidates) {
    Build build;
    try {
      build = load_build(registry, candidate);
    } catch (const std::exception& e) {
      // A build that cannot be loaded ends the search, even if the next candidate lists the scene,
      // so its error is not hidden.
      throw SnapshotError(e.what());
    }
    const int index = scene_index(build, file);
    if (index < 0) continue;
    // Declared before the game, so the folder object outlives the game that uses it.
    FreshFolder data("snapshot");
    Game game(registry, std::move(build), data.path());
    game.data().remember_presence(true);  // the folder is this picture's own, as a run's is
    game.load_scene(index);
    // At least one frame is needed for the scene to be entered; take refuses 0 and passes 1 when
    // no frame is given.
    game.run_frames(static_cast<int>(frames));
    return draw(game);
  }
  throw SnapshotError("no build lists the scene \"" + file + "\"" +
                      (build_file ? " (looked in \"" + *build_file + "\")"
                                  : " (looked for build.json beside it and above it; name one with --build)"));
}

// Takes the picture at the frame asked for, or where the run ends.
class Camera : public scenario::Observer {
 public:
  Camera(std::optional<std::uint64_t> frame, Draw draw) : frame_(frame), draw_(std::move(draw)) {}
  void frame(Game& game) override {
    if (frame_ && game.frame_count() == *frame_) {
      picture = draw_(game);
      // Stops the run here, as later frames would not change the picture already taken.
      throw scenario::StopRun{};
    }
  }
  void end(Game& game, int) override {
    last_frame = game.frame_count();
    // The final state is drawn only when no frame was asked for. If the run ends before the frame
    // asked for, picture stays empty and last_frame goes into the error message.
    if (!picture && !frame_) picture = draw_(game);
  }
  std::optional<Picture> picture;
  std::uint64_t last_frame = 0;

 private:
  std::optional<std::uint64_t> frame_;
  Draw draw_;
};

Picture scenario_picture(const Registry& registry, const std::string& file, std::optional<std::uint64_t> frame,
                         const Draw& draw) {
  FreshFolder data("snapshot");
  Camera camera(frame, draw);
  scenario::Options o;
  o.scenario = file;
  o.data = data.path();
  o.quiet = true;
  o.observer = &camera;
  // The run's output is caught here and not shown; of the two, only err is used, as the message
  // for a malformed scenario.
  std::ostringstream out, err;
  const int code = scenario::run(registry, o, out, err);
  // Drops the trailing newlines; if nothing else is there, npos + 1 wraps to 0 and the message is
  // empty. Other exit codes are not looked at, so a failed expectation alone does not refuse the
  // picture.
  if (code == scenario::exit_malformed) throw SnapshotError(err.str().substr(0, err.str().find_last_not_of('\n') + 1));
  if (!camera.picture)
    throw SnapshotError("the run of \"" + file + "\" ended at frame " + std::to_string(camera.last_frame) +
                        ", before frame " + std::to_string(*frame));
  return *camera.picture;
}

Picture take(const Registry& registry, const std::string& file, std::optional<std::uint64_t> frame,
             const std::optional<std::string>& build, const Draw& draw) {
  json doc;
  try {
    doc = read_json_file(file, "scene or scenario file");
  } catch (const std::exception& e) {
    throw SnapshotError(e.what());
  }
  // A scene and a scenario alike: no picture is taken before the first frame has run.
  if (frame && *frame == 0) throw SnapshotError("a scene is entered in its first frame: --frame is 1 or more");
  // The steps are tested first, so a file with both keys is played as a scenario. Its frame is
  // passed on unset when not given, which means the end of the run, whereas a scene defaults to
  // frame 1.
  if (doc.is_object() && doc.contains("steps")) {
    if (build) throw SnapshotError("--build is for a scene file; a scenario names its own build");
    return scenario_picture(registry, file, frame, draw);
  }
  if (doc.is_object() && doc.contains("objects")) {
    return scene_picture(registry, file, frame.value_or(1), build, draw);
  }
  throw SnapshotError("\"" + file + "\" is neither a scene file (with \"objects\") nor a scenario (with \"steps\")");
}

}  // namespace

Picture snapshot(const Registry& registry, const std::string& file, std::optional<std::uint64_t> frame,
                 const std::optional<std::string>& build, const PictureOptions& options) {
  return take(registry, file, frame, build, [options](const Game& g) { return draw_scene(g, options); });
}

Picture snapshot_with(const Registry& registry, const std::string& file, std::optional<std::uint64_t> frame,
                      const std::optional<std::string>& build, const Draw& draw) {
  return take(registry, file, frame, build, draw);
}

Picture screen_snapshot(const Registry& registry, const std::string& file, std::optional<std::uint64_t> frame,
                        const std::optional<std::string>& build, const ScreenOptions& options) {
  return take(registry, file, frame, build, [options](const Game& g) { return screen_picture(g, options); });
}

// The extension is checked before anything is drawn or written, and its case matters: ".PNG" is
// refused. Only a JsonFileError is turned into a SnapshotError; other exceptions pass through
// unchanged.
void write_picture(const Picture& picture, const std::string& path) {
  const std::string ext = fs::path(path).extension().string();
  if (ext != ".png" && ext != ".svg")
    throw SnapshotError("the picture's file name ends in .png or .svg, found \"" + path + "\"");
  try {
    write_named_file(path, ext == ".png" ? to_png(picture) : to_svg(picture));
  } catch (const JsonFileError& e) {
    throw SnapshotError(e.what());
  }
}

}  // namespace gv::report
