#pragma once
// Scene flow: resuming the last level, loading the next scene in the background, and the progress
// flags that a scene shows when it starts (saved names and totals, the first zone's completed
// mark, the intro seen once).
#include <cstdint>
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/sequence.hpp"

namespace gv {

// Main menu: shows the continue button once a level was entered, and reopens that level.
class Continue : public Component {
 public:
  // ---- editor-set ----
  Ref<GameObject> continuebutton;
  Ref<GameObject> Startbutton;
  Ref<Label> Levelname;  // name of the scene to resume

  // ---- last loaded ----
  std::string Levelname1;

  void start() override;
  // Loads the scene named by the label's text at the moment of the call; the file only has to exist.
  void LoadLevel();
};

// Loads a scene by build index in the background, polling the load once a frame.
class Nextlevel : public Component {
 public:
  void LoadLevel(std::int32_t sceneIndex);

 private:
  Sequence load(std::int32_t scene_index);
};

// Puts the saved level name and the stored coin total into labels.
class Load_Level_Name : public Component {
 public:
  // ---- editor-set, each followed by the text last loaded into it ----
  Ref<Label> Levelname;
  std::string name;
  Ref<Label> Totalcoin;
  std::string coins;

  void start() override;
};

// Puts the name of the level to resume into a label.
class Load_level_number : public Component {
 public:
  Ref<Label> Levelname;  // editor-set
  std::string name;      // last loaded

  void start() override;
};

// Shows the first zone's completed mark, and can forget it.
class Load_zone1 : public Component {
 public:
  Ref<GameObject> Zone1completed;  // editor-set

  void start() override;
  // The mark stays shown until the scene is loaded again.
  void DeleteSave();
};

// Plays the intro until it has been seen once: shows either the intro's objects or those of the
// scene after it.
class Loadintroanime : public Component {
 public:
  // ---- editor-set: timeline, camera1, orbsgamobject, rays and boxorbs belong to the intro,
  // camera2, canvas and simpleorb to the scene after it ----
  Ref<GameObject> timeline;
  Ref<GameObject> camera1;
  Ref<GameObject> camera2;
  Ref<GameObject> canvas;
  Ref<GameObject> orbsgamobject;
  Ref<GameObject> rays;
  Ref<GameObject> boxorbs;
  Ref<GameObject> simpleorb;

  void start() override;
};

// Switches between two scene objects and sets the "change" flag of its own object's animator.
class Change_Zone : public Component {
 public:
  Ref<Animator> anime;  // replaced in awake() by the animator of the component's own object
  // ---- editor-set ----
  Ref<GameObject> BasicOrbwindow;
  Ref<GameObject> FireOrb;

  void awake() override;
  void Changestate1();
  void Changestate2();

 private:
  void show(bool fire);
};

}  // namespace gv
