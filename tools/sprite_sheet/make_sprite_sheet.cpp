// make_sprite_sheet OUT.png: writes the sample game's sprite sheet (see sprite_sheet.hpp).
#include <fstream>
#include <iostream>

#include "platform/engine/png.hpp"
#include "sprite_sheet.hpp"

// Draws and encodes the sheet in memory before opening the output, and returns 2 for a wrong
// argument count or 1 when writing fails.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sprite_sheet OUT.png\n";
    return 2;
  }
  const std::string png = gv::encode_png(gv::art::draw_sprite_sheet());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  // The flush brings a failure in buffered bytes to light before success is reported.
  if (!out.write(png.data(), static_cast<std::streamsize>(png.size())) || !out.flush()) {
    std::cerr << "make_sprite_sheet: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
