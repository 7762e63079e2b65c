/*
 * Fills the registry with one entry per media component, each begun by add and extended by chained
 * calls that attach a description, fields and routines. A field pairs a name with a member
 * pointer, and a routine pairs a name with a method that takes no arguments. Engine callbacks such
 * as start, late_update and on_trigger_enter_2d are overrides of Component and so are not listed
 * as routines.
 */
#include "media/camera_holder.hpp"
#include "media/save_image.hpp"
#include "media/sharing.hpp"
#include "media/sound_toggles.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

// Every component type of this area, under the class names the scene files use.
void register_media(Registry& r) {
  // ---- music and sound switches
  r.add<SoundFX>()
      .doc("switches the audio source of jump's object on or off")
      .field("jump", &SoundFX::jump)
      .routine("TurnON", &SoundFX::TurnON)
      .routine("TurnOFF", &SoundFX::TurnOFF);
  // The strings are separate from the member pointers beside them: renaming a C++ member leaves
  // its registered name as it was, and the compiler cannot notice when the two differ.
  r.add<Enable_music>()
      .doc("switches the music's audio source on or off")
      .field("music", &Enable_music::music)
      .routine("Enablemusic", &Enable_music::Enablemusic)
      .routine("Disablemusic", &Enable_music::Disablemusic);
  // Neither track's routines touch the other track, so changing from the first to the second takes
  // two calls, Disablemusic1 and Enablemusic2.
  r.add<intro_music>()
      .doc("switches the intro's two music tracks, each on its own")
      .field("music1", &intro_music::music1)
      .field("music2", &intro_music::music2)
      .routine("Enablemusic1", &intro_music::Enablemusic1)
      .routine("Enablemusic2", &intro_music::Enablemusic2)
      .routine("Disablemusic1", &intro_music::Disablemusic1)
      .routine("Disablemusic2", &intro_music::Disablemusic2);
  // The two references serve different moments: start uses anime, while the routines use music.
  // Both are dereferenced without a check, so a scene has to set both.
  r.add<Trap_Sound>()
      .doc("switches a trap's sound; switches the trap's animator off at start")
      .field("music", &Trap_Sound::music)
      .field("anime", &Trap_Sound::anime)
      .routine("enablesound", &Trap_Sound::enablesound)
      .routine("disablesound", &Trap_Sound::disablesound);
  // No routine is listed because the switch happens in the trigger callback. The field names the
  // object that carries the sound, not the hero.
  r.add<Level_Complete_SoundFX>()
      .doc("switches the level-complete sound on when the hero enters")
      .field("levelcomplete", &Level_Complete_SoundFX::levelcomplete);

  // ---- the phone
  r.add<shareitfacebook>()
      .doc("opens the share sheet with the game's text after the frame; opens the store page")
      .field("subject", &shareitfacebook::subject)
      .field("body", &shareitfacebook::body, "the shared text: the store's web listing")
      .routine("OnAndroidTextSharingClick", &shareitfacebook::OnAndroidTextSharingClick)
      .routine("RateUs", &shareitfacebook::RateUs)
      .routine("OniOSTextSharingClick", &shareitfacebook::OniOSTextSharingClick);
  // There is no field for the address: it is the constant kStoreLink, which
  // shareitfacebook::RateUs opens too.
  r.add<Rateus>().doc("opens the store page").routine("Rate", &Rateus::Rate);

  // ---- saved pictures
  r.add<Save_image>()
      .doc("saves the whole texture of t2D as PNG into Star1 or Star2, named by the local time")
      .field("t2D", &Save_image::t2D, "the picture: the whole texture it is cut from is saved")
      .routine("saveimage0", &Save_image::saveimage0)
      .routine("saveimage1", &Save_image::saveimage1)
      .routine("saveimage2", &Save_image::saveimage2);

  // ---- the orbit camera
  r.add<CameraHolder>()
      .doc("orbits its object around Holder under pointer drags and the scroll wheel, after all other per-frame work")
      .field("Holder", &CameraHolder::Holder, "what the camera circles around")
      .field("currDistance", &CameraHolder::currDistance, "world units from the holder")
      .field("xRotate", &CameraHolder::xRotate, "yaw degrees per unit of \"Mouse X\", times 0.02")
      .field("yRotate", &CameraHolder::yRotate, "pitch degrees per unit of \"Mouse Y\", times 0.02")
      .field("yMinLimit", &CameraHolder::yMinLimit, "lowest pitch, degrees")
      .field("yMaxLimit", &CameraHolder::yMaxLimit, "highest pitch, degrees")
      .field("prevDistance", &CameraHolder::prevDistance, "the distance of the last placement")
      .field("x", &CameraHolder::x, "yaw, degrees")
      .field("y", &CameraHolder::y, "pitch, degrees");
}

}  // namespace gv
