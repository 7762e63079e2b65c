#pragma once
// Music and sound switches. Each switches an audio source component on or off and nothing else:
// a source set to play when enabled starts its clip from the beginning each time it is switched
// on. Nothing is saved, so every scene starts with its sources as the scene sets them.
#include "platform/engine/component.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"

namespace gv {

// Switches the first audio source of the object on or off; MissingComponent if it has none.
void switch_audio(GameObject& object, bool on);

// A sound effect (the jump's), switched by the settings buttons.
class SoundFX : public Component {
 public:
  // Editor-set.
  Ref<AudioSource> jump;

  void TurnON();
  void TurnOFF();
};

class Enable_music : public Component {
 public:
  // Editor-set.
  Ref<GameObject> music;

  void Enablemusic();
  void Disablemusic();
};

// The intro's two music tracks, switched independently.
class intro_music : public Component {
 public:
  // Editor-set.
  Ref<GameObject> music1;
  Ref<GameObject> music2;

  void Enablemusic1();
  void Enablemusic2();
  void Disablemusic1();
  void Disablemusic2();
};

// A trap's sound, switched by buttons or the trap's animation; the trap stands still from start-up
// until something switches its animator on.
class Trap_Sound : public Component {
 public:
  // Editor-set.
  Ref<GameObject> music;
  Ref<Animator> anime;

  void start() override;
  void enablesound();
  void disablesound();
};

// The level-complete sound, switched on when the hero reaches the end; never switched off.
class Level_Complete_SoundFX : public Component {
 public:
  // Editor-set.
  Ref<GameObject> levelcomplete;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

}  // namespace gv
