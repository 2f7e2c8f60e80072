/*
 * Shows the rooms found by a search as a table under a count line, and opens a booking form for
 * the tapped room. The room array is the single source for the table: the row count, the cells and
 * the tap handler read it, and a repeated search replaces it whole. The button in the bar either
 * repeats the search or fetches the data for the exact search form, depending on isShark. Both
 * requests put a waiting view over the window, and the network callbacks take it down again before
 * they update the list, push the form or show a warning.
 */
#include "office/meeting/qz_meeting_search_result_view_controller.h"

#include <algorithm>
#include <chrono>

#include "Utils/oa_tool.h"
#include "office/meeting/qz_booking_detail_view_controller.h"
#include "office/meeting/qz_meeting_records.h"
#include "office/meeting/qz_meeting_room_exact_searching_view_controller.h"
#include "office/meeting/qz_meeting_room_texts.h"
#include "office/meeting/qz_search_result.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/window.h"
#include "platform/user_defaults.h"
#include "shell/hud.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

// Used in three places that must agree: the offset of the count line, the cut in the table's
// height cap, and the height given back when the notice is dismissed.
constexpr double kResultNoticeHeight = 35;
// Added to the row number to tag a row's background picture, so row 3 carries tag 1003. Building a
// cell and handling a tap must use the same sum, or the highlight finds no picture.
constexpr int kResultRowTagBase = 1000;
constexpr const char* kResultCellIdentifier = "QZMeetingCell";

// The number label is as wide as the count's digits need.
double resultCountWidth(size_t count) { return count <= 9 ? 8 : count <= 99 ? 17 : 25; }

std::shared_ptr<platform::ui::Label> resultLabel(Rect frame, const std::string& text, Color colour) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->text = text;
  l->font = platform::ui::Font::systemFont(15);
  l->textColor = colour;
  return l;
}

}  // namespace

QZMeetingSearchResultViewController::QZMeetingSearchResultViewController(const std::string& url,
                                                                         const shell::Query& query)
    : QZViewController(url, query), searchNetCore(std::make_unique<QZNetwork>()) {
  searchNetCore->delegate = this;
  // Created with the screen but put on the window by showWaiting(), so hideWaiting() has an object
  // to work on even if nothing was ever shown.
  waitingView = std::make_shared<QZWaitingView>();
  waitingView->delegate = this;
  waitingView->start();
}

QZMeetingSearchResultViewController::~QZMeetingSearchResultViewController() {
  // Cuts the ties that could call back into a destroyed screen. The network object holds a plain
  // pointer to this, so it is cleared; the delayed highlight resets were queued under this as
  // their key, so that key cancels them.
  searchNetCore->resetNetWorkFunc();
  searchNetCore->delegate = nullptr;
  platform::RunLoop::main().cancelPerformRequests(this);
  // An overlay left on the window would outlive the screen and block it.
  if (waitingView) waitingView->removeFromSuperview();
}

