/*
 * Builds the address and parameters of one portal call, reads the answer's text and reports the
 * outcome to a weakly held delegate. Parameters collect in a sorted map, from which fullUrl writes
 * the query. dictionaryWithJsonString turns a body into an object even when it can't be read, in
 * the form callBackFinishedWithDictionary takes; there the status in ServerResult picks success or
 * failure, while request errors go through callBackFailed. ServerQZApi adds the shared portal
 * configuration, its own error texts and the device parameters.
 */
#include "NetWorks/server_api.h"

#include <algorithm>

#include "NetWorks/networks_tunables.h"
#include "NetWorks/portal_context.h"
#include "NetWorks/qz_rest_client.h"
#include "NetWorks/server_info.h"
#include "Utils/log_manage.h"
#include "Utils/string_helpers.h"
#include "platform/json_text.h"

namespace {

// Only the first "%@" is replaced, and the inserted value isn't searched again, so a "%@" inside a
// URL stays as it is.
std::string fillFormat(std::string s, const std::string& value) {
  size_t p = s.find("%@");
  if (p != std::string::npos) s.replace(p, 2, value);
  return s;
}

}  // namespace

ServerApi::~ServerApi() {
  // The request is shared and can outlive this descriptor, so its delegates are cleared to keep
  // late callbacks off a destroyed object.
  if (request) request->clearDelegates();
}

// Must run once a shared_ptr owns the object, as initWithDelegate arranges: inside the constructor
// weak_from_this() would be empty and serverInfo() would not reach a subclass's override.
void ServerApi::init() {
  handle = RequestHandle::initWithApi(weak_from_this());
  useCache = true;
  if (ServerInfo* info = serverInfo()) apiVersion = info->apiVersion();
}

double ServerApi::timeout() const { return networks::kServerApiTimeoutSeconds; }

std::string ServerApi::domain() const {
  ServerInfo* info = serverInfo();
  return info ? info->webServerName(tag()) : std::string();
}

std::string ServerApi::fullUrlPrefix() const { return domain() + "/" + serverKeyWord(); }

std::string ServerApi::fullUrl() const {
  std::string query;
  for (const auto& [key, value] : params_) {
    std::string text;
    if (const auto* s = std::get_if<std::string>(&value)) {
      text = *s;
    } else if (const auto* f = std::get_if<networks::FileParam>(&value)) {
      // A file dictionary's text form names the file and its announced name.
      text = "{filePath=" + f->filePath + ";upload_name=" + f->upload_name + "}";
    } else {
      continue;  // raw bytes never go into the URL
    }
    // Testing the text built so far, not the position, keeps a skipped byte parameter from leaving
    // a stray "&".
    if (!query.empty()) query += '&';
    query += utils::percentEncodeUnreserved(key) + "=" + utils::percentEncodeUnreserved(text);
  }
  return fullUrlPrefix() + "?" + query;
}

void ServerApi::setParam(const std::string& key, std::optional<networks::ParamValue> value) {
  if (value) {
    params_[key] = std::move(*value);
  } else {
    params_.erase(key);
  }
}

