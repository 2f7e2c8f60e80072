/*
 * Shows the projects held by one provider as a table with one section per project, so a section
 * number is also an index into the provider's allDatas. Choosing a segment sets the project type,
 * hands the provider its parameters and starts a query or a refresh; the request callbacks then
 * reload the table and let the pull helper end a leftover refresh. Row buttons, the table's own
 * delete action and the edit form all pass through swipeButtonTriggered. A removal touches the
 * local store first and the table second. Handlers that may outlive the page hold it weakly.
 */
#include "office/projects/project_view_controller.h"

#include <cstdio>

#include "NetWorks/cache/portal_store.h"
#include "NetWorks/cache/release_at_exit.h"
#include "Utils/custom_alert_view.h"
#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "office/projects/new_project_view_controller.h"
#include "office/projects/project_figures.h"
#include "office/projects/project_rows.h"
#include "platform/checked_numbers.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"

using platform::ui::Color;
using platform::ui::Rect;

namespace {

// Height of the segment strip and also the top of the table beneath it; the two must stay equal or
// the first rows slide under the strip.
constexpr double kSegmentHeight = 44;

// The local delete drops only this device's copy of the row: the portal
// has no operation that deletes a project, so the question says so rather
// than warning that the project's tasks go (they stay on the server).
const char* const kRemoveQuestion = "从列表中移除该项目?\n服务器上的项目及其任务不会被删除,刷新后会再次显示";

std::shared_ptr<platform::ui::Label> cellLabel(Rect frame, double size, Color colour) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->font = platform::ui::Font::systemFont(size);
  l->textColor = colour;
  return l;
}

}  // namespace

// ---- the row

ProjectListCell::ProjectListCell() : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, "cellIndentify") {
  // Frames are computed once from the screen width and not again in layoutSubviews. On a 320-point
  // screen the name gets 190 points from x 15 and the end time starts at 210, which leaves 5
  // points between them.
  const double w = platform::ui::Screen::bounds().width();
  projectNameLabel = cellLabel(Rect(15, 8, w - 130, 22), 16, office::nameColour());
  endTimeLabel = cellLabel(Rect(w - 110, 8, 95, 22), 13, Color::rgb255(160, 165, 174));
  endTimeLabel->textAlignment = platform::ui::TextAlignment::Right;
  personablyLabel = cellLabel(Rect(15, 30, w - 30, 16), 13, Color::rgb255(160, 165, 174));
  progressView = std::make_shared<platform::ui::ProgressView>(Rect(15, 50, w - 30, 4));
  progressView->backgroundColor = Color::clear();
  progressView->cornerRadius = 0.6;
  for (auto& v : std::initializer_list<std::shared_ptr<platform::ui::View>>{projectNameLabel, endTimeLabel,
                                                                            personablyLabel, progressView}) {
    contentView().addSubview(v);
  }
  // The buttons go on the cell itself rather than its content view, and start hidden. Each is 70
  // wide and 60 high, the full row height; on a 320-point screen they start at 180 and 250 and so
  // cover the end time while shown.
  auto makeButton = [&](const std::string& title, Color colour, double x) {
    auto b = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
    b->setFrame(Rect(x, 0, 70, 60));
    b->setTitle(title);
    b->setTitleColor(Color::white());
    b->backgroundColor = colour;
    b->hidden = true;
    addSubview(b);
    return b;
  };
  editButton = makeButton("编辑", Color{0.78, 0.78, 0.8, 1}, w - 140);
  deleteButton = makeButton("删除", Color{1.0, 0.231, 0.188, 1}, w - 70);
}

void ProjectListCell::setProjectName(const std::string& text) {
  projectName = text;
  projectNameLabel->text = text;
}
void ProjectListCell::setEndTime(const std::string& text) {
  endTime = text;
  endTimeLabel->text = text;
}
void ProjectListCell::setPersonliable(const std::string& text) {
  personliable = text;
  personablyLabel->text = text;
}

void ProjectListCell::setProgressTaskProgress(double time, double task) {
  progressView->trackTintColor = office::countGrey();
  progressView->progressTintColor = office::isHighRisk(time, task) ? office::riskRed() : office::progressGreen();
  progressView->setProgress(std::clamp(time, 0.0, 1.0));
}

