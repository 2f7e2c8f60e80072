/*
 * Runs a project's page: a header with the project's figures, a bar of four task filters and the
 * task list. Two providers feed it, dataProvider for the header and taskDataProvider for the list,
 * and both report to the same callbacks, which tell them apart by pointer. The chosen filter is
 * kept in projectTaskType, 1 to 4. For type 1 the list is grouped by end day in taskAllDic and
 * taskAllKeys, which must be rebuilt before the table reloads; the other types show the provider's
 * rows directly as one section.
 */
#include "office/projects/project_details_view_controller.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "NetWorks/cache/release_at_exit.h"
#include "Utils/qz_utils.h"
#include "office/projects/project_figures.h"
#include "office/projects/project_rows.h"
#include "office/tasks/new_task_view_controller.h"
#include "platform/checked_numbers.h"
#include "platform/ui/animation.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "shell/hud.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"

using platform::ui::Color;
using platform::ui::Rect;

// The page's "正在获取" overlay.
class ProgressOverlayHolder {
 public:
  explicit ProgressOverlayHolder(platform::ui::View& host) : overlay(std::make_shared<shell::ProgressOverlay>(host, "正在获取")) {}
  std::shared_ptr<shell::ProgressOverlay> overlay;
};

namespace {

constexpr double kSegmentBarHeight = 40;
// The distance the bar and the list travel between the folded and the open header. viewDidLoad
// starts them this much above the header's bottom edge and extendTopView moves them by the same
// amount, so when open they sit exactly below the header.
constexpr double kHeaderShift = 132;

struct SegmentInfo {
  const char* title;
  const char* empty;
};
// Entry i belongs to projectTaskType i + 1. The first text is the filter's title, the second what
// emptyTitle gives for it.
constexpr SegmentInfo kSegments[] = {
    {"全部任务", "暂无任务!"}, {"本周到期", "暂无到期任务!"}, {"逾期任务", "暂无逾期任务!"}, {"已完成任务", "暂无已完成任务!"}};

std::shared_ptr<platform::ui::Label> topLabel(platform::ui::View& parent, Rect frame, double size = 14,
                                              Color colour = office::nameColour()) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->font = platform::ui::Font::systemFont(size);
  l->textColor = colour;
  parent.addSubview(l);
  return l;
}

// Goes through an integer because std::to_string on a double would print 5 as "5.000000".
std::string countText(double n) { return std::to_string(platform::checkedInteger<int64_t>(n, 0)); }

bool isNonZero(const std::string& text) { return platform::leadingInteger<long>(text, 0L) != 0; }

}  // namespace

// ---- header

