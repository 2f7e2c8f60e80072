// Three providers that cache nothing and serve one answer each: the portal
// login ("ssoLogin.html"), the update check ("checkupate.html") and the
// link of a link id ("weburl.html").
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "NetWorks/data_provider.h"
#include "NetWorks/portal_api.h"

// On success it checks that the server answered for the user who logged
// in, keeps the login record, and fills and saves the account.
class MobileLoginDataProvider : public DataProvider {
 public:
  void setParamListWithUserNamePassword(const std::string& userName, const std::string& password);
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

  std::shared_ptr<PortalApi> api;
};

class CheckupateDataProvider : public DataProvider {
 public:
  double expiredTime() const override { return 1.0; }
  void setParamListWithUserid(const std::optional<std::string>& userid);
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

  std::string url;
  bool isUpdate = false;
  std::shared_ptr<PortalApi> api;
};

class GetUrlDataProvider : public DataProvider {
 public:
  void setParamWithUrlId(const std::string& urlId);
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

  std::string jumpUrl;
  std::shared_ptr<PortalApi> api;
};
