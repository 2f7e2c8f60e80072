/*
 * Runs a search form whose date, start time, building and floors are picked in fold-out panels and
 * its seat count on chips, then sends one request and pushes the rooms found. One panel is open at
 * a time: opening one first closes the other and shifts the views below it down, and closing moves
 * them back by the same distance. Choices are kept in members as they are made, except the floors,
 * which are read from their grid when the search starts. If the page opens without buildings it
 * asks the server for them and rebuilds both grids from the answer.
 */
#include "office/meeting/qz_meeting_room_exact_searching_view_controller.h"

#include <chrono>
#include <cmath>

#include "Utils/collection_helpers.h"
#include "Utils/controls/hud_helpers.h"
#include "Utils/date_components.h"
#include "Utils/date_helpers.h"
#include "Utils/oa_tool.h"
#include "office/meeting/qz_meeting_records.h"
#include "office/meeting/qz_meeting_search_result_view_controller.h"
#include "office/meeting/search_form_rows.h"
#include "platform/checked_numbers.h"
#include "platform/clock.h"
#include "platform/console_log.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;

constexpr double kExactRowX = 9;
constexpr double kExactTimePanelHeight = 242;
const char* const kExactSearchType = "ExactSearch";
const char* const kExactBuildingsType = "BookingBaseParams";

double exactNowSeconds() { return static_cast<double>(platform::Clock::current().wallMillis()) / 1000.0; }
// Rounds instead of cutting off, because a product of doubles can land just below the whole
// number: 1.005 * 1000 comes out slightly under 1005 and would be cut to 1004.
int64_t exactMillis(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1000)); }

// A building's or floor's id as it arrived, as text.
std::string exactIdText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_number()) {
    const double d = v.get<double>();
    // A whole float is written as an integer, 12.0 giving "12", and 12.5 stays "12.5". Null and
    // other types end up as an empty text below.
    const std::optional<int64_t> whole = d == std::floor(d) ? platform::checkedInteger<int64_t>(d) : std::nullopt;
    return whole ? std::to_string(*whole) : v.dump();
  }
  return {};
}

// Accepts texts alone: a name that arrives as a number reads as empty here, unlike in
// office::meeting::textOf.
std::string exactText(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return {};
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Returns a copy, which a range loop keeps alive while it runs. A missing or malformed list comes
// back as an empty array, so callers can loop without checking.
nlohmann::json exactFloorsOf(const nlohmann::json& building) {
  if (!building.is_object()) return nlohmann::json::array();
  auto it = building.find("floors");
  return it != building.end() && it->is_array() ? *it : nlohmann::json::array();
}

std::string exactFloorNames(const nlohmann::json& building) {
  std::string joined;
  bool first = true;
  for (const auto& floor : exactFloorsOf(building)) {
    // The same test as in rebuildFloorGrid, so the label names the floors that the grid offers.
    // Floors "1F" and "2F" give "1F,2F".
    if (!floor.is_object() || !floor.contains("floorName")) continue;
    joined += (first ? "" : ",") + exactText(floor, "floorName");
    first = false;
  }
  return joined;
}

int exactInt(const std::string& text) {
  return platform::leadingInteger<int>(text, 0);
}

}  // namespace

QZMeetingRoomExactSearchingViewController::QZMeetingRoomExactSearchingViewController(const std::string& url,
                                                                                     const shell::Query& query)
    : QZViewController(url, query) {}

QZMeetingRoomExactSearchingViewController::~QZMeetingRoomExactSearchingViewController() {
  // The delayed panel closings capture this page as a plain pointer and are registered under it;
  // left in the queue, they would run on a destroyed object.
  platform::RunLoop::main().cancelPerformRequests(this);
  // The views and the network object are made in viewDidLoad, so a page that was never loaded has
  // none of them. The ones that exist hold this page as a plain pointer and must be detached.
  if (netWork) {
    netWork->resetNetWorkFunc();
    netWork->delegate = nullptr;
  }
  if (waitingView) {
    waitingView->delegate = nullptr;
    // The overlay is added to the window and not to this page's view, so it would stay on screen
    // after the page is gone.
    waitingView->removeFromSuperview();
  }
  if (calendarView) calendarView->delegate = nullptr;
  for (auto* grid : {buildingChoiceView.get(), floorChoiceView.get(), hourChoiceView.get(), miniteChoiceView.get()}) {
    if (grid) grid->choiceViewDelegate = nullptr;
  }
  for (auto& chip : seatCountArr) chip->delegate = nullptr;
}