ProjectDetailsTopView::ProjectDetailsTopView()
    : platform::ui::View(Rect(0, 0, platform::ui::Screen::bounds().width(), kHeight)) {
  backgroundColor = Color::white();
  const double w = bounds().width();
  auto caption = [&](double x, double y, const char* text) {
    topLabel(*this, Rect(x, y, 70, 18), 13, office::countGrey())->text = text;
  };
  caption(21, 10, "项目类型");
  projectTypeLabel = topLabel(*this, Rect(91, 10, 80, 18));
  caption(165, 10, "风险等级");
  riskGradeLabel = topLabel(*this, Rect(228, 10, 50, 18));
  caption(21, 40, "负责人");
  personInChargeLabel = topLabel(*this, Rect(91, 40, w - 110, 18));
  caption(21, 70, "开始时间");
  startTimeLabel = topLabel(*this, Rect(91, 70, 90, 18));
  caption(165, 70, "节点时间");
  endTimeLabel = topLabel(*this, Rect(228, 70, 90, 18));
  const char* const heads[] = {"总任务", "进行中", "逾期", "已完成"};
  // Pointers to the members let the loop below create each label in place. The order must match
  // heads, or a count would stand under the wrong caption.
  std::shared_ptr<platform::ui::Label>* counts[] = {&taskTotalLabel, &underwayLabel, &overdueLabel, &completedLabel};
  // With a width of 375 each column is 88.75 wide, and the four start at 10, 98.75, 187.5 and
  // 276.25.
  const double col = (w - 20) / 4;
  for (int i = 0; i < 4; ++i) {
    auto head = topLabel(*this, Rect(10 + col * i, 100, col, 16), 12, office::countGrey());
    head->text = heads[i];
    head->textAlignment = platform::ui::TextAlignment::Center;
    *counts[i] = topLabel(*this, Rect(10 + col * i, 118, col, 22), 18);
    (*counts[i])->textAlignment = platform::ui::TextAlignment::Center;
  }
  caption(21, 142, "时间进度");
  progressLabel = topLabel(*this, Rect(w - 70, 142, 50, 18), 13);
  progressLabel->textAlignment = platform::ui::TextAlignment::Right;
  progressView = std::make_shared<platform::ui::ProgressView>(Rect(21, 160, w - 39, 12));
  progressView->progressTintColor = office::progressGreen();
  progressView->trackTintColor = office::countGrey();
  progressView->setProgress(0);
  addSubview(progressView);
  extendBtn = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
  extendBtn->setFrame(Rect(w - 40, 36, 30, 26));
  extendBtn->setImage(platform::ui::Image::pictureNamed("project_check_down", {30, 26}));
  extendBtn->accessibilityLabel = "展开";
  addSubview(extendBtn);
}

void ProjectDetailsTopView::setProjectType(const std::string& text) { projectTypeLabel->text = text; }
void ProjectDetailsTopView::setTaskTotal(const std::string& text) { taskTotalLabel->text = text; }
void ProjectDetailsTopView::setTaskCompleted(const std::string& text) {
  completedLabel->text = text;
  completedLabel->textColor = office::countGrey();
}
// Red is kept for a count other than zero, so a project with nothing overdue shows a quiet grey 0.
void ProjectDetailsTopView::setTaskOverdue(const std::string& text) {
  overdueLabel->text = text;
  overdueLabel->textColor = isNonZero(text) ? office::riskRed() : office::countGrey();
}
void ProjectDetailsTopView::setTaskUnderway(const std::string& text) {
  underwayLabel->text = text;
  underwayLabel->textColor = isNonZero(text) ? office::progressGreen() : office::countGrey();
}
void ProjectDetailsTopView::setPersonInCharge(const std::string& text) { personInChargeLabel->text = text; }
void ProjectDetailsTopView::setStartTime(const std::string& text) { startTimeLabel->text = text; }
void ProjectDetailsTopView::setEndTime(const std::string& text) { endTimeLabel->text = text; }

// The task progress serves only to judge the risk; the percentage and the bar both show the time
// progress. The one verdict colours the grade and the bar alike, so the two agree.
void ProjectDetailsTopView::setRiskGradeWithProgressTaskProgress(double time, double task) {
  const bool high = office::isHighRisk(time, task);
  riskGradeLabel->text = high ? "高" : "低";
  riskGradeLabel->textColor = high ? office::riskRed() : office::progressGreen();
  riskGrade = high ? 1 : 0;
  progressView->progressTintColor = high ? office::riskRed() : office::progressGreen();
  progressLabel->text = office::progressPercentText(time);
  progressView->setProgress(office::progressBarValue(time));
}

// ---- page

ProjectDetailsViewController::~ProjectDetailsViewController() {
  // The providers hold this page as their delegate, and setMyProvider is handed the task provider
  // too, so one can outlive these members. Clearing the delegate keeps a late answer from reaching
  // a destroyed page.
  if (dataProvider) dataProvider->delegate = nullptr;
  if (taskDataProvider) taskDataProvider->delegate = nullptr;
}

void ProjectDetailsViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const auto& p = params();
  auto title = p.find("TaskName");
  QZViewController::setTitle(title == p.end() ? "" : title->second);
  const int32_t permission = REZAAccountManager::sharedInstance().account()->userPermissionType;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The callbacks below lock a weak pointer each time they run. A strong one would form a cycle,
  // since the page owns the buttons that own the callbacks, and the page would never be freed.
  // Once the page is gone the lock gives null and the tap does nothing.
  auto self = [weak] { return std::static_pointer_cast<ProjectDetailsViewController>(weak.lock()); };
  // Only these two permission values get the add button; for others the navigation item is left as
  // it is.
  if (permission == 3 || permission == 4) {
    auto add = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 50, 40));
    add->setImage(platform::ui::Image::pictureNamed("addIcon"));
    add->imageEdgeInsets = platform::ui::EdgeInsets{10, 28, 10, 2};
    add->accessibilityLabel = "添加任务";
    add->addTarget([self](platform::ui::Control&) {
      if (auto s = self()) s->addTask();
    }, platform::ui::kTouchUpInside, this);
    navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withCustomView(add));
  }
  const double w = view()->bounds().width();
  const double h = view()->bounds().height();
  topView = std::make_shared<ProjectDetailsTopView>();
  // At the back, so that the bar and the list, added later, cover the header's lower part while it
  // is folded.
  view()->insertSubviewAtIndex(topView, 0);
  topView->extendBtn->addTarget([self](platform::ui::Control&) {
    if (auto s = self()) s->extendTopView();
  }, platform::ui::kTouchUpInside);
  // The list starts over the header's lower part (the counts and the time
  // progress); the toggle uncovers it.
  const double top = ProjectDetailsTopView::kHeight - kHeaderShift;
  // The height takes off both the list's start and the bar, so the bottom edge falls on the page's
  // bottom: top + 40 + (h - top - 40) = h.
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, top + kSegmentBarHeight, w, h - top - kSegmentBarHeight),
                                                        platform::ui::TableViewStyle::Plain);
  auto background = std::make_shared<platform::ui::View>(tableView->bounds());
  background->backgroundColor = Color::rgb255(244, 246, 249);
  tableView->backgroundView = background;
  // Made here but not yet attached: querySuccessed adds it to the table's background when there
  // are tasks. Its x is the one the cells centre their bullets on, so changing kTimeLineX moves
  // both.
  timeLineView = std::make_shared<platform::ui::View>(
      Rect(OneOfTaskCell::kTimeLineX, 0, 1, platform::ui::Screen::bounds().height() - 64));
  timeLineView->backgroundColor = Color::rgb255(214, 215, 215);
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  addRefreshLoadMoreView(0);
  pullView = std::make_unique<office::ProjectPullView>(*this);

  // Both providers must exist before the filter bar gets its handler, because segmentChosen uses
  // taskDataProvider without a check.
  taskDataProvider = DataProvider::initWithDelegate<GetTaskFromProjectDataProvider>(this);
  dataProvider = DataProvider::initWithDelegate<ProjectDetailsDataProvider>(this);
  // Drops this page's hold on both providers, including the one given to setMyProvider. Afterwards
  // the two members are null, which is why methods such as customStartRefresh and newTaskSucceed
  // test them first.
  networks::releaseAtExit(weak_from_this(), [weak] {
    if (auto s = std::static_pointer_cast<ProjectDetailsViewController>(weak.lock())) {
      s->setMyProvider(nullptr);
      s->dataProvider.reset();
      s->taskDataProvider.reset();
    }
  });
  auto id = p.find("ID");
  // The project's id has to be set before query is called below; a page opened without an "ID"
  // asks with an empty one.
  dataProvider->setParamListWithProjectId(id == p.end() ? "" : id->second);
  // Shown before the query starts, so that querySuccessed and netRequestFailed find an overlay to
  // hide however soon the answer comes.
  overlay_ = std::make_shared<ProgressOverlayHolder>(*view());
  overlay_->overlay->show();
  dataProvider->query();

  segmentBtn = std::make_shared<SegmentedButton>(Rect(0, top, w, kSegmentBarHeight));
  segmentBtn->backgroundColor = Color::white();
  view()->addSubview(segmentBtn);
  // The marker under the chosen filter is a quarter of the bar wide and fills its lowest 2 points,
  // from 38 to 40. It starts under the first filter.
  segmentItemBg = std::make_shared<platform::ui::View>(Rect(0, kSegmentBarHeight - 2, w / 4, 2));
  segmentItemBg->backgroundColor = Color::rgb255(33, 83, 140);
  segmentBtn->addSubview(segmentItemBg);
  std::vector<std::string> titles;
  for (const auto& s : kSegments) titles.emplace_back(s.title);
  segmentBtn->initWithTitlesButtonTextNormalButtonTextPressedButtonTintNormalButtonTintPressedButtonBorderColorFontSizeActionHandler(
      titles, office::nameColour(), Color::rgb255(33, 83, 140), Color::clear(), Color::clear(), Color::clear(), 14,
      [self](int index) {
        if (auto s = self()) s->segmentChosen(index);
      });
}

