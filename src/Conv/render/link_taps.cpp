#include "Conv/render/link_taps.h"

#include <cctype>

#include "platform/notification_center.h"
#include "platform/ui/web_view.h"
#include "util/LogUtil.h"

namespace conv {

namespace {

std::string asciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The scheme before "://" when the text starts with one ("http", "ftp").
std::optional<std::string> schemeOf(std::string_view text) {
  const size_t sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  for (size_t i = 0; i < sep; ++i) {
    const char c = text[i];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) {
      return std::nullopt;
    }
  }
  return asciiLowered(text.substr(0, sep));
}

}  // namespace

const platform::ui::DataDetector& messageLinkDetector() {
  static const platform::ui::DataDetector detector(kMessageLinkTypes);
  return detector;
}

LinkTapHandler::LinkTapHandler() = default;
LinkTapHandler::~LinkTapHandler() = default;

std::optional<std::string> LinkTapHandler::webAddressOfLinkText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
  }
  const auto scheme = schemeOf(text);
  // A user name in the host part ("name@host") is an e-mail address, or a
  // link that shows one host and opens the one after the "@": neither opens.
  const size_t hostStart = scheme ? text.find("://") + 3 : 0;
  const std::string_view host = text.substr(hostStart, text.find_first_of("/?#", hostStart) - hostStart);
  if (host.find('@') != std::string_view::npos) return std::nullopt;
  if (!scheme) {
    // "mailto:x@y.z" or "javascript:..." would otherwise become an http
    // address of a host named after the scheme; neither is a web page.
    const size_t colon = text.find(':');
    const size_t dot = text.find('.');
    if (colon != std::string_view::npos && (dot == std::string_view::npos || colon < dot)) {
      const std::string_view head = text.substr(0, colon);
      bool letters = !head.empty();
      for (const char c : head) letters = letters && std::isalpha(static_cast<unsigned char>(c));
      if (letters) return std::nullopt;
    }
    return "http://" + std::string(text);
  }
  if (*scheme == "http" || *scheme == "https") return std::string(text);
  return std::nullopt;
}

std::optional<std::string> LinkTapHandler::telephoneAddress(std::string_view number) {
  std::string digits;
  for (const char c : number) {
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    if (c == '+' && digits.empty()) digits = "+";
  }
  if (digits.empty() || digits == "+") return std::nullopt;
  return "tel:" + digits;
}

bool LinkTapHandler::showUrl(std::string_view text) {
  LogUtil::debug("-urlstr-here---doing-- " + std::string(text));
  const auto address = webAddressOfLinkText(text);
  if (!address) {
    LogUtil::debug("showUrl refused an address that is not http or https");
    return false;
  }
  platform::NotificationCenter::defaultCenter().post(kOpenWebNotification, *address);
  return true;
}

bool LinkTapHandler::showTelephone(std::string_view number) {
  LogUtil::debug("-tel-here---doing-- " + std::string(number));
  const auto address = telephoneAddress(number);
  if (!address) return false;
  if (!call_phone_web_vw_) call_phone_web_vw_ = std::make_unique<platform::ui::WebView>();
  call_phone_web_vw_->loadRequest(*address);
  return true;
}

LinkTapHandler::Outcome LinkTapHandler::didClickLink(LinkKind kind, std::string_view text) {
  LogUtil::debug("-linkURL--- " + std::string(text));
  if (kind == LinkKind::PhoneNumber) {
    return showTelephone(text) ? Outcome::Dialled : Outcome::Refused;
  }
  // There is no mail composer to hand an e-mail address to, and it is no
  // web page ("http://name@host" would open the host).
  if (kind == LinkKind::EmailAddress) return Outcome::Refused;
  // A web address holds a dot; a link without one is a number to dial.
  if (text.find('.') == std::string_view::npos) {
    return showTelephone(text) ? Outcome::Dialled : Outcome::Refused;
  }
  return showUrl(text) ? Outcome::OpenedWeb : Outcome::Refused;
}

LinkTapHandler::Outcome LinkTapHandler::didSelectLinkText(std::string_view text) {
  LogUtil::debug("-linkURL--- " + std::string(text));
  const std::string low = asciiLowered(text);
  if (low.find(".com") == std::string::npos && low.find("www.") == std::string::npos) {
    return showTelephone(text) ? Outcome::Dialled : Outcome::Refused;
  }
  return showUrl(text) ? Outcome::OpenedWeb : Outcome::Refused;
}

}  // namespace conv