void QZMeetingRoomExactSearchingViewController::backAction() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QZMeetingRoomExactSearchingViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  QZViewController::setTitle("查找");
  view()->backgroundColor = Color::rgb255(236, 239, 241);
  // The date and the time text are set before buildRows, which copies both into its labels. A time
  // text that was given beforehand is kept.
  selectedDate = exactNowSeconds();
  if (timeStr.empty()) timeStr = office::meeting::defaultStartTime();
  if (!resultArray.is_array()) resultArray = nlohmann::json::array();
  // The first building is the initial choice. With none, an empty object leaves the building and
  // floor labels blank.
  baseSearchInfo = resultArray.empty() ? nlohmann::json::object() : resultArray[0];

  const double w = platform::ui::Screen::width();
  baseContentHeight_ = platform::ui::Screen::height() - 64;
  scrollView = std::make_shared<platform::ui::ScrollView>(Rect(0, 0, w, baseContentHeight_));
  scrollView->setContentSize({w, baseContentHeight_});
  scrollView->bounces = false;
  scrollView->showsVerticalScrollIndicator = true;
  view()->addSubview(scrollView);

  buildRows();
  buildBuildingPanel();

  // The height of 20 is temporary: rebuildFloorGrid sets the real one. That call needs this panel
  // and the floor label from buildRows to exist already.
  floorPanel = std::make_shared<platform::ui::View>(Rect(kExactRowX, 228, 302, 20));
  floorPanel->backgroundColor = Color::white();
  floorPanel->alpha = 0;
  floorPanel->accessibilityLabel = "楼层";
  scrollView->addSubview(floorPanel);
  rebuildFloorGrid();
  scrollView->bringSubviewToFront(floorPanel.get());

  calendarView = CKCalendarView::initWithStartDayCalendarStlye(1, 0);
  calendarView->setSelectedDate(selectedDate);
  calendarView->setFrame(Rect(kExactRowX, 16, 300, 470));
  calendarView->layoutIfNeeded();
  // Attached after the selection and the layout, so neither of them can call back into the page
  // while it is still being built.
  calendarView->delegate = this;
  calendarView->hidden = true;
  scrollView->addSubview(calendarView);
  // Holds twice the distance the rows move for the calendar: distanceOf halves 512 to 256. Code
  // that changes this value has to keep that factor.
  calendarHeight = 512;

  // The network object and the overlay have to exist before askForBuildings at the end, which uses
  // both.
  netWork = std::make_unique<QZNetwork>();
  netWork->delegate = this;
  waitingView = std::make_shared<QZWaitingView>();
  waitingView->delegate = this;
  waitingView->start();

  // Opened without the buildings (by its address): it asks the server.
  if (resultArray.empty()) askForBuildings();
}

void QZMeetingRoomExactSearchingViewController::buildRows() {
  using office::meeting::panels::makeRow;
  dateRow = makeRow(16, "会议日期", true, [this] { dateRowTapped(); });
  dateLabel = office::meeting::panels::makeValueLabel(Rect(184, 9, 93, 20));
  dateLabel->text = utils::stringOfDateWithFormatYYYYMMdd(exactMillis(selectedDate));
  dateRow->addSubview(dateLabel);

  timeRow = makeRow(68, "开始时间", true, [this] { timeRowTapped(); });
  timeLabel = office::meeting::panels::makeValueLabel(Rect(226, 9, 93, 20));
  timeLabel->text = timeStr;
  timeRow->addSubview(timeLabel);

  seatRow = makeRow(105.5, "座位数", false, {});
  // Two chips carry "12" and differ in the greater flag alone, so the tap handler has to look at
  // that flag as well as at the message.
  const struct {
    const char* message;
    bool greater;
    double x;
  } chips[] = {{"6", false, 132}, {"12", false, 179}, {"12", true, 225.5}, {"全部", false, 272.5}};
  for (const auto& c : chips) {
    auto chip = QZLabel::initWithMessage(c.message);
    chip->setIsGreaterThan(c.greater);
    chip->setCenter({c.x, 18});
    chip->setDelegate(this);
    // Replaces the bare message set by initWithMessage; otherwise both "12" chips would be read
    // out alike.
    chip->accessibilityLabel = chip->shownText();
    seatRow->addSubview(chip);
    seatCountArr.push_back(chip);
  }
  seatCountArr.back()->setSelected(true);  // 0 to no bound

  buildingRow = makeRow(151, "楼号", true, [this] { buildingRowTapped(); });
  buildingLabel = office::meeting::panels::makeValueLabel(Rect(194, 9, 70, 20));
  buildingLabel->textAlignment = platform::ui::TextAlignment::Right;
  buildingLabel->text = exactText(baseSearchInfo, "buildingNum");
  buildingRow->addSubview(buildingLabel);

  floorRow = makeRow(197, "楼层", true, [this] { floorRowTapped(); });
  floorLabel = office::meeting::panels::makeValueLabel(Rect(44, 9, 220, 20));
  floorLabel->textAlignment = platform::ui::TextAlignment::Right;
  floorLabel->text = exactFloorNames(baseSearchInfo);
  floorRow->addSubview(floorLabel);

  for (auto* row : {dateRow.get(), timeRow.get(), seatRow.get(), buildingRow.get(), floorRow.get()}) {
    scrollView->addSubview(row->self());
  }
  searchButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(10, 241, 300, 36));
  searchButton->setImage(platform::ui::Image::pictureNamed("QZExactSearch", {300, 36}));
  searchButton->setImage(platform::ui::Image::pictureNamed("QZExactSearchDetail", {300, 36}),
                         platform::ui::kStateHighlighted);
  searchButton->accessibilityLabel = "查找";
  searchButton->addTarget([this](platform::ui::Control&) { exactSearch(); }, platform::ui::kTouchUpInside, this);
  scrollView->addSubview(searchButton);
}

