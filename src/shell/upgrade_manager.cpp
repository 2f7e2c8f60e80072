/*
 * Asks the portal about a newer version and turns the answer into an optional or a forced alert. A
 * check stores its block, sends the request and returns; one of the three serverApi callbacks
 * later finishes it and hands the outcome to the block. Callbacks count only for the request held
 * in checkUpadteApi. The saved time of the last successful answer spaces the routine checks, and
 * dismissing an alert either opens the download address or leaves things as they are, with a
 * forced alert queued again.
 */
#include "shell/upgrade_manager.h"

#include <mutex>

#include "NetWorks/qz_rest_client.h"
#include "Utils/controls/hud_helpers.h"
#include "Utils/qz_utils.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/user_defaults.h"
#include "shell/app_config.h"
#include "shell/link_policy.h"
#include "shell/rez_account.h"
#include "shell/shell_texts.h"

namespace {

std::mutex g_upgrade_manager_mutex;
std::shared_ptr<UpgradeManager>& upgradeManagerSlot() {
  static std::shared_ptr<UpgradeManager> instance;
  return instance;
}

constexpr const char* kLastCheckKey = "kLastCheckUpgradeTime";
std::string titleText() { return shell::localizedText("portal_upgrade_title"); }
std::string defaultMessageText() { return shell::localizedText("portal_upgrade_default"); }

double nowSeconds() { return static_cast<double>(platform::Clock::current().wallMillis()) / 1000.0; }

// A field that yields no number counts as 0, so the flag is off.
bool answerFlag(const nlohmann::json& answer, const char* key) {
  return QZUtils::numberFromObject(QZUtils::member(answer, key)).value_or(0) != 0;
}

std::string trimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  const size_t b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return {};
  // For "  ab\n" the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

}  // namespace

UpgradeManager& UpgradeManager::shared() {
  std::lock_guard<std::mutex> lock(g_upgrade_manager_mutex);
  // A shared_ptr must own the object, since weak_from_this supplies the request's delegate and the
  // delayed alert's guard.
  if (!upgradeManagerSlot()) upgradeManagerSlot().reset(new UpgradeManager());
  return *upgradeManagerSlot();
}

void UpgradeManager::releaseInstance() {
  std::shared_ptr<UpgradeManager> old;
  {
    std::lock_guard<std::mutex> lock(g_upgrade_manager_mutex);
    old = std::move(upgradeManagerSlot());
  }
  // Drops a queued repeat of the forced alert, which was scheduled with this pointer as its key.
  if (old) platform::RunLoop::main().cancelPerformRequests(old.get());
}

UpgradeManager::~UpgradeManager() = default;

void UpgradeManager::checkUpgrade(UpgradeBlock block) {
  upgradeBlock = std::move(block);
  queryApi();
}

void UpgradeManager::checkUpgradeForRoutine() {
  // With 1000000 saved, a call at 1086399 returns and one at 1086400 asks.
  if (nowSeconds() - lastCheckUpgradeTime() < kRoutineIntervalSeconds) return;
  checkUpgrade(nullptr);
}

void UpgradeManager::queryApi() {
  // Stored before the request starts, because isCurrent compares every callback's api with this
  // member.
  checkUpadteApi = PortalApi::make("ServerCheckupateApi", weak_from_this());
  if (!checkUpadteApi) return;
  auto account = REZAAccountManager::sharedInstance().account();
  checkUpadteApi->setParamList("setParamListWithUserid:", {account ? account->userid : std::nullopt});
  QZRestClient::execute(checkUpadteApi);
}

double UpgradeManager::lastCheckUpgradeTime() const {
  return platform::UserDefaults::standard().doubleForKey(kLastCheckKey);
}

void UpgradeManager::setLastCheckUpgradeTime(double seconds) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setDouble(kLastCheckKey, seconds);
  defaults.synchronize();
}

int32_t UpgradeManager::currentAppShortVersion() const { return AppConfig::sharedInstance().clientVersion(); }

void UpgradeManager::showForceUpgradeAlert() {
  // A busy overlay of the page that asked would hide the only way on.
  BezelActivityView::removeViewAnimated(false);
  auto alert = platform::ui::AlertView::make(titleText(), upgradeText, this, "", {shell::localizedText("portal_update")});
  alert->tag = kForceUpgradeAlertTag;
  alert->show();
}

void UpgradeManager::showUpgradeAlert() {
  auto alert = platform::ui::AlertView::make(titleText(), upgradeText, this, shell::localizedText("portal_later"), {shell::localizedText("portal_update")});
  alert->tag = kUpgradeAlertTag;
  alert->show();
}

void UpgradeManager::safeBlock_UpgradeBlockMsg(bool success, const std::string& message) {
  if (!upgradeBlock) return;
  // Emptied before the call, so a block runs once and may itself start a new check without its new
  // block being cleared.
  UpgradeBlock block = std::move(upgradeBlock);
  upgradeBlock = nullptr;
  block(success, message);
}

void UpgradeManager::serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) {
  if (!isCurrent(api)) return;  // an answer to a check that a newer one replaced
  static const nlohmann::json kEmpty = nlohmann::json::object();
  const nlohmann::json& answer = result.dic && result.dic->is_object() ? *result.dic : kEmpty;
  setLastCheckUpgradeTime(nowSeconds());
  upgradeText = QZUtils::stringFromObject(QZUtils::member(answer, "msg")).value_or("");
  if (upgradeText.empty()) upgradeText = defaultMessageText();
  const bool ifForce = answerFlag(answer, "ifforce");
  const bool ifUpdate = answerFlag(answer, "ifupdate");
  upgradeUrl = QZUtils::stringFromObject(QZUtils::member(answer, "url")).value_or("");
  // The force flag matters only together with the update flag: ifforce 1 with ifupdate 0 shows no
  // alert.
  isLatestVersion = !ifUpdate;
  if (ifUpdate) {
    if (ifForce) {
      showForceUpgradeAlert();
      // Overrides the time saved above, so the routine check stays due after a forced offer.
      setLastCheckUpgradeTime(0);
    } else {
      showUpgradeAlert();
    }
  }
  safeBlock_UpgradeBlockMsg(result.success(), result.msg);
}

// The saved time is left alone here, so a failed check does not postpone the next routine one.
void UpgradeManager::serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) {
  if (!isCurrent(api)) return;
  safeBlock_UpgradeBlockMsg(result.success(), result.msg);
}

void UpgradeManager::serverApi_RequestFailed(ServerApi* api, const networks::RequestError&) {
  if (!isCurrent(api)) return;
  safeBlock_UpgradeBlockMsg(false, shell::localizedText("portal_network_error"));
}

void UpgradeManager::alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int index) {
  if (alert.tag == kForceUpgradeAlertTag) {
    // Queued whichever button closed the alert; the weak pointer keeps the pending repeat from
    // extending the manager's life.
    std::weak_ptr<UpgradeManager> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(kForceAlertAgainMillis), this, [weak] {
      if (auto self = weak.lock()) self->showForceUpgradeAlert();
    });
  }
  if (index != alert.cancelButtonIndex && (alert.tag == kForceUpgradeAlertTag || alert.tag == kUpgradeAlertTag)) {
    // The address came from the server: it leaves through the link policy.
    shell::links::openInSystem(trimmed(upgradeUrl));
  }
}
