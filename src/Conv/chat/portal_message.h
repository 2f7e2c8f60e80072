// A message the office portal hands to the chat: stored (a long one as its
// text file), then sent at once or when the screen shows; a new group's
// first message waits for the group's creation. When the chat is not shown
// the send answer shows the "sent" tip. The part owns the launch
// parameters, whether the message goes when the chat appears, the message
// that waits for its tip and whether one waits for its group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ConvRecord;
struct LaunchChatParm;

namespace conv {

class ChatHost;

// The length of a portal text in its own units: a CJK character (ideographs,
// kana, hangul, full-width forms) counts two, every other character one.
size_t portalTextUnits(const std::string& text);

class ChatPortal {
 public:
  // What the part asks of the screen beyond the host.
  struct Screen {
    // The conversation's last message id (-1: a group not yet on the server).
    std::function<int32_t()> lastMsgId;
    // The conversation's notices reach the screen while it is not shown;
    // forget: no longer, when it is not shown.
    std::function<void()> followUnseen;
    std::function<void()> forgetUnseen;
    std::function<bool()> shown;
    std::function<std::optional<std::string>(const std::string& text)> writeLongMsgFile;
    std::function<void(std::shared_ptr<ConvRecord>)> uploadLongMsg;
  };
  ChatPortal(ChatHost& host, Screen screen);

  // The launch parameters the caller hands in: the message record, the
  // open type and the launching screen.
  void setLaunch(std::shared_ptr<LaunchChatParm> parm) { launch_ = std::move(parm); }
  const std::shared_ptr<LaunchChatParm>& launch() const { return launch_; }
  // The stored portal message goes when the chat next appears.
  void setSendOnAppear(bool send) { sendOnAppear_ = send; }
  bool sendsOnAppear() const { return sendOnAppear_; }
  // The chat appeared: the message set to go then goes (once).
  void appeared();

  // Stores the portal message (a long one as its text file); true also
  // when it waits for its group to be created first.
  bool saveMsgFromTormi();
  void sendMsgFromTormi();
  // The send answer of a message: a portal message waiting for it shows
  // the "sent" tip (when sent).
  void sendAnswered(int32_t msgId, bool sent);
  // The group of the conversation was created; its newest record (0: none)
  // is the portal message when one waited for the group.
  void groupCreated(int32_t newestMsgId);
  // The group's creation failed or timed out.
  void groupNotCreated();

 private:
  ChatHost& host_;
  Screen screen_;
  std::shared_ptr<LaunchChatParm> launch_;
  bool sendOnAppear_ = false;
  // A portal message waits for its group's creation while the chat screen
  // is not shown.
  bool waitsForGroup_ = false;
  // The portal message whose send answer shows the "sent" tip (the chat
  // screen not shown), 0 when none waits.
  int32_t tipMsgId_ = 0;
};

}  // namespace conv
