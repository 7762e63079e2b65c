// "did you mean": the nearest one or two names, only when near enough to be a slip.
#include "platform/engine/near_names.hpp"

#include <gtest/gtest.h>

namespace gv {
namespace {

TEST(NearNames, TheNearestOneOrTwoWhenNearEnough) {
  const std::vector<std::string> known{"count",        "frames",      "Label", "Button", "expect_label",
                                       "expect_field", "StartButton", "Start", "Stay"};
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"cuont", {"count"}},  // two letters swapped
      {"Lable", {"Label"}},
      {"label", {"Label"}},             // case alone
      {"StartButon", {"StartButton"}},  // a letter left out
      {"expect_lable", {"expect_label"}},
      {"expect_fiel", {"expect_field"}},
      {"Stat", {"Start", "Stay"}},  // as near as each other: both
      {"jump", {}},                 // nothing near
      {"", {}},
      {"count", {}},  // itself is no suggestion
  };
  for (const auto& [name, near] : cases) EXPECT_EQ(near_names(name, known), near) << name;
  EXPECT_EQ(did_you_mean("cuont", known), "; did you mean \"count\"?");
  EXPECT_EQ(did_you_mean("Stat", known), "; did you mean \"Start\" or \"Stay\"?");
  EXPECT_EQ(did_you_mean("jump", known), "");
  EXPECT_EQ(did_you_mean(std::string(100000, 'a'), known), "");
}

}  // namespace
}  // namespace gv
