/*
 * Turns the presence of one record file into object and component switches at scene start, and
 * deletes that file on request.
 */
#include "ui/graphics.hpp"

#include "platform/engine/object.hpp"
#include "platform/engine/parts.hpp"
#include "storage/presence.hpp"

namespace gv {

void Load_Graphics::start() {
  const bool reduced = record_present(game(), kGraphicsFile);
  Effects->set_active(!reduced);
  Particles->set_active(!reduced);
  // Opposite sense to the two lines above: this component runs only for reduced graphics.
  moresettings->require<More_Settings>().set_enabled(reduced);
}

void More_Settings::start() {
  for (std::int32_t i = 0; i < coins.size(); ++i) coins.at(i).require<Animator>().set_enabled(false);
}

void Delete_Graphics::DeleteSave() { delete_record(game(), kGraphicsFile); }

}  // namespace gv
