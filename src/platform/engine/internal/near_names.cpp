#include "platform/engine/near_names.hpp"

#include <algorithm>
#include <cctype>

#include "platform/engine/log.hpp"

namespace gv {

namespace {

// Optimal string alignment distance, without regard to case; gives up past `most` (returns most + 1).
std::size_t distance(std::string_view a, std::string_view b, std::size_t most) {
  const std::size_t n = a.size(), m = b.size();
  if ((n > m ? n - m : m - n) > most) return most + 1;
  auto low = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  std::vector<std::size_t> before(m + 1), row(m + 1), next(m + 1);
  for (std::size_t j = 0; j <= m; ++j) row[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    next[0] = i;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = low(a[i - 1]) == low(b[j - 1]) ? 0 : 1;
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + cost});
      if (i > 1 && j > 1 && low(a[i - 1]) == low(b[j - 2]) && low(a[i - 2]) == low(b[j - 1]))
        next[j] = std::min(next[j], before[j - 2] + 1);
    }
    before.swap(row);
    row.swap(next);
  }
  return row[m];
}

}  // namespace

std::vector<std::string> near_names(std::string_view name, const std::vector<std::string>& known) {
  // Names are short; a long text is no misspelt name, and comparing it would cost for nothing.
  constexpr std::size_t longest = 200;
  if (name.empty() || name.size() > longest) return {};
  const std::size_t most = 1 + name.size() / 4;
  std::vector<std::pair<std::size_t, std::string>> found;
  for (const std::string& k : known)
    if (k != name)
      if (const std::size_t d = distance(name, k, most); d <= most) found.emplace_back(d, k);
  std::sort(found.begin(), found.end());
  // A second name only when it is as near as the first; else the nearest alone.
  std::vector<std::string> out;
  for (const auto& [d, k] : found)
    if (out.size() < 2 && d == found.front().first) out.push_back(k);
  return out;
}

std::string did_you_mean(std::string_view name, const std::vector<std::string>& known) {
  const std::vector<std::string> near = near_names(name, known);
  if (near.empty()) return {};
  std::string out = "; did you mean " + quoted_text(near[0]);
  if (near.size() > 1) out += " or " + quoted_text(near[1]);
  return out + "?";
}

}  // namespace gv
