#include "app/im_portal_screens.h"

#include "Conv/talk_session_view_controller.h"
#include "org/emp_logo_util.h"
#include "org/new_choose_member_view_controller.h"
#include "org/user_info_view_controller.h"

namespace app {

namespace {
constexpr int kOwnProfileFromPortal = 1;
constexpr int kPickNewChatMembers = 0;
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
  auto screen = talkSessionViewController::getTalkSession();
  screen->setTitleStr(setup.titleStr);
  screen->setTalkType(setup.talkType);
  screen->setConvEmps(setup.convEmps);
  screen->setConvId(setup.convId);
  screen->setNeedUpdateTag(setup.needUpdateTag);
  screen->setLast_msg_id(setup.last_msg_id);
  return screen;
}

std::shared_ptr<platform::ui::ViewController> ImPortalScreens::chooseMemberScreen() {
  auto picker = std::make_shared<NewChooseMemberViewController>();
  picker->setTypeTag(kPickNewChatMembers);
  return picker;
}

void ImPortalScreens::uploadPortrait(const platform::ui::Image& image) {
  auto& util = EmpLogoUtil::getUtil();
  util.setLogoImage(std::make_shared<const platform::ui::Image>(image));
  util.uploadImage();
}

}  // namespace app