void QZMeetingRoomExactSearchingViewController::buildBuildingPanel() {
  // On a rebuild the old grid is detached and the old panel taken off the screen first, so that
  // neither stays active beside the new one.
  if (buildingChoiceView) buildingChoiceView->choiceViewDelegate = nullptr;
  if (buildingPanel) buildingPanel->removeFromSuperview();
  // Filled in step with the grid's items, so a grid index picks the right record even when
  // incomplete buildings are skipped. If the first entry of resultArray has no id, grid index 0
  // stands for the second entry.
  buildingRecords_.clear();
  nlohmann::json items = nlohmann::json::array();
  for (const auto& b : resultArray) {
    if (!b.is_object() || !b.contains("buildingNum") || !b.contains("buildingId")) continue;
    items.push_back({{"showName", exactText(b, "buildingNum")}, {"itemId", b["buildingId"]}});
    buildingRecords_.push_back(b);
  }
  buildingChoiceView = std::make_shared<QZChoiceView>();
  buildingChoiceView->setIsBuilding(true);
  buildingChoiceView->setChoiceViewDelegate(this);
  buildingChoiceView->initWithDict({{"Cols", "5"},
                                    {"Rows", std::to_string((items.size() + 4) / 5)},
                                    {"AllowMultiSelection", "0"},
                                    {"NeedAllSelectedButton", "0"},
                                    {"ContentList", items}});
  buildingChoiceView->setFrame(Rect(10, 10, buildingChoiceView->bounds().width(), buildingChoiceView->bounds().height()));
  // The extra 20 leaves a margin of 10 above and below the grid. The y of 180 fits the rows at
  // rest, so no panel that shifts this one may be open during a rebuild.
  buildingPanel = std::make_shared<platform::ui::View>(
      Rect(kExactRowX, 180, 302, buildingChoiceView->bounds().height() + 20));
  buildingPanel->backgroundColor = Color::white();
  buildingPanel->alpha = 0;
  buildingPanel->accessibilityLabel = "楼号";
  buildingPanel->addSubview(buildingChoiceView);
  office::meeting::panels::addShadowEdges(*buildingPanel);
  // On the first build the floor panel does not exist yet and is added later, on top. A rebuilt
  // panel has to be put back beneath it to keep that order.
  if (floorPanel) {
    scrollView->insertSubviewBelowSubview(buildingPanel, floorPanel.get());
  } else {
    scrollView->addSubview(buildingPanel);
  }
}

