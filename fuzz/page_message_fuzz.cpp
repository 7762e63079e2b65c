// Page messages as a live session receives them from the network: any bytes are read as one
// message. A refused message must say why and reach no frame; an accepted one must keep within
// its limits; and the session takes whatever came and plays a frame of level 1 without failing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "game/registry.hpp"
#include "live/messages.hpp"
#include "live/session.hpp"
#include "platform/engine/data_folder.hpp"

namespace {

using namespace gv::live;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_limits(const Message& m) {
  if (const auto* p = std::get_if<PointerMessage>(&m))
    for (float v : p->at) check(std::isfinite(v) && std::fabs(v) <= 100'000);
  if (const auto* w = std::get_if<WheelMessage>(&m)) check(std::isfinite(w->delta));
  if (const auto* c = std::get_if<ControlMessage>(&m); c && c->kind == ControlMessage::Kind::speed)
    check(c->speed >= kMinSpeed && c->speed <= kMaxSpeed);
  if (const auto* a = std::get_if<AdMessage>(&m)) check(a->action == "close" || a->action == "watch");
}

// One session for the whole run, on a fresh folder of its own.
Session& session() {
  static const gv::FreshFolder folder("fuzz");
  static Session s(gv::game_registry(), {GLINTVALE_GAME_DIR "/build.json", "Level1", folder.path(), std::nullopt});
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = read_message(text);
  if (const auto* why = std::get_if<std::string>(&read))
    check(!why->empty());
  else
    check_limits(std::get<Message>(read));
  Session& s = session();
  const std::size_t recorded = s.outline().inputs.size();
  const std::string refused = s.submit(text);
  check(refused.empty() == std::holds_alternative<Message>(read));  // a frame runs after each: none wait
  s.run_frame();
  if (!refused.empty()) check(s.outline().inputs.size() == recorded);
  return 0;
}
