#pragma once
// Record presence flags: for most record files the file's existence is the whole message, and
// its contents are never read.
#include <cstdint>

#include "platform/engine/data_folder.hpp"
#include "platform/engine/game.hpp"
#include "storage/save_system.hpp"

namespace gv {

// Whether the record file (record_file("/Level14.fun")) is in the persistent data folder.
bool record_present(Game& game, const Record_file& file);
// The same for a caller that tests one file every frame: the answer is kept until the folder may
// have changed (DataFolder::presence_version), so that a steady frame costs a comparison.
class Kept_presence {
 public:
  // Inline up to the look itself: a level runs several of these every frame. The folder is kept
  // from the first look (a game's folder is its own for its whole life), so that a steady frame
  // reads neither the owner's object nor its game.
  bool operator()(const Component& owner, const Record_file& file) {
    if (folder_) {
      const std::uint64_t now = folder_->presence_version();
      if (now != 0 && now == version_) return present_;
    }
    return look(owner.game(), file);
  }

 private:
  bool look(Game& game, const Record_file& file);
  const DataFolder* folder_ = nullptr;
  std::uint64_t version_ = 0;
  bool present_ = false;
};
// The same, writing "Data not found." when it is missing.
bool record_found(Game& game, const Record_file& file);
// Deletes the record file and writes "Deleted"; a missing file is left alone, with no line.
void delete_record(Game& game, const Record_file& file);

}  // namespace gv
