// The data folder under hostile contents: the input lays files, folders, links (to files and
// folders outside, inside, dangling, looping), pipes and stray temporary files in a fresh folder,
// then a save and a load go through the record store and the folder's other operations run.
// Besides crashes and sanitizer reports it checks: nothing outside the folder is read into a
// record, changed or deleted; a save that reports success reads back as saved; a pipe never makes
// anything wait. The saved text's first bytes also name a file, NULs and control bytes included:
// such a name is refused by every operation, and no name reaches outside ("/..\0/outside").
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/data_folder.hpp"
#include "platform/engine/errors.hpp"
#include "platform/engine/log.hpp"
#include "storage/save_system.hpp"

namespace {
namespace fs = std::filesystem;

const char* const kNames[] = {
    "Level1.fun",
    "LevelName.fun",
    "Levname.fun",
    "Star1",
    "Star1/shot.png",
    "Star1/Level1.fun",
    ".glintvale-1-00000000000000ff.partial",
    "Star2",
    "Star2/deep",
    "x",
};
constexpr std::size_t kNameCount = sizeof kNames / sizeof *kNames;
// What the file outside holds: random, so no input can hold it by chance.
const std::string& secret() {
  static const std::string s = [] {
    std::random_device random;
    std::string out = "secret-";
    for (int i = 0; i < 32; ++i) out += static_cast<char>('a' + random() % 26);
    return out;
  }();
  return s;
}

struct Place {
  fs::path root = fs::temp_directory_path() / ("glintvale-folder-fuzz-" + std::to_string(::getpid()));
  fs::path data = root / "data";
  fs::path outside = root / "outside";
  Place() {
    fs::remove_all(root);
    fs::create_directories(outside / "dir");
    std::ofstream(outside / "secret") << secret();
  }
  ~Place() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

const Place& place() {
  static const Place p;
  return p;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One thing laid at a name; failures (a name under a file, say) are part of the game.
void lay(const Place& p, std::uint8_t kind, const std::string& name, const std::string& bytes) {
  const fs::path at = p.data / name;
  std::error_code ec;
  // Laying goes through no link itself: what is outside stays as the check expects it.
  for (fs::path up = at.parent_path(); up != p.data; up = up.parent_path())
    if (fs::is_symlink(fs::symlink_status(up, ec))) return;
  if (fs::symlink_status(at, ec).type() != fs::file_type::not_found) return;  // the first thing laid at a name stays
  fs::create_directories(at.parent_path(), ec);
  switch (kind % 8) {
    case 0:
      std::ofstream(at, std::ios::binary) << bytes;
      break;
    case 1:
      fs::create_directories(at, ec);
      break;
    case 2:
      fs::create_symlink(p.outside / "secret", at, ec);
      break;
    case 3:
      fs::create_directory_symlink(p.outside / "dir", at, ec);
      break;
    case 4:
      fs::create_symlink(kNames[bytes.size() % kNameCount], at, ec);
      break;
    case 5:
      ::mkfifo(at.c_str(), 0644);
      break;
    case 6:
      fs::create_symlink(p.root / "nowhere", at, ec);
      break;
    case 7:
      fs::create_symlink(at.filename(), at, ec);
      break;  // a link to itself
  }
}

void check_outside(const Place& p) {
  if (slurp(p.outside / "secret") != secret()) std::abort();
  if (!fs::is_empty(p.outside / "dir")) std::abort();
  if (std::distance(fs::directory_iterator(p.outside), fs::directory_iterator()) != 2) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  const Place& p = place();
  fs::remove_all(p.data);
  fs::create_directories(p.data);

  // Layout: up to eight things, each a kind byte, a name byte and a length byte with its bytes.
  std::size_t at = 0;
  for (int n = 0; n < 8 && at + 3 <= size; ++n) {
    const std::uint8_t kind = input[at], name = input[at + 1];
    const std::size_t length = std::min<std::size_t>(input[at + 2] % 32, size - at - 3);
    lay(p, kind, kNames[name % kNameCount], std::string(reinterpret_cast<const char*>(input) + at + 3, length));
    at += 3 + length;
  }
  // The rest is the saved text; record files are small, so it is cut well below the read limit.
  const std::string text(reinterpret_cast<const char*>(input) + at, std::min<std::size_t>(size - at, 4096));

  gv::DataFolder data(p.data.string());
  gv::Log log;
  const gv::Record_file& file = *gv::find_record_file("/Level1.fun");
  bool saved = false;
  try {
    gv::Save_System::save(data, log, file, {text});
    saved = true;
  } catch (const gv::IoError&) {
  }
  const auto loaded = gv::Save_System::load(data, log, file);
  if (saved && (!loaded || *loaded != gv::Record_texts{text})) std::abort();
  if (loaded && loaded->at(0) == secret()) std::abort();

  for (std::size_t k = 0; k < kNameCount; ++k) {
    const std::string path = data.file("/" + std::string(kNames[k]));
    try {
      if (data.read(path).find(secret()) != std::string::npos) std::abort();
    } catch (const gv::IoError&) {
    }
    (void)data.exists(path);
    (void)data.folder_exists(path);
  }
  try {
    (void)data.files();
    (void)data.list(data.path());
    data.make_folder(data.file("/Star1/2026"));
    data.replace(data.file("/Star1/2026/shot.png"), text);
    data.remove(data.file("/" + std::string(kNames[size % kNameCount])));
  } catch (const gv::IoError&) {
  }
  // A name of the input's own bytes, as a scenario or a scene field could give.
  const std::string name = "/" + text.substr(0, std::min<std::size_t>(text.size(), 48));
  const std::string path = data.file(name);
  const bool refused = gv::has_controls(name);
  const auto must = [&](const auto& operation) {
    try {
      operation();
    } catch (const gv::IoError&) {
      return;
    }
    if (refused) std::abort();  // a name with a control character went through
  };
  must([&] {
    if (data.read(path).find(secret()) != std::string::npos) std::abort();
  });
  must([&] { (void)data.exists(path); });
  must([&] { (void)data.has_file(name); });
  must([&] { (void)data.folder_exists(path); });
  must([&] { (void)data.list(path); });
  must([&] { data.make_folder(path); });
  must([&] { data.replace(path + "/shot.png", "x"); });
  must([&] { data.replace(path, "x"); });
  must([&] { (void)data.remove(path); });
  check_outside(p);
  return 0;
}
