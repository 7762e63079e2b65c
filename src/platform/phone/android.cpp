/*
 * Answers a small fixed set of Java-style calls from state held in memory. An object handle points
 * to a shared JavaState, whose class name decides which methods it accepts: calls on an intent
 * change that state, while startActivity and open_url append a JSON record to the HandOffs
 * service. Names and argument kinds are checked first, so a refused call throws PhoneError without
 * changing an intent or recording anything. Intents become JSON at the moment they are passed on,
 * so they must be filled in before that.
 */
#include "platform/phone/android.hpp"

#include <array>
#include <functional>
#include <string_view>

#include "platform/engine/codec.hpp"
#include "platform/engine/game.hpp"

namespace gv::phone {

namespace {

constexpr const char* kIntent = "android.content.Intent";
constexpr const char* kActivity = "android.app.Activity";

// The static text fields of the intent class the bridge knows, with the platform's values.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kIntentStatics{{
    {"ACTION_SEND", "android.intent.action.SEND"},
    {"ACTION_VIEW", "android.intent.action.VIEW"},
    {"ACTION_CHOOSER", "android.intent.action.CHOOSER"},
    {"EXTRA_SUBJECT", "android.intent.extra.SUBJECT"},
    {"EXTRA_TEXT", "android.intent.extra.TEXT"},
    {"EXTRA_TITLE", "android.intent.extra.TITLE"},
    {"EXTRA_INTENT", "android.intent.extra.INTENT"},
}};

std::string intent_static(std::string_view field) {
  for (const auto& [name, value] : kIntentStatics)
    if (name == field) return std::string(value);
  throw PhoneError(std::string("no static field ") + std::string(field) + " on " + kIntent);
}

// The game's record of hand-offs, a service of the game: made at the first hand-off or look.
struct HandOffs {
  std::vector<HandOff> list;
};

// Records a hand-off in the current frame.
void hand_off(Game& game, json what) {
  // The frame is read now, and the JSON moves into a shared const object, so copies of a HandOff
  // share one body. push_back may reallocate: references to single entries do not outlive the next
  // hand-off.
  game.service<HandOffs>().list.push_back({game.frame_count(), std::make_shared<const json>(std::move(what))});
}

using Arg = AndroidJavaObject::Arg;

std::string arg_kind(const Arg& a) {
  // Arg has just two alternatives, so whatever is not a string is an object.
  return std::holds_alternative<std::string>(a) ? "text" : std::get<AndroidJavaObject>(a).class_name();
}

[[noreturn]] void no_method(const std::string& owner, const std::string& method, const std::vector<Arg>& args) {
  std::string kinds;
  for (const Arg& a : args) kinds += (kinds.empty() ? "" : ", ") + arg_kind(a);
  throw PhoneError("no method " + method + "(" + kinds + ") on " + owner);
}

// Refuses arguments that do not match the parameter kinds ("text" or a class name).
void check_args(const std::string& owner, const std::string& method, const std::vector<Arg>& args,
                std::initializer_list<const char*> params) {
  // When the counts differ, ok starts false and && skips the comparison, so args[i++] is never
  // read past the end: one argument against two parameters goes straight to no_method.
  bool ok = args.size() == params.size();
  std::size_t i = 0;
  for (const char* p : params) ok = ok && arg_kind(args[i++]) == p;
  if (!ok) no_method(owner, method, args);
}

// Call this after check_args: std::get throws its own exception, not PhoneError, when the argument
// is an object.
const std::string& text(const Arg& a) { return std::get<std::string>(a); }

}  // namespace

// Copies of an AndroidJavaObject share one JavaState, so a call through one copy shows in the
// others. An activity uses just class_name.
struct JavaState {
  std::string class_name;
  // Of an intent: what it asks for and its extras (texts, or intents as described objects).
  std::string action, type;
  // Starts as an empty object, so an intent without extras is described with {} and not null.
  json extras = json::object();
};

const std::string& AndroidJavaObject::class_name() const { return state_->class_name; }

json AndroidJavaObject::describe() const {
  json out = {{"class", state_->class_name}};
  if (state_->class_name == kIntent) {
    out["action"] = state_->action;
    out["type"] = state_->type;
    out["extras"] = state_->extras;
  }
  return out;
}

void AndroidJavaObject::call(const std::string& method, const std::vector<Arg>& args) {
  JavaState& s = *state_;
  if (s.class_name == kIntent && method == "setAction") {
    check_args(s.class_name, method, args, {"text"});
    s.action = text(args[0]);
  } else if (s.class_name == kIntent && method == "setType") {
    check_args(s.class_name, method, args, {"text"});
    s.type = text(args[0]);
  } else if (s.class_name == kIntent && method == "putExtra") {
    check_args(s.class_name, method, args, {"text", "text"});
    // A key put twice keeps the later value.
    s.extras[text(args[0])] = text(args[1]);
  } else if (s.class_name == kActivity && method == "startActivity") {
    check_args(s.class_name, method, args, {kIntent});
    // describe() copies the intent's state, so changing the intent afterwards does not alter the
    // record.
    hand_off(*game_, {{"kind", "start_activity"}, {"intent", std::get<AndroidJavaObject>(args[0]).describe()}});
  } else {
    no_method(s.class_name, method, args);
  }
}

std::string AndroidJavaClass::get_static(const std::string& field) const {
  if (name_ != kIntent) throw PhoneError("no static field " + field + " on " + name_);
  return intent_static(field);
}

AndroidJavaObject AndroidJavaClass::call_static(const std::string& method, const std::vector<Arg>& args) const {
  // no_method does not return, so the code below runs for createChooser on the intent class alone.
  if (name_ != kIntent || method != "createChooser") no_method(name_, method, args);
  // A chooser is an intent of its own that carries the target intent and the sheet's title.
  check_args(name_, method, args, {kIntent, "text"});
  auto chooser = std::make_shared<JavaState>();
  chooser->class_name = kIntent;
  chooser->action = intent_static("ACTION_CHOOSER");
  // The target is stored as its description, not as a handle. A putExtra on the target after this
  // call does not reach the chooser.
  chooser->extras[intent_static("EXTRA_INTENT")] = std::get<AndroidJavaObject>(args[0]).describe();
  chooser->extras[intent_static("EXTRA_TITLE")] = text(args[1]);
  return AndroidJavaObject(*game_, std::move(chooser));
}

AndroidJavaClass Android::java_class(const std::string& name) const {
  if (name != kIntent && name != kActivity) throw PhoneError("no Android class named " + name);
  return AndroidJavaClass(game_, name);
}

AndroidJavaObject Android::new_object(const std::string& class_name) const {
  if (class_name != kIntent) throw PhoneError("cannot make an object of " + class_name);
  auto s = std::make_shared<JavaState>();
  s->class_name = class_name;
  return AndroidJavaObject(game_, std::move(s));
}

AndroidJavaObject Android::current_activity() const {
  auto s = std::make_shared<JavaState>();
  // Each call makes a new state; nothing is lost, as an activity keeps nothing but its class name.
  s->class_name = kActivity;
  return AndroidJavaObject(game_, std::move(s));
}

void Android::open_url(const std::string& url) const { hand_off(game_, {{"kind", "open_url"}, {"url", url}}); }

const std::vector<HandOff>& Android::hand_offs() const { return game_.service<HandOffs>().list; }

json Android::hand_offs_json() const {
  json out = json::array();
  for (const HandOff& h : hand_offs()) {
    // Works on a copy, because the stored body is const and holds no frame of its own.
    json entry = *h.what;
    entry["frame"] = h.frame;
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace gv::phone