// Type 2, for example, takes entry 1, "暂无到期任务!". Before a filter is chosen the type may lie
// outside 1 to 4, and the general text is used instead of reading past the table.
std::string ProjectDetailsViewController::emptyTitle() const {
  if (projectTaskType >= 1 && projectTaskType <= 4) return kSegments[projectTaskType - 1].empty;
  return "暂无数据";
}

void ProjectDetailsViewController::segmentChosen(int index) {
  if (index < 0 || index > 3) return;
  // Set before anything else because the query, the empty text and the table's methods all depend
  // on it.
  projectTaskType = index + 1;
  if (segmentItemBg) {
    auto marker = segmentItemBg;
    // In a bar 360 wide, index 2 puts the marker at 360 / 4 * 2 = 180.
    const double x = segmentBtn->bounds().width() / 4 * index;
    // The block holds its own reference to the marker, so it stays valid even if the page is
    // released during the animation.
    platform::ui::animateWithDuration(0.35, [marker, x] {
      Rect f = marker->frame();
      f.origin.x = x;
      marker->setFrame(f);
    });
  }
  setMyProvider(taskDataProvider);
  const auto& p = params();
  auto id = p.find("ID");
  taskDataProvider->setParamListWithUserIdProjectIdRequestProjectType(
      QZUtils::getLoginNameWithPlaceholderString(""), id == p.end() ? "" : id->second, projectTaskType);
  if (projectTaskType == 1) taskDataProvider->resetRefresh();
  taskDataProvider->query();
  // The type has changed, and with it the number of sections and rows, so the table has to ask
  // again now and not only when the answer arrives.
  if (tableView) tableView->reloadData();
  if (pullView) pullView->follow();
}

void ProjectDetailsViewController::customStartRefresh() {
  if (taskDataProvider) taskDataProvider->refresh();
}

void ProjectDetailsViewController::netRequestBegin(DataProvider* provider) {
  QZListViewController::netRequestBegin(provider);
  // Applies to a first load, when there is nothing to show: the time line goes, as it would run
  // through an empty list. A refresh with rows held leaves both the line and the rows in place.
  if (tableView && provider == taskDataProvider.get() && !taskDataProvider->haveDatas()) {
    timeLineView->removeFromSuperview();
    tableView->reloadData();
  }
  if (pullView) pullView->follow();
}

void ProjectDetailsViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  if (provider == dataProvider.get()) fillHeader();
  if (provider == taskDataProvider.get()) {
    // Must come before the reload below, because for type 1 the table reads the grouped days and
    // not the provider's rows. The other types need no grouping.
    if (projectTaskType == 1) regroupTasks();
    if (taskDataProvider->haveDatas() && tableView && tableView->backgroundView) {
      // Puts back the line that netRequestBegin took away, but only when there are tasks for it to
      // join.
      tableView->backgroundView->addSubview(timeLineView);
    }
  }
  if (overlay_) overlay_->overlay->hide();
  if (tableView) tableView->reloadData();
  if (pullView) pullView->follow();
}