void QZMeetingRoomExactSearchingViewController::rebuildFloorGrid() {
  if (floorChoiceView) floorChoiceView->choiceViewDelegate = nullptr;
  // Loops over a copy, because removing a subview changes the list being walked. The shadow edges
  // go too and are added again below.
  for (auto& sub : std::vector<platform::ui::ViewPtr>(floorPanel->subviews())) sub->removeFromSuperview();
  nlohmann::json items = nlohmann::json::array();
  for (const auto& floor : exactFloorsOf(baseSearchInfo)) {
    if (!floor.is_object() || !floor.contains("floorName")) continue;
    items.push_back({{"showName", exactText(floor, "floorName")}, {"itemId", floor.value("floorId", nlohmann::json())}});
  }
  // Comes after the real floors and keeps the list from being empty. With 5 floors there are 6
  // items, which makes two rows.
  items.push_back({{"showName", "全部"}, {"itemId", "-1"}});
  floorChoiceView = std::make_shared<QZChoiceView>();
  floorChoiceView->setIsFloor(true);
  floorChoiceView->setChoiceViewDelegate(this);
  floorChoiceView->initWithDict({{"Cols", "5"},
                                 {"Rows", std::to_string((items.size() + 4) / 5)},
                                 {"AllowMultiSelection", "1"},
                                 {"NeedAllSelectedButton", "1"},
                                 {"ContentList", items}});
  floorChoiceView->setFrame(Rect(10, 10, floorChoiceView->bounds().width(), floorChoiceView->bounds().height()));
  floorPanel->addSubview(floorChoiceView);
  // Changes the height alone. A building is picked while its panel is open and has pushed this one
  // down, so a fixed origin would put it in the wrong place.
  Rect f = floorPanel->frame();
  f.size.height = floorChoiceView->bounds().height() + 20;
  floorPanel->setFrame(f);
  office::meeting::panels::addShadowEdges(*floorPanel);
  // The grid is new, so the label returns to the full list of floor names of the chosen building.
  floorLabel->text = exactFloorNames(baseSearchInfo);
}

// ---- panels

QZMeetingRoomExactSearchingViewController::Panel QZMeetingRoomExactSearchingViewController::openPanel() const {
  if (isCalendaShow) return Panel::Calendar;
  if (isTimeChoiceShow) return Panel::Time;
  if (isBuildingShow) return Panel::Building;
  if (isFloorShow) return Panel::Floor;
  return Panel::None;
}

// In this code the four flags change here alone, called from openPanel and closePanel; that keeps
// at most one of them set.
void QZMeetingRoomExactSearchingViewController::setFlag(Panel panel, bool open) {
  switch (panel) {
    case Panel::Calendar: isCalendaShow = open; break;
    case Panel::Time: isTimeChoiceShow = open; break;
    case Panel::Building: isBuildingShow = open; break;
    case Panel::Floor: isFloorShow = open; break;
    case Panel::None: break;
  }
}

// Opening and closing must move the same views, or they would drift apart. Closed panels are
// listed as well, so they stay next to their rows. The time panel is left out because it is built
// anew at a fixed place before each opening.
std::vector<platform::ui::View*> QZMeetingRoomExactSearchingViewController::viewsBelow(Panel panel) const {
  switch (panel) {
    case Panel::Calendar:
      return {timeRow.get(), seatRow.get(), buildingRow.get(), floorRow.get(), searchButton.get(),
              buildingPanel.get(), floorPanel.get()};
    case Panel::Time:
      return {seatRow.get(), buildingRow.get(), floorRow.get(), searchButton.get(), buildingPanel.get(),
              floorPanel.get()};
    case Panel::Building: return {floorRow.get(), searchButton.get(), floorPanel.get()};
    case Panel::Floor: return {searchButton.get()};
    case Panel::None: break;
  }
  return {};
}

// Read once on opening and again on closing, so the height of an open panel must not change in
// between. The calendar is the exception: calendarHeightDidAddedHeight moves the views and adjusts
// the stored height together.
double QZMeetingRoomExactSearchingViewController::distanceOf(Panel panel) const {
  switch (panel) {
    case Panel::Calendar: return calendarHeight / 2;
    case Panel::Time: return kExactTimePanelHeight;
    case Panel::Building: return buildingPanel->frame().height();
    case Panel::Floor: return floorPanel->frame().height();
    case Panel::None: break;
  }
  return 0;
}

// The calendar has no arrow to turn, so it gives null, as does no panel at all; closePanel checks
// for that.
platform::ui::ImageView* QZMeetingRoomExactSearchingViewController::arrowOf(Panel panel) const {
  platform::ui::ImageView* row = panel == Panel::Time       ? timeRow.get()
                                 : panel == Panel::Building ? buildingRow.get()
                                 : panel == Panel::Floor    ? floorRow.get()
                                                            : nullptr;
  return row ? office::meeting::panels::arrowOfRow(*row) : nullptr;
}

void QZMeetingRoomExactSearchingViewController::updateContentSize() {
  // Extra room is given only to a panel that has finished unfolding and is still open; for the
  // time panel the content grows by 242.
  const double extra = grown_ != Panel::None && grown_ == openPanel() ? distanceOf(grown_) : 0;
  scrollView->setContentSize({scrollView->contentSize().width, baseContentHeight_ + extra});
}

