#pragma once
// The graphics setting: reduced graphics while "/Graphicssettings.fun" exists, full graphics
// (the default) while it does not. Only the file's existence counts; a change takes effect at
// the next scene start, when Load_Graphics runs again.
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "storage/save_system.hpp"

namespace gv {

inline constexpr const Record_file& kGraphicsFile = record_file("/Graphicssettings.fun");

// Applies the setting once, before its first frame: effects and particles hidden and the coin
// animations stopped for reduced graphics, all shown and running for full graphics.
class Load_Graphics : public Component {
 public:
  // Editor-set.
  Ref<GameObject> Effects;
  Ref<GameObject> Particles;
  Ref<GameObject> moresettings;  // carries the More_Settings

  void start() override;
};

// Stops the animator of every coin of the list, once, before its own first frame; expected to
// start disabled, so that only Load_Graphics decides whether it runs.
class More_Settings : public Component {
 public:
  // Editor-set.
  RefList<GameObject> coins;

  void start() override;
};

// Back to full graphics: deletes the record file, if there is one.
class Delete_Graphics : public Component {
 public:
  void DeleteSave();
};

}  // namespace gv
