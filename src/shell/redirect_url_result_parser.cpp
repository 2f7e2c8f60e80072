/*
 * Sorts a link into a jump type and a target, and collects its parameters. The constructor does
 * the whole job: it checks that the text makes a URL, lets parseWithUrl choose the type by scheme,
 * and fills paramsDic. Deep links go on through hostOfLink and the host table to a page URL; other
 * links keep their own address as the target, with "out" rewritten.
 * parseBannerViewOfContentWithParams is a separate, later step that adds to the same paramsDic.
 */
#include "shell/redirect_url_result_parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "Utils/string_helpers.h"
#include "shell/link_policy.h"

namespace shell {

bool makesURL(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    // Rejects blanks, control characters and everything from 0x7f up, which includes the bytes of
    // UTF-8 letters. Percent-encoded text passes: "a%20b" is accepted, "a b" is not.
    if (c <= 0x20 || c >= 0x7f) return false;
    if (std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  return true;
}

std::string hostOfLink(const std::string& url) {
  const size_t p = url.find("://");
  if (p == std::string::npos) return {};
  const size_t start = p + 3;
  const size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  const size_t colon = authority.find(':');
  if (colon != std::string::npos) authority = authority.substr(0, colon);
  return authority;
}

}  // namespace shell

namespace {

// The count in the type has to equal the number of rows. A row too few would leave a pair of null
// pointers, which the string comparisons below cannot take.
constexpr std::array<std::pair<const char*, const char*>, 11> kHosts = {{
    {"officehome", "vivuruza://QZOfficeTabViewController"},
    {"oaaprove", "vivuruza://OfficeOAAproveViewController"},
    {"report", "vivuruza://OfficeReportViewController"},
    {"notice", "vivuruza://OaNoticeViewController"},
    {"servicelist", "vivuruza://ServiceViewController"},
    {"servicecontent", "vivuruza://ServiceDetailViewController"},
    {"servicefeedback", "vivuruza://ServiceFeedbackViewController"},
    {"servicemeetingbooking", "vivuruza://QZMeetingViewController"},
    {"apphome", "vivuruza://HomeViewController"},
    {"contactViewController", "vivuruza://contactViewController"},
    {"tasktab", "vivuruza://TaskTabViewController"},
}};

// The scheme as written ("" when the text has none).
std::string rawScheme(const std::string& url) {
  const std::string lower = shell::links::schemeOf(url);
  return lower.empty() ? std::string() : url.substr(0, lower.size());
}

std::optional<std::string> urlOf(const std::string& text) {
  if (!shell::makesURL(text)) return std::nullopt;
  return text;
}

}  // namespace

std::string RedirectUrlResultParser::targetForHost(const std::string& host) {
  for (const auto& [h, target] : kHosts) {
    // The comparison keeps letter case, so "Report" finds no target.
    if (host == h) return target;
  }
  return {};
}

bool RedirectUrlResultParser::isDeepLinkHost(const std::string& host) {
  auto lower = [](std::string t) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  const std::string wanted = lower(host);
  for (const auto& [h, target] : kHosts) {
    // The table's own key is lowered as well, because "contactViewController" is written with
    // capitals.
    if (lower(h) == wanted) return true;
  }
  return false;
}

RedirectUrlResultParser::RedirectUrlResultParser(const std::string& link) : sourceString(link) {
  const size_t carried = link.find("?url=");
  if (carried != std::string::npos) {
    // A whole web address, query included, rides inside a deep link.
    validJumpUrl = parseWithUrl(urlOf(link.substr(0, carried)));
    paramsDic["url"] = link.substr(carried + 5);
    return;
  }
  validJumpUrl = parseWithUrl(urlOf(link));
  for (const auto& [key, value] : utils::params(link)) paramsDic[key] = value;
}

bool RedirectUrlResultParser::parseWithUrl(const std::optional<std::string>& url) {
  const std::string scheme = url ? rawScheme(*url) : std::string();
  if (scheme == "zozazez" || scheme == "launchtormiappoa" || scheme == "vivuruza") {
    // Set before the host is looked up, so an unknown host returns false with the type already
    // kInAppPage and vcString unchanged.
    jumpUrlType = kInAppPage;
    const std::string target = targetForHost(shell::hostOfLink(*url));
    if (target.empty()) return false;
    vcString = target;
    return true;
  }
  const std::string lower = shell::links::schemeOf(scheme + ":");
  if (url && lower.rfind("http", 0) == 0) {
    vcString = *url;
    jumpUrlType = kWebPage;
  } else if (url && lower.rfind("out", 0) == 0) {
    vcString = "http" + url->substr(3);
    jumpUrlType = kBrowser;
  } else {
    vcString = url.value_or("");
    jumpUrlType = kOtherApp;
  }
  isNeedLogin = false;
  return true;
}

void RedirectUrlResultParser::parseBannerViewOfContentWithParams(const nlohmann::json& params) {
  if (!params.is_object()) return;
  auto text = [&](const char* key) {
    auto it = params.find(key);
    return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const std::string url = text("url");
  if (url.empty()) return;
  const auto query = utils::params(url);
  auto contentId = query.find("contentid");
  auto type = query.find("type");
  // Nothing has been written up to here, so an incomplete banner leaves paramsDic as it was.
  if (contentId == query.end() || contentId->second.empty() || type == query.end() || type->second.empty()) return;
  // paramsDic is public and may have been given another JSON kind; indexing an array or a string
  // by key would throw.
  if (!paramsDic.is_object()) paramsDic = nlohmann::json::object();
  paramsDic["title"] = text("title");
  paramsDic["url"] = url;
  paramsDic["contentid"] = contentId->second;
  paramsDic["type"] = type->second;
}
