#include "platform/engine/json_file.hpp"

#include <filesystem>
#include <fstream>

namespace gv {
namespace {
template <class Input>
nlohmann::json parse_limited(Input&& in, const std::string& source) {
  try {
    return nlohmann::json::parse(std::forward<Input>(in), [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
      if (depth > kMaxJsonDepth)
        throw JsonFileError(source + ": values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      return true;
    });
  } catch (const nlohmann::json::exception& e) {
    throw JsonFileError(source + ": not valid JSON: " + e.what());
  }
}
}  // namespace

nlohmann::json parse_json_text(std::string_view text, const std::string& source) { return parse_limited(text, source); }

nlohmann::json read_json_file(const std::string& path, const std::string& what) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw JsonFileError("cannot open " + what + " \"" + path + "\"");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw JsonFileError("cannot open " + what + " \"" + path + "\"");
  return parse_limited(in, path);
}

}  // namespace gv
