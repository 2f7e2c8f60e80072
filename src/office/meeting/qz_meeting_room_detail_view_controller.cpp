/*
 * Builds the page of one room from an answer handed over before loading, and turns the button of a
 * row into the push of the next page. Loading copies the room and its slots out of the answer, and
 * the table callbacks then look slots up by row. A free slot leads to the booking form with slot
 * and room merged into one record, a booked one to the complaint page. The row number travels in
 * the button's tag, so the slots must keep their order while rows are on show.
 */
#include "office/meeting/qz_meeting_room_detail_view_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "office/meeting/qz_booking_detail_view_controller.h"
#include "office/meeting/qz_complaint_view_controller.h"
#include "office/meeting/qz_meeting_records.h"
#include "office/meeting/qz_search_result.h"
#include "office/meeting/qz_time_lebal.h"
#include "platform/clock.h"
#include "platform/date_format.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

// Added when a row's button is tagged and taken off again in its handler: row 3 carries tag 1003
// and comes back as 3. Both places must use this constant.
constexpr int kDetailButtonTagBase = 1000;

std::shared_ptr<platform::ui::Label> detailLabel(Rect frame, const std::string& text, platform::ui::Font font,
                                                 Color colour) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->text = text;
  l->font = font;
  l->textColor = colour;
  return l;
}

// The picture is requested at the size of the frame, which lets one name serve several shapes:
// "shadow" is drawn both as a 1 by 44 edge and as a 301 by 1 line.
std::shared_ptr<platform::ui::ImageView> detailImage(Rect frame, const char* name) {
  auto v = std::make_shared<platform::ui::ImageView>(frame);
  v->image = platform::ui::Image::pictureNamed(name, frame.size);
  return v;
}

// Shows clock times alone, for example "09:00-10:30"; a span that runs past midnight gives no hint
// of the second date.
std::string detailSpanText(int64_t startMs, int64_t endMs) {
  const auto s = platform::calendarFields(startMs), e = platform::calendarFields(endMs);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d-%02d:%02d", s.hour, s.minute, e.hour, e.minute);
  return text;
}

// Pushes the page on the router the room details came on.
void detailOpen(QZMeetingRoomDetailViewController& from, const std::shared_ptr<SDKViewController>& page) {
  // Set before the push, so the page already has its router when its view loads. Without a router
  // the navigation controller is used, and with neither nothing is pushed.
  page->setNavigator(from.navigator());
  if (auto router = from.navigator()) {
    router->pushViewController(page, true);
  } else if (auto* nav = from.navigationController()) {
    nav->pushViewController(page, true);
  }
}

}  // namespace

QZMeetingRoomDetailViewController::QZMeetingRoomDetailViewController(const std::string& url,
                                                                     const shell::Query& query)
    : QZViewController(url, query), netCore(std::make_unique<QZNetwork>()) {
  netCore->delegate = this;
}

QZMeetingRoomDetailViewController::~QZMeetingRoomDetailViewController() {
  // The constructor made this page the delegate, so the network object is reset and detached
  // before the members are destroyed; a late answer must not reach a page that is going away.
  netCore->resetNetWorkFunc();
  netCore->delegate = nullptr;
}

