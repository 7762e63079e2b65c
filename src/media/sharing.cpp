/*
 * Builds an Android text-sharing intent through Java calls and hands it to the current activity,
 * while the two rating methods need no intent and open the store link directly.
 */
#include "media/sharing.hpp"

#include "platform/engine/object.hpp"
#include "platform/phone/android.hpp"

namespace gv {

using phone::Android;
using phone::AndroidJavaClass;
using phone::AndroidJavaObject;

void shareitfacebook::OnAndroidTextSharingClick() { start_sequence("ShareAndroidText", ShareAndroidText()); }

Sequence shareitfacebook::ShareAndroidText() {
  // The members are read after this wait, so a subject or body changed later in the same frame is
  // what gets shared.
  co_await end_of_frame();
  const Android android(game());
  const AndroidJavaClass intentClass = android.java_class("android.content.Intent");
  AndroidJavaObject intentObject = android.new_object("android.content.Intent");
  intentObject.call("setAction", {intentClass.get_static("ACTION_SEND")});
  intentObject.call("setType", {"text/plain"});
  intentObject.call("putExtra", {intentClass.get_static("EXTRA_SUBJECT"), subject});
  intentObject.call("putExtra", {intentClass.get_static("EXTRA_TEXT"), body});
  AndroidJavaObject currentActivity = android.current_activity();
  // The chooser is a second intent wrapped around the first; starting it is what lets the player
  // pick an app.
  AndroidJavaObject chooser = intentClass.call_static("createChooser", {intentObject, "Share Via"});
  currentActivity.call("startActivity", {chooser});
}

void shareitfacebook::RateUs() { Android(game()).open_url(kStoreLink); }

void Rateus::Rate() { Android(game()).open_url(kStoreLink); }

}  // namespace gv
