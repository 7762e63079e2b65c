/*
 * Checks a running game against a fixed table of rules after a frame and hands back the first
 * break it finds, which ends the run in play.cpp. The checks compare the game with what they
 * remembered from earlier frames: the log position, the number of scenes entered, the data
 * folder's version, the pickups counted and a hash of what the player sees. That is why one
 * checker belongs to one game and has to be called after each frame in turn. A suspected soft lock
 * does not stop the run; it is gathered as a warning and collected when the run finishes.
 */
#include "explore/rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/game.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/physics/colliders.hpp"
#include "platform/engine/registry.hpp"
#include "storage/save_folder_tool.hpp"

namespace gv::explore {

namespace {

// The values index kRules and are the bit numbers the constructor sets in mask_, so this list and
// the table must keep the same order. For example, coin_sum is 4: its text is kRules[4] and its
// bit is 1u << 4 = 16.
enum RuleIndex { no_error_entry, finite_values, world_bound, record_files, coin_sum, coin_counted_once, soft_lock };

// The names are what find_rule and the constructor match, so renaming one changes which rule lists
// are accepted. The last field is true only for soft_lock, the one rule that goes to the warnings.
const std::vector<RuleInfo> kRules = {
    {"no_error_entry", "no error entry in the debug log: every routine ran to its end", false},
    {"finite_values", "every position, velocity and number field is a finite number", false},
    {"world_bound", "every object stays within the world bound", false},
    {"record_files", "every record file reads as the game reads it, and none is left half-written", false},
    {"coin_sum", "the running coin sum never goes below 0", false},
    {"coin_counted_once", "a coin or diamond counts once per level entry (again only after it came back)", false},
    {"soft_lock", "a level where nothing changes for a long time: no scene change, no label change, the hero still",
     true},
};

constexpr const char* kPlayerTag = "Player";
constexpr const char* kPartialSuffix = ".partial";  // the data folder's temporary of a replace

bool is_pickup(const GameObject& o) {
  for (const auto& c : o.components())
    if (c->type_name() == "coinsaddition" || c->type_name() == "Diamondaddition") return true;
  return false;
}

// A taken coin hides its picture; one that came back shows it again.
bool shows(const GameObject& coin) {
  // A coin without children has no picture to hide, so being active is enough; with children, one
  // active child makes it count as shown.
  if (!coin.active_in_hierarchy()) return false;
  if (coin.children().empty()) return true;
  return std::any_of(coin.children().begin(), coin.children().end(),
                     [](const GameObject* child) { return child->active_in_hierarchy(); });
}

// The object an error entry names: the engine writes "Type on 'name', what: why".
std::string entry_object(const std::string& text) {
  // "Mover on 'Hero', update: bad index" gives "Mover on 'Hero'"; a text without ", " is returned
  // whole.
  const std::size_t comma = text.find(", ");
  return comma == std::string::npos ? text : text.substr(0, comma);
}

// Only floating-point values can fail, and arrays are searched element by element at any depth;
// other JSON values pass.
bool finite(const json& j) {
  if (j.is_number_float()) return std::isfinite(j.get<double>());
  if (j.is_array()) return std::all_of(j.begin(), j.end(), [](const json& e) { return finite(e); });
  return true;
}

// %g keeps six significant digits, so 1234.5678 becomes "1234.57" and the text stays short.
std::string number_text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The result depends on the order of the calls, and the multiplication is meant to wrap at 64
// bits. The string version ends with an extra 0xff so that "ab" then "c" does not feed the same
// values as "a" then "bc".
std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001b3ull; }
std::uint64_t mix(std::uint64_t h, std::string_view s) {
  for (unsigned char c : s) h = mix(h, c);
  return mix(h, 0xff);
}

}  // namespace

const std::vector<RuleInfo>& rule_table() { return kRules; }

// The pointer leads into the static table, so callers must not free it; an unknown name gives
// null.
const RuleInfo* find_rule(std::string_view name) {
  for (const RuleInfo& r : kRules)
    if (name == r.name) return &r;
  return nullptr;
}