void QZMeetingRoomExactSearchingViewController::openPanel(Panel panel) {
  // Puts the rows back at rest first, so the shift for the new panel is not added to an old one.
  closeOpenPanel();
  // The time panel must already have been built by timeRowTapped; the other panels exist once the
  // view has loaded.
  platform::ui::View* shown = panel == Panel::Calendar ? calendarView.get()
                              : panel == Panel::Time   ? timePanel.get()
                              : panel == Panel::Building ? buildingPanel.get()
                                                         : floorPanel.get();
  if (panel == Panel::Calendar) calendarView->hidden = false;
  const double d = distanceOf(panel);
  // Set before the animation starts, so a tap during it finds the panel open and closes it instead
  // of shifting the rows again.
  setFlag(panel, true);
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  office::meeting::panels::unfoldPanel(
      *shown, arrowOf(panel), viewsBelow(panel), d,
      [&] {
        // The calendar covers the place of the date row, both starting at y 16, so the row is made
        // transparent until the calendar closes.
        if (panel == Panel::Calendar) dateRow->alpha = 0;
      },
      [weak, this, panel](bool) {
        // The animation may end after the page is gone, so the plain this is used only once the
        // page is known to be alive.
        if (!weak.lock()) return;
        // Only while the panel is still open: a panel closed during its
        // animation leaves the content as it was.
        if (openPanel() == panel) {
          grown_ = panel;
          updateContentSize();
        }
      });
}

void QZMeetingRoomExactSearchingViewController::closePanel(Panel panel) {
  // Ignoring a panel that is not open keeps the views from being moved up twice, which the delayed
  // closings depend on when the user was faster.
  if (panel == Panel::None || openPanel() != panel) return;
  const double d = distanceOf(panel);
  setFlag(panel, false);
  switch (panel) {
    case Panel::Calendar:
      calendarView->hidden = true;
      dateRow->alpha = 1;
      break;
    case Panel::Time:
      if (timePanel) timePanel->alpha = 0;
      break;
    case Panel::Building: buildingPanel->alpha = 0; break;
    case Panel::Floor: floorPanel->alpha = 0; break;
    case Panel::None: break;
  }
  // Moves the views up by the distance they were moved down, which returns them to their resting
  // places.
  for (auto* v : viewsBelow(panel)) office::meeting::panels::moveDown(*v, -d);
  // Cleared before the size is worked out, so the content falls back to its base height.
  grown_ = Panel::None;
  updateContentSize();
  if (auto* arrow = arrowOf(panel)) arrow->image = platform::ui::Image::pictureNamed("down_arrow", {22, 22});
}

// With nothing open this passes Panel::None, which closePanel ignores, so it can be called at any
// time.
void QZMeetingRoomExactSearchingViewController::closeOpenPanel() { closePanel(openPanel()); }

void QZMeetingRoomExactSearchingViewController::dateRowTapped() {
  if (isCalendaShow) {
    closePanel(Panel::Calendar);
  } else {
    openPanel(Panel::Calendar);
  }
}

void QZMeetingRoomExactSearchingViewController::timeRowTapped() {
  if (isTimeChoiceShow) {
    closePanel(Panel::Time);
    return;
  }
  // Closed first because buildTimePanel places the panel at a fixed y that fits the rows at rest.
  // Building it on each opening also lets its limits follow the chosen date and the current time.
  closeOpenPanel();
  buildTimePanel();
  openPanel(Panel::Time);
}

void QZMeetingRoomExactSearchingViewController::buildingRowTapped() {
  if (isBuildingShow) {
    closePanel(Panel::Building);
  } else {
    openPanel(Panel::Building);
  }
}

void QZMeetingRoomExactSearchingViewController::floorRowTapped() {
  if (isFloorShow) {
    closePanel(Panel::Floor);
  } else {
    openPanel(Panel::Floor);
  }
}

// ---- the calendar

