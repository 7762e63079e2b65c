#pragma once
// Sharing the game through the phone's share sheet, and opening its store page to rate it.
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/sequence.hpp"

namespace gv {

// The store page opened for rating.
inline constexpr const char* kStoreLink = "market://details?id=com.Korvel.GlintVale";

class shareitfacebook : public Component {
 public:
  // Editor-set.
  std::string subject = "Glint Vale";  // offered to apps that use a subject (mail)
  std::string body = "https://play.google.com/store/apps/details?id=com.Korvel.GlintVale";  // the shared text

  // Opens the share sheet once the frame of the press has ended.
  void OnAndroidTextSharingClick();
  void RateUs();
  // No other phone system is served.
  void OniOSTextSharingClick() {}

 private:
  Sequence ShareAndroidText();
};

class Rateus : public Component {
 public:
  void Rate();
};

}  // namespace gv
