// The chat screen's long-press menu: the pressed record, the actions it
// offers, copy (a text's raw body with its face tokens, a long message's
// whole text, a picture), delete (from the device only), forward and the
// download of a file not on the device. The part owns the pressed record.
#pragma once

#include <functional>
#include <memory>

#include "platform/run_loop.h"
#include "platform/ui/geometry.h"

class ChatFileTransfers;
class ConvRecord;

namespace platform::ui {
class TableViewCell;
}  // namespace platform::ui

namespace conv {

class ChatHost;

// The menu shows this long after the press, once the pressed screen has
// become first responder.
inline constexpr double kCopyMenuDelaySeconds = 0.05;

class ChatMenu {
 public:
  // What the menu hands to the other parts: the forward of the pressed
  // record, the viewer of a picture, the file transfers.
  struct Actions {
    std::function<void()> forward;
    std::function<void(const ConvRecord&)> openPicture;
    std::function<ChatFileTransfers&()> files;
  };
  ChatMenu(ChatHost& host, Actions actions);
  ~ChatMenu();

  // The press: its record is kept and the screen takes the first
  // responder; the menu shows a moment later (showCopyMenu).
  void prepareToShowCopyMenu(platform::ui::Point pointInList);
  void showCopyMenu(std::weak_ptr<platform::ui::TableViewCell> cell, double pointY);
  // The screen goes: its menu (shown or about to show) goes with it.
  void screenLeaves();
  void copyAction();
  void deleteAction();
  void downloadAction();
  const std::shared_ptr<ConvRecord>& editRecord() const { return editRecord_; }

 private:
  ChatHost& host_;
  Actions actions_;
  std::shared_ptr<ConvRecord> editRecord_;
  platform::Cancelable pendingMenu_;
};

}  // namespace conv
