#include "platform/engine/json_file.hpp"

#include <filesystem>
#include <fstream>

namespace gv {

nlohmann::json read_json_file(const std::string& path, const std::string& what) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw JsonFileError("cannot open " + what + " \"" + path + "\"");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw JsonFileError("cannot open " + what + " \"" + path + "\"");
  try {
    return nlohmann::json::parse(in, [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
      if (depth > kMaxJsonDepth)
        throw JsonFileError(path + ": values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      return true;
    });
  } catch (const nlohmann::json::exception& e) {
    throw JsonFileError(path + ": not valid JSON: " + e.what());
  }
}

}  // namespace gv