// Log entries written before construction are not looked at, since log_seen_ starts at the current
// count. An empty `only` turns every rule on; a name that is not in the table sets no bit.
RuleChecker::RuleChecker(Game& game, std::vector<std::string> only, RuleLimits limits)
    : game_(game),
      limits_(limits),
      log_seen_(game.log().written()),
      coin_sum_(game.registry().class_query("coinsaddition.cointsum")) {
  for (std::size_t i = 0; i < kRules.size(); ++i)
    if (only.empty() || std::find(only.begin(), only.end(), kRules[i].name) != only.end()) mask_ |= 1u << i;
}

// The order decides which rule is reported when several break in one frame: the later breaking
// checks are skipped. Two of the checks serve two rules each, so they run if either is on and test
// again inside. The frame number is filled in here, so the checks leave it unset.
std::optional<Violation> RuleChecker::after_frame() {
  std::optional<Violation> broken;
  if (on(no_error_entry)) broken = check_error_entries();
  if (!broken && (on(finite_values) || on(world_bound))) broken = check_numbers();
  if (!broken && on(record_files)) broken = check_record_files();
  if (!broken && (on(coin_sum) || on(coin_counted_once))) broken = check_coins();
  if (on(soft_lock)) watch_soft_lock();
  if (broken) broken->frame = game_.frame_count();
  return broken;
}

std::optional<Violation> RuleChecker::check_error_entries() {
  const Log& log = game_.log();
  if (log.written() == log_seen_) return std::nullopt;
  std::vector<LogEntry> entries;
  try {
    // Throws when the log no longer holds everything since log_seen_; the fallback then takes the
    // newest entries it keeps. The min stops the unsigned subtraction from wrapping when fewer
    // entries than that were written.
    entries = log.since(log_seen_);
  } catch (const LogWindowExceeded&) {
    entries = log.since(log.written() - std::min<std::uint64_t>(log.written(), Log::kDefaultKept));
  }
  // Moved on before the scan, so an entry is examined once, even those after the first error.
  log_seen_ = log.written();
  for (const LogEntry& e : entries) {
    if (e.level != LogLevel::error) continue;
    // The data folder is each run's own: a path in it is told by its name in the folder, so a
    // replay finds the same entry.
    std::string text = e.text;
    const std::string& folder = game_.data().path();
    // The empty test matters: an empty string is found at position 0 every time, and the loop
    // would not end. With the folder "/tmp/r1", "/tmp/r1/a.fun" becomes "/a.fun".
    for (std::size_t at; !folder.empty() && (at = text.find(folder)) != std::string::npos;)
      text.erase(at, folder.size());
    return Violation{kRules[no_error_entry].name, entry_object(text), text};
  }
  return std::nullopt;
}

// The components worth a look every frame: bodies, for their velocity, and those that run per
// frame and have number fields, which the game's own code computes (the rest change only when such
// code, or a routine called from one, writes them). Found again whenever the objects may have
// changed, and every 64 frames, so that the frame's checks walk no component that has none.
void RuleChecker::find_watched() {
  watched_objects_ = 0;
  game_.for_each_object([&](const GameObject&) { ++watched_objects_; });
  watched_scenes_ = game_.scenes_entered().size();
  watched_frame_ = game_.frame_count();
  bodies_.clear();
  numbered_.clear();
  game_.for_each_object([&](const GameObject& o) {
    for (const auto& c : o.components()) {
      const TypeInfo& type = c->type();
      // The fields are picked once per type. Types that run no per-frame code keep an empty list,
      // which also marks them as done. numbered_ points at these lists, so the container must not
      // move its entries when it grows.
      auto [it, made] = number_fields_.try_emplace(&type);
      if (made && (type.has_update || type.has_late))
        for (const FieldDesc& f : type.fields)
          if (f.kind.find("float") != std::string::npos || f.kind.find("vector") != std::string::npos)
            it->second.push_back(&f);
      // Handles are kept instead of pointers because a component may be gone before the next
      // search; check_numbers looks each one up again and skips the missing.
      if (dynamic_cast<const Rigidbody2D*>(c.get())) bodies_.push_back(c->handle());
      if (!it->second.empty()) numbered_.emplace_back(c->handle(), &it->second);
    }
  });
}

