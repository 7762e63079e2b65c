// Counter texts: what reads, what fails, how values are written back, and coin addition at the
// edges of the 32-bit range.
#include "shared/counter_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace gv {
namespace {

// Both limits are valid counter values, so the cases below use them as results and not as error
// marks.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct ReadCase {
  const char* text;
  std::optional<std::int32_t> value;  // nothing: the text must fail
};

TEST(CounterText, ReadsTheWholeTextAsA32BitDecimalOrFails) {
  // Blanks around the number, a plus sign and leading zeros are accepted; blanks inside it,
  // separators and a fraction are not. A text led by ten zeros still reads as kMax while a long
  // run of nines fails, so the value decides and not the length.
  const ReadCase cases[] = {
      {" 25 ", 25},
      {"\t7\n", 7},
      {"0071", 71},
      {"+5", 5},
      {"-0", 0},
      {"-40", -40},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"00000000002147483647", kMax},
      {"1,000", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"- 5", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"1.5", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    if (c.value) {
      EXPECT_EQ(parse_counter(c.text), *c.value);
    } else {
      EXPECT_THROW(parse_counter(c.text), FormatError);
    }
  }
}

TEST(CounterText, WritesPlainDecimalSoOneReadAndWriteNormalises) {
  EXPECT_EQ(counter_text(0), "0");
  EXPECT_EQ(counter_text(-5), "-5");
  EXPECT_EQ(counter_text(1000), "1000");
  EXPECT_EQ(counter_text(kMin), "-2147483648");
  EXPECT_EQ(counter_text(parse_counter(" 012")), "12");
  EXPECT_EQ(counter_text(parse_counter("+0071 ")), "71");
  EXPECT_EQ(counter_text(parse_counter("-0")), "0");
  // Written over whatever the label held, and not touched again while it reads so: the screen is
  // told of the first write only.
  for (std::int32_t v : {0, 7, -5, 1000, kMax, kMin}) {
    SCOPED_TRACE(v);
    Watched<std::string> label = std::string("a label text longer than any number");
    ShownNumber shown;
    std::uint64_t looks = looks_version();
    shown.show(label, v);
    EXPECT_EQ(label.get(), std::to_string(v));
    EXPECT_GT(looks_version(), looks);
    const char* held = label->data();
    looks = looks_version();
    shown.show(label, v);
    EXPECT_EQ(label->data(), held);
    EXPECT_EQ(looks_version(), looks);
  }
}

TEST(CounterText, CoinAdditionStaysAtTheRangeLimitsInsteadOfWrapping) {
  EXPECT_EQ(add_coins(90, 10), 100);
  EXPECT_EQ(add_coins(-30, 10), -20);
  EXPECT_EQ(add_coins(kMax - 10, 10), kMax);
  // The exact sum would lie 5 above kMax and is held there, whereas the line before lands on the
  // limit without passing it.
  EXPECT_EQ(add_coins(kMax - 5, 10), kMax);
  EXPECT_EQ(add_coins(kMax, kMax), kMax);
  EXPECT_EQ(add_coins(kMin, -1), kMin);
  // Operands of opposite sign cannot leave the range, so even the two extremes give their exact
  // sum.
  EXPECT_EQ(add_coins(kMin, kMax), -1);
}

}  // namespace
}  // namespace gv