void ProjectListCell::showUtilityButtons(bool shown) {
  editButton->hidden = !shown;
  deleteButton->hidden = !shown;
}

// The table opens and closes a swiped row through this call, so the custom buttons follow the base
// cell's state from here.
void ProjectListCell::setShowingDeleteConfirmation(bool shown) {
  platform::ui::TableViewCell::setShowingDeleteConfirmation(shown);
  showUtilityButtons(shown);
}

// Layout takes the button state from the base cell again, so a change made directly with
// showUtilityButtons lasts only until the next layout unless the base state agrees.
void ProjectListCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  showUtilityButtons(showingDeleteConfirmation());
}

namespace office {
std::string projectPageUrl(const std::string& page, const networks::ManagedObject& project) {
  // The id and the name are the server's texts: encoded, an "&", "=", "#"
  // or "%" in a name stays part of the name and never names another project.
  return "vivuruza://" + page + "?ID=" + utils::percentEncodeUnreserved(rowText(project, "projectId")) +
         "&TaskName=" + utils::percentEncodeUnreserved(rowText(project, "taskName"));
}

// Overwrites every text and the bar, so a recycled cell keeps nothing of its former project.
// Missing times enter the calculations as 0.
void fillProjectListCell(ProjectListCell& cell, const networks::ManagedObject& project) {
  cell.setProjectName(rowText(project, "taskName"));
  cell.setPersonliable(rowText(project, "personliable"));
  const double end = rowMillis(project, "endtime");
  cell.setEndTime(QZUtils::dateStringWithTimeDateFormat(static_cast<int64_t>(end), "yyyy.MM.dd"));
  // The time share is rounded to two decimals before it reaches the cell, so both the bar and the
  // risk colour work from the rounded figure: 0.666 is passed on as 0.67. Text that yields no
  // number counts as 0.
  char rounded[32];
  std::snprintf(rounded, sizeof rounded, "%.2f",
                timeProgress(rowMillis(project, "begintime"), end, rowMillis(project, "systemtime")));
  cell.setProgressTaskProgress(platform::leadingNumber(rounded, 0.0), rowNumber(project, "projectProgress"));
}
}  // namespace office

// ---- the page

ProjectViewController::~ProjectViewController() {
  // The provider calls back through a plain pointer to this page, which must be cleared in case
  // someone else still holds the provider.
  if (getProjectDataProvider) getProjectDataProvider->delegate = nullptr;
}

// The provider is made before the table, whose data source reads it. The segment strip is added
// after the table and so lies above it.
void ProjectViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  QZViewController::setTitle("项目");
  getProjectDataProvider = DataProvider::initWithDelegate<GetProjectDataProvider>(this);
  // The exit callback holds the page weakly, so registering it does not keep the page alive. It
  // drops both references to the provider, the base class's and this page's own, which is why
  // later code such as the destructor tests for null.
  networks::releaseAtExit(weak_from_this(), [weak = std::weak_ptr<ViewController>(weak_from_this())] {
    if (auto self = std::static_pointer_cast<ProjectViewController>(weak.lock())) {
      self->setMyProvider(nullptr);
      self->getProjectDataProvider.reset();
    }
  });
  // Accounts with other permission values never get rightItem_, and the appear and disappear steps
  // then leave the navigation bar alone.
  const int32_t permission = REZAAccountManager::sharedInstance().account()->userPermissionType;
  if (permission == 4 || permission == 2) initRightItem();
  const double w = view()->bounds().width();
  // The list ends at the module's tab bar: the screen less the navigation
  // bar, the segment and the tab bar (156 points), whatever the height the
  // tab container gives the page.
  tableview = std::make_shared<platform::ui::TableView>(
      Rect(0, kSegmentHeight, w, platform::ui::Screen::bounds().height() - 156), platform::ui::TableViewStyle::Plain);
  tableview->setDataSource(this);
  tableview->setDelegate(this);
  tableview->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  view()->addSubview(tableview);
  addRefreshLoadMoreView(0);
  // The helper keeps a reference to this page, so it must not outlive it. It looks up the refresh
  // control at each call instead of storing it.
  pullView = std::make_unique<office::ProjectPullView>(*this);

  segmentBg = std::make_shared<platform::ui::View>(Rect(0, 0, w, kSegmentHeight));
  segmentBg->backgroundColor = Color::white();
  view()->addSubview(segmentBg);
  segmentBtn = std::make_shared<SegmentedButton>(Rect(10, 7, w - 20, 30));
  segmentBtn->setCornerRadius(5);
  segmentBtn->setBorderColor(Color::rgb255(33, 83, 140));
  segmentBg->addSubview(segmentBtn);
  // The page owns the segment and the segment owns this handler; a strong capture would form a
  // cycle and the page would never be freed.
  std::weak_ptr<ViewController> weak = weak_from_this();
  segmentBtn->initWithTitlesButtonTintNormalButtonTintPressedActionHandler(
      {"固定项目", "新增项目"}, Color::white(), Color::rgb255(33, 83, 140), [weak](int index) {
        if (auto self = std::static_pointer_cast<ProjectViewController>(weak.lock())) self->segmentChosen(index);
      });
}

