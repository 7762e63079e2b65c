#pragma once
// The phone as the game reaches it: the bridge to Android classes (a class by name, a new object of
// it, method calls with arguments, static fields, the running activity) and the open-link operation.
//
//   Android android(game());
//   AndroidJavaClass intentClass = android.java_class("android.content.Intent");
//   AndroidJavaObject intent = android.new_object("android.content.Intent");
//   intent.call("setAction", {intentClass.get_static("ACTION_SEND")});
//   android.current_activity().call("startActivity", {intentClass.call_static("createChooser", {intent, "Share
//   Via"})});
//
// There is no phone on this host. The bridge knows the classes the game uses, answers with the
// platform's own values (ACTION_SEND is "android.intent.action.SEND"), and records every hand-off
// to the phone (an activity started, a link opened) with its frame, so that scenarios and state
// dumps show what a phone would have been given. Nothing is executed and nothing comes back.
//
// A class, method or static field the bridge does not know, or arguments of the wrong kinds,
// raise PhoneError, as the platform's bridge raises its own exception; the routine ends there.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/codec_fwd.hpp"
#include "platform/engine/errors.hpp"

namespace gv {
class Game;
}

namespace gv::phone {

struct PhoneError : GameError {
  using GameError::GameError;
};

struct JavaState;  // what an object of a known class holds

class AndroidJavaObject {
 public:
  using Arg = std::variant<std::string, AndroidJavaObject>;

  const std::string& class_name() const;
  // Calls a method that returns nothing the game uses.
  void call(const std::string& method, const std::vector<Arg>& args);
  // What the object holds, as a hand-off record shows it.
  json describe() const;

 private:
  friend class Android;
  friend class AndroidJavaClass;
  AndroidJavaObject(Game& game, std::shared_ptr<JavaState> state) : game_(&game), state_(std::move(state)) {}
  Game* game_;
  std::shared_ptr<JavaState> state_;
};

class AndroidJavaClass {
 public:
  const std::string& name() const { return name_; }
  // A static text field of the class, with the platform's value.
  std::string get_static(const std::string& field) const;
  // A static method that returns an object.
  AndroidJavaObject call_static(const std::string& method, const std::vector<AndroidJavaObject::Arg>& args) const;

 private:
  friend class Android;
  AndroidJavaClass(Game& game, std::string name) : game_(&game), name_(std::move(name)) {}
  Game* game_;
  std::string name_;
};

// One thing handed to the phone.
struct HandOff {
  std::uint64_t frame = 0;  // the frame in which it was handed over
  // {"kind": "start_activity", "intent": {...}} or {"kind": "open_url", "url": ...}; behind a
  // pointer so that this header needs no JSON library.
  std::shared_ptr<const json> what;
};

// The bridge of one running game. Cheap to make; the record lives with the game.
class Android {
 public:
  explicit Android(Game& game) : game_(game) {}

  AndroidJavaClass java_class(const std::string& name) const;
  // A new object of a class, made with no arguments.
  AndroidJavaObject new_object(const std::string& class_name) const;
  // The activity the game runs in.
  AndroidJavaObject current_activity() const;
  // The engine's open-link operation: the phone opens the link in the app that takes it.
  void open_url(const std::string& url) const;

  // Every hand-off of this game so far, in order.
  const std::vector<HandOff>& hand_offs() const;
  // The same as JSON: [{"frame": 3, "kind": "open_url", "url": "..."}, ...].
  json hand_offs_json() const;

 private:
  Game& game_;
};

}  // namespace gv::phone
