#include "office/meeting/qz_booking_room_card.h"

#include "office/meeting/qz_meeting_records.h"
#include "platform/ui/label.h"

namespace office::meeting {

std::shared_ptr<platform::ui::View> makeBookingRoomCard(const nlohmann::json& room) {
  // The card draws 287 points wide: its name line, and the time axis below.
  auto card = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 0, 287, 56.5));
  card->backgroundColor = platform::ui::Color::clear();
  auto name = std::make_shared<platform::ui::Label>(platform::ui::Rect(0, 0, 155, 18));
  name->text = textOf(room, "buildingNum") + " " + textOf(room, "roomNum");
  name->font = platform::ui::Font::boldSystemFont(16);
  name->backgroundColor = platform::ui::Color::clear();
  card->addSubview(name);
  return card;
}

}  // namespace office::meeting
