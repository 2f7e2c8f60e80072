// The chat screen's gestures on the people in a message: the sender's
// avatar opens the sender's profile, and in a group a long press on it puts
// the sender's mention into the input; the receipt tips of a receipt
// message open its read state (an own one) or send its read notice (a
// received one).
#pragma once

#include "platform/ui/gesture_recognizer.h"

namespace platform::ui {
class TableViewCell;
}  // namespace platform::ui

namespace conv {

class ChatHost;

class ChatPeople {
 public:
  explicit ChatPeople(ChatHost& host);

  // Gives a new message cell its avatar gestures (a tap opens the sender's
  // profile, a long press of half a second mentions the sender) and the tap
  // on its receipt tips.
  void processHeadImage(platform::ui::TableViewCell& cell);
  // By the record's index in the shown records.
  void viewUserInfo(int index);
  void iconLongPress(int index, platform::ui::GestureState state);
  void viewReadStat(int index);

 private:
  ChatHost& host_;
};

}  // namespace conv
