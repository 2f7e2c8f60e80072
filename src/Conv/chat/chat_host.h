// What a part of the chat screen knows of the screen: the conversation on
// show, the records the list shows, the road of a record to the session
// layer, the redraw of rows, and the screen as the page that presents the
// part's pages and alerts. Each part of the chat (voice, pictures, the
// emoticon board, files, forwarding, mass cards, receipt mode, portal
// messages, the long-press menu, the people in the messages, the group-name
// bar, the search-hit page) holds its own state and reaches the screen only
// through this.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/table_view.h"

class ConvRecord;
class Emp;

namespace platform::ui {
class ViewController;
}  // namespace platform::ui

namespace conv {

class InputTextView;

class ChatHost {
 public:
  virtual ~ChatHost() = default;

  // --- the conversation on show ---
  virtual const std::string& chatConvId() const = 0;
  virtual int32_t chatTalkType() const = 0;
  bool chatIsMass() const { return chatTalkType() == 7; }
  virtual const std::vector<std::shared_ptr<Emp>>& chatMembers() const = 0;

  // --- the records shown, oldest first ---
  virtual std::vector<std::shared_ptr<ConvRecord>>& shownRecords() = 0;
  // The index of the shown record of that id, or -1.
  virtual int shownIndexOf(int32_t msgId) const = 0;
  // A record of this conversation read from its store (the mass store for
  // a mass message).
  virtual std::shared_ptr<ConvRecord> storedRecord(const std::string& msgId) = 0;
  // Appends a record to the list, scrolled to it when asked.
  virtual void showNewRecord(std::shared_ptr<ConvRecord> record, bool scroll) = 0;

  // --- sending a record ---
  // Stores and announces one message; the local id of an existing record
  // (after its upload), or nothing for a new text.
  virtual void sendRecord(int32_t msgType, const std::string& body, int32_t fileSize, const std::string& fileName,
                          const std::optional<std::string>& oldMsgId) = 0;
  // Stores an own media record waiting for its upload; its id, or nothing.
  virtual std::optional<std::string> storeMediaRecord(int32_t msgType, const std::string& body, int32_t fileSize,
                                                      const std::string& fileName) = 0;
  // The send answer's deadline of an own message.
  virtual void watchSendAnswer(int32_t msgId) = 0;
  // The same for an own record of the main store that went out past the
  // chat's send (a forwarded copy, a checked file), whatever the chat shows.
  virtual void watchForwardedAnswer(int32_t msgId) = 0;

  // --- reloading rows ---
  // The record at the index read again and its row redrawn.
  virtual void reloadRow(int index) = 0;
  virtual void reloadRows() = 0;
  // A shown record's display properties read again (its row measured anew
  // when next drawn), without a redraw.
  virtual void prepareAgain(ConvRecord& record) = 0;
  // The row of the record is measured anew when next drawn.
  virtual void forgetRowHeight(int32_t msgId) = 0;
  virtual platform::ui::TableView& chatTable() = 0;
  virtual platform::ui::IndexPath indexPathOfShown(int index) const = 0;
  virtual int shownIndexAt(platform::ui::IndexPath ip) const = 0;

  // --- presenting a page ---
  // The screen itself: it presents and pushes the parts' pages and owns
  // their alerts; its root view holds their banners.
  virtual platform::ui::ViewController& chatPage() = 0;
  // The text input of the bar.
  virtual InputTextView& chatInput() = 0;
  // The text of the input changed from outside the keyboard.
  virtual void inputChanged() = 0;
  // The input bar goes down (the keyboard and the panels hidden).
  virtual void putInputBarDown() = 0;
};

}  // namespace conv
