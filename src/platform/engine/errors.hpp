#pragma once
// The engine's failure model: a routine that fails throws one of these; the dispatch boundary
// (Game::guarded) catches it, writes it to the debug log at error level and goes on.
#include <stdexcept>
#include <string>

namespace gv {

struct GameError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An editor-set reference that was never set, or whose target was destroyed.
struct MissingReference : GameError {
  using GameError::GameError;
};

// A component looked up on a scene object that does not carry one of that kind.
struct MissingComponent : GameError {
  using GameError::GameError;
};

// A file of the data folder that could not be read, written, replaced or deleted.
struct IoError : GameError {
  using GameError::GameError;
};

// A scene name or build index that is not in the build.
struct SceneLoadError : GameError {
  using GameError::GameError;
};

// A malformed or inconsistent scene file; raised while loading a build, before anything runs.
struct SceneFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace gv
