/*
 * Routes the on and off methods through switch_audio, which looks the audio source up on the
 * target object at every call and keeps nothing between calls; only the trap's animator is
 * switched directly.
 */
#include "media/sound_toggles.hpp"

#include "platform/engine/object.hpp"
#include "shared/tags.hpp"

namespace gv {

void switch_audio(GameObject& object, bool on) { object.require<AudioSource>().set_enabled(on); }

// The source switched is the first on jump's object: jump itself when the object has only one.
void SoundFX::TurnON() { switch_audio(jump->object(), true); }
void SoundFX::TurnOFF() { switch_audio(jump->object(), false); }

void Enable_music::Enablemusic() { switch_audio(*music, true); }
void Enable_music::Disablemusic() { switch_audio(*music, false); }

void intro_music::Enablemusic1() { switch_audio(*music1, true); }
void intro_music::Enablemusic2() { switch_audio(*music2, true); }
void intro_music::Disablemusic1() { switch_audio(*music1, false); }
void intro_music::Disablemusic2() { switch_audio(*music2, false); }

void Trap_Sound::start() { anime->set_enabled(false); }
void Trap_Sound::enablesound() { switch_audio(*music, true); }
void Trap_Sound::disablesound() { switch_audio(*music, false); }

void Level_Complete_SoundFX::on_trigger_enter_2d(const Collider2D& other) {
  // Colliders with another tag change nothing, and a player who enters again just asks for the
  // enabled state once more.
  if (other.compare_tag(kPlayerTag)) switch_audio(*levelcomplete, true);
}

}  // namespace gv
