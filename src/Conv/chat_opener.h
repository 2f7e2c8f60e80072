// What a screen that only opens a chat needs of the chat screen: the
// conversation to show, set before the screen is pushed, and the screen as
// a page. The process has one chat screen; chatOpener gives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Conversation;
class Emp;

namespace platform::ui {
class ViewController;
}  // namespace platform::ui

namespace conv {

class OpenableChat {
 public:
  virtual void setTitleStr(const std::string& title) = 0;
  virtual void setTalkType(int32_t type) = 0;
  virtual void setConvEmps(std::vector<std::shared_ptr<Emp>> emps) = 0;
  // A different id first ends the pending states of the previous
  // conversation and drops its records from the list.
  virtual void setConvId(const std::string& id) = 0;
  virtual void setNeedUpdateTag(bool need) = 0;
  virtual void setLast_msg_id(int32_t id) = 0;
  virtual void setFromType(int32_t type) = 0;
  // With from type 5: the conversation whose last_record is the search hit.
  virtual void setFromConv(std::shared_ptr<Conversation> conv) = 0;
  // The chat screen, to push.
  virtual std::shared_ptr<platform::ui::ViewController> page() = 0;

 protected:
  ~OpenableChat() = default;
};

// The one chat screen that every chat opens in.
std::shared_ptr<OpenableChat> chatOpener();

}  // namespace conv
