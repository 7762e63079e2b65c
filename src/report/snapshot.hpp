#pragma once
// One picture of a scene file or of a scenario's run (`glintvale snapshot`).
//
//   Picture p = snapshot(game_registry(), "game/scenes/level1.json", std::nullopt);  // after its first frame
//   Picture q = snapshot(game_registry(), "game/scenarios/first_run.json", 120);     // at frame 120 of the run
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "report/picture.hpp"
#include "report/screen_picture.hpp"

namespace gv {
class Registry;
}

namespace gv::report {

struct SnapshotError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A scene file (an object with "objects") is loaded from the build that lists it, found beside it
// or in the folder above (`build.json`), or named by `build`; it runs `frame` frames (default 1)
// on a fresh data folder, removed afterwards. A scenario (an object with "steps") is played
// quietly on a fresh data folder, up to frame `frame` or to its end (where it stopped, when an
// expectation failed). Throws SnapshotError saying why there is no picture.
Picture snapshot(const Registry& registry, const std::string& file, std::optional<std::uint64_t> frame,
                 const std::optional<std::string>& build = std::nullopt, const PictureOptions& options = {});
// The same moment as the player sees it: the screen at the size asked for.
Picture screen_snapshot(const Registry& registry, const std::string& file, std::optional<std::uint64_t> frame,
                        const std::optional<std::string>& build = std::nullopt, const ScreenOptions& options = {});

// The same moment, drawn by `draw`.
Picture snapshot_with(const Registry& registry, const std::string& file, std::optional<std::uint64_t> frame,
                      const std::optional<std::string>& build, const std::function<Picture(const Game&)>& draw);

// Writes the picture as PNG or SVG by the file's extension (".png", ".svg"), crash-safe.
void write_picture(const Picture& picture, const std::string& path);

}  // namespace gv::report
