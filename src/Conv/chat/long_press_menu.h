// The chat screen's long-press menu: the pressed record, the actions it
// offers, copy (a text's raw body with its face tokens, a long message's
// whole text, a picture), delete (from the device only), forward and the
// download of a file not on the device. The part owns the pressed record.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/geometry.h"

class ChatFileTransfers;
class ConvRecord;

namespace conv {

class ChatHost;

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

  void prepareToShowCopyMenu(platform::ui::Point pointInList);
  void copyAction();
  void deleteAction();
  void downloadAction();
  const std::shared_ptr<ConvRecord>& editRecord() const { return editRecord_; }

 private:
  ChatHost& host_;
  Actions actions_;
  std::shared_ptr<ConvRecord> editRecord_;
};

}  // namespace conv
