#include "media/save_image.hpp"

#include "platform/engine/game.hpp"
#include "platform/engine/png.hpp"

namespace gv {

// Two saves in one millisecond share a name; the second file replaces the first.
void Save_image::save(const std::string& folder_name) {
  Game& g = game();
  const Texture& texture = g.assets().texture_of(t2D.get(g.assets()));
  const std::string bytes = encode_png(texture);

  const std::string folder = g.data().path() + folder_name;
  if (!g.data().folder_exists(folder)) g.data().make_folder(folder);

  const std::string path = folder + "/" + g.clock().now().format("yyyyMMddHHmmssfff") + ".png";
  g.data().replace(path, bytes);
  g.log().info("Image is been saved.");
}

}  // namespace gv
