// The sample game's pictures against the ones kept in the repository: the diagram of level 1 and
// the screens of tests/report/screens/*.json, whose texts must not overprint one another and whose
// buttons a tap reaches. After an
// intended change to the pictures or the scenes, make them all again with
//   scripts/reference-pictures
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/registry.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/png.hpp"
#include "platform/engine/screen.hpp"
#include "report/snapshot.hpp"

namespace gv::report {
namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Font rendering may shift a few edge pixels between machines; a moved or missing object does not
// stay below one pixel in 500 differing by more than 16 in a channel.
void expect_like_kept(const std::string& kept_file, const std::string& made_png) {
  const Texture kept = decode_png(file_bytes(kept_file), "kept");
  const Texture made = decode_png(made_png, "made");
  ASSERT_EQ(made.width, kept.width) << kept_file;
  ASSERT_EQ(made.height, kept.height) << kept_file;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < made.pixels.size(); i += 4) {
    int most = 0;
    for (std::size_t k = 0; k < 4; ++k)
      most = std::max(most, std::abs(int(made.pixels[i + k]) - int(kept.pixels[i + k])));
    differing += most > 16;
  }
  const std::size_t pixels = made.pixels.size() / 4;
  EXPECT_LE(differing, pixels / 500) << kept_file << ": " << differing << " of " << pixels
                                     << " pixels differ; if the change was "
                                     << "meant, make the pictures again (see the top of this file)";
}

TEST(ReferencePicture, TheSampleLevelLooksAsKept) {
  expect_like_kept(GLINTVALE_REPORT_DATA "/level1.png",
                   to_png(snapshot(game_registry(), GLINTVALE_GAME_DIR "/scenes/level1.json", std::nullopt)));
}

// The texts that a player can read: those that no later opaque item covers whole.
std::vector<const DrawItem*> seen_texts(const DrawList& list) {
  std::vector<const DrawItem*> out;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& t = list.items[i];
    if (t.kind != DrawItem::Kind::text) continue;
    bool covered = false;
    for (std::size_t j = i + 1; j < list.items.size() && !covered; ++j) {
      const DrawItem& c = list.items[j];
      covered = c.kind == DrawItem::Kind::rect && c.colour.a >= 0.99f && c.box.x <= t.box.x && c.box.y <= t.box.y &&
                c.box.x + c.box.width >= t.box.x + t.box.width && c.box.y + c.box.height >= t.box.y + t.box.height;
    }
    if (!covered) out.push_back(&t);
  }
  return out;
}

TEST(ReferencePicture, TheSampleScreensLookAsKeptWithNoTextOverprintedAndEveryButtonTapped) {
  std::size_t screens = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GLINTVALE_REPORT_DATA "/screens")) {
    if (entry.path().extension() != ".json") continue;
    ++screens;
    const std::string scenario = entry.path().string();
    std::vector<std::string> overlaps;
    const Picture p = snapshot_with(game_registry(), scenario, std::nullopt, std::nullopt, [&](const Game& game) {
      const DrawList list = draw_list(game, 1280, 720);
      const std::vector<const DrawItem*> texts = seen_texts(list);
      for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
          const ScreenBox a = texts[i]->box, b = texts[j]->box;
          if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
            overlaps.push_back(texts[i]->object + " and " + texts[j]->object);
        }
      // Every button a player can use there is reached by a tap at its centre; those that a panel
      // shown over them covers on purpose (the open graphics tab, the shop's tier covers, the
      // game-over panel over the result panel) wait.
      const auto covered_on_purpose = [&](const GameObject& button) {
        Vec2 at;
        const std::optional<Hit> hit = hit_at_centre(game, button, at);
        for (const GameObject* o = hit ? hit->target : nullptr; o; o = o->parent())
          if (o->name() == "GraphicsTab" || o->name() == "SecondTierLock" || o->name() == "Item4Lock" ||
              o->name() == "Item5Lock" || o->name() == "GameOverPanel")
            return true;
        return false;
      };
      game.for_each_object([&](const GameObject& o) {
        const Button* b = o.get_component<Button>();
        if (b && o.active_in_hierarchy() && b->interactable && !covered_on_purpose(o))
          if (const std::string why = unreachable_reason(game, o); !why.empty())
            ADD_FAILURE() << scenario << ": a tap cannot press " << o.name() << ": " << why;
      });
      return picture_of(list, game, {});
    });
    for (const std::string& o : overlaps) ADD_FAILURE() << scenario << ": the text boxes of " << o << " overlap";
    std::filesystem::path kept = entry.path();
    expect_like_kept(kept.replace_extension(".png").string(), to_png(p));
  }
  EXPECT_EQ(screens, 8u) << "the main menu and its graphics notice, the map, the shop closed and open, level 1's "
                            "HUD, the result and the game-over panels";
}

}  // namespace
}  // namespace gv::report
