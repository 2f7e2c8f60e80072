#include "app/im_session_entry.h"

#include "app/forward_openers.h"
#include "app/im_pages.h"
#include "app/im_portal_screens.h"
#include "app/im_screen_services.h"
#include "app/offline_ack_wait.h"
#include "Conv/chat_file_transfers.h"
#include "FileAssistant/file_assistant_view_controller.h"
#include "org/im_setting_view_controller.h"
#include "org/notifications_view_controller.h"
#include "office/projects/project_pages.h"
#include "org/setting_remind_controller.h"
#include "org/user_display_util.h"
#include "platform/deployment_settings.h"
#include "platform/notification_center.h"
#include "platform/ui/image.h"
#include "session/conn.h"
#include "session/conn_result.h"
#include "session/manager/net_manger.h"
#include "store/orvix_user.h"
#include "store/records/server_config.h"
#include "util/StringUtil.h"
#include "util/file_log.h"

namespace app {

namespace {

void announceState() {
  platform::NotificationCenter::defaultCenter().postOnMain(shell::kImConnectionStateNotification, {}, {}, false);
}

}  // namespace

ImSessionEntry::~ImSessionEntry() {
  if (status_token_) StatusMonitor::getStatusMonitor().removeObserver(status_token_);
  if (tips_token_) StatusMonitor::getStatusMonitor().removeObserver(tips_token_);
}

void ImSessionEntry::initAppTypeAsAppStoreApp() { NetManger::getManger()->initAppTypeAsAppStoreApp(); }
void ImSessionEntry::initAppTypeAsEnterpriseApp() { NetManger::getManger()->initAppTypeAsEnterpriseApp(); }

void ImSessionEntry::callWhenAppLaunch() {
  session::setPortalScreens(std::make_shared<ImPortalScreens>());
  util::ui::setScreenServices(std::make_shared<ImScreenServices>());
  installImConsoleCommands();
  // Conversation rows show people with the directory's avatars and badges.
  UserDisplayUtil::installConversationLogos();
  // The IM screens the portal's router opens by class name.
  registerImPageClasses();
  // The project and member pages of the office library.
  office::registerProjectPages();
  // The file screens transfer through the chat's transfers.
  fileassistant::setTransferServiceFactory(&ChatFileTransfers::forFileScreen);
  // The file assistant forwards through the chat's forward picker.
  installForwardOpeners();
  NetManger::getManger()->callWhenAppLaunch();
  // New messages sound and vibrate by the user's alert settings.
  org::installNewMessageAlert(*conn::getConn());
  // The tab shell's status label follows the state and its text: the text
  // changes within a state too (the directory's steps during a sync).
  if (!status_token_) {
    status_token_ = StatusMonitor::getStatusMonitor().addObserver("connStatus", [](const std::string&) { announceState(); });
  }
  if (!tips_token_) {
    tips_token_ =
        StatusMonitor::getStatusMonitor().addObserver("downloadOrgTips", [](const std::string&) { announceState(); });
  }
  launched_ = true;
}

void ImSessionEntry::initServerAndPort(const std::string& host, int port) {
  NetManger::getManger()->initServerAndPort(host, port);
  // A file service of one's own runs beside the access server.
  if (const int64_t filePort = platform::DeploymentSettings::current().integer("im_file_port", 0); filePort > 0) {
    auto db = OrvixUser::getDatabase();
    ServerConfig config = db->getServerConfig();
    config.fileServer = host;
    config.fileServerPort = static_cast<int32_t>(filePort);
    db->saveServerConfig(config);
  }
}

void ImSessionEntry::initUserAndPasswd(const std::string& name, const std::string& password) {
  NetManger::getManger()->initUserAndPasswd(name, password);
}

void ImSessionEntry::initNetWork() { NetManger::getManger()->initNetWork(); }

void ImSessionEntry::saveToken(const std::string& token) { NetManger::getManger()->saveToken(token); }

void ImSessionEntry::callWhenAppEnterBackground() { NetManger::getManger()->callWhenAppEnterBackground(); }

void ImSessionEntry::callWhenAppActive() { NetManger::getManger()->callWhenAppActive(); }

void ImSessionEntry::imLoginWithNameAndPasswordCompletionHandler(const std::string& name,
                                                                const std::string& password,
                                                                std::function<void(int)> completion) {
  NetManger::getManger()->imLoginWithNameAndPasswordCompletionHandler(name, password, std::move(completion));
  announceState();
}

void ImSessionEntry::imLogoutWithNameAndExitType(const std::string& name, int exitType) {
  // The user's transfers stop while the user's store is still the one open:
  // they are stored as stopped and nothing of them reaches the next user.
  ChatFileTransfers::stopAllTransfers();
  NetManger::getManger()->imLogoutWithNameAndExitType(name, exitType);
  announceState();
}

void ImSessionEntry::getPortraitPathCompletionHandler(
    const std::string& account, std::function<void(const std::optional<std::string>&)> completion) {
  std::function<void(const std::string&)> block;
  if (completion) {
    // A failed download answers "": the portal shows its placeholder.
    block = [completion = std::move(completion)](const std::string& path) {
      completion(path.empty() ? std::nullopt : std::optional<std::string>(path));
    };
  }
  NetManger::getManger()->getPortraitPathCompletionHandler(account, std::move(block));
}

void ImSessionEntry::setPortraitCompletionHandler(const std::shared_ptr<const platform::ui::Image>& image,
                                                  std::function<void(int, const std::string&)> completion) {
  if (!launched_) return ImEntry::setPortraitCompletionHandler(image, std::move(completion));
  if (!image) {
    if (completion) completion(-1, StringUtil::getLocalizableString("upload_logo_failed"));
    return;
  }
  NetManger::getManger()->setPortraitCompletionHandler(*image, std::move(completion));
}

int ImSessionEntry::getUnReadMsgCount() {
  return launched_ ? NetManger::getManger()->getUnReadMsgCount() : ImEntry::getUnReadMsgCount();
}

bool ImSessionEntry::canLogoutWithMessage(std::string* message) {
  return launched_ ? NetManger::getManger()->canLogoutWithMessage(message) : ImEntry::canLogoutWithMessage(message);
}

std::string ImSessionEntry::getIMBufferSize(int kind) {
  return launched_ ? NetManger::getManger()->getIMBufferSize(kind) : ImEntry::getIMBufferSize(kind);
}

void ImSessionEntry::cleanIMBufferCompletionHandler(bool pictures, bool files, std::function<void()> completion) {
  if (!launched_) return ImEntry::cleanIMBufferCompletionHandler(pictures, files, std::move(completion));
  NetManger::getManger()->cleanIMBufferCompletionHandler(pictures, files, std::move(completion));
}

void ImSessionEntry::setLanguage(int language) {
  if (!launched_) return ImEntry::setLanguage(language);
  NetManger::getManger()->setLanguage(language);
}

std::shared_ptr<platform::ui::ViewController> ImSessionEntry::makeImScreen(const std::string& className) {
  if (className == "FileAssistantViewController") return std::make_shared<FileAssistantViewController>();
  if (className == "NotificationsViewController") return std::make_shared<NotificationsViewController>();
  if (className == "IMSettingViewController") return std::make_shared<IMSettingViewController>();
  return nullptr;
}

std::string ImSessionEntry::getTips() {
  return launched_ ? StatusMonitor::getStatusMonitor().getTips() : ImEntry::getTips();
}

void ImSessionEntry::shutdown(std::ostream& out) {
  if (!launched_) return;
  if (status_token_) StatusMonitor::getStatusMonitor().removeObserver(status_token_);
  status_token_ = 0;
  if (tips_token_) StatusMonitor::getStatusMonitor().removeObserver(tips_token_);
  tips_token_ = 0;
  // The screen services read the connection: they go before it does.
  util::ui::setScreenServices(nullptr);
  ChatFileTransfers::stopAllTransfers();
  fileassistant::setTransferServiceFactory(nullptr);
  removeForwardOpeners();
  // Quitting is a logout of the application's own: what the server has not
  // seen acknowledged it would deliver again at the next login.
  {
    auto c = conn::getConn();
    waitForOfflinePhase(*c);
    if (c->offlineAckProgress().running) waitForOfflineAcks(*c, out);
  }
  conn::destroyConn();
  // The reachability watch's thread would outlive the session, asleep on
  // whatever clock is current.
  NetManger::getManger()->stopNetWork();
  session::setPortalScreens(nullptr);
  set_log_file_path("");
}

}  // namespace app
