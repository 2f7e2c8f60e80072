/*
 * Shows a task list in segments, all fed by one data provider. A segment press turns its index
 * into taskType, gives the provider new request parameters and starts the request; the provider's
 * callbacks then reload the table. For taskType 0 the table reads taskAllKeys for its sections and
 * data for each section's references into the provider's allDatas, while the other segments read
 * allDatas directly as a single section. The groups therefore have to be rebuilt by paseAllData
 * after the rows change and before the table reloads. viewDidLoad builds the strip and the table
 * before quanxian puts the segment control on the strip.
 */
#include "office/tasks/task_view_controller.h"

#include <cstdlib>

#include "NetWorks/cache/portal_store.h"
#include "Utils/qz_utils.h"
#include "office/tasks/new_task_view_controller.h"
#include "office/tasks/task_cell.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
constexpr double kSegmentStripHeight = 44;

// The page hangs off the window, which outlives the portal store at exit:
// its provider goes before the store (as the notice page's do).
struct BoardProviderReleasers {
  // Entries stay here until exit, even when their page is long gone, so a releaser has to cope
  // with a page that no longer exists.
  std::vector<std::function<void()>> releasers;
  ~BoardProviderReleasers() {
    for (auto& r : releasers) r();
  }
};
// The store is touched first so that it is built before keeper. Statics are destroyed in reverse
// order of construction, so keeper runs its releasers while the store is still there; swapping the
// two lines would lose that order.
void releaseBoardProviderAtExit(std::function<void()> releaser) {
  networks::PortalStore::shared();
  static BoardProviderReleasers keeper;
  keeper.releasers.push_back(std::move(releaser));
}
}  // namespace

TaskViewController::TaskViewController(const std::string& url, const shell::Query& query)
    : QZListViewController(url, query) {
  taskListDataProvider = DataProvider::initWithDelegate<TaskListDataProvider>(this);
}

// The provider and the table are held by shared pointers and may outlive the page, so their
// pointers back to it are cleared before the members go.
TaskViewController::~TaskViewController() {
  if (taskListDataProvider) taskListDataProvider->delegate = nullptr;
  if (tableView) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
}

void TaskViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const double w = view()->bounds().size.width;
  segmentBg = std::make_shared<platform::ui::View>(Rect(0, 0, w, kSegmentStripHeight));
  segmentBg->backgroundColor = Color::white();
  view()->addSubview(segmentBg);
  // Fills the strip's last half point, from 43.5 to 44, right above the table. It stays hidden
  // until paseAllData finds rows.
  lineView = std::make_shared<platform::ui::View>(Rect(0, kSegmentStripHeight - 0.5, w, 0.5));
  lineView->backgroundColor = Color::rgb255(206, 214, 213);
  lineView->hidden = true;
  view()->addSubview(lineView);
  // The height is cut off at 0 so that a very low screen cannot give a negative one; a screen of
  // 568 points gives 568 - 156 = 412.
  tableView = std::make_shared<platform::ui::TableView>(
      Rect(0, kSegmentStripHeight, w, std::max(0.0, platform::ui::Screen::height() - kTableHeightInsetPoints)),
      platform::ui::TableViewStyle::Plain);
  // Every row is one height: the table takes it for all rows at once.
  tableView->rowHeight = kRowHeight;
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  // The releaser is kept until exit, so it holds the page weakly: a strong pointer would keep each
  // opened board alive for the whole run.
  std::weak_ptr<ViewController> weak = weak_from_this();
  releaseBoardProviderAtExit([weak] {
    if (auto self = std::static_pointer_cast<TaskViewController>(weak.lock())) {
      // The base class is told to let go of the provider as well as this page. The delegate is
      // cleared before the reset, because another holder could keep the provider alive and it
      // would still call this page.
      self->setMyProvider(nullptr);
      if (self->taskListDataProvider) self->taskListDataProvider->delegate = nullptr;
      self->taskListDataProvider.reset();
    }
  });
  addRefreshLoadMoreView(0);
  pullView = std::make_unique<office::ProjectPullView>(*this);
  const auto account = REZAAccountManager::sharedInstance().account();
  // Without an account the type counts as 0, which gives three segments and the add button. The
  // call needs segmentBg, so it comes after the strip is built.
  quanxian(account ? account->userPermissionType : 0);
}