std::string QZMeetingRoomDetailViewController::weekdayText(int weekday) {
  static const char* const kNames[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
  // The calendar counts from 1 and the array from 0, so 1 picks 星期日 and 7 picks 星期六. Numbers
  // outside that range give an empty text instead of reading past the array.
  return weekday >= 1 && weekday <= 7 ? kNames[weekday - 1] : "";
}

nlohmann::json QZMeetingRoomDetailViewController::bookingRecordOf(const nlohmann::json& slot,
                                                                  const nlohmann::json& room) {
  // Works on a copy, so the slot kept in times stays as it arrived. A slot that is not an object
  // starts as an empty record and still receives the room's keys.
  nlohmann::json merged = slot.is_object() ? slot : nlohmann::json::object();
  if (room.is_object()) {
    for (const auto& [key, value] : room.items()) {
      // The room has a free span of its own, which would replace the chosen slot's. A slot with
      // freeStartTime 1000 and a room with freeStartTime 500 and roomId 7 merge to freeStartTime
      // 1000 and roomId 7.
      if (key == "freeStartTime" || key == "freeEndTime") continue;
      merged[key] = value;
    }
  }
  return merged;
}

void QZMeetingRoomDetailViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  setTitle("会议室详情");
  view()->backgroundColor = Color::rgb255(236, 239, 241);
  // Parts that are missing or of the wrong type leave the empty defaults in place, so the page
  // still loads, with blank labels and no rows.
  if (detailInfoDict.is_object()) {
    if (auto it = detailInfoDict.find("room"); it != detailInfoDict.end() && it->is_object()) room = *it;
    if (auto it = detailInfoDict.find("times"); it != detailInfoDict.end() && it->is_array()) times = *it;
  }

  view()->addSubview(detailImage(Rect(0, 0, 320, 82.5), "OADetailBg"));
  auto dateBox = detailImage(Rect(10, 8, 85, 65.5), "OADateBg");
  // The date box shows today by the app's clock; it is not taken from the slots.
  const auto today = platform::calendarFields(platform::Clock::current().wallMillis());
  const Color blue = Color::rgb255(0, 91, 172);
  dateBox->addSubview(
      detailLabel(Rect(12, 12, 62, 20), weekdayText(today.weekday), platform::ui::Font::boldSystemFont(18), blue));
  char date[32];
  // The day is padded to two digits and the month is not: "3月05号".
  std::snprintf(date, sizeof date, "%d月%02d号", today.month, today.day);
  dateBox->addSubview(detailLabel(Rect(13, 38, 70, 20), date, platform::ui::Font::systemFont(15), blue));
  view()->addSubview(dateBox);

  const Color dark = Color::rgb255(64, 73, 81);
  view()->addSubview(detailLabel(Rect(113, 20, 50, 20), office::meeting::textOf(room, "buildingNum"),
                                 platform::ui::Font::boldSystemFont(18), dark));
  view()->addSubview(detailLabel(Rect(170, 20, 150, 21), office::meeting::textOf(room, "roomNum"),
                                 platform::ui::Font::systemFont(18), dark));
  office::meeting::addRoomEquipment(*view(), room, 114, 139, 165, 191, 50);

  // The cap depends on the screen height. At 44 a row, 319 holds seven whole rows (308) and an
  // eighth (352) makes the table scroll; 407 holds nine (396) and scrolls from the tenth.
  const double cap = platform::ui::Screen::size().height == platform::ui::Screen::kHeightPoints ? 407 : 319;
  const double rows = static_cast<double>(times.size()) * kRowHeight;
  timeTable = std::make_shared<platform::ui::TableView>(Rect(10, 98.5, 301, std::min(rows, cap)),
                                                        platform::ui::TableViewStyle::Plain);
  timeTable->cornerRadius = 5;
  timeTable->clipsToBounds = true;
  timeTable->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  timeTable->rowHeight = kRowHeight;
  timeTable->backgroundColor = Color::white();
  // When every row fits, the table is exactly their height and stays put.
  timeTable->scrollEnabled = rows > cap;
  // The data source and the delegate have to be in place before reloadData, which asks them for
  // the row count and the cells.
  timeTable->setDataSource(this);
  timeTable->setDelegate(this);
  view()->addSubview(timeTable);
  timeTable->reloadData();
}

const nlohmann::json& QZMeetingRoomDetailViewController::slotAt(int row) const {
  // Static because slotAt returns a reference, which must outlive the call. Being an empty object,
  // it lets the record readers fall back to their defaults without a special case.
  static const nlohmann::json kNoSlot = nlohmann::json::object();
  if (row < 0 || static_cast<size_t>(row) >= times.size()) return kNoSlot;
  const auto& slot = times[static_cast<size_t>(row)];
  // An entry that is not an object is replaced as well, so callers can rely on getting an object.
  return slot.is_object() ? slot : kNoSlot;
}

int QZMeetingRoomDetailViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(times.size());
}