std::optional<Violation> RuleChecker::check_numbers() {
  std::optional<Violation> broken;
  const auto bad = [&](int rule, const GameObject& o, std::string detail) {
    broken = Violation{kRules[rule].name, o.name(), std::move(detail)};
  };
  // Must come before the walk, which compares positions with the bounds of the scene just entered.
  if (game_.scenes_entered().size() != extent_scenes_) measure_extent();
  std::size_t objects = 0;
  game_.for_each_object([&](const GameObject& o) {
    // Counted before the early return, so that inactive objects and those after a break are
    // included, as in find_watched; otherwise the two counts would differ and force a new search.
    ++objects;
    if (broken || !o.active_in_hierarchy()) return;
    const Vec3 p = o.transform().position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      if (on(finite_values)) bad(finite_values, o, "position is not finite");
      // Leaves even when finite_values is off, because comparisons with NaN are all false and the
      // bound test would mean nothing.
      return;
    }
    if (on(world_bound) && (p.x < min_x_ || p.x > max_x_ || p.y < min_y_ || p.y > max_y_))
      bad(world_bound, o,
          "at (" + number_text(p.x) + ", " + number_text(p.y) + "), outside the scene's extent widened by " +
              number_text(limits_.world_margin) + " units");
  });
  if (broken || !on(finite_values)) return broken;
  // One object made and another destroyed between checks leave the count equal; the frame limit
  // catches that. A list found at frame 100 is renewed at the first check from frame 164 on.
  if (objects != watched_objects_ || game_.scenes_entered().size() != watched_scenes_ ||
      game_.frame_count() >= watched_frame_ + 64)
    find_watched();
  for (const Handle h : bodies_) {
    const Component* c = game_.component(h);
    if (!c || !c->object().active_in_hierarchy()) continue;
    const Vec3 v = static_cast<const Rigidbody2D*>(c)->velocity();
    if (!std::isfinite(v.x) || !std::isfinite(v.y))
      return Violation{kRules[finite_values].name, c->object().name(), "Rigidbody2D velocity is not finite"};
  }
  for (const auto& [h, fields] : numbered_) {
    const Component* c = game_.component(h);
    if (!c || !c->object().active_in_hierarchy()) continue;
    for (const FieldDesc* f : *fields)
      if (!finite(f->write(*c)))
        return Violation{kRules[finite_values].name, c->object().name(),
                         c->type_name() + "." + f->name + " is not finite"};
  }
  return std::nullopt;
}

// Where the scene's objects stand when it is entered, widened by the margin: a generous bound of
// where anything of the scene belongs, whatever units the scene is laid out in.
void RuleChecker::measure_extent() {
  extent_scenes_ = game_.scenes_entered().size();
  // Starting from 0 keeps the origin inside the bound. Objects from x = 100 to 300 with a margin
  // of 500 give -500 to 800, not -400 to 800.
  float lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
  game_.for_each_object([&](const GameObject& o) {
    const Vec3 p = o.transform().position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x);
    lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
  });
  const auto margin = static_cast<float>(limits_.world_margin);
  min_x_ = lo_x - margin, max_x_ = hi_x + margin, min_y_ = lo_y - margin, max_y_ = hi_y + margin;
}

std::optional<Violation> RuleChecker::check_record_files() {
  DataFolder& data = game_.data();
  // Only when the folder may have changed; a folder that is not watched is read every frame.
  const std::uint64_t version = data.presence_version();
  if (version != 0 && version == files_version_) return std::nullopt;
  files_version_ = version;
  for (const std::string& name : data.files()) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is the leaf.
    const std::string leaf = name.substr(name.rfind('/') + 1);
    if (leaf.ends_with(kPartialSuffix))
      return Violation{kRules[record_files].name, name, "a half-written file is left in the data folder"};
    if (!name.ends_with(".fun")) continue;
    std::string bytes;
    try {
      bytes = data.read(data.file(name));
    } catch (const std::exception& e) {
      return Violation{kRules[record_files].name, name, std::string("cannot be read: ") + e.what()};
    }
    if (const auto r = saves::read(name, bytes); !r.texts)
      return Violation{kRules[record_files].name, name, "the game does not read it: " + r.reason};
  }
  return std::nullopt;
}

