// The portal configuration: the server environment, the built-in base
// addresses, the receive-push switch and the registration of the device
// with the portal server (which gives the account its "vid"); and the named
// options kept in the preferences or the application's configuration file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "NetWorks/server_api.h"

class REZAConfigManager : public ServerApiDelegate, public std::enable_shared_from_this<REZAConfigManager> {
 public:
  using Completion = std::function<void(bool success, const std::optional<std::string>& message)>;

  static REZAConfigManager& sharedInstance();
  static void releaseInstance();

  static std::string baseUrl();
  // The portal's host alone (scheme, host and port, no portal path): the
  // root of the pages the portal server keeps beside its client interface.
  static std::string portalHost();
  static std::string hasPreUrl();

  bool isDeviceRegister() const;
  bool isDeviceRegisterTakeToken() const;
  bool isReceiverPush() const;
  void setIsReceiverPush(bool value);
  void registerDeviceWithCompletion(Completion completion);
  void postPushToken() {}

  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
  void serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) override;
  void serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) override;

  // 4 production, 3 test, 2 intranet; production unless the deployment
  // names another environment.
  int32_t apiAddressType = 4;
  std::shared_ptr<ServerApi> deviceRegisterApi;
  std::shared_ptr<ServerApi> deviceRegisterTakeTokenApi;
  Completion deviceRegisterBlock;

  REZAConfigManager();  // use sharedInstance()

 private:
  void initConfig();
  void finish(bool success, const std::optional<std::string>& message);
};

class OptionsManage {
 public:
  static std::optional<std::string> getAppId();
  static std::string getBundleId();
  static bool isFirstStart();
  static void setFirstStart();
  static std::optional<std::string> getIapServer();
  static void setIapServer(const std::string& v);
  static std::optional<std::string> getAppInfoServer();
  static void setAppInfoServer(const std::string& v);
  static std::optional<std::string> getMallServer();
  static void setMallServer(const std::string& v);
  static std::optional<std::string> getFileServer();
  static void setFileServer(const std::string& v);
  static std::optional<std::string> getCPID();
  static void setCPID(const std::string& v);
  static int64_t getLeavingInterfce();
  static void setLeavingInterface(int64_t v);
  static int64_t getCategory();
  static void setCategory(int64_t v);
  static std::optional<std::string> getSingleIssueId();
  static std::optional<std::string> getSingleCpid();
  static bool isSingleIssue();
  static std::optional<std::string> getPushServer();
  static void setPushServer(const std::string& v);
  static std::optional<std::string> getOAServer();
  static void setOAServer(const std::string& v);
  static std::optional<std::string> getUserIconServer();
  static void setUserIconServer(const std::string& v);
  static std::optional<std::string> getTaskServer();
  static void setTaskServer(const std::string& v);
  // The three getters answer the built-in addresses; the setters only store.
  static std::string getMeetingRoomServer();
  static void setMeetingRoomServer(const std::string& v);
  static std::string getLoginServer();
  static void setLoginServer(const std::string& v);
  static std::string getAddressBookServer();
  static void setAddressBookServer(const std::string& v);
};