void QZMeetingRoomExactSearchingViewController::calendarDidSelectDate(CKCalendarView&, double date) {
  // A selection that arrives while the calendar is closed must not change the form.
  if (!isCalendaShow) return;
  dateLabel->text = utils::stringOfDateWithFormatYYYYMMdd(exactMillis(date));
  const double now = exactNowSeconds();
  // Picking today takes the current moment and resets the start time to its default. Any other day
  // is stored as 8:00 of that day, which becomes the lower limit of the time grids, and the start
  // time already shown is kept.
  if (utils::sameDayWithDate(exactMillis(date), exactMillis(now))) {
    selectedDate = now;
    timeStr = office::meeting::defaultStartTime();
    timeLabel->text = timeStr;
  } else {
    const auto f = platform::calendarFields(exactMillis(date));
    selectedDate = static_cast<double>(utils::dateWithYearMonthDayHourMinuteSecond(
                       static_cast<unsigned>(f.year), static_cast<unsigned>(f.month), static_cast<unsigned>(f.day), 8,
                       0, 0)) /
                   1000.0;
  }
  // The calendar stays up for 400 ms after the choice. If it has been closed by then, closePanel
  // does nothing; the page is passed as owner so that its destructor can cancel the call.
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(400), this,
                                              [this] { closePanel(Panel::Calendar); });
}

void QZMeetingRoomExactSearchingViewController::calendarHeightDidAddedHeight(CKCalendarView&, bool added,
                                                                             double height) {
  const double d = added ? height : -height;
  // While the calendar is closed the rows are at rest and must not move; the new height then
  // counts from the next opening.
  if (isCalendaShow) {
    for (auto* v : viewsBelow(Panel::Calendar)) office::meeting::panels::moveDown(*v, d);
  }
  // Doubled because distanceOf takes half. Growing by 40 moves the rows by 40 and turns 512 into
  // 592, so the distance goes from 256 to 296 and closing brings the rows back exactly.
  calendarHeight += 2 * d;
  updateContentSize();
}

void QZMeetingRoomExactSearchingViewController::closeCalendarViewByCalenderView() {
  if (isCalendaShow) closePanel(Panel::Calendar);
}

// ---- the time panel

void QZMeetingRoomExactSearchingViewController::buildTimePanel() {
  // The old grids are detached before they are replaced, so they can no longer report into a form
  // that has new ones.
  if (hourChoiceView) hourChoiceView->choiceViewDelegate = nullptr;
  if (miniteChoiceView) miniteChoiceView->choiceViewDelegate = nullptr;
  if (timePanel) timePanel->removeFromSuperview();
  timePanel = std::make_shared<platform::ui::View>(Rect(kExactRowX, 94, 302, kExactTimePanelHeight));
  timePanel->backgroundColor = Color::white();
  timePanel->alpha = 0;
  timePanel->accessibilityLabel = "开始时间";
  const double now = exactNowSeconds();
  // For today the limit is the present moment, since the stored date may be some minutes old by
  // now. For another day it is the stored date itself.
  const double lower = utils::sameDayWithDate(exactMillis(selectedDate), exactMillis(now)) ? now : selectedDate;
  const size_t colon = timeStr.find(':');
  // Without a colon, find gives npos and the whole text is taken as the hour.
  const std::string hour = timeStr.substr(0, colon);

  hourChoiceView = std::make_shared<QZChoiceView>();
  hourChoiceView->setIsHour(true);
  hourChoiceView->setLimitStartDate(lower);
  hourChoiceView->setLimitEndDate(std::nullopt);
  hourChoiceView->setChoiceViewDelegate(this);
  hourChoiceView->initWithDict(QZChoiceView::configurationNamed("HourChoice"));
  hourChoiceView->setCenter({149, 85});
  hourChoiceView->setDefaultStyleWithTime(timeStr);
  timePanel->addSubview(hourChoiceView);

  miniteChoiceView = std::make_shared<QZChoiceView>();
  miniteChoiceView->setIsHour(false);
  miniteChoiceView->setLimitStartDate(lower);
  miniteChoiceView->setLimitEndDate(std::nullopt);
  // The minute grid needs the hour as well, because which minutes lie after the limit depends on
  // it.
  miniteChoiceView->setCurrentHour(exactInt(hour));
  miniteChoiceView->setChoiceViewDelegate(this);
  miniteChoiceView->initWithDict(QZChoiceView::configurationNamed("MiniteChoice"));
  miniteChoiceView->setCenter({149, 205});
  miniteChoiceView->setDefaultStyleWithTime(timeStr);
  timePanel->addSubview(miniteChoiceView);

  office::meeting::panels::addShadowEdges(*timePanel);
  scrollView->addSubview(timePanel);
}

void QZMeetingRoomExactSearchingViewController::updateTimeFromGrids() {
  // Both grids must exist here. Hour "09" and minute "30" give "09:30", the form that exactSearch
  // splits at the colon.
  timeStr = hourChoiceView->currentText() + ":" + miniteChoiceView->currentText();
  timeLabel->text = timeStr;
}

// ---- choices

