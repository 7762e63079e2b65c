#pragma once
// Save points: components that decide when a record file is written. Each firing calls exactly
// one save operation of the store and, only once it returned, writes its own log line; a failed
// save throws through, so the failure is the last line and no success line follows. Each save
// point's row names its record file by the store's handle.
//
// Three implementations cover every scene class (register_storage.cpp names them):
//  - Save_Player: fourteen button routines over one routine with a level number;
//  - Label_save_point: one or two labels saved on a button, at start-up or on any trigger entry;
//  - Purchase_save_point: the seven shop items, which charge a price once their save is done.
#include <cstdint>
#include <string_view>

#include "platform/engine/component.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"
#include "storage/save_system.hpp"

namespace gv {

class Save_Player : public Component {
 public:
  // ---- editor-set ----
  Ref<Label> coins;  // the level's coin count

  // The routines of levels 1 to `kSavedLevels`, registered as "Saveplayer" (level 1) and
  // "SaveplayerK" (level K + 1). Nothing here writes level 15.
  static constexpr int kSavedLevels = 14;
  template <int Level>
  void save_routine() {
    save_level(Level);
  }

  // The level's save and its line; `save` alone is the store's operation for that level's file.
  void save_level(int level);
  void save(int level);
};

// What fires a label save point.
enum class Fires { on_call, at_start, on_contact };

struct LabelSaveRules {
  const Record_file& file;  // the record file it writes, from its label or labels
  Fires fires;
  std::string_view log_line;
};

class Label_save_point : public Component {
 public:
  explicit Label_save_point(const LabelSaveRules& rules) : rules_(&rules) {}

  // ---- editor-set (registered under each scene class's own field names) ----
  Ref<Label> label;
  Ref<Label> second_label;  // only Save_Level_Name has one: its `totalcoins`

  // The button routine of the on_call kinds.
  void fire();
  // The store's operation for its record file: the labels' texts at this moment.
  void save();
  void start() override;
  // Every entering collider counts: no tag or layer test.
  void on_trigger_enter_2d(const Collider2D& other) override;

 private:
  const LabelSaveRules* rules_;
};

struct PurchaseRules {
  std::int32_t price;
  const Record_file& file;  // the item's record file
};

class Purchase_save_point : public Component {
 public:
  explicit Purchase_save_point(const PurchaseRules& rules) : rules_(&rules) {}

  // ---- editor-set ----
  Ref<Label> item;  // registered under the item's own field name (`TripleJump`, `movespeed`, ...)
  Ref<Label> coin;  // the player's coin total, a counter text
  Ref<GameObject> notenoughcoin;
  Ref<Animator> anime;
  Ref<GameObject> success;

  // ---- scratch of the last purchase ----
  std::int32_t i = 0;      // the total read from `coin`
  std::int32_t minus = 0;  // the total after paying

  // The button routine of every shop item.
  void buy();
  // The store's operation for the item's record file: the item label's text at this moment.
  void save();

 private:
  const PurchaseRules* rules_;
};

}  // namespace gv
