/*
 * Builds directory and chat screens for the session manager and passes portrait uploads, new
 * conversation ids and chat launches on to the chat and directory libraries. Profile and picker
 * screens are new objects for each call and are configured before they are returned, while the
 * chat page comes from the chat library's opener. The class keeps no state of its own; the picker
 * factory it installs lives in the chat launcher.
 */
#include "app/im_portal_screens.h"

#include "Conv/chat_opener.h"
#include "Conv/lauch_chat_util.h"
#include "Conv/talk_session_util2.h"
#include "org/current_user_info_view_controller.h"
#include "org/emp_logo_util.h"
#include "org/new_choose_member_view_controller.h"
#include "org/user_info_view_controller.h"
#include "store/records/shared_records.h"

namespace app {

namespace {
constexpr int kOwnProfileFromPortal = 1;
// This value and the next go to the same picker class through setTypeTag, so they must stay in
// step with the modes that class knows.
constexpr int kPickNewChatMembers = 0;
constexpr int kPickForPortal = 8;
}  // namespace

std::shared_ptr<platform::ui::ViewController> ImPortalScreens::userInfoScreen(const std::shared_ptr<Emp>& emp) {
  auto screen = std::make_shared<UserInfoViewController>();
  screen->setEmp(emp);
  return screen;
}

std::shared_ptr<platform::ui::ViewController> ImPortalScreens::currentUserInfoScreen() {
  auto screen = std::make_shared<CurrentUserInfoViewController>();
  screen->setTagType(kOwnProfileFromPortal);
  return screen;
}

std::shared_ptr<platform::ui::ViewController> ImPortalScreens::talkSession(const session::TalkSessionSetup& setup) {
  auto screen = conv::chatOpener();
  screen->setTitleStr(setup.titleStr);
  screen->setTalkType(setup.talkType);
  screen->setConvEmps(setup.convEmps);
  screen->setConvId(setup.convId);
  screen->setNeedUpdateTag(setup.needUpdateTag);
  screen->setLast_msg_id(setup.last_msg_id);
  return screen->page();
}

std::shared_ptr<platform::ui::ViewController> ImPortalScreens::chooseMemberScreen() {
  auto picker = std::make_shared<NewChooseMemberViewController>();
  picker->setTypeTag(kPickNewChatMembers);
  return picker;
}

void ImPortalScreens::uploadPortrait(const platform::ui::Image& image) {
  auto& util = EmpLogoUtil::getUtil();
  // uploadImage takes no argument and works on the image set here, so this must come first. The
  // shared copy means the caller's image need not outlive the call.
  util.setLogoImage(std::make_shared<const platform::ui::Image>(image));
  util.uploadImage();
}

std::string ImPortalScreens::getNewConvIdByNowTime(const std::string& timeText) {
  return conv::talkSessionUtil2::getNewConvIdByNowTime(timeText);
}

bool ImPortalScreens::lauchChatWithUserAccountsAndMsgAndOpenTypeAndIsSelectAndVC(
    const std::vector<std::string>& accounts, const std::string& msg, int32_t openType, bool isSelect,
    platform::ui::ViewController* vc) {
  auto& launcher = conv::LauchChatUtil::getLauchChatUtil();
  // The factory is installed by the first call that finds none, and one already present is kept.
  // It captures nothing, so it does not depend on this object's lifetime, and it makes a new
  // picker for each request.
  if (!launcher.memberPicker) {
    launcher.memberPicker = [](const std::shared_ptr<LaunchChatParm>& parm) {
      auto picker = std::make_shared<NewChooseMemberViewController>();
      picker->setTypeTag(kPickForPortal);
      picker->setLanchChatParm(parm);
      return std::static_pointer_cast<platform::ui::ViewController>(picker);
    };
  }
  return launcher.lauchChatWithUserAccountsAndMsgAndOpenTypeAndIsSelectAndVC(accounts, msg, openType, isSelect, vc);
}

}  // namespace app
