// The IM screens the session manager hands to the portal, made by the
// chat and directory libraries (installed at launch by the IM entry).
#pragma once

#include "session/manager/portal_screens.h"

namespace app {

class ImPortalScreens : public session::PortalScreens {
 public:
  std::shared_ptr<platform::ui::ViewController> userInfoScreen(const std::shared_ptr<Emp>& emp) override;
  std::shared_ptr<platform::ui::ViewController> currentUserInfoScreen() override;
  std::shared_ptr<platform::ui::ViewController> talkSession(const session::TalkSessionSetup& setup) override;
  std::shared_ptr<platform::ui::ViewController> chooseMemberScreen() override;
  void uploadPortrait(const platform::ui::Image& image) override;
  // The chat helper's ids, so that every new conversation id of the process
  // comes from one counter.
  std::string getNewConvIdByNowTime(const std::string& timeText) override;
  // The chat launcher, with the directory's picker in its portal mode.
  bool lauchChatWithUserAccountsAndMsgAndOpenTypeAndIsSelectAndVC(const std::vector<std::string>& accounts,
                                                                const std::string& msg, int32_t openType,
                                                                bool isSelect,
                                                                platform::ui::ViewController* vc) override;
};

}  // namespace app
