// A run that crashes or hangs ends its own process, not the exploration: the seed's finding is
// no_crash or no_hang, and the other seeds are explored as ever.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "explore/explore.hpp"
#include "platform/engine/game.hpp"
#include "support/test_game.hpp"

namespace gv::explore {
namespace {

namespace fs = std::filesystem;

// Breaks down in its `at`-th frame, in the way its `how` says: "crash" or "hang".
class Breakdown : public Component {
 public:
  std::int32_t at = 10;
  std::string how = "crash";
  void update() override {
    if (game().frame_count() < static_cast<std::uint64_t>(at)) return;
    if (how == "crash") std::abort();
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
};

const Registry& registry() {
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    r.add<Breakdown>().field("at", &Breakdown::at).field("how", &Breakdown::how);
    r.finish();
    return r;
  }();
  return r;
}

TEST(ExploreProcesses, ACrashOrAHangIsItsSeedsFindingAndTheOtherSeedsStillRun) {
  struct Case {
    const char* how;
    const char* rule;
  };
  for (const Case c : {Case{"crash", "no_crash"}, Case{"hang", "no_hang"}}) {
    SCOPED_TRACE(c.how);
    testing::TempFolder folder;
    const fs::path dir = folder.path();
    // Seed 1 plays 5 frames and never reaches the breakdown; seed 2 plays on into it.
    std::ofstream(dir / "scene.json") << R"({"name": "Yard", "objects": [{"name": "Trap", "components": [)"
                                      << R"({"type": "Breakdown", "fields": {"at": 20, "how": ")" << c.how
                                      << R"("}}]}]})";
    std::ofstream(dir / "build.json") << R"({"name": "yard", "scenes": ["scene.json"]})";
    std::vector<std::string> reports;
    for (std::uint64_t frames : {5, 50}) {
      ExploreOptions o;
      o.build = (dir / "build.json").string();
      o.seeds = 2;
      o.frames = frames;
      o.jobs = 2;
      o.time_limit = 2;
      o.out = (dir / "out").string();
      std::ostringstream out, err;
      const int code = explore(registry(), o, out, err);
      EXPECT_EQ(code, frames == 5 ? exit_clean : exit_broken) << out.str() << err.str();
      reports.push_back(out.str());
    }
    EXPECT_NE(reports[0].find("explore: 2 runs, 10 frames"), std::string::npos) << reports[0];
    for (const char* seed : {"seed 1: rule ", "seed 2: rule "})
      EXPECT_NE(reports[1].find(seed + std::string(c.rule) + " broken"), std::string::npos) << reports[1];
    EXPECT_NE(reports[1].find("--seeds 1 --seed-base 2 --frames 50"), std::string::npos) << reports[1];
  }
}

}  // namespace
}  // namespace gv::explore
