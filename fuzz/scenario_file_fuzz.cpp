// Scenario files are written by hand: whatever the bytes, a run of the sample game must end with
// an exit code and its messages, never a crash or undefined behaviour. The sample game is copied
// into a folder of the fuzzer's own, and each input is played there as game/scenarios/fuzz.json,
// on a fresh data folder, with the state written at the end.
//
// Inputs that would only be slow (many frames) or that name a file to write outside that folder
// (the write_state step takes any path) are skipped: they test nothing the others do not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <streambuf>
#include <string>

#include "game/registry.hpp"
#include "platform/engine/json_file.hpp"
#include "scenario/scenario.hpp"

namespace {
namespace fs = std::filesystem;

struct FuzzFolder {
  fs::path path = fs::temp_directory_path() / ("glintvale-scenario-fuzz-" + std::to_string(::getpid()));
  FuzzFolder() {
    fs::remove_all(path);
    fs::create_directories(path);
    fs::copy(GLINTVALE_GAME_DIR, path / "game", fs::copy_options::recursive);
  }
  ~FuzzFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& folder() {
  static const FuzzFolder f;
  return f.path;
}

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

bool worth_playing(const std::string& text) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) return true;  // refused at once
  for (const auto& step : doc["steps"]) {
    if (!step.is_object()) continue;
    const auto number = [&](const char* key, double fallback) {
      const auto it = step.find(key);
      return it != step.end() && it->is_number() ? it->get<double>() : fallback;
    };
    const std::string kind = step.contains("do") && step["do"].is_string() ? step["do"].get<std::string>() : "";
    if (kind == "write_state") return false;
    if (kind == "frames" && number("count", 0) > 300) return false;
    if ((kind == "seconds" || kind == "real_seconds") && number("seconds", 0) > 5) return false;
    if (kind == "frame_step" && number("seconds", 1) < 0.01) return false;
    if (kind == "time_scale" && number("scale", 1) < 0.1) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!worth_playing(text)) return 0;
  const fs::path& root = folder();
  const fs::path file = root / "game/scenarios/fuzz.json";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  // An input ending in 0xFF is laid as a file past the size cap (the rest a hole in the file): it
  // must be refused from its size, as a malformed scenario, whatever its first bytes hold.
  const bool oversized = size > 0 && data[size - 1] == 0xFF;
  if (oversized) fs::resize_file(file, gv::kMaxInputFileBytes + 1);
  fs::remove_all(root / "data");

  gv::scenario::Options o;
  o.scenario = file.string();
  o.data = (root / "data").string();
  o.state = (root / "state.json").string();
  o.quiet = true;
  NullBuffer null;
  std::ostream out(&null), err(&null);
  const int code = gv::scenario::run(gv::game_registry(), o, out, err);
  if (code < 0 || code > 2 || (oversized && code != 2)) std::abort();
  return 0;
}