// Types 1 and 2 get two segments and no add button; any other value gets three segments and the
// button. A second call replaces the segment control and the button, but the bar item made here
// reaches the navigation bar only in viewWillAppear.
void TaskViewController::quanxian(int32_t permissionType) {
  const bool twoSegments = permissionType == 1 || permissionType == 2;
  segmentTitles = twoSegments ? std::vector<std::string>{"我的任务", "已关注"}
                              : std::vector<std::string>{"我的任务", "已分配", "已关注"};
  if (!twoSegments) {
    // The page owns the button and the button owns its handler, so a strong pointer in the handler
    // would form a cycle and the page would not be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    rightBtn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(267, 2, 50, 40));
    rightBtn->setImage(platform::ui::Image::pictureNamed("addIcon"));
    // The insets leave a 20 by 20 picture (50 - 15 - 15 by 40 - 10 - 10) while the whole 50 by 40
    // button takes touches.
    rightBtn->imageEdgeInsets = platform::ui::EdgeInsets{10, 15, 10, 15};
    rightBtn->setTitleColor(Color::white());
    rightBtn->accessibilityLabel = "新建任务";
    rightBtn->addTarget(
        [weak](platform::ui::Control&) {
          if (auto self = std::static_pointer_cast<TaskViewController>(weak.lock())) self->addProduct();
        },
        platform::ui::kTouchUpInside, this);
    rightItem_ = platform::ui::BarButtonItem::withCustomView(rightBtn);
  } else {
    rightBtn.reset();
    rightItem_.reset();
  }
  const double w = view()->bounds().size.width;
  if (segmentBtn) segmentBtn->removeFromSuperview();
  // Centred in the 44 point strip: 7 above, 30 for the control, 7 below.
  segmentBtn = std::make_shared<SegmentedButton>(Rect(10, 7, w - 20, 30));
  segmentBg->addSubview(segmentBtn);
  const Color blue = Color::rgb255(33, 83, 140);
  std::weak_ptr<ViewController> weak = weak_from_this();
  segmentBtn->setCornerRadius(5);
  segmentBtn->initWithTitlesButtonTextNormalButtonTextPressedButtonTintNormalButtonTintPressedButtonBorderColorFontSizeActionHandler(
      segmentTitles, blue, Color::white(), Color::white(), blue, blue, 16, [weak](int index) {
        if (auto self = std::static_pointer_cast<TaskViewController>(weak.lock())) self->segmentPressed(index);
      });
}

// taskType keeps one meaning in both layouts, whatever the index. Index 1 gives 1 (已分配) with three
// segments, but 2 (已关注) with two, where the assigned tasks have no segment.
void TaskViewController::segmentPressed(int index) {
  if (segmentTitles.size() == 3) {
    taskType = static_cast<uint32_t>(index);
  } else {
    taskType = index == 0 ? 0 : 2;
  }
  if (!taskListDataProvider) return;
  setMyProvider(taskListDataProvider);
  // Each press asks for page "1" again, so paging does not carry over from the segment shown
  // before.
  taskListDataProvider->setParamListWithUserIDPagenumPagesizeTaskTypeWhereresult(
      QZUtils::getLoginName(), "1", kPageSize, static_cast<int32_t>(taskType), "");
  // query() may be answered from the cache; refresh() is used once the flag is set, because a
  // cached list would lack a task that was just made.
  if (isRefreshTaskList) {
    taskListDataProvider->refresh();
  } else {
    taskListDataProvider->query();
  }
  // A cache hit answers at once; otherwise the rows of the segment before
  // are not left under this segment's title while the request runs.
  if (taskType == 0) paseAllData();
  // Needed even before an answer comes: taskType has changed, and with it the section count, the
  // headers and the way rows are looked up.
  if (tableView) tableView->reloadData();
}

void TaskViewController::newTaskSucceed() {
  // Set before the press, since segmentPressed reads the flag to choose between refresh() and
  // query().
  isRefreshTaskList = true;
  if (segmentBtn) segmentBtn->touchUpInsideWithIndex(0);
}

void TaskViewController::addProduct() {
  auto nav = navigator();
  if (!nav) return;
  // The form gets a reference to this page as its delegate, the way back for newTaskSucceed once a
  // task is made.
  nav->openURLWithQuery("vivuruza://NewTaskViewController?TaskShowType=0",
                        nlohmann::json{{"Delegate", shell::pageReference(shared_from_this())}});
}

void TaskViewController::paseAllData() {
  if (!taskListDataProvider) return;
  if (lineView) lineView->hidden = taskListDataProvider->allDatas.empty();
  // Keys and groups are replaced together from one result, so that each section key matches its
  // group. The references in data belong to the rows as they are now and have to be rebuilt when
  // allDatas changes.
  office::TaskGroups groups = office::groupTasks(taskListDataProvider->allDatas);
  data = std::move(groups.data);
  taskAllKeys = std::move(groups.taskAllKeys);
}

std::string TaskViewController::emptyTitle() const {
  // Chosen by taskType and not by segment index, so the second of two segments gets the text of
  // case 2.
  switch (taskType) {
    case 0: return "暂无任务!";
    case 1: return "暂无分配的任务!";
    case 2: return "暂无关注的任务!";
    default: return "暂无数据";
  }
}