std::optional<Violation> RuleChecker::check_coins() {
  // Entering a scene starts a new count, so the same coin may be taken again after a level is
  // re-entered.
  if (game_.scenes_entered().size() != scenes_seen_) {
    scenes_seen_ = game_.scenes_entered().size();
    counted_.clear();
  }
  if (on(coin_sum) && coin_sum_)
    if (const json sum = (*coin_sum_)(game_, json::array()); true) {
      if (sum.is_number_integer() && sum.get<std::int64_t>() < 0)
        return Violation{kRules[coin_sum].name, "coinsaddition.cointsum", "the running sum is " + sum.dump()};
    }
  if (!on(coin_counted_once)) return std::nullopt;
  // Runs before this frame's contacts, so a coin seen back may be taken again. Taken at frame 10,
  // hidden, shown at 50 and taken at 60 is fine; two enters in frame 10 break the rule, as nothing
  // showed it again between them.
  for (auto& [name, coin] : counted_)
    if (!coin.shown_again)
      if (const GameObject* o = game_.object(coin.object); o && shows(*o)) coin.shown_again = true;
  for (const ContactRecord& c : game_.physics().last_contacts()) {
    if (c.kind != "trigger_enter") continue;
    const GameObject* coin = game_.find(c.receiver);
    const GameObject* other = game_.find(c.other);
    if (!coin || !other || !other->compare_tag(kPlayerTag) || !is_pickup(*coin)) continue;
    auto [it, first] = counted_.try_emplace(c.receiver, Counted{coin->handle(), false});
    if (!first && !it->second.shown_again)
      return Violation{kRules[coin_counted_once].name, c.receiver,
                       "counted again in this level entry without coming back"};
    // Starts the next round for this name, with the handle of the object that bears it now.
    it->second = {coin->handle(), false};
  }
  return std::nullopt;
}

void RuleChecker::watch_soft_lock() {
  const double now = game_.time();
  if (now < next_sample_) return;
  next_sample_ = now + 1;
  // Only levels: a menu may wait for the player for ever.
  const std::vector<GameObject*> heroes = game_.objects_with_tag(kPlayerTag);
  // Positions enter in hundredths of a unit, so a hero moving from 1.000 to 1.004 still counts as
  // standing still, while 1.006 rounds to 101 and counts as a change.
  std::uint64_t h = mix(0xcbf29ce484222325ull, game_.scenes_entered().size());
  for (const GameObject* hero : heroes) {
    const Vec3 p = hero->transform().position();
    h = mix(h, static_cast<std::uint64_t>(std::llround(p.x * 100)));
    h = mix(h, static_cast<std::uint64_t>(std::llround(p.y * 100)));
  }
  game_.for_each_object([&](const GameObject& o) {
    if (const Label* l = o.get_component<Label>(); l && o.active_in_hierarchy()) h = mix(h, l->text.get());
  });
  // Without a hero the timer restarts at each sample, so such scenes never warn. Any change also
  // allows a new warning; until then one still period is told once. With a limit of 60, a last
  // change sampled at second 12 warns at the first sample from second 72.
  if (heroes.empty() || h != still_hash_) {
    still_hash_ = h;
    still_since_ = now;
    soft_lock_told_ = false;
    return;
  }
  if (!soft_lock_told_ && now - still_since_ >= limits_.soft_lock_seconds) {
    soft_lock_told_ = true;
    warnings_.push_back(
        {kRules[soft_lock].name, game_.scene_name(),
         "nothing changed for " + std::to_string(static_cast<long>(now - still_since_)) + " game seconds",
         game_.frame_count()});
  }
}

}  // namespace gv::explore
