// The platform services of a game: one of each per game, made at first use, and destroyed newest
// first when the game begins to go, while the queue they post to and the scene are still whole.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// What the services saw while being destroyed, kept outside the game.
std::vector<std::string>& seen() {
  static std::vector<std::string> lines;
  return lines;
}

struct Late {};  // never made before shutdown

// Posts work and looks at the scene as it goes, and asks for a service nobody made yet.
struct Poster {
  explicit Poster(Game& g) : game(g) {}
  ~Poster() {
    game.post([](Game&) { seen().push_back("posted work ran"); });
    seen().push_back(std::string("poster sees Hero: ") + (game.find("Hero") ? "yes" : "no"));
    try {
      game.service<Late>();
      seen().push_back("late service made");
    } catch (const std::logic_error&) {
      seen().push_back("late service refused");
    }
  }
  Game& game;
};

struct Plain {
  int value = 7;
  ~Plain() { seen().push_back("plain goes"); }
};

TEST(Services, MadeOncePerGameAndDestroyedNewestFirstBeforeTheQueueAndTheScene) {
  seen().clear();
  {
    auto g = std::make_unique<TestGame>(std::vector<std::string>{R"({"name": "S", "objects": [{"name": "Hero"}]})"});
    g->start("S");
    Game& game = g->game();
    EXPECT_EQ(game.existing_service<Poster>(), nullptr);
    game.service<Plain>();
    Poster& poster = game.service<Poster>();
    EXPECT_EQ(&game.service<Poster>(), &poster);
    EXPECT_EQ(game.existing_service<Plain>()->value, 7);

    // Another game has services of its own.
    TestGame other({R"({"name": "S", "objects": []})"});
    EXPECT_EQ(other.game().existing_service<Plain>(), nullptr);
    game.post([](Game&) {});  // the queue holds work as the game goes
  }
  EXPECT_EQ(seen(), (std::vector<std::string>{"poster sees Hero: yes", "late service refused", "plain goes"}));
}

}  // namespace
}  // namespace gv
