/*
 * Makes the components of this area known to the registry: each entry pairs a type with a name, a
 * description and the members reachable by name. One type can serve several names, as
 * coinsaddition and Gate do. A class query also exposes the running coin sum, which belongs to no
 * single component. Field names are plain strings, so renaming a member in C++ leaves the name
 * seen by scenes unchanged.
 */
#include <memory>

#include "collectibles/chests.hpp"
#include "collectibles/coins.hpp"
#include "collectibles/level_result.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

namespace {
// Scratch values are listed so that state dumps show them; scenes have no reason to set them.
constexpr const char* kScratch = "scratch: overwritten on every use";
}  // namespace

// Every component type of this area, under the class names the scene files use.
void register_collectibles(Registry& r) {
  // ---- coin counters and pickups
  r.add_class_query("coinsaddition.cointsum",
                    [](Game& game, const json&) { return json(coinsaddition::cointsum(game)); });
  r.add<coinsaddition>()
      .doc("a coin: adds 10 to the running sum when the hero enters; shows the sum every frame")
      .field("cointext", &coinsaddition::cointext);
  // The factory passes 50 to the constructor in place of the default 10. Both names share one
  // class-level sum, so one coin and one diamond from zero make 60.
  r.add<coinsaddition>("Diamondaddition", [] { return std::make_unique<coinsaddition>(coinsaddition::diamond_value); })
      .doc("a diamond: adds 50 to the running sum when the hero enters; shows the sum every frame")
      .field("cointext", &coinsaddition::cointext);
  r.add<coinFX>().doc("switches the audio source of Coin on when the hero enters").field("Coin", &coinFX::Coin);
  // Textzero is registered as a routine so that a button binding can reach it by name.
  r.add<start_to_zero>()
      .doc("resets the running sum and its label at start; Textzero clears the label only")
      .field("scoretext", &start_to_zero::scoretext)
      .routine("Textzero", &start_to_zero::Textzero);
  // The 3 seconds are a constant of the class and not a field, so scenes cannot set them here.
  r.add<Coin_Respawn>()
      .doc("shows its coins again 3 real seconds after each entry of the hero, spikes solid meanwhile")
      .field("coins", &Coin_Respawn::coins)
      .field("spikes", &Coin_Respawn::spikes);
  // Here i is the number to show and a real setting, unlike the scratch i of the result components
  // below, so it carries no kScratch note.
  r.add<Score_Point>()
      .doc("writes i into a label every frame until switched off 3 real seconds after start")
      .field("coin", &Score_Point::coin)
      .field("i", &Score_Point::i)
      .field("script", &Score_Point::script);

  // ---- level result
  r.add<Total_coins>()
      .doc("totalcoin := prevcoin + nowcoin when any collider enters")
      .field("prevcoin", &Total_coins::prevcoin)
      .field("nowcoin", &Total_coins::nowcoin)
      .field("totalcoin", &Total_coins::totalcoin)
      .field("i", &Total_coins::i, kScratch)
      .field("j", &Total_coins::j, kScratch)
      .field("sum", &Total_coins::sum, kScratch);
  // The label fields and the scratch pair live in the base ShownCount, which has no entry of its
  // own; a field added there must be listed both here and under GameOver_script.
  r.add<score_count>()
      .doc("shows the count once at start; two stars from 150, three from 190")
      .field("scoretext", &score_count::scoretext)
      .field("show_score", &score_count::show_score)
      .field("showcoin_score", &score_count::showcoin_score)
      .field("star1", &score_count::star1)
      .field("star2", &score_count::star2)
      .field("star3", &score_count::star3)
      .field("i", &score_count::i, kScratch)
      .field("j", &score_count::j, kScratch);
  // The 60 in the description is plain text and does not follow pass_count, so the two must be
  // changed together.
  r.add<GameOver_script>()
      .doc("shows the count when any collider enters; opens Gameover below 60")
      .field("scoretext", &GameOver_script::scoretext)
      .field("show_score", &GameOver_script::show_score)
      .field("showcoin_score", &GameOver_script::showcoin_score)
      .field("Gameover", &GameOver_script::Gameover)
      .field("i", &GameOver_script::i, kScratch)
      .field("j", &GameOver_script::j, kScratch);

  // ---- chests, keys, doors and gates
  r.add<Treasure_Box>()
      .doc("the hero opens it: chest hidden, reward panel shown")
      .field("Treasurebox", &Treasure_Box::Treasurebox)
      .field("Reward_Panel", &Treasure_Box::Reward_Panel);
  r.add<Trigger_Empty_Box>()
      .doc("empty after the hero with its box collider on, closed after anyone else")
      .field("empty_Reward", &Trigger_Empty_Box::empty_Reward)
      .field("Treasure_box", &Trigger_Empty_Box::Treasure_box);
  r.add<DashPowerbox_script>()
      .doc("any collider: Chest set, chest hidden, dash button and reward panel shown")
      .field("Treasurebox", &DashPowerbox_script::Treasurebox)
      .field("anim", &DashPowerbox_script::anim)
      .field("Dash_Button", &DashPowerbox_script::Dash_Button)
      .field("Reward_Panel", &DashPowerbox_script::Reward_Panel);
  r.add<Key_script>()
      .doc("any collider: Key set, key hidden")
      .field("Key", &Key_script::Key)
      .field("anim", &Key_script::anim);
  r.add<oneKeyDoor>()
      .doc("open after the hero with its box collider on, shut after anyone else")
      .field("anime", &oneKeyDoor::anime)
      .field("Key", &oneKeyDoor::Key);
  // One type under three names with the same fields; nothing in Gate depends on which name it was
  // registered under.
  for (const char* name : {"Gate1", "Gate2", "Gate3"})
    r.add<Gate>(name)
        .doc("any collider opens it: Key hidden, animator enabled")
        .field("anime", &Gate::anime)
        .field("Key", &Gate::Key);
  r.add<BoxDisable>().doc("any collider hides Box").field("Box", &BoxDisable::Box);
}

}  // namespace gv
