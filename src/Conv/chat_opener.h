// What a screen that opens or pokes a chat needs of the chat screen, in
// small interfaces, so that it does not take the screen's whole header:
//  - OpenableChat: the conversation to show, set before the screen is
//    pushed, read back, and the screen as a page;
//  - ChatInputSink: text put into the chat's input (a chosen mention, a
//    draft written elsewhere);
//  - PortalChat: a message handed in from the office portal;
//  - ChatControls: what a person does with the chat's own controls (the
//    console's chat commands).
// The process has one chat screen; chatOpener and the others give it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Conversation;
class Emp;
struct LaunchChatParm;

namespace platform {
struct Notification;
}
namespace platform::ui {
class Button;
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
  // What was set last.
  virtual const std::string& titleStr() const = 0;
  virtual int32_t talkType() const = 0;
  virtual const std::vector<std::shared_ptr<Emp>>& convEmps() const = 0;
  virtual const std::string& convId() const = 0;
  virtual int32_t last_msg_id() const = 0;
  virtual int32_t fromType() const = 0;
  // The chat no longer follows its conversation's notices (it was left
  // without its back button).
  virtual void removeConvNotification() = 0;
  // The conversation set is shown at once, on the chat that is on screen
  // (the chat that just became a new group); its records are read again
  // when it needs an update.
  virtual void refresh() = 0;
  // The chat screen, to push.
  virtual std::shared_ptr<platform::ui::ViewController> page() = 0;

 protected:
  ~OpenableChat() = default;
};

class ChatInputSink {
 public:
  // Appends the text to the input as it stands (the mention picker's
  // choice); nothing before the input is built.
  virtual void appendToInput(const std::string& text) = 0;
  // The chat of that conversation takes the text as its input (a draft
  // written elsewhere) and measures its bar again; the chat of another
  // conversation keeps its own.
  virtual void takeDraft(const std::string& convId, const std::string& text) = 0;

 protected:
  ~ChatInputSink() = default;
};

class PortalChat {
 public:
  // The launch parameters: the message record, the open type and the
  // launching screen.
  virtual void setLauchChatParm(std::shared_ptr<LaunchChatParm> parm) = 0;
  virtual const std::shared_ptr<LaunchChatParm>& lauchChatParm() const = 0;
  // Stores the portal message (a long one as its text file); true also
  // when it waits for its group to be created first.
  virtual bool saveMsgFromTormi() = 0;
  virtual void sendMsgFromTormi() = 0;
  // The stored portal message goes when the chat next appears.
  virtual void setSendMsgFromTormiFlag(bool send) = 0;

 protected:
  ~PortalChat() = default;
};

class ChatControls {
 public:
  // The hold-to-talk button and the voice toggle beside the input.
  virtual platform::ui::Button* pressButton() const = 0;
  virtual platform::ui::Button* talkButton() const = 0;
  virtual bool isRecording() const = 0;
  // The voice mode chooser; the long voice bar, its record button.
  virtual void showAudioTypeChooser() = 0;
  virtual void showLongAudioView() = 0;
  virtual platform::ui::Button* longAudioPlayButton() const = 0;
  virtual bool isLongRecording() const = 0;
  // The add panel's buttons by tag (0 the album picker, 1 the camera).
  virtual void iconbuttonAction(int tag) = 0;
  // Sends a file of the disk as a new file message of the conversation.
  virtual bool sendLocalFile(const std::string& path) = 0;

 protected:
  ~ChatControls() = default;
};

// The one chat screen that every chat opens in, as each interface.
std::shared_ptr<OpenableChat> chatOpener();
std::shared_ptr<ChatInputSink> chatInputSink();
std::shared_ptr<PortalChat> portalChat();
// A chat screen of its own, not the shared one (the older member picker
// keeps one).
std::shared_ptr<OpenableChat> makeChat();
// The chat among the screens, or nothing.
OpenableChat* asChat(platform::ui::ViewController* screen);
ChatControls* chatControlsOf(platform::ui::ViewController* screen);

// A chat that a picker, a card or the directory hands over to the chats
// tab: posted as BACK_TO_CONTACTVIEW_FROM_NEWCHOOSE; handedOverChat reads
// the chat's page back from such a notice (nothing for another object).
void handOverChat(OpenableChat& chat);
std::shared_ptr<platform::ui::ViewController> handedOverChat(const platform::Notification& note);

}  // namespace conv
