// make_levels GAME_DIR [--check]: makes the level scenes and their walked scenarios from
// GAME_DIR/levels/*.txt (scripts/make-levels). With --check it writes nothing and lists the kept
// files that differ from what the sources make (exit 1).
#include <cstdio>
#include <fstream>
#include <iostream>

#include "level_source.hpp"
#include "make_levels.hpp"

namespace fs = std::filesystem;

namespace {
// Crash-safe: a whole new file or the old one, never half of either.
bool write_file(const fs::path& path, const std::string& text) {
  const fs::path tmp = path.string() + ".tmp";
  bool written;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    written = out.write(text.data(), static_cast<std::streamsize>(text.size())) && out.flush();
  }
  std::error_code ec;
  if (written) fs::rename(tmp, path, ec);
  const bool done = written && !ec;
  if (!done) fs::remove(tmp, ec);
  return done;
}

std::string kept(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[2]) == "--check";
  if (argc != 2 && !check) {
    std::cerr << "usage: make_levels GAME_DIR [--check]\n";
    return 2;
  }
  const fs::path game = argv[1];
  try {
    int differ = 0;
    for (const auto& [rel, text] : gv::levels::made_files(game)) {
      if (kept(game / rel) == text) continue;
      if (check) {
        std::cout << "game/" << rel
                  << " differs from what its level source makes (scripts/make-levels makes it again)\n";
        ++differ;
      } else if (!write_file(game / rel, text)) {
        std::cerr << "make_levels: cannot write " << (game / rel).string() << "\n";
        return 1;
      } else {
        std::cout << "made game/" << rel << "\n";
      }
    }
    return differ ? 1 : 0;
  } catch (const std::exception& e) {
    std::cerr << "make_levels: " << e.what() << "\n";
    return 2;
  }
}