// Only builds the item; viewWillAppear puts it on the bar.
void ProjectViewController::initRightItem() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  rightBtn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(267, 2, 50, 40));
  rightBtn->setImage(platform::ui::Image::pictureNamed("addIcon"));
  rightBtn->imageEdgeInsets = platform::ui::EdgeInsets{10, 15, 10, 15};
  rightBtn->adjustsImageWhenHighlighted = true;
  rightBtn->setTitleColor(Color::white());
  rightBtn->accessibilityLabel = "创建项目";
  rightBtn->addTarget(
      [weak](platform::ui::Control&) {
        if (auto self = std::static_pointer_cast<ProjectViewController>(weak.lock())) self->addProduct();
      },
      platform::ui::kTouchUpInside, this);
  rightItem_ = platform::ui::BarButtonItem::withCustomView(rightBtn);
}

// Climbs until the parent is a navigation controller: for a list inside a tab container inside a
// navigation controller, the result is the tab container. Without a navigation controller it ends
// at the topmost parent.
platform::ui::ViewController* ProjectViewController::barOwner() {
  platform::ui::ViewController* vc = this;
  while (vc->parentViewController() && !dynamic_cast<platform::ui::NavigationController*>(vc->parentViewController())) {
    vc = vc->parentViewController();
  }
  return vc;
}

// The bar item belongs to a container shared with other pages, so it is set again at each
// appearance.
void ProjectViewController::viewWillAppear(bool animated) {
  QZListViewController::viewWillAppear(animated);
  if (rightItem_) barOwner()->navigationItem().setRightBarButtonItem(rightItem_);
}

void ProjectViewController::viewWillDisappear(bool animated) {
  QZListViewController::viewWillDisappear(animated);
  auto& item = barOwner()->navigationItem();
  // Another page may already have placed its own item, so the slot is cleared only while it still
  // holds ours.
  if (rightItem_ && item.rightBarButtonItem() == rightItem_) item.setRightBarButtonItem(nullptr);
}

std::string ProjectViewController::emptyTitle() const {
  if (projectType == 1) return "暂无周期项目!";
  if (projectType == 3) return "暂无新增项目!";
  return "暂无数据";
}

// An index other than 0 or 1 keeps the current type and still starts a request. The parameters
// must be set before refresh or query, or the request would run with those of the previous choice.
void ProjectViewController::segmentChosen(int index) {
  if (index == 0) projectType = 1;
  if (index == 1) projectType = 3;
  // The pull helper reads the status of myProvider, so the provider has to be in place before the
  // request starts.
  setMyProvider(getProjectDataProvider);
  getProjectDataProvider->setParamListWithUserIdProjectTypeGetProjectRequestType(QZUtils::getLoginName(),
                                                                                 projectType, 1);
  // A row swiped open belongs to the list being left, so it is closed before the rows change.
  showSwipeButtonsOf(std::nullopt);
  if (isReFreshProjectList) {
    getProjectDataProvider->refresh();
  } else {
    getProjectDataProvider->query();
  }
  // The flag serves one choice only: after a form's success the next choice refreshes, and later
  // ones query again.
  isReFreshProjectList = false;
  if (tableview) tableview->reloadData();
  if (pullView) pullView->follow();
}

void ProjectViewController::customStartRefresh() {
  if (getProjectDataProvider) getProjectDataProvider->refresh();
}

