/*
 * Runs scenarios inside the test process and hands back the exit code with whatever was written to
 * the two output streams. A test usually writes a scenario file, passes its path to the free play
 * function and compares the result. That path uses a registry made of engine parts, two groups of
 * game classes and the two components defined here, while the GameSteps fixture runs on the whole
 * game's registry. A data folder that a run picked for itself is deleted at teardown only if the
 * test asked for it through fresh_folder.
 */
#include "scenario_fixture.hpp"

#include <fstream>
#include <regex>
#include <sstream>

#include "game/registry.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/sequence.hpp"
#include "storage/format/record_format.hpp"
#include "storage/save_system.hpp"

namespace gv::scenario_test {

namespace fs = std::filesystem;

const std::string kData = GLINTVALE_SCENARIO_DATA;

namespace {

// Reports what reaches it in the log, and offers routines for the scenario to call.
class Probe : public Component {
 public:
  std::string id;
  std::string counter;  // a label object that every frame sets to the frame number

  void on_trigger_enter_2d(const Collider2D& o) override { say("enter " + o.tag()); }
  void on_trigger_exit_2d(const Collider2D& o) override { say("exit " + o.tag()); }
  void on_collision_enter_2d(const Collider2D& o) override { say("hit " + o.tag()); }
  void update() override {
    const Input& in = game().input();
    // Several keys going down in one frame give one log line apiece, in the order the input lists
    // them.
    for (const std::string& k : in.keys_down) say("key " + k);
    // The pointer is reported only in frames where it moved horizontally. The axis goes through
    // json because std::to_string would pad it to six decimals; the position is cut to whole
    // numbers.
    if (in.axis("Mouse X") != 0)
      say("pointer " + json(in.axis("Mouse X")).dump() + " at " + std::to_string(static_cast<int>(in.pointer_x)) + "," +
          std::to_string(static_cast<int>(in.pointer_y)) + (in.button(0) ? " held" : ""));
    // An empty counter switches this off. Otherwise the name must belong to an object with a
    // Label, since the result of find is used unchecked.
    if (!counter.empty()) game().find(counter)->require<Label>().text = std::to_string(game().frame_count());
  }

  // Unlike the lines made by say, this text reaches the log without the id in front.
  void Say(std::string text) { game().log().info(std::move(text)); }
  void Load(std::string scene) {
    say("load " + scene);
    game().load_scene(scene);
  }
  void LoadAsync(std::int32_t index) { game().load_scene_async(index); }
  void Show(std::string object) { game().find(object)->set_active(true); }
  void Open(std::string object) { game().find(object)->require<Animator>().set_bool("Chest", true); }
  void Fail() { throw GameError("broken on purpose"); }
  // Takes the coins from what the label shows at the moment of the call, so a scenario can prepare
  // a save by changing that text first.
  void Save(std::string file, std::string label) {
    const std::string text = game().find(label)->require<Label>().text;
    game().data().replace(game().data().file(file), format::encode({"Player_data", {{"coins", text}}}));
    say("saved " + file);
  }
  void Later() { start_sequence("later", later()); }
  void LoadCoins(std::int32_t level) {
    const auto r = Save_System::load<Player_data>(game(), Save_System::level_file(level));
    say(r ? "coins " + r->coins : "no coins");
  }
  void Zero(std::string label) { game().find(label)->require<Label>().text = "0"; }

 private:
  // A coroutine: the log line appears only once the sequence is resumed after the one-second wait,
  // not during the call to Later.
  Sequence later() {
    co_await wait_seconds(1);
    say("one second later");
  }
  void say(const std::string& what) { game().log().info(id + ": " + what); }
};

// Writes "Patroltrue" false, then a parameter of its choice, on the animator of its own object.
class Writer : public Component {
 public:
  void Write(std::string parameter, bool value) {
    Animator& a = object().require<Animator>();
    a.set_bool("Patroltrue", false);
    a.set_bool(parameter, value);
  }
};

}  // namespace

const Registry& registry() {
  // Built on the first call and shared by later ones, so the returned reference stays valid
  // between runs. finish comes after the last registration.
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    // What the summary asks of a game: the running coin sum and the map's judgement of saved coins.
    register_collectibles(r);
    register_progression(r);
    r.add<Writer>().routine("Write", &Writer::Write);
    r.add<Probe>()
        .field("id", &Probe::id)
        .field("counter", &Probe::counter)
        .routine("Say", &Probe::Say)
        .routine("Load", &Probe::Load)
        .routine("LoadAsync", &Probe::LoadAsync)
        .routine("Show", &Probe::Show)
        .routine("Open", &Probe::Open)
        .routine("Fail", &Probe::Fail)
        .routine("Save", &Probe::Save)
        .routine("Later", &Probe::Later)
        .routine("LoadCoins", &Probe::LoadCoins)
        .routine("Zero", &Probe::Zero);
    r.finish();
    return r;
  }();
  return r;
}

Result play(scenario::Options o) {
  std::ostringstream out, err;
  const int code = scenario::run(registry(), o, out, err);
  return {code, out.str(), err.str()};
}

std::string unplaced(const std::string& text) {
  // Cuts "s.json:3:14: step 2" to "s.json: step 2", so tests don't depend on the layout of their
  // scenario text.
  static const std::regex place(R"(\.json:[0-9]+:[0-9]+)");
  return std::regex_replace(text, place, ".json");
}

Result play(const std::string& file, std::optional<std::string> data, std::optional<std::string> state) {
  scenario::Options o;
  o.scenario = file;
  o.data = std::move(data);
  o.state = std::move(state);
  return play(o);
}

std::string Scenarios::write(const std::string& text, const std::string& name) {
  std::string t = text;
  // The search restarts at the front after each replacement, so the path put in must not contain
  // "BUILD" itself.
  for (auto at = t.find("BUILD"); at != std::string::npos; at = t.find("BUILD"))
    t.replace(at, 5, kData + "/build.json");
  const std::string path = folder_.path() + "/" + name;
  // The name may include subfolders, which an output stream would not create.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << t;
  return path;
}

std::string Scenarios::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Scenarios::fresh_folder(const Result& r) {
  const std::string tag = "data folder: ";
  // Takes the last mention and reads to the end of the output, so nothing but one newline may
  // follow the path. Returns an empty string if no folder was reported.
  const auto at = r.err.rfind(tag);
  if (at == std::string::npos) return "";
  std::string path = r.err.substr(at + tag.size());
  path.pop_back();  // newline
  made_.push_back(path);
  return path;
}

void Scenarios::TearDown() {
  // With an error code, a folder that can't be removed raises no exception during teardown.
  std::error_code ec;
  for (const auto& p : made_) fs::remove_all(p, ec);
}

int GameSteps::play(const std::string& steps, const std::string& scene) {
  const std::string file = folder_.path() + "/s.json";
  // The frame put in front makes the caller's first step number 2 in messages. The steps must not
  // be empty, or the comma before them would leave broken JSON.
  std::ofstream(file) << R"({"build": "build.json", "scene": ")" + scene +
                             R"(", "steps": [{"do": "frames", "count": 1}, )" + steps + "]}";
  std::ostringstream out, err;
  scenario::Options o;
  o.scenario = file;
  o.data = folder_.path() + "/data";
  const int code = scenario::run(game_registry(), o, out, err);
  err_ = err.str();
  return code;
}

}  // namespace gv::scenario_test
