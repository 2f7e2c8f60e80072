// A request descriptor: one call of one portal server action. It says how
// the call is sent (query, form or download), which cookies go with it, how
// the answer is read, how long to wait, which path and keyword it addresses
// and which parameters it carries; when the outcome comes back it turns it
// into a ServerResult for its delegate.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetWorks/http/http_request.h"
#include "NetWorks/server_result.h"

class ServerApi;
class ServerInfo;
class RequestHandle;

namespace networks {

// A file sent as a form file part: {"filePath", "upload_name"}.
struct FileParam {
  std::string filePath;
  std::string upload_name;
};
using Bytes = std::vector<uint8_t>;
// A text (numbers are kept as their decimal text), raw bytes (sent only as a
// form data part) or a file.
using ParamValue = std::variant<std::string, Bytes, FileParam>;

}  // namespace networks

// Every operation is optional.
class ServerApiDelegate {
 public:
  virtual ~ServerApiDelegate() = default;
  virtual void serverApi_RequestFailed(ServerApi* /*api*/, const networks::RequestError& /*error*/) {}
  virtual void serverApi_FinishedSuccessed(ServerApi* /*api*/, const ServerResult& /*result*/) {}
  virtual void serverApi_FinishedFailed(ServerApi* /*api*/, const ServerResult& /*result*/) {}
  virtual void serverAPI_DownLoadSongProcess(float /*progress*/) {}
};

class ServerApi : public std::enable_shared_from_this<ServerApi> {
 public:
  virtual ~ServerApi();
  ServerApi(const ServerApi&) = delete;
  ServerApi& operator=(const ServerApi&) = delete;

  // Makes a descriptor of class T: init, then the delegate.
  template <typename T, typename... Args>
  static std::shared_ptr<T> initWithDelegate(std::weak_ptr<ServerApiDelegate> delegate,
                                             Args&&... args) {
    std::shared_ptr<T> api(new T(std::forward<Args>(args)...));
    api->init();
    api->delegate = std::move(delegate);
    return api;
  }

  virtual int32_t accessType() const { return 0; }
  virtual int32_t cookieType() const { return 2; }
  virtual int32_t resultFormat() const { return 0; }
  virtual double timeout() const;
  virtual int32_t tag() const = 0;
  virtual std::string serverKeyWord() const = 0;
  virtual ServerInfo* serverInfo() const { return nullptr; }

  virtual std::string domain() const;
  virtual std::string fullUrlPrefix() const;
  // Prefix, "?", then key=value for every non-byte parameter, each key and
  // value percent-encoded on its own; keys in sorted order, so equal
  // parameter sets give equal URLs.
  virtual std::string fullUrl() const;

  virtual void customDefaultDealFailedWithError(const networks::RequestError& /*error*/) {}
  virtual void customDefaultDealFailedWithDictonary(const nlohmann::json& /*dic*/) {}
  void cancelRequest();
  virtual void saveCookieWithRequest(networks::HttpRequest& request);
  virtual void callBackFinishedWithDictionary(const std::optional<nlohmann::json>& dictionary);
  virtual void callBackFailed(const networks::RequestError& error);
  virtual void callDownloadProcess(float progress);
  virtual void appendBaseParams() {}
  virtual void handleRequest(networks::HttpRequest& /*request*/) {}

  static std::string stringFromXmlStringKey(const std::string& xml, const std::string& key);
  std::optional<nlohmann::json> dictionaryWithXmlString(const std::string& /*body*/) const {
    return std::nullopt;
  }
  nlohmann::json dictionaryWithJsonString(std::string body) const;
  static nlohmann::json dictionaryInvalidFormat();

  // Puts a parameter; an absent value removes the key.
  void setParam(const std::string& key, std::optional<networks::ParamValue> value);
  const std::map<std::string, networks::ParamValue>& params() const { return params_; }
  // The text of a text parameter, when present.
  std::optional<std::string> textParam(const std::string& key) const;

  std::weak_ptr<ServerApiDelegate> delegate;
  std::shared_ptr<networks::HttpRequest> request;
  std::shared_ptr<RequestHandle> handle;
  bool useCache = true;
  int32_t apiVersion = 0;

 protected:
  ServerApi() = default;
  void init();

 private:
  std::map<std::string, networks::ParamValue> params_;
};

// The base of every portal action: the portal configuration, 60 seconds, and
// the device's base parameters.
class ServerQZApi : public ServerApi {
 public:
  double timeout() const override;
  ServerInfo* serverInfo() const override;
  void customDefaultDealFailedWithError(const networks::RequestError& error) override;
  void customDefaultDealFailedWithDictonary(const nlohmann::json& /*dic*/) override {}
  void appendBaseParams() override;

  std::shared_ptr<ServerResult> sr;

 protected:
  ServerQZApi() = default;
};