void QZMeetingRoomExactSearchingViewController::QZLabelTappedWithMessage(QZLabel& chip, const std::string& message) {
  for (auto& other : seatCountArr) {
    // Keeps the chips to a single choice: the others are cleared before the tapped one is set.
    if (other.get() != &chip) other->setSelected(false);
  }
  chip.setSelected(true);
  // A maximum of -1 stands for no upper bound. "全部" gives 0 and -1, ">12人" gives 12 and -1, "<12人"
  // gives 6 and 12, and "<6人" gives 0 and 6. The greater flag is tested before the text "12",
  // which two chips share.
  if (message == "全部") {
    minNum = 0;
    maxNum = -1;
  } else if (chip.isGreaterThan()) {
    minNum = exactInt(message);
    maxNum = -1;
  } else if (message == "12") {
    minNum = 6;
    maxNum = 12;
  } else {
    minNum = 0;
    maxNum = exactInt(message);
  }
}

void QZMeetingRoomExactSearchingViewController::choiceViewDidTapped(QZChoiceView& grid) {
  // Grids are told apart by address, so the members have to point at the ones now on screen.
  if (&grid == hourChoiceView.get()) {
    const std::string hour = grid.currentText();
    // Hour 18 has a minute style of its own; other hours recompute the minutes on offer. Either
    // way the minute grid is settled before updateTimeFromGrids reads it.
    if (hour == "18") {
      miniteChoiceView->set18style();
    } else {
      miniteChoiceView->setCurrentHour(exactInt(hour));
      miniteChoiceView->resetFunc();
    }
    updateTimeFromGrids();
    return;
  }
  if (&grid == miniteChoiceView.get()) {
    updateTimeFromGrids();
    // The panel closes 100 ms after a minute is picked, unless it has been closed in the meantime.
    // Picking an hour leaves it open, so the minute can follow.
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(100), this, [this] {
      if (isTimeChoiceShow) closePanel(Panel::Time);
    });
    return;
  }
  if (&grid == buildingChoiceView.get()) {
    const int at = grid.currentSelectedIndex();
    // Guards against no selection as well as an index beyond the records.
    if (at < 0 || static_cast<size_t>(at) >= buildingRecords_.size()) return;
    // Has to come before rebuildFloorGrid, which takes its floors from this record.
    baseSearchInfo = buildingRecords_[at];
    buildingLabel->text = exactText(baseSearchInfo, "buildingNum");
    rebuildFloorGrid();
    return;
  }
  if (&grid == floorChoiceView.get()) {
    std::string text = SortFunc().getStringBySorting(grid.currentSelectedShowNameList());
    // The sorted names may end in a comma, which is cut; with nothing selected the text is empty
    // and back() must not be called.
    if (!text.empty() && text.back() == ',') text.pop_back();
    floorLabel->text = text;
  }
}

// ---- the search

void QZMeetingRoomExactSearchingViewController::exactSearch() {
  // The day comes from here and the time of day from timeStr, so the hour stored in selectedDate
  // has no effect on the request.
  const auto f = platform::calendarFields(exactMillis(selectedDate));
  std::string floors;
  if (floorChoiceView) {
    for (const auto& id : floorChoiceView->currentContentSelectedContentList()) {
      // Selected ids are joined by commas, "3" and "5" giving "3,5"; no selection sends an empty
      // text.
      floors += (floors.empty() ? "" : ",") + id;
    }
  }
  const size_t colon = timeStr.find(':');
  const int hour = exactInt(timeStr.substr(0, colon));
  // "09:30" gives hour 9 and minute 30; a text without a colon counts as a full hour.
  const int minute = colon == std::string::npos ? 0 : exactInt(timeStr.substr(colon + 1));
  const double start = static_cast<double>(utils::dateWithYearMonthDayHourMinuteSecond(
                           static_cast<unsigned>(f.year), static_cast<unsigned>(f.month),
                           static_cast<unsigned>(f.day), static_cast<unsigned>(hour),
                           static_cast<unsigned>(minute), 0)) /
                       1000.0;
  const std::string building =
      baseSearchInfo.is_object() ? exactIdText(baseSearchInfo.value("buildingId", nlohmann::json())) : "";
  // Keeps the values of this request, so the results page receives what was searched for even if
  // the form changes before the answer arrives.
  buildingID = building;
  floorID = floors;
  startTime = start;
  minNumber = std::to_string(minNum);
  maxNumber = std::to_string(maxNum);
  // The overlay first: a request that cannot be made fails at once.
  showWaiting();
  netWork->searchMeetingRoomByBuildingIdFloorIdStartTimeMinSeatingCountMaxSeatingCount(building, floors, start,
                                                                                       minNumber, maxNumber);
}