void TaskViewController::netRequestBegin(DataProvider* provider) {
  if (tableView) tableView->reloadData();
  QZListViewController::netRequestBegin(provider);
  // The pull view follows after the base class has handled the event, here and in the two
  // callbacks below.
  if (pullView) pullView->follow();
}

void TaskViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  if (pullView) pullView->follow();
  // The base class handles any provider; regrouping and reloading are only for the task list's
  // own. Regrouping comes before the reload, or the old groups would be laid over the new rows.
  if (provider != taskListDataProvider.get()) return;
  if (taskType == 0) paseAllData();
  if (tableView) tableView->reloadData();
}

void TaskViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  if (pullView) pullView->follow();
  if (tableView) tableView->reloadData();
}

int TaskViewController::numberOfSectionsInTableView(platform::ui::TableView&) {
  if (taskType != 0) return 1;
  // A section is an index into taskAllKeys, and the smaller size keeps it within that list.
  return static_cast<int>(std::min(data.size(), taskAllKeys.size()));
}

int TaskViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) {
  if (!taskListDataProvider) return 0;
  if (taskType != 0) return static_cast<int>(taskListDataProvider->allDatas.size());
  if (section < 0 || static_cast<size_t>(section) >= taskAllKeys.size()) return 0;
  // Looked up with find, because operator[] would add an empty group for a missing key just by
  // counting its rows.
  auto it = data.find(taskAllKeys[static_cast<size_t>(section)]);
  return it == data.end() ? 0 : static_cast<int>(it->second.size());
}

// For taskType 0, section 1 row 2 takes taskAllKeys[1], then the third reference of that group,
// which rowIn looks up in allDatas. The other segments use the row number alone. A place outside
// the lists gives nullptr, which callers have to test.
networks::ObjectPtr TaskViewController::rowAt(platform::ui::IndexPath ip) const {
  if (!taskListDataProvider || ip.row < 0) return nullptr;
  const std::vector<networks::ObjectPtr>& rows = taskListDataProvider->allDatas;
  const size_t at = static_cast<size_t>(ip.row);
  if (taskType != 0) return at < rows.size() ? rows[at] : nullptr;
  if (ip.section < 0 || static_cast<size_t>(ip.section) >= taskAllKeys.size()) return nullptr;
  auto it = data.find(taskAllKeys[static_cast<size_t>(ip.section)]);
  if (it == data.end() || at >= it->second.size()) return nullptr;
  return office::rowIn(rows, it->second[at]);
}

void TaskViewController::fillCell(TaskCell& cell, const networks::ManagedObject& row, uint32_t taskType) {
  using office::taskText;
  // A reused cell still has the hidden flags of its last row, so they are reset first and the
  // state branches below change them where needed.
  cell.markImgView->hidden = false;
  cell.viewFinished->hidden = true;
  cell.viewYuqi->hidden = false;
  const int64_t days = office::taskDays(row);
  // Under taskType 0 the section header already gives the due day, so only overdue rows show this
  // view; the other segments have no headers and show it on each row.
  cell.timeViewBack->hidden = taskType == 0 && days >= 0;
  // Negative days are overdue. -3 gives kOverdue and the text "3" below, 0 gives kDueSoon and "今",
  // 1 gives kDueSoon and "1", and 2 gives kDueLater.
  cell.setLeftIcon(days < 0 ? TaskCell::kOverdue : days <= 1 ? TaskCell::kDueSoon : TaskCell::kDueLater);
  const std::string state = taskText(row, "state");
  auto mark = [&cell](const char* name) {
    cell.markImgView->image = platform::ui::Image::pictureNamed(name);
    cell.markImgView->accessibilityLabel = name;
  };
  if (state == "待填报") {
    cell.markImgView->hidden = true;
  } else if (state == "待审批") {
    mark("task_daishenpi.png");
  } else if (state == "已完成") {
    cell.viewFinished->hidden = false;
    cell.viewYuqi->hidden = true;
    // Replaces the icon chosen from the days above, so a completed task with a past due day does
    // not keep the overdue one. It has to come after that first choice.
    cell.setLeftIcon(TaskCell::kCompleted);
    mark("task_yiwancheng");
  } else if (state == "归档") {
    mark("task_yiguidang.png");
  } else if (state == "已关闭" || state == "已撤销") {
    mark("task_yichexiao.png");
  } else {
    // A state the board does not know shows no mark rather than the mark
    // of the row this cell showed before.
    cell.markImgView->image = nullptr;
    cell.markImgView->accessibilityLabel.clear();
  }
  cell.labelTaskName->text = taskText(row, "itemname");
  cell.labelTaskPeople->text = taskText(row, "personliable");
  cell.labelSuoshu->text = taskText(row, "taskname");
  const auto shown = QZUtils::obtainDateFromstring(taskText(row, "endtime"));
  // An end time that cannot be read leaves the label empty. The short format drops leading zeros:
  // month 03 is shown as 3.
  cell.labelEndTime->text =
      shown ? QZUtils::DateStringFromDateFormatToDateFormat(*shown, "yyyy-MM-dd HH:mm", "yyyy.M.d").value_or("") : "";
  cell.labelDays->text = days == 0 ? "今" : std::to_string(days < 0 ? -days : days);
}