void QZMeetingSearchResultViewController::viewDidLoad() {
  // The search form gives this screen its own back button when it opens
  // it; the base page's default must not replace one given before the view
  // loaded.
  const auto givenBack = navigationItem().leftBarButtonItem();
  QZViewController::viewDidLoad();
  if (givenBack) navigationItem().setLeftBarButtonItem(givenBack);
  setTitle("查找结果");
  view()->backgroundColor = Color::rgb255(236, 239, 241);
  const double screenHeight = platform::ui::Screen::size().height;
  // A JSON object also has a size, the number of its keys, so without this check an object with
  // three keys would be counted as three rooms.
  if (!resultInfoArr.is_array()) resultInfoArr = nlohmann::json::array();

  double top = 0;
  // The test is whether a value is stored under the key, not what the value is; dismissNotice()
  // stores one.
  const bool notice = isShark && !platform::UserDefaults::standard().objectForKey(kNoticeDismissedKey);
  if (notice) {
    noticeBar = std::make_shared<platform::ui::View>(Rect(0, 0, 320, kResultNoticeHeight));
    noticeBar->backgroundColor = Color::rgb255(250, 245, 224);
    auto text = std::make_shared<platform::ui::Label>(Rect(20, 0, 260, 40));
    text->text = "默认搜索B座空闲会议室，如需修改请登录办公管理系统进行设置";
    text->numberOfLines = 0;
    text->font = platform::ui::Font::systemFont(12);
    text->adjustsFontSizeToFitWidth = true;
    text->textColor = Color::rgb255(162, 177, 188);
    noticeBar->addSubview(text);
    auto close = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(275, 0, 40, 40));
    close->setTitle("× 取消");
    close->titleLabel().font = platform::ui::Font::systemFont(12);
    close->setTitleColor(Color::rgb255(162, 177, 188));
    close->addTarget([this](platform::ui::Control&) { dismissNotice(); }, platform::ui::kTouchUpInside);
    noticeBar->addSubview(close);
    view()->addSubview(noticeBar);
    top = kResultNoticeHeight;
  }

  const size_t count = resultInfoArr.size();
  // The tail text starts right after the digits: 12 rooms give a width of 17, so the tail begins
  // at 72 + 17 + 2 = 91.
  const double numberWidth = resultCountWidth(count);
  countLine = std::make_shared<platform::ui::View>(Rect(0, top + 5, 320, 18));
  countLine->addSubview(resultLabel(Rect(10, 0, 61, 18), "当前共有", Color::rgb255(64, 73, 81)));
  countNumberLabel =
      resultLabel(Rect(72, 0, numberWidth, 18), std::to_string(count), Color::rgb255(223, 81, 56));
  // The label is narrow for its digits: they shrink a little to fit rather
  // than turn into an ellipsis, so the count always reads.
  countNumberLabel->adjustsFontSizeToFitWidth = true;
  countNumberLabel->minimumScaleFactor = 0.6;
  countLine->addSubview(countNumberLabel);
  countTailLabel = resultLabel(Rect(72 + numberWidth + 2, 0, 106, 18), "个会议室可预定", Color::rgb255(64, 73, 81));
  countLine->addSubview(countTailLabel);
  view()->addSubview(countLine);

  double cap = screenHeight == platform::ui::Screen::kHeightPoints ? 448 : 390;
  if (notice) cap -= kResultNoticeHeight;
  // A short list gets a table just as tall as its rows, a long one stops at the cap and scrolls.
  // With the notice showing, a cap of 390 becomes 355, which makes room for the 35 points the
  // notice takes at the top.
  const double height = std::min(static_cast<double>(count) * kRowHeight, cap);
  resultTable = std::make_shared<platform::ui::TableView>(Rect(0, countLine->frame().maxY() + 5, 320, height),
                                                          platform::ui::TableViewStyle::Plain);
  resultTable->backgroundColor = Color::clear();
  resultTable->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  resultTable->rowHeight = kRowHeight;
  // Set before reloadData(), which asks this object for the row count and the cells.
  resultTable->setDataSource(this);
  resultTable->setDelegate(this);
  view()->addSubview(resultTable);
  resultTable->reloadData();

  auto bar = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom,
                                                    isShark ? Rect(0, 0, 69, 44) : Rect(0, 0, 40, 40));
  // isShark picks the picture, the spoken label and the action together, so a change to one branch
  // should keep these three in step.
  if (isShark) {
    bar->setImage(platform::ui::Image::pictureNamed("search_icon1.png", {69, 44}));
    bar->accessibilityLabel = "精确查找";
    bar->addTarget([this](platform::ui::Control&) { searchAction(); }, platform::ui::kTouchUpInside);
  } else {
    bar->setImage(platform::ui::Image::pictureNamed("oa_exact_refresh.png", {40, 40}));
    bar->accessibilityLabel = "刷新";
    bar->addTarget([this](platform::ui::Control&) { refreshAction(); }, platform::ui::kTouchUpInside);
  }
  navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withCustomView(bar));
}

// Gives the record for a row, or a shared empty object when the row is negative, past the end, or
// holds something other than an object. That fallback is static so the returned reference stays
// valid. A reference to a real room points into resultInfoArr and must not be kept across a new
// search result, which replaces the array.
const nlohmann::json& QZMeetingSearchResultViewController::roomAt(int row) const {
  static const nlohmann::json kNoRoom = nlohmann::json::object();
  if (row < 0 || static_cast<size_t>(row) >= resultInfoArr.size()) return kNoRoom;
  const nlohmann::json& room = resultInfoArr[static_cast<size_t>(row)];
  return room.is_object() ? room : kNoRoom;
}

int QZMeetingSearchResultViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(resultInfoArr.size());
}

platform::ui::TableViewCellPtr QZMeetingSearchResultViewController::tableViewCellForRowAtIndexPath(
    platform::ui::TableView& table, platform::ui::IndexPath ip) {
  auto cell = table.dequeueReusableCellWithIdentifier(kResultCellIdentifier);
  if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default,
                                                                  kResultCellIdentifier);
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  cell->backgroundColor = Color::clear();
  // A reused row loses the room it showed before.
  const auto old = cell->contentView().subviews();
  for (const auto& v : old) v->removeFromSuperview();
  auto background = std::make_shared<platform::ui::ImageView>(Rect(10, 0, 301, 68));
  background->image = platform::ui::Image::pictureNamed("QZMeetingBg", {301, 68});
  background->highlightedImage = platform::ui::Image::pictureNamed("QZMeetingBgSelected", {301, 68});
  // Set on each pass, since a reused cell may now stand for another row.
  background->tag = ip.row + kResultRowTagBase;
  auto card = std::make_shared<QZSearchResult>(roomAt(ip.row), Rect(6, 10, QZSearchResult::kWidth,
                                                                    QZSearchResult::kHeight));
  background->addSubview(card);
  cell->contentView().addSubview(background);
  return cell;
}

// Flashes the row for half a second and, without waiting for that, builds the booking form from
// the room record, gives it a back button and pushes it.
void QZMeetingSearchResultViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                           platform::ui::IndexPath ip) {
  if (auto cell = table.cellForRowAtIndexPath(ip)) {
    // The cast yields null if the tag finds no view or one of another type; the flash is then
    // skipped and the form still opens.
    if (auto* bg = dynamic_cast<platform::ui::ImageView*>(cell->contentView().viewWithTag(ip.row + kResultRowTagBase))) {
      bg->highlighted = true;
      bg->setNeedsDisplay();
      // The row may be rebuilt within the 500 ms, which drops this picture. The weak pointer then
      // locks to null and the delayed step does nothing.
      std::weak_ptr<platform::ui::View> weak = bg->self();
      platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(500), this, [weak] {
        if (auto v = std::dynamic_pointer_cast<platform::ui::ImageView>(weak.lock())) {
          v->highlighted = false;
          v->setNeedsDisplay();
        }
      });
    }
  }
  const nlohmann::json& room = roomAt(ip.row);
  auto form = std::make_shared<QZBookingDetailViewController>();
  form->setInfoDict(room);
  // The record counts in milliseconds and the form is given seconds: 1500 becomes 1.5, because the
  // cast to double comes before the division. A record with no usable time yields 0.
  form->setBookingDate(static_cast<double>(office::meeting::millisOf(room, "freeStartTime").value_or(0)) / 1000);
  // The form builds its own bar when its view loads; the back button goes on after.
  form->view();
  // The form's button holds this screen weakly, so the button neither keeps it alive nor calls
  // into it once it is gone.
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  OATool::setNavigationBackButtonMethodSelf(*form, [weak] {
    if (auto self = std::dynamic_pointer_cast<QZMeetingSearchResultViewController>(weak.lock())) {
      self->popBookingForm();
    }
  });
  if (auto* nav = navigationController()) nav->pushViewController(form, true);
}

void QZMeetingSearchResultViewController::popBookingForm() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Removes the notice and moves the rest up. The early return covers a second call and a screen
// that never showed the notice.
void QZMeetingSearchResultViewController::dismissNotice() {
  if (!noticeBar) return;
  noticeBar->removeFromSuperview();
  noticeBar.reset();
  Rect line = countLine->frame();
  line.origin = {0, 5};
  countLine->setFrame(line);
  Rect table = resultTable->frame();
  table.origin.y = countLine->frame().maxY() + 5;
  // The table's top goes from 35 + 5 + 18 + 5 = 63 to 28, so adding the same 35 to its height
  // leaves the bottom edge where it was.
  table.size.height += kResultNoticeHeight;
  resultTable->setFrame(table);
  auto& defaults = platform::UserDefaults::standard();
  defaults.setBool(kNoticeDismissedKey, true);
  defaults.synchronize();
}

