// The link parser: turns a link from a push, a banner, an advert or a
// module into a jump. A deep link of the application ("zozazez",
// "launchtormiappoa" or "vivuruza" with one of the known hosts) becomes a
// page of the application (type 1); "http"/"https" a web page (type 2); an
// "out"/"outs" link the system browser (type 4, as "http"/"https"); any
// other scheme another application (type 3). Which of these may really
// open is the link policy's call when the jump is performed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class RedirectUrlResultParser {
 public:
  enum JumpUrlType : int32_t { kNone = 0, kInAppPage = 1, kWebPage = 2, kOtherApp = 3, kBrowser = 4 };

  explicit RedirectUrlResultParser(const std::string& link);
  static RedirectUrlResultParser initWithString(const std::string& link) { return RedirectUrlResultParser(link); }

  // Sets the type and target from a URL; false for a deep link of an
  // unknown host. An absent URL (a text that makes none) is type 3 with no
  // target.
  bool parseWithUrl(const std::optional<std::string>& url);
  // A banner's content: keeps "title", "url", "contentid" and "type" when
  // the url and its parameters "contentid" and "type" are all non-empty.
  void parseBannerViewOfContentWithParams(const nlohmann::json& params);

  bool canUseOpenUrl() const { return validJumpUrl; }

  // The page URL of a deep-link host ("" for a host outside the table).
  static std::string targetForHost(const std::string& host);
  // Whether the host is in the deep-link table, in any letter case (the
  // link policy lets exactly these hosts through).
  static bool isDeepLinkHost(const std::string& host);

  std::string sourceString;
  std::string primeCategory;
  nlohmann::json paramsDic = nlohmann::json::object();
  std::string vcString;
  bool validJumpUrl = false;
  int32_t userInAppCondition = 6;
  std::string extraMessage;
  int32_t jumpUrlType = kNone;
  bool isNeedLogin = false;
};

namespace shell {
// A text that makes a URL: printable ASCII without blanks and without the
// characters no URL may hold.
bool makesURL(const std::string& text);
// The host of a URL as written (case kept; "" when it has none).
std::string hostOfLink(const std::string& url);
}  // namespace shell
