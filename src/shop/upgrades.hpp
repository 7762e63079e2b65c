#pragma once
// What an owned upgrade, an opened shop tier or the dash changes in a scene. An upgrade is owned
// exactly while its record file exists; the content is never read. Nothing here takes an upgrade
// away: a missing file leaves the framework's values and the scene as they are (except the dash
// button, which is hidden).
//
// Four implementations serve every scene class (register_shop.cpp names them):
//  - Tuning_loader: the six that write one framework value on `player`;
//  - Load_BulletPower: arms the hero and shows the shoot button and the health bar;
//  - Tier_lock_loader: the three that take the lock covers off a shop tier;
//  - Load_Dash_Power and boughted_items.
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "storage/presence.hpp"

namespace gv {

// When a tuning component writes its value: in every frame, or also once before its first frame.
enum class Tunes { every_frame, at_start_and_every_frame };

struct TuningRules {
  const Record_file& file;
  Tunes when;
  void (*apply)(GameObject& player);  // writes the value on the framework part `player` carries
};

class Tuning_loader : public Component {
 public:
  explicit Tuning_loader(const TuningRules& kind) : kind_(&kind) {}

  // ---- editor-set ----
  Ref<GameObject> player;  // carries the framework part being tuned

  void start() override;
  // Again every frame, so the value holds whatever else changed it in between.
  void update() override { tune(); }

 private:
  void tune() {
    if (owned_(*this, kind_->file)) kind_->apply(*player);
  }
  const TuningRules* kind_;
  Kept_presence owned_;
};

class Load_BulletPower : public Component {
 public:
  // ---- editor-set ----
  Ref<GameObject> player;  // carries the weapon handler ability
  Ref<GameObject> bulletbutton;
  Ref<GameObject> healthbar;

  void update() override;

 private:
  Kept_presence owned_;
};

// Shown when the dash was unlocked, hidden otherwise, whatever the scene shows.
class Load_Dash_Power : public Component {
 public:
  // ---- editor-set ----
  Ref<GameObject> Dashpowerbutton;

  void start() override;
};

struct TierLockRules {
  const Record_file& file;
  int covers;         // 1 or 2
  bool logs_missing;  // writes "Data not found." when the tier is still locked
};

class Tier_lock_loader : public Component {
 public:
  explicit Tier_lock_loader(const TierLockRules& kind) : kind_(&kind) {}

  // ---- editor-set (registered under each scene class's own field names) ----
  Ref<GameObject> lock1;
  Ref<GameObject> lock2;  // only for a tier with two covers

  void start() override;

 private:
  const TierLockRules* kind_;
};

// Shows the bought marker of every shop item whose record file exists.
class boughted_items : public Component {
 public:
  // ---- editor-set ----
  Ref<GameObject> item1, item2, item3, item4, item5, item6, item7;

  void start() override;
};

}  // namespace gv
