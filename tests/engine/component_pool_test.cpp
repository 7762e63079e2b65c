// Components come from pools of their size: made and freed in any order, across many chunks,
// each keeps memory of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/component.hpp"

namespace gv {
namespace {

struct Stamped : Component {
  std::uint64_t stamp = 0;
};
struct Small : Stamped {};
struct Large : Stamped {
  char padding[300] = {};
};
struct Huge : Stamped {  // beyond the pools: the general heap
  char padding[4096] = {};
};
struct alignas(64) Aligned : Stamped {};

TEST(ComponentPool, ComponentsMadeAndFreedInAnyOrderKeepTheirOwnMemory) {
  std::vector<std::unique_ptr<Stamped>> live;
  std::uint64_t next = 1;
  auto make_some = [&](int n) {
    for (int i = 0; i < n; ++i) {
      std::unique_ptr<Stamped> c;
      switch (next % 7) {
        case 0:
          c = std::make_unique<Large>();
          break;
        case 1:
          c = std::make_unique<Huge>();
          break;
        case 2:
          c = std::make_unique<Aligned>();
          break;
        default:
          c = std::make_unique<Small>();
          break;
      }
      if (next % 7 == 2) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c.get()) % 64, 0u);
      }
      c->stamp = next++;
      live.push_back(std::move(c));
    }
  };
  // Several chunks' worth, thinned in a scattered order, refilled, then emptied entirely and
  // refilled once more: every component still reads the stamp it was given.
  for (int round = 0; round < 3; ++round) {
    make_some(5000);
    for (std::size_t i = 0; i < live.size(); ++i)
      if ((i * 7919) % 3 != 0) live[i].reset();
    std::erase(live, nullptr);
    if (round == 1) live.clear();
  }
  make_some(2000);
  std::uint64_t previous = 0;
  for (const auto& c : live) {
    EXPECT_GT(c->stamp, previous);
    previous = c->stamp;
  }
}

}  // namespace
}  // namespace gv
