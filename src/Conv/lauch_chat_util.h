// Starts a chat for the office portal without the IM's own screens: with
// the people named by their accounts it finds or creates the single chat or
// the group, opens the chat screen or opens the member picker first, and
// stores and sends a message the portal hands in (at once, or when the chat
// shows). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct LaunchChatParm;

namespace platform::ui {
class ViewController;
}

namespace conv {

class LauchChatUtil {
 public:
  static LauchChatUtil& getLauchChatUtil();

  // Open types: 0 sends the message without showing the chat, 1 shows the
  // chat and sends the message when it appears, any other shows the chat.
  // True when the picker or the chat opened or the message was handed
  // over; false for a refused request (nothing is opened or stored then).
  bool lauchChatWithUserAccountsAndMsgAndOpenTypeAndIsSelectAndVC(const std::vector<std::string>& accounts,
                                                                 const std::string& msg, int32_t openType,
                                                                 bool isSelect, platform::ui::ViewController* vc);
  void openSelectMember(const std::shared_ptr<LaunchChatParm>& parm);
  bool openTalksession(const std::shared_ptr<LaunchChatParm>& parm);

  // The member picker for a launch (the directory's picker in its portal
  // mode), installed by the application; without one the picker cannot open.
  std::function<std::shared_ptr<platform::ui::ViewController>(const std::shared_ptr<LaunchChatParm>&)> memberPicker;

  const std::string& newConvId() const { return newConvId_; }
  const std::string& newConvTitle() const { return newConvTitle_; }
  int32_t newConvType() const { return newConvType_; }

 private:
  std::string newConvId_;
  std::string newConvTitle_;
  int32_t newConvType_ = 0;
};

}  // namespace conv