// The rows and day groups held from earlier answers are left alone, so a failed refresh still
// shows the last known tasks.
void ProjectDetailsViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  if (overlay_) overlay_->overlay->hide();
  if (tableView) tableView->reloadData();
  if (pullView) pullView->follow();
}

void ProjectDetailsViewController::fillHeader() {
  if (!dataProvider->haveDatas() || !topView) return;
  // The newest record is the last one held. The check above is needed because back() on an empty
  // list is undefined.
  const auto& d = *dataProvider->allDatas.back();
  // A type other than 1, 2 or 3 matches none of the lines below and leaves the label as it was.
  const int type = platform::checkedInteger<int>(office::rowNumber(d, "type"), 0);
  if (type == 3) topView->setProjectType("新增");
  if (type == 2) topView->setProjectType("临时");
  if (type == 1) topView->setProjectType("周期");
  const double total = office::rowNumber(d, "total");
  const double completed = office::rowNumber(d, "completed");
  topView->setTaskTotal(countText(total));
  // The record has no field read for tasks under way; the figure is worked out from the unfinished
  // and overdue counts.
  topView->setTaskUnderway(std::to_string(office::underwayCount(office::rowNumber(d, "unfinished"),
                                                                office::rowNumber(d, "overdue"))));
  topView->setTaskOverdue(countText(office::rowNumber(d, "overdue")));
  topView->setTaskCompleted(countText(completed));
  topView->setPersonInCharge(office::rowText(d, "personliable"));
  const double created = office::rowMillis(d, "createtime");
  const double end = office::rowMillis(d, "endtime");
  topView->setStartTime(QZUtils::dateStringWithTimeDateFormat(platform::checkedInteger<int64_t>(created, 0), "yyyy-MM-dd"));
  topView->setEndTime(QZUtils::dateStringWithTimeDateFormat(platform::checkedInteger<int64_t>(end, 0), "yyyy-MM-dd"));
  // The present moment is the record's "systemtime", not the device's clock, so a wrongly set
  // device does not change the time progress or the risk.
  topView->setRiskGradeWithProgressTaskProgress(
      office::timeProgress(created, end, office::rowMillis(d, "systemtime")), office::taskProgress(completed, total));
}

void ProjectDetailsViewController::regroupTasks() {
  taskAllDic.clear();
  // Later pages of all tasks add to the rows held, and a page can bring a
  // task again (a refresh pages the other way over the same tasks): each
  // task shows once, as its newest copy says.
  std::vector<networks::ObjectPtr> tasks;
  std::set<std::string> seen;
  const auto& held = taskDataProvider->allDatas;
  // Walking from the newest end makes the first copy met the one to keep, and the reverse below
  // restores the order. Rows A1, B, A2, where A1 and A2 share a uid, are collected as A2, B and
  // end as B, A2.
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    const std::string id = office::rowText(**it, "uid");
    // Rows without a uid cannot be told apart, so they are all kept and never count as copies of
    // each other.
    if (!id.empty() && !seen.insert(id).second) continue;
    tasks.push_back(*it);
  }
  std::reverse(tasks.begin(), tasks.end());
  for (const auto& task : tasks) {
    // Writing the end time as a day and reading it back drops the hours, so tasks ending at 09:00
    // and at 18:30 on one day get the same key and share a section.
    const std::string day = QZUtils::dateStringWithTimeDateFormat(
        platform::checkedInteger<int64_t>(office::rowMillis(*task, "endtime"), 0), "yyyy.MM.dd");
    taskAllDic[QZUtils::timeFromTimeStringDateFormat(day, "yyyy.MM.dd")].push_back(task);
  }
  // Section n of the table is entry n here, the n-th earliest day. The list must be rebuilt
  // whenever taskAllDic changes, since taskAt looks its keys up with at(), which throws for a day
  // that is no longer there.
  taskAllKeys.clear();
  for (const auto& [key, tasks] : taskAllDic) taskAllKeys.push_back(key);  // a map's keys are ascending
}

