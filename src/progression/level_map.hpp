#pragma once
// The level-select map: per level, a coin display that puts the level's saved coins into a label
// and a map entry that opens the level's button and lights its stars from that label.
//
// Each of the fifteen levels has its own class name in the scene files (Load_Game, LoadGame3,
// Level1Load, Loadlevel7, ...); all of them are these two classes with the level's parameters.
#include <cstdint>
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"

namespace gv {

// A star is lit when the parsed coin count is strictly greater than its threshold; the first one
// also opens the entry.
struct StarThresholds {
  std::int32_t star1 = 0;
  std::int32_t star2 = 0;
  std::int32_t star3 = 0;
};

inline constexpr int map_levels = 15;

// The thresholds of level 1 to 15 on the map; GameError outside. The one table of them: the map
// entries and whatever reports a level's stars (the run summary) read it here.
StarThresholds map_thresholds(int level);
// The stars the map lights for a saved count, 0 to 3; 0 means the entry does not open.
int map_stars(int level, std::int32_t count);

// Coin display of one level: loads "/LevelN.fun" into a label once, before its first frame.
class CoinDisplay : public Component {
 public:
  explicit CoinDisplay(int level) : level_(level) {}

  // ---- editor-set ----
  Ref<Label> coin1;  // receives the saved coin text

  // ---- last loaded ----
  std::string coins;

  void start() override;

 private:
  int level_;
};

// Map entry of one level: locked while its record file is missing, opened with one to three stars
// by the count its coin display put into `score`.
class MapEntry : public Component {
 public:
  // The entry of level 1 reads its label before it looks for the record file; the others test the
  // file first, so a missing file locks them even when the label holds no number.
  enum class ReadOrder { file_first, label_first };

  explicit MapEntry(int level, ReadOrder order = ReadOrder::file_first) : level_(level), order_(order) {}

  // ---- editor-set (j is the entry's own scratch value, kept among them as scenes list it) ----
  Ref<GameObject> star1, star2, star3;
  Ref<Label> score;    // the level's saved coin count, as a counter text
  std::int32_t j = 0;  // the count last parsed from `score`
  Ref<Button> Unlock_Level;
  Ref<GameObject> Unlock_text;
  Ref<GameObject> img;  // the lock picture
  Ref<GameObject> score_text;
  Ref<GameObject> score_ui;

  void start() override;

 private:
  void lock();
  void open();

  int level_;
  ReadOrder order_;
};

}  // namespace gv
