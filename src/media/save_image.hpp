#pragma once
// Saving a picture held by the game as a PNG file in the persistent data folder, named by the
// local time to the millisecond. The game never reads, lists or deletes its pictures.
#include <string>

#include "platform/engine/assets.hpp"
#include "platform/engine/component.hpp"

namespace gv {

class Save_image : public Component {
 public:
  // Editor-set.
  AssetRef<Sprite> t2D;  // the picture: the whole texture it is cut from is saved

  void saveimage0() { save("/Star1"); }
  void saveimage1() { save("/Star2"); }
  void saveimage2() { save("/Star2"); }

 private:
  void save(const std::string& folder_name);
};

}  // namespace gv