// Keys are in milliseconds, and 86400000 is one day of 24 hours. The comparison is exact, so it
// relies on keys that stand for the start of a day, as regroupTasks makes them. Days already past
// get the full date.
std::string ProjectDetailsViewController::dayTitle(uint64_t key) {
  const uint64_t today = QZUtils::currentDayTimestamp();
  if (key == today) return "今天";
  if (key == today + 86400000ULL) return "明天";
  return QZUtils::dateStringWithTimeDateFormat(static_cast<int64_t>(key), "yyyy年MM月dd日");
}

// For type 1 an empty list has no sections at all, while the other types keep their one section
// even without rows.
int ProjectDetailsViewController::numberOfSectionsInTableView(platform::ui::TableView&) {
  return projectTaskType == 1 ? static_cast<int>(taskAllKeys.size()) : 1;
}

int ProjectDetailsViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) {
  if (projectTaskType == 1) {
    if (section < 0 || section >= static_cast<int>(taskAllKeys.size())) return 0;
    return static_cast<int>(taskAllDic[taskAllKeys[static_cast<size_t>(section)]].size());
  }
  return taskDataProvider ? static_cast<int>(taskDataProvider->allDatas.size()) : 0;
}

// Finds the task behind a row for both the cell and the tap, so the two agree on which one it is.
// Out of range gives null. The pointer leads into the held vector and must not be kept, as the
// next regrouping or change of the provider's rows makes it invalid.
const networks::ObjectPtr* ProjectDetailsViewController::taskAt(platform::ui::IndexPath ip) const {
  const std::vector<networks::ObjectPtr>* rows = nullptr;
  if (projectTaskType == 1) {
    if (ip.section < 0 || ip.section >= static_cast<int>(taskAllKeys.size())) return nullptr;
    rows = &taskAllDic.at(taskAllKeys[static_cast<size_t>(ip.section)]);
  } else if (taskDataProvider) {
    rows = &taskDataProvider->allDatas;
  }
  if (!rows || ip.row < 0 || ip.row >= static_cast<int>(rows->size())) return nullptr;
  return &(*rows)[static_cast<size_t>(ip.row)];
}

platform::ui::TableViewCellPtr ProjectDetailsViewController::tableViewCellForRowAtIndexPath(
    platform::ui::TableView& table, platform::ui::IndexPath ip) {
  // The cast also gives null when the table has no cell to reuse, and a new one is made then.
  auto cell = std::dynamic_pointer_cast<OneOfTaskCell>(table.dequeueReusableCellWithIdentifier(OneOfTaskCell::kReuseIdentifier));
  if (!cell) cell = OneOfTaskCell::loadFromXib();
  if (const auto* task = taskAt(ip)) fillTaskCell(*cell, **task);
  return cell;
}

void ProjectDetailsViewController::fillTaskCell(OneOfTaskCell& cell, const networks::ManagedObject& task) const {
  cell.taskNameLabel->text = office::rowText(task, "itemname");
  cell.userNameLabel->text = office::rowText(task, "personliable");
  // Only the digits of the end time are used. Without any, the label is left blank, where
  // formatting a zero would show a date the task does not have.
  const std::string digits = QZUtils::numberStringWithString(office::rowText(task, "endtime")).value_or("");
  cell.timePeriodLabel->text =
      digits.empty() ? "" : QZUtils::dateStringWithTimeDateFormat(platform::leadingInteger<long long>(digits, 0LL), "yyyy.MM.dd");
  cell.setTaskStateDays(office::rowText(task, "state"), platform::checkedInteger<int>(office::rowNumber(task, "days"), 0));
}

// The 25 matches the height of the view built in tableViewViewForHeaderInSection; the two must
// change together. The ungrouped types have no day to name and take no space.
double ProjectDetailsViewController::tableViewHeightForHeaderInSection(platform::ui::TableView&, int) {
  return projectTaskType == 1 ? 25 : 0;
}

