/*
 * Drives a game frame by frame for tests and reads back what it logged and stored. Scene texts are
 * parsed into a Build in memory, and the game runs on it with a temporary folder for its data.
 * Each simulated action finds its target by name, queues one event and steps one frame; a name
 * that is not found throws before anything is queued.
 */
#include "support/test_game.hpp"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>

#include "platform/engine/internal/scene_data.hpp"

namespace gv::testing {

namespace fs = std::filesystem;

std::set<std::string> files_in(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert("/" + e.path().filename().string());
  return out;
}

void clear_folder(const std::string& folder) {
  // Subfolders go with their contents, while the folder itself stays.
  for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
}

Build build_of(const std::vector<std::string>& scene_documents, const Registry& registry) {
  Build build;
  build.name = "test";
  for (std::size_t i = 0; i < scene_documents.size(); ++i)
    build.scenes.push_back(parse_scene(registry, json::parse(scene_documents[i]), "scene" + std::to_string(i)));
  return build;
}

std::string build_error(const Registry& registry, const std::string& build_file) {
  try {
    load_build(registry, build_file);
  } catch (const SceneFileError& e) {
    // Only SceneFileError becomes text; other exceptions reach the caller.
    return e.what();
  }
  return "loaded";
}

// The game takes the folder's path, so folder_ must stay declared before game_: members are built
// in declaration order and destroyed in reverse.
TestGame::TestGame(const std::vector<std::string>& scene_documents, const Registry& registry)
    : game_(registry, build_of(scene_documents, registry), folder_.path()) {}

void TestGame::start(const std::string& scene) {
  game_.load_scene(scene);
  game_.step();
}

void TestGame::seconds(double s) {
  // Part of a frame counts as a whole one: 0.25 s at 0.1 s frames runs three. The 1e-9 keeps a
  // clock that rounding left just short of the end from costing an extra frame.
  const double until = game_.real_time() + s;
  while (game_.real_time() + 1e-9 < until) game_.step();
}

GameObject& TestGame::object(const std::string& name) {
  GameObject* o = game_.find(name);
  if (!o) throw std::runtime_error("no object named '" + name + "'");
  return *o;
}

void TestGame::trigger(const std::string& receiver, const std::string& other) {
  game_.queue_contact(Game::ContactKind::trigger_enter, object(receiver), object(other));
  game_.step();
}

void TestGame::call(const std::string& object_name, const std::string& component, const std::string& routine,
                    json args) {
  Component* c = object(object_name).component_named(component);
  if (!c) throw std::runtime_error("'" + object_name + "' has no " + component);
  const RoutineDesc* r = c->type().routine(routine);
  if (!r) throw std::runtime_error(component + " has no routine " + routine);
  game_.queue_call(*c, *r, std::move(args));
  game_.step();
}

void TestGame::press(const std::string& button_object) {
  game_.queue_press(object(button_object));
  game_.step();
}

std::vector<std::string> TestGame::lines() const {
  std::vector<std::string> out;
  for (const LogEntry& e : const_cast<Game&>(game_).log().entries())
    out.push_back(e.level == LogLevel::error ? "error: " + e.text : e.text);
  return out;
}

std::vector<std::string> TestGame::new_lines() {
  std::vector<std::string> out;
  for (const LogEntry& e : game_.log().since(seen_))
    out.push_back(e.level == LogLevel::error ? "error: " + e.text : e.text);
  // Moves the mark past all entries so far; lines() leaves it alone. It starts at 0, so the first
  // call also returns what loading logged.
  seen_ = game_.log().written();
  return out;
}

void TestGame::put_file(const std::string& name, const std::string& bytes) {
  // Binary mode keeps line endings as given.
  std::ofstream(folder_.path() + name, std::ios::binary) << bytes;
}

std::string TestGame::file(const std::string& name) { return game_.data().read(folder_.path() + name); }
bool TestGame::has_file(const std::string& name) { return fs::exists(folder_.path() + name); }

}  // namespace gv::testing