// The waiting view goes on the window, not on this screen's view, so each way a request can end
// has to call hideWaiting(). Without a key window nothing is shown, but the caller's request still
// goes out.
void QZMeetingSearchResultViewController::showWaiting() {
  if (auto* window = platform::ui::Application::shared().keyWindow()) {
    window->addSubview(waitingView);
    waitingView->start();
  }
}

void QZMeetingSearchResultViewController::hideWaiting() { waitingView->removeFromSuperview(); }

// Nothing opens here; the form is pushed when the "BookingBaseParams" answer arrives.
void QZMeetingSearchResultViewController::searchAction() {
  showWaiting();
  searchNetCore->getExcatSearchCase();
}

// Repeats the search with the parameters this screen holds and leaves them unchanged, so it can be
// run again and again.
void QZMeetingSearchResultViewController::refreshAction() {
  showWaiting();
  searchNetCore->searchMeetingRoomByBuildingIdFloorIdStartTimeMinSeatingCountMaxSeatingCount(
      buildingID, floorID, startTime, minNumber, maxNumber);
}

void QZMeetingSearchResultViewController::networkFinishedWithObjectAndType(
    const std::optional<nlohmann::json>& object, const std::string& type) {
  // Answers of other types return before hideWaiting(), so they cannot take the waiting view away
  // from a request still running.
  if (type != "ExactSearch" && type != "BookingBaseParams") return;
  hideWaiting();
  // A body that is no JSON at all is a broken answer: said, and nothing changes.
  if (!object) {
    shell::Hud::showWarningWithText(office::meeting::kNetworkErrorText);
    return;
  }
  if (type == "ExactSearch") {
    // A missing "rooms" key, or one that is not an array, counts as no rooms: the list empties and
    // the count reads 0. The pointer avoids copying the value before its type is known.
    const nlohmann::json* rooms = object->is_object() && object->contains("rooms") ? &(*object)["rooms"] : nullptr;
    resultInfoArr = rooms && rooms->is_array() ? *rooms : nlohmann::json::array();
    countNumberLabel->text = std::to_string(resultInfoArr.size());
    // Must follow the assignment above, as the table reads the new array through the data source
    // methods. The scroll position then goes back to the top, since the old offset belonged to
    // another list.
    resultTable->reloadData();
    resultTable->setContentOffset({0, 0});
    return;
  }
  auto* nav = navigationController();
  // If an exact search form is already on top, a second answer, say after two quick taps, does not
  // stack another one over it.
  if (!nav || dynamic_cast<QZMeetingRoomExactSearchingViewController*>(nav->topViewController())) return;
  auto form = std::make_shared<QZMeetingRoomExactSearchingViewController>();
  // The time and the buildings go in before the push, because the form needs them before its view
  // loads.
  form->setTimeStr(office::meeting::defaultStartTime());
  form->setResultArray(*object);
  form->setNavigator(navigator());
  // The router does the push when there is one; the navigation controller is the fallback.
  if (auto router = navigator()) {
    router->pushViewController(form, true);
  } else {
    nav->pushViewController(form, true);
  }
}

// Both request types end alike here: the waiting view goes, a warning shows, and the rooms already
// listed stay. The missing-session code gets its own text, all other codes the network one.
void QZMeetingSearchResultViewController::networkFailedWithErrorCodeAndType(int64_t code, const std::string&) {
  hideWaiting();
  shell::Hud::showWarningWithText(code == networks::kMeetingNoSessionErrorCode
                                      ? office::meeting::kNoSessionRoomPagesText
                                      : office::meeting::kNetworkErrorText);
}

void QZMeetingSearchResultViewController::networkFailedInPasswordWithType(const std::string&) {
  hideWaiting();
  shell::Hud::showWarningWithText(office::meeting::kPasswordRefusedText);
}

// Called by the waiting view, whose delegate is this screen. It gives up the pending request and
// keeps the list as it was.
void QZMeetingSearchResultViewController::cancleActive() {
  hideWaiting();
  searchNetCore->resetNetWorkFunc();
}
