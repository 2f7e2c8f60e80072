// The long-press menu of a chat message: which actions a record offers.
#pragma once

#include <string>
#include <vector>

class ConvRecord;

namespace platform::ui {
class ImageView;
class TableViewCell;
}  // namespace platform::ui

namespace conv {

struct MenuFacts {
  bool massConversation = false;
  bool fileOnDisk = false;  // a file record's file is on the device
};

// The keys of the actions, in menu order: "copy" (text, long message,
// picture), "delete" (all but group notice lines), "forward" (text, long
// message, picture, a file not expired; not in mass conversations),
// "download" (a file not on the device, not downloading, not expired; not
// in mass conversations).
std::vector<std::string> menuKeysFor(const ConvRecord& record, const MenuFacts& facts);

// The menu's copy: a text's raw body, a long message's whole text (an
// unreadable text file leaves the pasteboard alone), a picture's full
// image. False for a picture whose full image is not on the device: the
// pasteboard then holds an empty text and the caller may open the viewer.
bool copyRecordToPasteboard(const ConvRecord& record);

// The bubble of a message row: the own one (tag 204), or the received one
// (205) when that is hidden; null for a row without one.
platform::ui::ImageView* bubbleOfCell(platform::ui::TableViewCell& cell);
// Lights the bubble of the row whose message the menu is for, or puts it
// back (both bubbles, so a reused row never keeps the light).
void setBubbleHighlighted(platform::ui::TableViewCell& cell, bool highlighted);

}  // namespace conv
