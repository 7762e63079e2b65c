// The screen's figures over the sample game's first level at 1280x720: what making the draw list
// costs beside a frame of the level's logic, and what its Cairo PNG costs beside Cairo filling as
// many plain rectangles.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "figures.hpp"
#include "game/registry.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/screen.hpp"
#include "report/screen_picture.hpp"

namespace gv {
namespace {

namespace fs = std::filesystem;

struct Screen {
  std::string dir = (fs::temp_directory_path() / "glintvale-bench-XXXXXX").string();
  std::unique_ptr<Game> game;
  Screen() {
    if (!::mkdtemp(dir.data()))
      throw std::runtime_error("cannot make a folder under " + fs::temp_directory_path().string());
    game = std::make_unique<Game>(game_registry(), load_build(game_registry(), GLINTVALE_GAME_DIR "/build.json"), dir);
    game->load_scene("Level1");
    game->run_frames(60);  // loaded, started and settled
  }
  ~Screen() {
    game.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Screen& level() {
  static Screen s;
  return s;
}

void BM_Level1DrawList(benchmark::State& state) {
  bench::guarded(state, [&] {
    const Game& game = *level().game;
    DrawList list;  // kept from frame to frame, as a renderer keeps it
    for (auto _ : state) {
      draw_list(game, 1280, 720, list);
      benchmark::DoNotOptimize(list);
    }
  });
}

void BM_Level1ScreenPng(benchmark::State& state) {
  bench::guarded(state, [&] {
    const Game& game = *level().game;
    for (auto _ : state) benchmark::DoNotOptimize(report::to_png(report::screen_picture(game)));
  });
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// As many rectangles as the level's draw list has items, each filled with Cairo on a 1280x720
// surface of the same format, written as PNG the same way.
void BM_CairoPlainRectangles(benchmark::State& state) {
  bench::guarded(state, [&] {
    const std::size_t count = draw_list(*level().game, 1280, 720).items.size() + 1;  // and the background
    for (auto _ : state) {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 720);
      cairo_t* cr = cairo_create(surface);
      for (std::size_t i = 0; i < count; ++i) {
        cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 1);
        cairo_rectangle(cr, static_cast<double>(i % 40) * 32, static_cast<double>(i / 40 % 22) * 32, 64, 48);
        cairo_fill(cr);
      }
      std::string png;
      cairo_surface_write_to_png_stream(surface, append, &png);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      benchmark::DoNotOptimize(png);
    }
  });
}

BENCHMARK(BM_Level1DrawList);
BENCHMARK(BM_Level1ScreenPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPlainRectangles)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  // The draw list of level 1 at 1280x720 / a frame of level 1's logic; goal <= 2.
  bench::ratio_figure("draw_list_ratio", "BM_Level1DrawList", "BM_Level1Frame");
  // The Cairo PNG of that frame / Cairo filling as many plain rectangles at that size and writing
  // the PNG; goal <= 3.
  bench::ratio_figure("png_picture_ratio", "BM_Level1ScreenPng", "BM_CairoPlainRectangles");
  return true;
}();

}  // namespace
}  // namespace gv
