#pragma once
// "did you mean ..." for a misspelt name: the one or two known names nearest to it, by edit
// distance (a swap of two neighbouring letters counts as one edit, case is ignored), when they are
// near enough to be a slip rather than another name.
#include <string>
#include <string_view>
#include <vector>

namespace gv {

// The nearest known names, at most two, nearest first; none when nothing is near.
std::vector<std::string> near_names(std::string_view name, const std::vector<std::string>& known);
// "; did you mean \"count\"?" (or "\"a\" or \"b\"?"), or empty when nothing is near.
std::string did_you_mean(std::string_view name, const std::vector<std::string>& known);

}  // namespace gv