// The pull helper comes last here and in the two callbacks below, because it compares the
// control's state with the provider's once the base class has dealt with both.
void ProjectViewController::netRequestBegin(DataProvider* provider) {
  if (tableview) tableview->reloadData();
  QZListViewController::netRequestBegin(provider);
  if (pullView) pullView->follow();
}

void ProjectViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  if (tableview) tableview->reloadData();
  if (pullView) pullView->follow();
}

// A failure reloads the table as well, so the rows match whatever the provider still holds.
void ProjectViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  if (tableview) tableview->reloadData();
  if (pullView) pullView->follow();
}

// The flag is set before the segment is touched, so that segmentChosen finds it and refreshes
// instead of querying. With a type other than 1 or 3, or before the segment exists, it waits for
// the next choice.
void ProjectViewController::newProjectSucceedProjectType(platform::ui::ViewController&, int32_t type) {
  isReFreshProjectList = true;
  if (!segmentBtn) return;
  if (type == 1) segmentBtn->touchUpInsideWithIndex(0);
  if (type == 3) segmentBtn->touchUpInsideWithIndex(1);
}

void ProjectViewController::addProduct() {
  auto nav = navigator();
  if (!nav) return;
  // The form is then looked up as the top page; if the address opened something else, the cast
  // gives null and no delegate is set.
  nav->openURLWithQuery("vivuruza://NewProjectViewController", nlohmann::json::object());
  // The form reports back to the list that opened it (not owned).
  if (auto* form = dynamic_cast<NewProjectViewController*>(nav->topViewController())) form->delegate = this;
}

// Each project is a section with a single row, which lets the section headers draw the gaps
// between projects.
int ProjectViewController::numberOfSectionsInTableView(platform::ui::TableView&) {
  return getProjectDataProvider ? static_cast<int>(getProjectDataProvider->allDatas.size()) : 0;
}

platform::ui::TableViewCellPtr ProjectViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                    platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<ProjectListCell>(table.dequeueReusableCellWithIdentifier("cellIndentify"));
  if (!cell) {
    cell = std::make_shared<ProjectListCell>();
    cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<ProjectListCell> weakCell = cell;
    // The handler is attached once, when the cell is made, and asks the table for the cell's
    // position at the moment of the tap. A cell made for section 0 and reused for section 5
    // therefore acts on project 5. The cell is held weakly because its own buttons store the
    // handler.
    auto handler = [weak, weakCell](int index) {
      auto self = std::static_pointer_cast<ProjectViewController>(weak.lock());
      auto c = weakCell.lock();
      if (!self || !c || !self->tableview) return;
      if (auto at = self->tableview->indexPathForCell(c.get())) self->swipeButtonTriggered(at->section, index);
    };
    cell->editButton->addTarget([handler](platform::ui::Control&) { handler(0); }, platform::ui::kTouchUpInside);
    cell->deleteButton->addTarget([handler](platform::ui::Control&) { handler(1); }, platform::ui::kTouchUpInside);
  }
  const auto& rows = getProjectDataProvider->allDatas;
  if (ip.section >= 0 && ip.section < static_cast<int>(rows.size())) {
    office::fillProjectListCell(*cell, *rows[static_cast<size_t>(ip.section)]);
  }
  // A recycled cell may have been left with its buttons showing, so they are matched to its
  // present swipe state.
  cell->showUtilityButtons(cell->showingDeleteConfirmation());
  return cell;
}

// A 10-point band with a line at its top and bottom edge. The first section has a header height of
// 0, so the list does not start with a gap.
std::shared_ptr<platform::ui::View> ProjectViewController::tableViewViewForHeaderInSection(platform::ui::TableView&,
                                                                                          int) {
  const double w = platform::ui::Screen::bounds().width();
  auto header = std::make_shared<platform::ui::View>(Rect(0, 0, w, 10));
  header->backgroundColor = Color::rgb255(244, 246, 249);
  for (double y : {0.0, 9.0}) {
    auto line = std::make_shared<platform::ui::View>(Rect(0, y, w, 1));
    line->backgroundColor = Color::rgb255(206, 214, 223);
    header->addSubview(line);
  }
  return header;
}

void ProjectViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  // During a refresh the rows may be about to change, so a tap only clears the highlight.
  if (refreshLoadMoreView && refreshLoadMoreView->isRefreshing()) return;
  const auto& rows = getProjectDataProvider->allDatas;
  if (ip.section < 0 || ip.section >= static_cast<int>(rows.size())) return;
  const auto& row = *rows[static_cast<size_t>(ip.section)];
  if (auto nav = navigator()) {
    nav->openString(office::projectPageUrl("ProjectDetailsViewController", row));
  }
}

// The table's built-in delete action leads to the same question as the cell's own button, so
// neither removes a row unasked.
void ProjectViewController::tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&,
                                                                         platform::ui::TableViewCellEditingStyle,
                                                                         platform::ui::IndexPath ip) {
  swipeButtonTriggered(ip.section, 1);
}

// Cancelling the table's confirmation comes first, since a cell laid out later takes its button
// state from there. Only visible cells need hiding by hand; others are matched when the table asks
// for them.
void ProjectViewController::showSwipeButtonsOf(std::optional<int> section) {
  if (!tableview) return;
  if (!section) tableview->cancelDeleteConfirmation();
  for (const auto& c : tableview->visibleCells()) {
    if (auto cell = std::dynamic_pointer_cast<ProjectListCell>(c)) cell->showUtilityButtons(false);
  }
}

// The row is closed before either action, so it is not still open behind the form or the question.
// An index other than 0 or 1 does nothing more.
void ProjectViewController::swipeButtonTriggered(int section, int index) {
  showSwipeButtonsOf(std::nullopt);
  const auto& rows = getProjectDataProvider->allDatas;
  if (index == 0) {
    auto nav = navigator();
    if (!nav || section < 0 || section >= static_cast<int>(rows.size())) return;
    // The edit form is told which project it edits.
    const auto& row = *rows[static_cast<size_t>(section)];
    nav->openString(office::projectPageUrl("EditProjectViewController", row));
    if (auto* form = dynamic_cast<NewProjectViewController*>(nav->topViewController())) form->delegate = this;
    return;
  }
  if (index != 1) return;
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("", kRemoveQuestion, "取消",
                                                                                      "移除");
  std::weak_ptr<ViewController> weak = weak_from_this();
  if (section < 0 || section >= static_cast<int>(rows.size())) return;
  // The project is the one swiped when the question opened, wherever an
  // answer that came meanwhile has moved it.
  const std::string swiped = office::rowText(*rows[static_cast<size_t>(section)], "projectId");
  // The row object is kept beside its id because either may be the only usable match: the id finds
  // a project whose object was replaced, and the object finds a project without an id.
  const networks::ObjectPtr swipedRow = rows[static_cast<size_t>(section)];
  // Only answer 1 removes anything. The list is searched again at that time: a project swiped at
  // section 2 that a refresh has pushed to 3 is removed at 3, and one that has left the list is
  // ignored. An empty id never counts as a match, or one project without an id could stand for
  // another.
  alert->buttonClick = [weak, swiped, swipedRow](int button) {
    auto self = std::static_pointer_cast<ProjectViewController>(weak.lock());
    if (!self || button != 1) return;
    const auto& now = self->getProjectDataProvider->allDatas;
    for (size_t i = 0; i < now.size(); ++i) {
      const bool same = now[i] == swipedRow || (!swiped.empty() && office::rowText(*now[i], "projectId") == swiped);
      if (same) {
        self->deleteProjectInSection(static_cast<int>(i));
        return;
      }
    }
  };
  alert->show();
}

// The stored object goes first, while the section still points at it in allDatas. The provider
// then updates its list between beginUpdates and endUpdates, because the table takes its section
// count from there: with five projects, the count must be four when the one deletion is applied.
void ProjectViewController::deleteProjectInSection(int section) {
  auto& rows = getProjectDataProvider->allDatas;
  if (section < 0 || section >= static_cast<int>(rows.size())) return;
  networks::PortalStore& store = networks::PortalStore::shared();
  store.deleteObject(rows[static_cast<size_t>(section)]);
  store.save();
  tableview->beginUpdates();
  getProjectDataProvider->updateAllDatas();
  tableview->deleteSections({section});
  tableview->endUpdates();
  // No request runs here, so the empty notice has to be brought up to date by hand in case the
  // last project went.
  reloadEmptyView();
}
