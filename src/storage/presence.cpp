/*
 * Answers whether a record file exists, either fresh from the data folder or kept per caller
 * against the folder's version.
 */
#include "storage/presence.hpp"

#include <string>

#include "platform/engine/game.hpp"

namespace gv {

bool record_present(Game& game, const Record_file& file) { return game.data().has_file(file.name); }

bool Kept_presence::look(Game& game, const Record_file& file) {
  folder_ = &game.data();
  // Taken before the file test: a change in between leaves an older version here, so the next call
  // looks again.
  version_ = folder_->presence_version();
  present_ = record_present(game, file);
  return present_;
}

bool record_found(Game& game, const Record_file& file) {
  if (record_present(game, file)) return true;
  game.log().info("Data not found.");
  return false;
}

void delete_record(Game& game, const Record_file& file) {
  const std::string path = game.data().file(file.name);
  if (!game.data().exists(path)) return;
  game.data().remove(path);
  game.log().info("Deleted");
}

}  // namespace gv
