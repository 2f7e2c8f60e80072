/*
 * Holds the rules and effects of a message's long-press menu that need no screen state. The menu
 * keys follow from the record's type and download state plus two facts from the caller, copying
 * goes straight to the general pasteboard, and the highlight acts on whichever bubble the row
 * shows.
 */
#include "Conv/chat/message_menu.h"

#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "platform/atomic_file.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/table_view_cell.h"
#include "store/records/conv_record.h"

namespace conv {

namespace {
constexpr int32_t kDownloadExpired = 6;
}

// The order of the insertions is the order of the menu. Outside mass conversations, an idle,
// unexpired file (type 4) missing from the device gives delete, forward, download; once on the
// device it loses download, and when expired only delete is left.
std::vector<std::string> menuKeysFor(const ConvRecord& record, const MenuFacts& facts) {
  const int32_t type = record.msg_type.get();
  const bool expired = record.download_flag.get() == kDownloadExpired;
  std::vector<std::string> keys;
  if (type == 0 || type == 7 || type == 1) keys.emplace_back("copy");
  if (type != 8) keys.emplace_back("delete");
  if (!facts.massConversation) {
    if (type == 0 || type == 7 || type == 1 || (type == 4 && !expired)) keys.emplace_back("forward");
    if (type == 4 && !facts.fileOnDisk && !record.isDownLoading.get() && !expired) keys.emplace_back("download");
  }
  return keys;
}

// True does not prove that something was copied: a record of another kind, or a long message whose
// file cannot be read, also returns true and leaves the pasteboard as it was.
bool copyRecordToPasteboard(const ConvRecord& record) {
  auto& board = platform::ui::Pasteboard::generalPasteboard();
  if (record.isTextMsg()) {
    board.setString(record.msg_body.get());
  } else if (record.isLongMsg()) {
    if (auto text = platform::readWholeFile(talkSessionUtil::getLongMsgPath(record))) board.setString(*text);
  } else if (record.isPicMsg()) {
    auto picture = platform::ui::Image::fromFile(talkSessionUtil::getBigPicPath(record));
    if (!picture) {
      // Replaces earlier content, so a later paste does not bring up something copied before.
      board.setString("");
      return false;
    }
    board.setImage(picture);
  }
  return true;
}

platform::ui::ImageView* bubbleOfCell(platform::ui::TableViewCell& cell) {
  using platform::ui::ImageView;
  auto* own = dynamic_cast<ImageView*>(cell.contentView().viewWithTag(tags::kOwnBubble));
  if (own && !own->hidden) return own;
  // Reached when the own bubble is missing or hidden; the received one is returned without a look
  // at its own hidden state.
  return dynamic_cast<ImageView*>(cell.contentView().viewWithTag(tags::kRcvBubble));
}

void setBubbleHighlighted(platform::ui::TableViewCell& cell, bool highlighted) {
  using platform::ui::ImageView;
  if (!highlighted) {
    for (const int tag : {tags::kOwnBubble, tags::kRcvBubble}) {
      if (auto* bubble = dynamic_cast<ImageView*>(cell.contentView().viewWithTag(tag))) bubble->highlighted = false;
    }
    return;
  }
  if (auto* bubble = bubbleOfCell(cell)) bubble->highlighted = true;
}

}  // namespace conv