std::shared_ptr<platform::ui::View> ProjectDetailsViewController::tableViewViewForHeaderInSection(
    platform::ui::TableView&, int section) {
  if (projectTaskType != 1 || section < 0 || section >= static_cast<int>(taskAllKeys.size())) return nullptr;
  auto header = std::make_shared<platform::ui::View>(Rect(0, 0, platform::ui::Screen::bounds().width(), 25));
  header->backgroundColor = Color::rgb255(222, 226, 236);
  // The label is 20 high and starts at 2.5, which centres it in the 25 of the header.
  auto label = topLabel(*header, Rect(10, 2.5, 200, 20), 16, Color::rgb255(119, 128, 142));
  label->text = dayTitle(taskAllKeys[static_cast<size_t>(section)]);
  return header;
}

void ProjectDetailsViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath ip) {
  // A tap during a refresh is dropped whole, before the row is deselected or its task looked up.
  if (refreshLoadMoreView && refreshLoadMoreView->isRefreshing()) return;
  table.deselectRowAtIndexPath(ip, true);
  const auto* task = taskAt(ip);
  if (!task) return;
  // The task details take the board's task record.
  nlohmann::json record = nlohmann::json::object();
  // The values are copied into a JSON object of their own, so the details page receives plain data
  // under these names and not the managed object held by the list.
  for (const char* key : {"taskname", "tomorrow", "progress", "state", "begintime", "endtime", "uid", "userid",
                          "itemname", "updatetime", "itemlevel", "days", "taskCode", "type", "lastState",
                          "personliable"}) {
    record[key] = (*task)->valueForKey(key);
  }
  if (auto nav = navigator()) nav->openURLWithQuery("vivuruza://DetailTaskViewController", nlohmann::json{{"TaskListEntity", record}});
}

void ProjectDetailsViewController::addTask() {
  const auto& p = params();
  auto id = p.find("ID");
  // The new page is given a reference to this one as its "Delegate", along with the project's id,
  // which is empty if this page was opened without one.
  if (auto nav = navigator()) {
    nav->openURLWithQuery("vivuruza://NewTaskViewController?TaskShowType=2",
                          nlohmann::json{{"Delegate", shell::pageReference(shared_from_this())},
                                         {"projectid", id == p.end() ? "" : id->second}});
  }
}

void ProjectDetailsViewController::newTaskSucceed() {
  // The header's counts come from their own provider, so they are asked for again apart from the
  // list. The bar is then sent to its first filter, all tasks.
  if (dataProvider) dataProvider->refresh();
  if (segmentBtn) segmentBtn->touchUpInsideWithIndex(0);
}

void ProjectDetailsViewController::extendTopView() {
  // The header starts covered below its first rows, so the first tap moves
  // the list down to uncover it, and the next tap covers it again.
  const double dy = isExtent ? kHeaderShift : -kHeaderShift;
  topView->extendBtn->setImage(
      platform::ui::Image::pictureNamed(isExtent ? "project_check_up" : "project_check_down", {30, 26}));
  topView->extendBtn->accessibilityLabel = isExtent ? "收起" : "展开";
  auto bar = segmentBtn;
  auto table = tableView;
  platform::ui::animateWithDuration(0.35, [bar, table, dy] {
    for (platform::ui::View* v : {static_cast<platform::ui::View*>(bar.get()), static_cast<platform::ui::View*>(table.get())}) {
      Rect f = v->frame();
      f.origin.y += dy;
      // The list keeps reaching the page's bottom: it grows over the folded
      // header and shrinks again when the header opens.
      if (v == table.get()) f.size.height -= dy;
      v->setFrame(f);
      // The background view carries the time line and is given the table's new height here, so
      // that it covers the same area.
      if (v == table.get() && table->backgroundView) {
        Rect b = table->backgroundView->frame();
        b.size.height = f.size.height;
        table->backgroundView->setFrame(b);
      }
    }
  });
  // Turned over last, because the distance, the picture and the label above are all chosen from
  // the old value.
  isExtent = !isExtent;
}