platform::ui::TableViewCellPtr TaskViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                 platform::ui::IndexPath ip) {
  // The cast gives null both when there is no cell to reuse and when the cell is of another type;
  // either way a new one is loaded.
  auto cell = std::dynamic_pointer_cast<TaskCell>(table.dequeueReusableCellWithIdentifier(TaskCell::kReuseIdentifier));
  if (!cell) cell = TaskCell::loadFromXib();
  if (auto row = rowAt(ip)) fillCell(*cell, *row, taskType);
  return cell;
}

double TaskViewController::tableViewHeightForHeaderInSection(platform::ui::TableView& table, int section) {
  if (taskType != 0) return 0;
  return tableViewNumberOfRowsInSection(table, section) > 0 ? 30 : 0;
}

std::string TaskViewController::tableViewTitleForHeaderInSection(platform::ui::TableView& table, int section) {
  // The row count also guards the index below: it is 0 for a section outside taskAllKeys, so the
  // key is read only for a valid section.
  if (taskType != 0 || tableViewNumberOfRowsInSection(table, section) == 0) return "";
  return office::groupTitle(taskAllKeys[static_cast<size_t>(section)], QZUtils::currentDayTimestamp());
}

std::shared_ptr<platform::ui::View> TaskViewController::tableViewViewForHeaderInSection(platform::ui::TableView& table,
                                                                                       int section) {
  if (taskType != 0 || section < 0 || static_cast<size_t>(section) >= taskAllKeys.size()) return nullptr;
  const double w = view()->bounds().size.width;
  auto header = std::make_shared<platform::ui::View>(Rect(0, 0, w, 30));
  header->backgroundColor = Color::rgb255(214, 221, 233);
  auto label = std::make_shared<platform::ui::Label>(Rect(10, 0, w, 30));
  label->font = platform::ui::Font::systemFont(16);
  const std::string& key = taskAllKeys[static_cast<size_t>(section)];
  label->textColor = key == office::kOverdueGroupKey ? Color::rgb255(0xe8, 0x23, 0x29) : Color::rgb255(0x77, 0x80, 0x8f);
  // Takes the text from the title method, so that the header view and the plain title cannot
  // differ.
  label->text = tableViewTitleForHeaderInSection(table, section);
  header->addSubview(label);
  return header;
}

void TaskViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  auto row = rowAt(ip);
  // Deselected before the checks below, so the highlight goes even when no page can be opened.
  table.deselectRowAtIndexPath(ip, true);
  auto nav = navigator();
  if (!row || !nav) return;
  nlohmann::json query = nlohmann::json::object();
  query["TaskListEntity"] = row->values;
  nav->openURLWithQuery("vivuruza://DetailTaskViewController", query);
}

// Climbs until the next parent is a navigation controller or there is none. It starts from this
// page, so the result is not null and callers use it directly.
platform::ui::ViewController* TaskViewController::barOwner() {
  // The tab container in the navigation stack carries the bar items.
  platform::ui::ViewController* vc = this;
  while (vc->parentViewController() && !dynamic_cast<platform::ui::NavigationController*>(vc->parentViewController())) {
    vc = vc->parentViewController();
  }
  return vc;
}

void TaskViewController::viewWillAppear(bool animated) {
  QZListViewController::viewWillAppear(animated);
  // Set on each appearance, since viewWillDisappear takes the button off a bar that belongs to the
  // container and not to this page.
  if (rightItem_) barOwner()->navigationItem().setRightBarButtonItem(rightItem_);
  if (platform::ui::Screen::height() < platform::ui::Screen::kHeightPoints) {
    auto f = view()->frame();
    f.size.height = kShortScreenViewHeightPoints;
    view()->setFrame(f);
  }
}

void TaskViewController::viewWillDisappear(bool animated) {
  QZListViewController::viewWillDisappear(animated);
  auto& item = barOwner()->navigationItem();
  // Removed only if it is still this page's button: another page may have put its own there
  // already, and clearing that would leave its bar without one.
  if (rightItem_ && item.rightBarButtonItem() == rightItem_) item.setRightBarButtonItem(nullptr);
}