// Bytes and files give nullopt as well, so an empty result doesn't prove that the key is missing.
std::optional<std::string> ServerApi::textParam(const std::string& key) const {
  auto it = params_.find(key);
  if (it == params_.end()) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

void ServerApi::cancelRequest() {
  if (request) request->cancel();
}

void ServerApi::saveCookieWithRequest(networks::HttpRequest& req) {
  ServerInfo* info = serverInfo();
  if (!info) return;
  nlohmann::json cookies = nlohmann::json::array();
  for (const auto& [name, value] : req.responseHeaders) {
    // The length test turns "contains" into a whole-name match: "set-cookie" has 10 characters, so
    // "set-cookie2" with 11 is left out.
    if (utils::containsStringOptions(name, "set-cookie", 1) && name.size() == 10) cookies.push_back(value);
  }
  if (cookieType() == 4) info->saveCustomCookies(cookies);
  info->saveCookies(cookies);
}

// Access type 2 succeeds whatever the status; for other types only status 0 does. On failure the
// hook runs before the delegate is told, and locking the delegate keeps it alive during its call.
void ServerApi::callBackFinishedWithDictionary(const std::optional<nlohmann::json>& dictionary) {
  ServerResult result(dictionary);
  bool success;
  if (accessType() == 2) {
    if (request) saveCookieWithRequest(*request);
    success = true;
  } else if (result.status == 0) {
    if (request) saveCookieWithRequest(*request);
    success = true;
  } else {
    customDefaultDealFailedWithDictonary(result.dic.value_or(nlohmann::json::object()));
    success = false;
  }
  std::shared_ptr<ServerApiDelegate> d = delegate.lock();
  if (!d) return;
  if (success) {
    d->serverApi_FinishedSuccessed(this, result);
  } else {
    d->serverApi_FinishedFailed(this, result);
  }
}

void ServerApi::callBackFailed(const networks::RequestError& error) {
  // The hook runs first, so a ServerQZApi already has its message in sr when the delegate is told.
  // The log line carries the prefix only, not the parameters.
  customDefaultDealFailedWithError(error);
  LogManage::writeWebServiceToLog(serverKeyWord() + " Request FailedError:" + error.description +
                                  "=======>" + fullUrlPrefix());
  if (std::shared_ptr<ServerApiDelegate> d = delegate.lock()) d->serverApi_RequestFailed(this, error);
}

void ServerApi::callDownloadProcess(float progress) {
  if (std::shared_ptr<ServerApiDelegate> d = delegate.lock()) d->serverAPI_DownLoadSongProcess(progress);
}

// Plain text search for the first match: key "a" in "<a>5</a>" gives "5". A tag with attributes
// isn't found, and a missing element looks the same as an empty one.
std::string ServerApi::stringFromXmlStringKey(const std::string& xml, const std::string& key) {
  const std::string open = "<" + key + ">", close = "</" + key + ">";
  size_t b = xml.find(open);
  if (b == std::string::npos) return {};
  b += open.size();
  size_t e = xml.find(close, b);
  if (e == std::string::npos) return {};
  return xml.substr(b, e - b);
}

nlohmann::json ServerApi::dictionaryWithJsonString(std::string body) const {
  // The diagnostic texts name the address the request went to: a form's
  // fields (a login's password among them) never were part of it.
  const std::string url = accessType() == 1 ? fullUrlPrefix() : fullUrl();
  // The indoor-location service answers its MAC unquoted; quote it first.
  const std::string& macQuery = ServerQZInfo::sharedInstance().hosts().macQueryAddress;
  // An empty macQuery would be a prefix of every URL, so it is ruled out first.
  if (!macQuery.empty() && fullUrl().rfind(macQuery, 0) == 0) {
    const std::string key = "currmac\":";
    size_t a = body.find(key);
    size_t b = a == std::string::npos ? a : body.find(",\"storeentranceflag", a);
    // {"currmac":a1:b2,"storeentranceflag":1} has the key at 2, so a moves to 11 and b is 16; the
    // characters between them, a1:b2, get the quotes.
    if (a != std::string::npos && b != std::string::npos) {
      a += key.size();
      body = body.substr(0, a) + "\"" + body.substr(a, b - a) + "\"" + body.substr(b);
    }
  }
  // Tested before parsing, so that an empty answer gets its own status and not the one for invalid
  // JSON.
  if (body.empty()) {
    return {{"status", kServerStatusEmptyBody},
            {"msg", "服务器无数据"},
            {"extramsg", fillFormat("这是一个空字符串。后台没有返回任何东西(请求路径：%@)", url)}};
  }
  nlohmann::json parsed = platform::parseJsonText(body);
  if (parsed.is_discarded()) {
    return {{"status", kServerStatusNotJson},
            {"msg", "服务器数据不正确"},
            {"extramsg", "后台返回错误了(请求路径：" + url + ")：jsonString(这不是一个有效的json串):" + body}};
  }
  if (!parsed.is_object()) {
    return {{"status", kServerStatusNotObject},
            {"msg", "服务器数据不正确"},
            {"extramsg", "后台返回错误了(请求路径：" + url + ")：jsonString(无法转换一个Dictionary):" + body}};
  }
  return parsed;
}

nlohmann::json ServerApi::dictionaryInvalidFormat() {
  return {{"status", kServerStatusBadFormat},
          {"msg", "api的参数设置错误了，当前只支持xml和json格式"}};
}

double ServerQZApi::timeout() const { return networks::kPortalTimeoutSeconds; }

// Points at the shared instance, so it must not be kept past ServerQZInfo::releaseInstance().
ServerInfo* ServerQZApi::serverInfo() const { return &ServerQZInfo::sharedInstance(); }

void ServerQZApi::customDefaultDealFailedWithError(const networks::RequestError& error) {
  std::string text;
  if (error.code == networks::kRequestTimedOutErrorType) text = "网络超时";
  if (error.code == networks::kConnectionFailureErrorType) text = "请检查网络";
  // sr is created on the first failure and reused later; only its dic is replaced. An error with
  // neither code leaves an empty msg there.
  if (!sr) sr = std::make_shared<ServerResult>();
  sr->dic = nlohmann::json{{"msg", text}};
}

void ServerQZApi::appendBaseParams() {
  networks::PortalContext& c = networks::PortalContext::current();
  std::optional<std::string> vid = c.vid();
  // Passing nullopt removes a vid left from an earlier call, so the descriptor doesn't go on
  // carrying it.
  setParam("vid", vid ? std::optional<networks::ParamValue>(*vid) : std::nullopt);
  setParam("devicetoken", c.pushToken());
  setParam("devid", c.imei());
  setParam("appversion", c.stringClientVersion());
  setParam("devicetype", std::string("0"));
  setParam("devtype", std::string("0"));
  setParam("sysversion", c.systemVersion());
  setParam("systype", c.systemName());
  setParam("phonemodel", c.platformString());
  setParam("resolution", c.resolutionString());
  setParam("appname", std::string("quendal"));
}
