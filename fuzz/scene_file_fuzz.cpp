// Scene files are written by hand and edited by people: whatever the bytes, reading one must end
// in a scene or a clear SceneFileError, the same whether read from the text or from its document,
// and a scene that reads must load, run its frames with a press of every button, and give its
// state dump, without a crash or undefined behaviour.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/registry.hpp"
#include "platform/engine/errors.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/parts.hpp"
#include "scenario/state.hpp"

namespace {

// One folder for the run, removed when the fuzzer exits.
struct FuzzFolder {
  std::string path =
      (std::filesystem::temp_directory_path() / ("glintvale-scene-fuzz-" + std::to_string(::getpid()))).string();
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// Enough for start-ups, presses, the sequences they begin and the waits of a second or so.
constexpr int kFrames = 90;

const std::string& data_folder() {
  static const FuzzFolder folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Read straight from the text and through the document: the same scene or the same error.
  std::string error[2];
  gv::SceneData scene[2];
  for (int way = 0; way < 2; ++way) {
    try {
      scene[way] = way ? gv::read_scene_text(gv::game_registry(), text, "input")
                       : gv::parse_scene(gv::game_registry(), gv::parse_json_text(text, "input"), "input");
    } catch (const gv::JsonFileError& e) {
      error[way] = std::string("not JSON: ") + e.what();
    } catch (const gv::SceneFileError& e) {
      error[way] = std::string("bad scene: ") + e.what();
    }
  }
  if (error[0] != error[1] || !(scene[0] == scene[1])) std::abort();
  if (!error[0].empty()) return 0;
  gv::Build build;
  build.scenes.push_back(std::move(scene[0]));
  // A fresh data folder for every input, so one input's saves never change what the next reads.
  std::filesystem::remove_all(data_folder());
  std::filesystem::create_directories(data_folder());
  gv::Game game(gv::game_registry(), std::move(build), data_folder());
  game.load_scene(0);
  for (int frame = 0; frame < kFrames; ++frame) {
    // Press every button once, in the second frame, as a player might.
    if (frame == 1)
      for (gv::GameObject* o : game.objects())
        if (o->get_component<gv::Button>()) game.queue_press(*o);
    game.step();
  }
  // The dump reads every field and every world position; it must be JSON that prints.
  const std::string dump = gv::scenario::game_state(game).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  if (dump.empty()) std::abort();
  return 0;
}