platform::ui::TableViewCellPtr QZMeetingRoomDetailViewController::tableViewCellForRowAtIndexPath(
    platform::ui::TableView&, platform::ui::IndexPath ip) {
  // Each row is built for its own slot, so a scrolled row never shows another's.
  auto cell = std::make_shared<platform::ui::TableViewCell>();
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  cell->backgroundColor = Color::white();
  auto& content = cell->contentView();
  const nlohmann::json& slot = slotAt(ip.row);
  const bool free = office::meeting::slotIsFree(slot);
  const bool last = ip.row + 1 == static_cast<int>(times.size());

  content.addSubview(detailImage(Rect(300, 0, 1, 44), "shadow"));
  if (last) {
    content.addSubview(detailImage(Rect(0, 43, 301, 1), "shadow"));
  } else {
    auto line = std::make_shared<platform::ui::View>(Rect(0, 43, 300, 0.5));
    line->backgroundColor = Color::rgb255(231, 235, 235);
    content.addSubview(line);
  }
  // A missing start reads as 0 and a missing end as the start, so an incomplete slot gets a length
  // of zero. Booked slots keep their span under the same two keys.
  const int64_t startMs = office::meeting::millisOf(slot, "freeStartTime").value_or(0);
  const int64_t endMs = office::meeting::millisOf(slot, "freeEndTime").value_or(startMs);
  content.addSubview(detailLabel(Rect(9, 10, 110, 22), detailSpanText(startMs, endMs),
                                 platform::ui::Font::systemFont(18), Color::rgb255(147, 156, 165)));

  auto button = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 34, 22));
  button->setTitle(free ? "预定" : "投诉");
  button->setTitleColor(Color::rgb255(40, 140, 229));
  button->titleLabel().font = platform::ui::Font::systemFont(14);
  button->tag = ip.row + kDetailButtonTagBase;
  // The page holds the table, the table its cells, and a cell the button with this handler, so a
  // strong capture would close a cycle and the page would never be freed.
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  button->addTarget(
      [weak](platform::ui::Control& sender) {
        // The weak pointer is typed as the base view controller, hence the cast; once the page is
        // gone the tap does nothing.
        if (auto self = std::dynamic_pointer_cast<QZMeetingRoomDetailViewController>(weak.lock())) {
          self->slotButtonAction(sender.tag - kDetailButtonTagBase);
        }
      },
      platform::ui::kTouchUpInside);
  cell->accessoryView = button;

  if (free) {
    content.addSubview(detailLabel(Rect(128, 10, 36, 21), "空闲", platform::ui::Font::systemFont(16),
                                   Color::rgb255(42, 179, 0)));
    // Milliseconds become whole minutes, rounded down, and an end before the start counts as 0. A
    // span of 3900000 ms is 65 minutes, shown as "1" hour and "05" minutes.
    const int64_t minutes = std::max<int64_t>(0, (endMs - startMs) / 60000);
    char minute[16];
    std::snprintf(minute, sizeof minute, "%02d", static_cast<int>(minutes % 60));
    auto length = std::make_shared<QZTimeLebal>(std::to_string(minutes / 60), minute);
    length->setCenter({193, 21});
    content.addSubview(length);
  } else {
    // The booker's name only names them: the label takes no touches.
    auto name = detailLabel(Rect(128, 10, 116, 21), office::meeting::textOf(slot, "userRealName"),
                            platform::ui::Font::systemFont(16), Color::rgb255(64, 73, 81));
    name->userInteractionEnabled = false;
    content.addSubview(name);
  }
  return cell;
}

void QZMeetingRoomDetailViewController::slotButtonAction(int row) {
  // This check cannot be left to slotAt: its empty object for a bad row counts as a free slot and
  // would open a booking form.
  if (row < 0 || static_cast<size_t>(row) >= times.size()) return;
  const nlohmann::json& slot = slotAt(row);
  if (!office::meeting::slotIsFree(slot)) {
    // Everything runs on the main thread, so the top-screen check and the
    // push cannot interleave with another opening.
    auto* nav = navigationController();
    if (nav && dynamic_cast<QZComplaintViewController*>(nav->topViewController())) return;
    // The room id is passed on as the JSON value it arrived as, or null when the room has none,
    // while the booking id goes as text.
    const nlohmann::json roomId = room.is_object() && room.contains("roomId") ? room["roomId"] : nlohmann::json();
    detailOpen(*this, QZComplaintViewController::initWithBookingIdWithRoomId(
                          office::meeting::textOf(slot, "bookingId"), roomId));
    return;
  }
  auto form = std::make_shared<QZBookingDetailViewController>();
  form->setInfoDict(bookingRecordOf(slot, room));
  const int64_t endMs = office::meeting::millisOf(slot, "freeEndTime").value_or(0);
  // The form takes seconds, so the milliseconds of the slot's end are divided and rounded down:
  // 5999 ms gives 5. A missing end gives 0.
  form->setBookingDate(std::floor(static_cast<double>(endMs) / 1000));
  detailOpen(*this, form);
}
