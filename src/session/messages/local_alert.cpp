/*
 * Decides whether a stored message raises a local notification and builds its text.
 * localAlertBlock comes first and names the first rule that forbids an alert; localAlertOf then
 * applies the group mute and mention rules and joins the sender's name with the text. Neither
 * keeps state between calls.
 */
#include "session/messages/local_alert.h"

#include <cstdio>

#include "util/StringUtil.h"
#include "util/utf8.h"

namespace session {

namespace {

constexpr size_t kAlertTextMaxChars = 30;

// The first n characters (code points) of a UTF-8 text.
std::string firstChars(const std::string& text, size_t n) {
  // The limit is counted in UTF-16 units, so a character outside the basic plane uses two of them.
  // If unit 30 is the first half of a pair, the cut moves back to 29.
  std::u16string wide = util::toUtf16(text);
  if (wide.size() <= n) return text;
  // Do not split a surrogate pair.
  size_t cut = n;
  if (cut > 0 && wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF) --cut;
  return util::toUtf8(wide.substr(0, cut));
}

// "someone_at_you" is a format with one %@ for the sender's name.
std::string formatWithName(const std::string& format, const std::string& name) {
  return StringUtil::fillFormat(format, {name});
}

}  // namespace

LocalAlertBlock localAlertBlock(const MsgNotice& n, int32_t ownUserId, bool alertsAllowed, bool appActive) {
  if (!alertsAllowed) return LocalAlertBlock::AlertsOff;
  if (appActive) return LocalAlertBlock::AppActive;
  if (n.isOffline == 1) return LocalAlertBlock::Offline;
  if (n.receiptMsgFlag == 2) return LocalAlertBlock::MassReply;
  if (n.msgTotal == 1) return LocalAlertBlock::DesktopSync;
  if (n.senderId == ownUserId) return LocalAlertBlock::OwnMessage;
  return LocalAlertBlock::None;
}

LocalAlert localAlertOf(const MsgNotice& n, const std::string& senderName, const std::string& userName,
                        bool groupMuted) {
  bool notify = !(n.isGroup == 1 && groupMuted);
  bool mention = false;
  std::string name = senderName;
  std::string text;
  // Without the test for an empty user name, a bare "@" would count as a mention.
  if (n.isGroup == 1 && !userName.empty()) {
    std::string said = n.msgType == 7 ? n.fileName : n.msgType == 0 ? n.msgBody : std::string();
    if (said.find("@" + userName) != std::string::npos) {
      text = formatWithName(StringUtil::getLocalizableString("someone_at_you"), senderName);
      // The localised text already contains the sender's name, so keeping it here would show it
      // twice.
      name.clear();
      mention = true;
    }
  }
  if (!mention) {
    switch (n.msgType) {
      case 0: text = ":" + firstChars(n.msgBody, kAlertTextMaxChars); break;
      case 1: text = "发来一张图片"; break;
      case 2: text = "发来一段语音"; break;
      case 4: text = "发来一个文件"; break;
      case 7: text = "发来一条消息"; break;
      // Other message types leave the text empty, and the body is then the sender's name alone.
      default: break;
    }
  }
  LocalAlert alert;
  // A mention overrides the mute of the group.
  alert.raise = notify || mention;
  alert.body = name + text;
  return alert;
}

}  // namespace session
