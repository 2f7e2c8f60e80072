// What a tap on a detected link in a message does: a web address opens in
// the in-app web view (posted as "OPEN_WEB_NOTIFICATION" with the address
// as object), a phone number is dialled by loading "tel:<number>" into a
// web view that is never shown, so that the platform offers the call.
//
// Only http and https addresses are opened; an address without a scheme
// gets "http://" in front, one with any other scheme (an e-mail address
// among them) is refused, and so is one with a user name before its host
// ("name@host", which an e-mail address without its scheme also is). A
// tapped link is dialled when the detector calls
// it a phone number or when it holds no dot; a text pressed in the styled
// label is dialled when it holds neither ".com" nor "www.". Only the digits
// (and a leading "+") go into the "tel:" address, so a text without digits
// is never dialled.
//
// Every message text is searched by one detector, the platform's, with the
// types of links and phone numbers (2080).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/data_detector.h"

namespace platform::ui {
class WebView;
}

namespace conv {

inline constexpr const char* kOpenWebNotification = "OPEN_WEB_NOTIFICATION";

inline constexpr uint64_t kMessageLinkTypes =
    platform::ui::kTextCheckingTypeLink | platform::ui::kTextCheckingTypePhoneNumber;
static_assert(kMessageLinkTypes == 2080);
// The detector of links and phone numbers in message texts.
const platform::ui::DataDetector& messageLinkDetector();

class LinkTapHandler {
 public:
  enum class Outcome { OpenedWeb, Dialled, Refused };

  LinkTapHandler();
  ~LinkTapHandler();

  using LinkKind = platform::ui::TextCheckingResult::Kind;
  Outcome didClickLink(LinkKind kind, std::string_view text);
  Outcome didClickLink(const platform::ui::TextCheckingResult& match) {
    return didClickLink(match.kind, match.text);
  }

  // The styled label's pressed link text: dialled unless it holds ".com"
  // or "www." (in any case), else opened.
  Outcome didSelectLinkText(std::string_view text);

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
