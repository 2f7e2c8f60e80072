// The profile card's big head picture: shown in the viewer, fetched first
// when only the small one is stored.
#include "org/user_info_view_controller.h"

#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "store/records/emp.h"
#include "store/records/server_config.h"
#include "util/StringUtil.h"
#include "util/http_fetch.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

void UserInfoViewController::showbigimage() {
  if (!emp_ || emp_->emp_logo().empty()) return;
  const std::string id = std::to_string(emp_->emp_id());
  const std::string big = StringUtil::getBigLogoFilePathByAndLogo(id, emp_->emp_logo());
  std::error_code ec;
  if (std::filesystem::exists(big, ec)) {
    pre_image_full_path_ = big;
    displayBigImage();
    return;
  }
  // A head picture that was never stored has no big one to fetch either.
  if (!std::filesystem::exists(StringUtil::getLogoFilePathByAndLogo(id, emp_->emp_logo()), ec)) return;
  UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  const std::string url = ServerConfig::getBigLogoUrlByEmpId(id);
  const int timeout = StringUtil::getRequestTimeout();
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The cards' big pictures come one after another on a queue of their own.
  static auto* queue = new platform::SerialQueue("download.bigpic");  // outlives the cards
  queue->async([weak, url, big, timeout] {
    auto body = util::httpGet(url, util::FetchKind::kBigAvatar, timeout);
    const bool stored = body && !body->empty() && platform::writeFileAtomically(big, *body);
    platform::RunLoop::main().post([weak, big, stored] {
      UserTipsUtil::hideLoadingView();
      auto card = std::static_pointer_cast<UserInfoViewController>(weak.lock());
      if (!card) return;
      if (stored) {
        card->pre_image_full_path_ = big;
        card->displayBigImage();
      } else {
        UserTipsUtil::showAlert(util::ui::localized("userInfo_download_fail"));
      }
    });
  });
}

void UserInfoViewController::displayBigImage() {
  auto* nav = navigationController();
  if (!nav) return;
  nav->pushViewController(std::make_shared<fileassistant::TrevikViewController>(this), true);
}
