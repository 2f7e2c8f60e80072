// The upgrade check: asks the portal whether a newer version of the
// application exists and offers it, as an alert that can be put off, or as
// a forced alert that comes back after every dismissal until the user goes
// to the download. The settings page runs it on demand; the routine check
// runs at most once a day (counted from the last successful answer).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "NetWorks/portal_api.h"
#include "platform/ui/alert_view.h"

class UpgradeManager : public ServerApiDelegate,
                       public platform::ui::AlertViewDelegate,
                       public std::enable_shared_from_this<UpgradeManager> {
 public:
  using UpgradeBlock = std::function<void(bool success, const std::string& message)>;
  static constexpr int kUpgradeAlertTag = 201;
  static constexpr int kForceUpgradeAlertTag = 202;
  static constexpr double kRoutineIntervalSeconds = 86400;
  static constexpr int kForceAlertAgainMillis = 300;

  static UpgradeManager& shared();
  static void releaseInstance();
  ~UpgradeManager() override;

  // Keeps the block (replacing any held one) and asks at once.
  void checkUpgrade(UpgradeBlock block);
  // Asks (without a block) only when a day has passed since the last
  // successful check.
  void checkUpgradeForRoutine();
  void queryApi();

  double lastCheckUpgradeTime() const;
  void setLastCheckUpgradeTime(double seconds);
  int32_t currentAppShortVersion() const;

  void showForceUpgradeAlert();
  void showUpgradeAlert();
  void safeBlock_UpgradeBlockMsg(bool success, const std::string& message);

  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
  void serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) override;
  void serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) override;
  void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int index) override;

  std::string upgradeText;
  bool isLatestVersion = false;
  std::string upgradeUrl;
  UpgradeBlock upgradeBlock;
  std::shared_ptr<PortalApi> checkUpadteApi;
  bool forceUpgrade = false;
  int32_t upgradeVersion = 0;

 private:
  UpgradeManager() = default;
  bool isCurrent(ServerApi* api) const { return api && api == checkUpadteApi.get(); }
};
