// The game itself: its services, the hand-off queue and the failure report.
#include "platform/engine/game.hpp"

#include <atomic>

#include "platform/engine/internal/scene_data.hpp"

namespace gv {

Game::Game(const Registry& registry, Build build, std::string data_path)
    : Game(registry, std::make_shared<const Build>(std::move(build)), std::move(data_path)) {}

Game::Game(const Registry& registry, std::shared_ptr<const Build> build, std::string data_path)
    : registry_(registry), build_(std::move(build)), assets_(build_->assets), data_(std::move(data_path)) {}

Game::~Game() {
  // Services go first, while the queue they post to and the objects they hold are whole.
  services_.close();
  // Then sequences: their frames belong to components.
  scheduler_.clear();
  objects_.clear();
}

void Game::post(std::function<void(Game&)> work) {
  std::lock_guard lock(posted_mutex_);
  posted_.push_back(std::move(work));
  any_posted_.store(true, std::memory_order_release);
}

std::size_t Services::next_index() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::size_t Game::next_statics_slot() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void Game::report(const Component& c, const char* what, const std::exception& e) {
  log_.error(c.type_name() + " on " + quoted_name(c.object().name()) + ", " + what + ": " + e.what());
}

void Game::run_frames(int n) {
  for (int i = 0; i < n; ++i) step();
}

}  // namespace gv
