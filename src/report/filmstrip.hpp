#pragma once
// A filmstrip of a run for its report: a small picture of the player's view every K frames, K
// doubling whenever the strip would grow past its most, so that a run of any length gives at most
// a few dozen pictures spread over it.
#include <cstdint>
#include <string>
#include <vector>

namespace gv {
class Game;
}

namespace gv::report {

class Filmstrip {
 public:
  static constexpr std::size_t most = 36;
  static constexpr int width = 192, height = 108;  // pixels of each picture

  // Called after every frame; takes a picture on frames that are a multiple of the spacing.
  void frame(const Game& game);
  // The strip as HTML: each picture a PNG with its frame under it; empty before the first frame.
  std::string html() const;
  std::uint64_t spacing() const { return every_; }
  std::size_t size() const { return shots_.size(); }

 private:
  struct Shot {
    std::uint64_t frame = 0;
    std::string png;
  };
  std::vector<Shot> shots_;
  std::uint64_t every_ = 1;
};

}  // namespace gv::report
