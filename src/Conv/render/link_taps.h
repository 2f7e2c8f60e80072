// What a tap on a detected link in a message does: a web address opens in
// the in-app web view (posted as "OPEN_WEB_NOTIFICATION" with the address
// as object), a phone number is dialled by loading "tel:<number>" into a
// web view that is never shown, so that the platform offers the call.
//
// Only http and https addresses are opened; an address without a scheme
// gets "http://" in front, one with any other scheme is refused. Whether a
// match is dialled is decided by the detector's type, never by the text's
// shape: a link without a dot is refused, not dialled.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Conv/render/link_detector.h"

namespace platform::ui {
class WebView;
}

namespace conv {

inline constexpr const char* kOpenWebNotification = "OPEN_WEB_NOTIFICATION";

class LinkTapHandler {
 public:
  enum class Outcome { OpenedWeb, Dialled, Refused };

  LinkTapHandler();
  ~LinkTapHandler();

  Outcome didClickLink(LinkType type, std::string_view text);
  Outcome didClickLink(const LinkMatch& match) { return didClickLink(match.type, match.text); }

  bool showUrl(std::string_view text);
  bool showTelephone(std::string_view number);

  // The address a link text opens, or none when it must not be opened.
  static std::optional<std::string> webAddressOfLinkText(std::string_view text);
  // "tel:" and the number's digits (a leading "+" kept), or none when the
  // text holds no digit.
  static std::optional<std::string> telephoneAddress(std::string_view number);

  // The hidden web view that dials; made on the first call.
  const platform::ui::WebView* callPhoneWebVw() const { return call_phone_web_vw_.get(); }

 private:
  std::unique_ptr<platform::ui::WebView> call_phone_web_vw_;
};

}  // namespace conv
