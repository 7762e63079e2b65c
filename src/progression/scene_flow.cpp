#include "progression/scene_flow.hpp"

#include "platform/engine/game.hpp"
#include "storage/presence.hpp"
#include "storage/save_system.hpp"

namespace gv {
namespace {
constexpr const Record_file& kResumeFile = record_file("/Levname.fun");
constexpr const Record_file& kNameAndTotalFile = record_file("/LevelName.fun");
constexpr const Record_file& kZone1File = record_file("/Savezone1.fun");
constexpr const Record_file& kIntroSeenFile = record_file("/introanime.fun");
}  // namespace

// Loaders test the file first and say so when it is missing ("Data not found."); the store's own
// line is for a file that vanishes between the test and the load.
// A file that holds another record type, or does not read, gives no record: the scene then stays
// as it was laid out, as for a missing file.

void Continue::start() {
  if (!record_found(game(), kResumeFile)) return;
  // Loaded before the buttons change, so that an unreadable file leaves the menu as laid out
  // instead of offering to resume a level it cannot name.
  const auto record = Save_System::load<save_Level_numbers_data>(game(), kResumeFile);
  if (!record) return;
  continuebutton->set_active(true);
  Startbutton->set_active(false);
  Levelname1 = record->Levelname;
  Levelname->text = Levelname1;
}

void Continue::LoadLevel() {
  if (!record_found(game(), kResumeFile)) return;
  game().load_scene(Levelname->text.get());
}

void Nextlevel::LoadLevel(std::int32_t sceneIndex) { start_sequence("LoadLevel", load(sceneIndex)); }

Sequence Nextlevel::load(std::int32_t scene_index) {
  const auto scenes_before = game().scenes_entered().size();
  const auto loading = game().load_scene_async(scene_index);
  // The scene change normally ends this sequence with its object; on a kept-alive object it ends
  // at the first scene change too, so a load superseded by a later one is not polled for ever.
  while (!loading->done && game().scenes_entered().size() == scenes_before) co_await next_frame();
}

void Load_Level_Name::start() {
  if (!record_found(game(), kNameAndTotalFile)) return;
  const auto record = Save_System::load<Level_Data>(game(), kNameAndTotalFile);
  if (!record) return;
  name = record->Levelname;
  Levelname->text = name;
  coins = record->Totalcoins;
  Totalcoin->text = coins;
}

void Load_level_number::start() {
  if (!record_found(game(), kResumeFile)) return;
  const auto record = Save_System::load<save_Level_numbers_data>(game(), kResumeFile);
  if (!record) return;
  name = record->Levelname;
  Levelname->text = name;
}

void Load_zone1::start() {
  if (!record_found(game(), kZone1File)) return;
  // Only a readable record counts as the mark; its text is not used.
  if (!Save_System::load(game(), kZone1File)) return;
  Zone1completed->set_active(true);
}

void Load_zone1::DeleteSave() { delete_record(game(), kZone1File); }

void Loadintroanime::start() {
  const bool seen = record_present(game(), kIntroSeenFile);
  timeline->set_active(!seen);
  camera1->set_active(!seen);
  camera2->set_active(seen);
  canvas->set_active(seen);
  orbsgamobject->set_active(!seen);
  rays->set_active(!seen);
  boxorbs->set_active(!seen);
  simpleorb->set_active(seen);
}

void Change_Zone::awake() { anime = object().get_component<Animator>(); }

void Change_Zone::Changestate1() { show(true); }
void Change_Zone::Changestate2() { show(false); }

void Change_Zone::show(bool fire) {
  anime->set_enabled(true);
  BasicOrbwindow->set_active(!fire);
  FireOrb->set_active(fire);
  anime->set_bool("change", fire);
}

}  // namespace gv
