#pragma once
// A running game over scenes written inline as JSON, with a fresh data folder of its own.
//
//   TestGame g({R"({"name": "Level1", "objects": [...]})"});
//   g.start("Level1");            // loads it and runs the first frame
//   g.trigger("Coin", "Hero");    // "Hero" enters the trigger of "Coin", delivered next frame
//   g.frames(1);
//   EXPECT_EQ(g.label("CoinText"), "10");
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/registry.hpp"
#include "platform/engine/data_folder.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/registry.hpp"

namespace gv::testing {

// A fresh folder of the test's own, removed with what it holds when the test ends.
class TempFolder : public FreshFolder {
 public:
  TempFolder() : FreshFolder("test") {}
};

// The names of the files in a folder, each with a leading "/" as the game writes them.
std::set<std::string> files_in(const std::string& folder);
// Deletes every file of a folder.
void clear_folder(const std::string& folder);

Build build_of(const std::vector<std::string>& scene_documents, const Registry& registry = game_registry());
// The message of the SceneFileError that loading the build file raises, or "loaded".
std::string build_error(const Registry& registry, const std::string& build_file);

class TestGame {
 public:
  explicit TestGame(const std::vector<std::string>& scene_documents, const Registry& registry = game_registry());

  Game& game() { return game_; }
  Log& log() { return game_.log(); }
  DataFolder& data() { return game_.data(); }
  const std::string& folder() const { return folder_.path(); }

  // Loads a scene and runs its first frame.
  void start(const std::string& scene);
  void frames(int n = 1) { game_.run_frames(n); }
  // Runs frames until `seconds` of real time have passed (frame step 1/60 by default).
  void seconds(double seconds);

  GameObject& object(const std::string& name);
  template <class T>
  T& component(const std::string& object_name) {
    T* c = object(object_name).get_component<T>();
    if (!c) throw std::runtime_error("'" + object_name + "' has no such component");
    return *c;
  }
  // Queues for the next frame and runs it.
  void trigger(const std::string& receiver, const std::string& other);
  void call(const std::string& object_name, const std::string& component, const std::string& routine,
            json args = json::array());
  void press(const std::string& button_object);

  std::string label(const std::string& object_name) { return component<Label>(object_name).text; }
  void set_label(const std::string& object_name, std::string text) {
    component<Label>(object_name).text = std::move(text);
  }
  bool active(const std::string& object_name) { return object(object_name).active_in_hierarchy(); }

  // The texts of the log entries written since the last call (errors prefixed "error: ").
  std::vector<std::string> new_lines();
  std::vector<std::string> lines() const;

  // Writes raw bytes into the data folder (name appended unchanged, e.g. "/Level1.fun").
  void put_file(const std::string& name, const std::string& bytes);
  std::string file(const std::string& name);
  bool has_file(const std::string& name);

 private:
  TempFolder folder_;
  Game game_;
  std::uint64_t seen_ = 0;
};

}  // namespace gv::testing
