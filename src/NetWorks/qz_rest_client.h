// Runs portal request descriptors on the shared HTTP queue (two at a time),
// attaches their cookies, and routes each outcome back, on the main run loop,
// through the descriptor's answer handler. Identical GET requests that are
// running at the same time share the first answer.
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetWorks/http/http_request.h"
#include "NetWorks/pkcs12_identity.h"
#include "NetWorks/server_api.h"

class RequestHandle {
 public:
  explicit RequestHandle(std::weak_ptr<ServerApi> api) : api(std::move(api)) {}
  static std::shared_ptr<RequestHandle> initWithApi(std::weak_ptr<ServerApi> api) {
    return std::make_shared<RequestHandle>(std::move(api));
  }

  void requestFinished(networks::HttpRequest& request);
  void requestFailed(networks::HttpRequest& request);
  // An answer another HTTP client already parsed (written back as JSON text
  // and read as any answer), or its failure (a cancel ends silently).
  void requestFinishedWithObject(const nlohmann::json& object);
  void requestFailedWithError(const networks::RequestError& error);
  void setProgress(float progress);
  // Hands a finished GET's answer to every identical GET still running.
  static void resetOtherApiByCompletedApiDic(const std::shared_ptr<ServerApi>& completed,
                                             const std::optional<nlohmann::json>& dic);

  std::weak_ptr<ServerApi> api;

 private:
  void finishWithBody(const std::string& body);
};

class QZRestClient {
 public:
  static QZRestClient& sharedInstance();
  static void releaseInstance();

  static void execute(const std::shared_ptr<ServerApi>& api);
  static void executeGetRequestWithApi(const std::shared_ptr<ServerApi>& api);
  static void executePostRequestWithApi(const std::shared_ptr<ServerApi>& api);
  static void executeDownloadRequestWithApi(const std::shared_ptr<ServerApi>& api);
  // Login cookies (type 1) go only to the portal's own hosts.
  static bool setRequestCookieWithApi(networks::HttpRequest& request, ServerApi& api);

  // Imports PKCS#12 data with an empty passphrase: true with its first
  // identity and its trust; false (and a diagnostic line) otherwise.
  static bool extractIdentityAndTrustFromPKCS12Data(networks::Identity* outIdentity,
                                                    networks::Trust* outTrust,
                                                    const std::vector<uint8_t>& data);

  void remove(const ServerApi* api);

  std::vector<std::shared_ptr<ServerApi>> allApis;

 private:
  QZRestClient();
};

// The account-side executor: the same cookie step as the portal's.
class REZARestClient : public QZRestClient {
 public:
  static bool setRequestCookieWithApi(networks::HttpRequest& request, ServerApi& api) {
    return QZRestClient::setRequestCookieWithApi(request, api);
  }
};
