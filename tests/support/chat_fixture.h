// The fixture of chat-screen tests: the app's one chat screen over the
// logged-in session of ImScreenFixture, the steps that open it on a
// conversation, type into it and show its records again, and the messages
// the server received from it. Its tear-down closes what the chat opened
// and puts the shared screen back as a chat first shows it (no
// conversation, the text input empty and in place; ImScreenFixture does
// that last part for every test); what else a suite changes on it is the
// suite's to put back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Conv/talk_session_view_controller.h"
#include "imserver/commands.h"
#include "platform/ui/text_view.h"
#include "store/records/emp.h"
#include "support/screen_fixture.h"

namespace testsupport {

class ChatScreenFixture : public ImScreenFixture {
 protected:
  void SetUp() override {
    chat = talkSessionViewController::getTalkSession();
    ImScreenFixture::SetUp();
  }
  void TearDown() override {
    if (chat->presentedViewController()) chat->dismissViewControllerAnimated(false);
    settle();
    if (chat->navigationController()) navigation().popToRootViewControllerAnimated(false);
    putChatBack();
    ImScreenFixture::TearDown();
  }

  // The chat pushed onto the navigation for the conversation, as the
  // chats list opens it, with its members or with those it had.
  void openChat(int talkType, const std::string& convId, const std::string& title,
                std::vector<std::shared_ptr<Emp>> members) {
    pushChat(talkType, convId, title, &members);
  }
  void openChat(int talkType, const std::string& convId, const std::string& title) {
    pushChat(talkType, convId, title, nullptr);
  }

  // The shown chat loads its records again, as on a return to it.
  void reloadChat() {
    chat->setNeedUpdateTag(true);
    chat->viewWillAppear(false);
    settle();
  }

  // A person's tap on the input, the text typed and return pressed; false
  // when the text could not be typed.
  bool typeAndSend(const std::string& text) {
    if (!tap(*chat->messageTextField()) || !type(text)) return false;
    pressReturn();
    return true;
  }

  // The fields of the send requests the server received, oldest first; of
  // one message type.
  std::vector<nlohmann::json> sent() const {
    std::vector<nlohmann::json> out;
    for (const auto& r : received(imserver::cmd::kSendMsg)) out.push_back(r.fields);
    return out;
  }
  std::vector<nlohmann::json> sentOfType(int type) const {
    std::vector<nlohmann::json> out;
    for (const auto& f : sent()) {
      if (f.value("msgType", -1) == type) out.push_back(f);
    }
    return out;
  }

  std::shared_ptr<talkSessionViewController> chat;

 private:
  void pushChat(int talkType, const std::string& convId, const std::string& title,
                std::vector<std::shared_ptr<Emp>>* members) {
    chat->setTalkType(talkType);
    chat->setTitleStr(title);
    chat->setConvId(convId);
    if (members) chat->setConvEmps(std::move(*members));
    chat->setNeedUpdateTag(true);
    navigation().pushViewController(chat, false);
    settle();
  }
};

}  // namespace testsupport