void QZMeetingRoomExactSearchingViewController::askForBuildings() {
  showWaiting();
  netWork->getExcatSearchCase();
}

void QZMeetingRoomExactSearchingViewController::showWaiting() {
  auto* window = platform::ui::Application::shared().keyWindow();
  // Without a key window the overlay is left out, and the callers still send their request.
  if (!window || !waitingView) return;
  window->addSubview(waitingView);
  waitingView->start();
}

void QZMeetingRoomExactSearchingViewController::hideWaiting() {
  if (waitingView) waitingView->removeFromSuperview();
}

// Called by the overlay, whose delegate is this page: it takes the overlay away and resets the
// network object, so the form can be used again.
void QZMeetingRoomExactSearchingViewController::cancleActive() {
  hideWaiting();
  netWork->resetNetWorkFunc();
}

void QZMeetingRoomExactSearchingViewController::networkFinishedWithObjectAndType(
    const std::optional<nlohmann::json>& object, const std::string& type) {
  if (type == kExactBuildingsType) {
    hideWaiting();
    // On a bad answer the buildings already held are left untouched.
    if (!object || !object->is_array()) {
      MBHUDHelper::showWarningWithText("网络错误");
      return;
    }
    resultArray = *object;
    baseSearchInfo = resultArray.empty() ? nlohmann::json::object() : resultArray[0];
    // Must come before the rebuild: closing moves the rows back by the height of the old panel,
    // and the new panels are placed for rows at rest.
    closeOpenPanel();
    buildingLabel->text = exactText(baseSearchInfo, "buildingNum");
    buildBuildingPanel();
    rebuildFloorGrid();
    return;
  }
  // Answers of other types are ignored and leave the overlay as it is.
  if (type != kExactSearchType) return;
  // Everything runs on the main thread, so nothing else can push between
  // this check and the push below.
  auto nav = navigationController();
  if (nav && dynamic_cast<QZMeetingSearchResultViewController*>(nav->topViewController())) return;
  hideWaiting();
  if (!object || !object->is_object()) {
    MBHUDHelper::showWarningWithText("网络错误");
    return;
  }
  const auto rooms = object->find("rooms");
  // Having no rooms is a normal outcome, so the user gets the server's own message where there is
  // one, in an alert and not as a network error.
  if (rooms == object->end() || !rooms->is_array() || rooms->empty()) {
    std::string message;
    auto result = object->find("result");
    if (result != object->end() && result->is_object()) message = exactText(*result, "message");
    // A server that says nothing still gets the user an answer.
    if (message.empty()) message = "没有找到空闲的会议室";
    platform::ui::AlertView::make("", message, nullptr, "确认")->show();
    return;
  }
  auto results = std::make_shared<QZMeetingSearchResultViewController>();
  results->setResultInfoArr(*rooms);
  // These come from the values saved by exactSearch, not from the form as it stands now.
  results->setBuildingID(buildingID);
  results->setFloorID(floorID);
  results->setStartTime(startTime);
  results->setMinNumber(minNumber);
  results->setMaxNumber(maxNumber);
  results->setIsShark(false);
  results->setNavigator(navigator());
  if (nav) nav->pushViewController(results, true);
  // After the screen has built itself, so that its own back button does
  // not replace this one.
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  OATool::setNavigationBackButtonMethodSelf(*results, [weak] {
    // The static cast holds because the pointer was taken from this very page. If the page is
    // gone, the button does nothing.
    if (auto self = weak.lock()) static_cast<QZMeetingRoomExactSearchingViewController*>(self.get())->backAction();
  });
}

void QZMeetingRoomExactSearchingViewController::networkFailedWithErrorCodeAndType(int64_t code,
                                                                                  const std::string& type) {
  // Failures of other requests must neither remove the overlay nor show a warning here.
  if (type != kExactSearchType && type != kExactBuildingsType) return;
  platform::Console::log("exact search: " + type + " failed with code " + std::to_string(code));
  hideWaiting();
  // Whatever went wrong, the form says the same.
  MBHUDHelper::showWarningWithText("网络错误");
}

// A refused password is not acted on here: the waiting overlay stays until
// the user cancels it.
void QZMeetingRoomExactSearchingViewController::networkFailedInPasswordWithType(const std::string& type) {
  if (type != kExactSearchType && type != kExactBuildingsType) return;
  platform::Console::log("exact search: " + type + " refused the password");
}
