// make_sprite_sheet GAME_FOLDER: writes GAME_FOLDER/art/sheet.png and GAME_FOLDER/assets.json, the
// sample game's sprite sheet and the asset list naming its sprites (see sprite_sheet.hpp).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/engine/png.hpp"
#include "sprite_sheet.hpp"

namespace {

// Through a temporary file beside the target, so a failed run leaves the kept file whole.
bool write_file(const std::filesystem::path& path, const std::string& bytes) {
  const std::filesystem::path part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) return false;
  }
  std::error_code e;
  std::filesystem::rename(part, path, e);
  return !e;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sprite_sheet GAME_FOLDER\n";
    return 2;
  }
  const std::filesystem::path game = argv[1];
  std::error_code e;
  std::filesystem::create_directories(game / "art", e);
  for (const auto& [path, bytes] : {std::pair{game / "art" / "sheet.png", gv::encode_png(gv::art::draw_sprite_sheet())},
                                    std::pair{game / "assets.json", gv::art::asset_list()}}) {
    if (!write_file(path, bytes)) {
      std::cerr << "make_sprite_sheet: cannot write " << path.string() << "\n";
      return 1;
    }
  }
  return 0;
}
