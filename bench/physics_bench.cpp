// 2D world figures: one frame whose work is the contact phase (transforms written to bodies, the
// step, contacts collected, sorted and told to components) against a bare Box2D step over the
// same bodies and shapes, and the same frame over ten times as many static triggers.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

#include "figures.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/registry.hpp"

namespace gv {
namespace {

constexpr int kMovers = 100;
constexpr int kFlipEvery = 240;  // frames; keeps the movers inside the field of triggers
constexpr float kSpacing = 2;

// Counts what it is told, as a pickup would react.
class Tally : public Component {
 public:
  std::uint64_t told = 0;
  void on_trigger_enter_2d(const Collider2D&) override { ++told; }
  void on_trigger_exit_2d(const Collider2D&) override { ++told; }
};

const Registry& physics_registry() {
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    r.add<Tally>();
    r.finish();
    return r;
  }();
  return r;
}

// Static triggers on a square grid; movers start inside its first 100 x 100 cells, whatever its
// size, so every field sees the same contacts.
b2Vec2 trigger_at(int i, int triggers) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(triggers))));
  return {kSpacing * static_cast<float>(i % side), kSpacing * static_cast<float>(i / side)};
}
b2Vec2 mover_at(int k) {
  return {20.5f + 16.0f * static_cast<float>(k % 10), 20.5f + 16.0f * static_cast<float>(k / 10)};
}
b2Vec2 mover_velocity(int k) {
  return {3.0f + 0.25f * static_cast<float>(k % 7), 1.0f + 0.5f * static_cast<float>(k % 3)};
}

struct GameField {
  std::unique_ptr<Game> game;
  std::vector<Rigidbody2D*> movers;
  Tally* probe = nullptr;
  int frame = 0;

  explicit GameField(int triggers) {
    game = std::make_unique<Game>(physics_registry(), Build{}, "/nonexistent/glintvale-bench");
    for (int i = 0; i < triggers; ++i) {
      GameObject& o = game->create_object("T");
      const b2Vec2 p = trigger_at(i, triggers);
      o.transform().set_position({p.x, p.y, 0});
      game->add_component<BoxCollider2D>(o, "BoxCollider2D").set_is_trigger(true);
      game->add_component<Tally>(o, "Tally");
    }
    for (int k = 0; k < kMovers; ++k) {
      GameObject& o = game->create_object("M");
      const b2Vec2 p = mover_at(k), v = mover_velocity(k);
      o.transform().set_position({p.x, p.y, 0});
      game->add_component<BoxCollider2D>(o, "BoxCollider2D");
      auto& rb = game->add_component<Rigidbody2D>(o, "Rigidbody2D");
      rb.set_gravity_scale(0);
      rb.set_velocity({v.x, v.y, 0});
      movers.push_back(&rb);
      probe = &game->add_component<Tally>(o, "Tally");
    }
    for (int i = 0; i < 2 * kFlipEvery; ++i) step();
    if (probe->told == 0) throw std::logic_error("the movers met no trigger");
  }
  void step() {
    if (++frame % kFlipEvery == 0)
      for (Rigidbody2D* rb : movers) rb->set_velocity(rb->velocity() * -1.0f);
    game->step();
  }
};

struct BareField {
  b2World world{{0, -9.81f}};
  std::vector<b2Body*> movers;
  int frame = 0;

  explicit BareField(int triggers) {
    b2PolygonShape box;
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1;
    // Static shapes on one ground body, as the engine keeps them.
    b2BodyDef ground;
    b2Body* g = world.CreateBody(&ground);
    fixture.isSensor = true;
    for (int i = 0; i < triggers; ++i) {
      box.SetAsBox(0.5f, 0.5f, trigger_at(i, triggers), 0);
      g->CreateFixture(&fixture);
    }
    box.SetAsBox(0.5f, 0.5f);
    for (int k = 0; k < kMovers; ++k) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position = mover_at(k);
      def.linearVelocity = mover_velocity(k);
      def.gravityScale = 0;
      def.allowSleep = false;
      fixture.isSensor = false;
      b2Body* b = world.CreateBody(&def);
      b->CreateFixture(&fixture);
      movers.push_back(b);
    }
    for (int i = 0; i < 2 * kFlipEvery; ++i) step();
  }
  void step() {
    if (++frame % kFlipEvery == 0)
      for (b2Body* b : movers) b->SetLinearVelocity(-b->GetLinearVelocity());
    world.Step(1.0f / 60.0f, 8, 3);
  }
};

// Built once per size and kept, so repetitions and interleaving see the same memory.
template <class Field>
Field& field(int triggers) {
  static std::map<int, std::unique_ptr<Field>> built;
  auto& slot = built[triggers];
  if (!slot) slot = std::make_unique<Field>(triggers);
  return *slot;
}

void BM_ContactPhase(benchmark::State& state) {
  GameField& f = field<GameField>(static_cast<int>(state.range(0)));
  for (auto _ : state) f.step();
}
void BM_BareBox2DStep(benchmark::State& state) {
  BareField& f = field<BareField>(static_cast<int>(state.range(0)));
  for (auto _ : state) f.step();
}

BENCHMARK(BM_ContactPhase)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BareBox2DStep)->Arg(10000);

const bool registered = [] {
  bench::ratio_figure("contact_phase_ratio", "BM_ContactPhase/10000", "BM_BareBox2DStep/10000");
  bench::ratio_figure("contact_scaling", "BM_ContactPhase/100000", "BM_ContactPhase/10000");
  return true;
}();

}  // namespace
}  // namespace gv
