#include "media/save_image.hpp"

#include <unordered_set>

#include "platform/engine/game.hpp"
#include "platform/engine/png.hpp"

namespace gv {

namespace {
// The pictures this game wrote: only those may be replaced.
struct WrittenPictures {
  std::unordered_set<std::string> paths;
};
}  // namespace

// Two saves in one millisecond share a name; the second file replaces the first. A file of that
// name that this game did not write (an earlier run's picture, on a clock set back) is kept, and
// the save fails.
void Save_image::save(const std::string& folder_name) {
  Game& g = game();
  const Texture& texture = g.assets().texture_of(t2D.get(g.assets()));
  const std::string bytes = encode_png(texture);

  const std::string folder = g.data().path() + folder_name;
  if (!g.data().folder_exists(folder)) g.data().make_folder(folder);

  const std::string name = folder_name + "/" + g.clock().now().format("yyyyMMddHHmmssfff") + ".png";
  const std::string path = g.data().path() + name;
  auto& written = g.statics<WrittenPictures>().paths;
  if (!written.contains(path) && g.data().exists(path))
    throw IoError("picture " + quoted_text(name) + " not saved: a file of that name is there from before this run");
  g.data().replace(path, bytes);
  written.insert(path);
  g.log().info("Image is been saved.");
}

}  // namespace gv
