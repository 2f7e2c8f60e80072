// The IM screen helpers' services as the application answers them: the
// unread total from the conversation store and the connection's states
// from the shared connection object. Installed at launch by the IM entry.
#pragma once

#include "util/ui/screen_services.h"

namespace app {

class ImScreenServices : public util::ui::ScreenServices {
 public:
  int allUnreadCount() override;
  int userStatus() override;
  int connectionState() override;
  // The shared chat screen set up for a one-to-one chat with the employee.
  std::shared_ptr<platform::ui::ViewController> prepareSingleChat(int empId, const std::string& empName) override;
  // The directory's profile opener.
  bool openUserInfo(const std::string& empId, platform::ui::ViewController& current) override;
  bool openReceiptReadStat(int msgId, platform::ui::ViewController& current) override;
  bool isChatsTab(const platform::ui::ViewController& screen) override;
  bool openChatBackground(const std::string& imageName, platform::ui::ViewController& current) override;
  // The member picker in its adding mode for the conversation details screen.
  MemberPicker addMembersPicker(const std::string& convId, int32_t talkType,
                                const std::vector<std::shared_ptr<Emp>>& members, MembersChanged done) override;
};

// The console's IM commands: "chat EMPLOYEE" opens the chat with the
// employee named by id, account or name, "files" the file assistant, over
// the screen in front.
void installImConsoleCommands();

}  // namespace app
