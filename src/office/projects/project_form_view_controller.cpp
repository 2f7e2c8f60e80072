/*
 * Builds the form that creates a project, and on top of it the form that shows and edits an
 * existing one. What the user enters lives in the form's labels, fields, member list and task
 * list; the table cells only host those views, and draft() gathers the values when they are
 * checked or sent. Creating runs from createProject() through the refusal checks, an optional
 * upload of task attachments, and sendProject(), whose answer returns through querySuccessed() or
 * netRequestFailed(). The table's shape comes from sections_, which rowAt() and the row count must
 * read the same way. The edit form replaces the sections, fills the values from a details request,
 * and checks whether a save changed the project or made a new one.
 */
#include "office/projects/project_form_view_controller.h"

#include <set>

#include "Utils/custom_action_sheet.h"
#include "Utils/custom_alert_view.h"
#include "NetWorks/transfer/task_file_upload.h"
#include "Utils/qz_utils.h"
#include "office/projects/project_rows.h"
#include "office/tasks/new_task_info.h"
#include "office/tasks/new_task_view_controller.h"
#include "platform/console_log.h"
#include "platform/clock.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/pickers.h"
#include "platform/ui/screen.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"

using platform::ui::Color;
using platform::ui::Rect;

// The date sheet: "完成" writes the picked day into the row that opened it.
class DaySheetHolder {
 public:
  // The sheet's address identifies its answer: actionSheetClickedButtonAtIndex() compares the
  // sender with this pointer, so the holder has to stay in place until the sheet has answered.
  std::shared_ptr<CustomActionSheet> sheet;
  std::shared_ptr<platform::ui::DatePicker> picker;
  // True when the start row opened the sheet, false for the node row; it decides which day and
  // which label the answer writes.
  bool start = false;
};

// The type sheet: a picker of the project types, opened on the current one;
// "完成" takes the row it shows.
class TypeSheetHolder : public platform::ui::PickerViewDataSource, public platform::ui::PickerViewDelegate {
 public:
  // The titles must keep the order of the form's projectTypes, because the row picked here is
  // later used as an index into that list.
  explicit TypeSheetHolder(std::vector<std::string> types) : types_(std::move(types)) {}
  int numberOfComponentsInPickerView(platform::ui::PickerView&) override { return 1; }
  int pickerViewNumberOfRowsInComponent(platform::ui::PickerView&, int) override {
    return static_cast<int>(types_.size());
  }
  // A row outside the list gets an empty title instead of reading past the end.
  std::string pickerViewTitleForRowForComponent(platform::ui::PickerView&, int row, int) override {
    return row >= 0 && static_cast<size_t>(row) < types_.size() ? types_[static_cast<size_t>(row)] : "";
  }
  std::shared_ptr<CustomActionSheet> sheet;
  std::shared_ptr<platform::ui::PickerView> picker;

 private:
  std::vector<std::string> types_;
};

namespace {

const Color kFieldText = Color::rgb255(84, 92, 104);
const Color kLine = Color::rgb255(206, 214, 223);
// One pattern both writes the day labels and reads them back in draft(), so the two directions
// have to change together. It has no time of day: 5 March 2024 at 14:30 becomes "2024年3月5日", and
// the hour is gone when the label is read.
const char* const kDayPattern = "yyyy年M月d日";

std::string dayText(int64_t millis) { return QZUtils::dateStringWithTimeDateFormat(millis, kDayPattern); }

// Makes a label in the form's text colour on a clear background, so that the cell shows through;
// the text is left to the caller.
std::shared_ptr<platform::ui::Label> formLabel(Rect frame, double size = 17) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->font = platform::ui::Font::systemFont(size);
  l->textColor = kFieldText;
  l->backgroundColor = Color::clear();
  return l;
}

// Makes a text field at the place where the rows keep their content, right of the title. It sets
// no delegate; viewDidLoad() does that, since the Done key is handled by the form.
std::shared_ptr<platform::ui::TextField> formField(const std::string& placeholder) {
  auto f = std::make_shared<platform::ui::TextField>(Rect(120, 7, 180, 30));
  f->placeholder = placeholder;
  f->textColor = kFieldText;
  f->returnKeyType = platform::ui::ReturnKeyType::Done;
  return f;
}

// One choice of the priority switch: its title, and the colour used for its border, for its text
// when dimmed and for its fill when chosen.
struct Level {
  const char* title;
  Color colour;
};
// The position is the button's index and the priority is one more: priority 3 is kLevels[2], "高".
// The loops in PrioritySegment count to three, so an entry added here needs those bounds changed
// too.
const Level kLevels[] = {{"低", Color::rgb255(48, 145, 49)}, {"中", Color::rgb255(251, 192, 77)},
                         {"高", Color::rgb255(246, 40, 63)}};

}  // namespace

// ---- priority switch

PrioritySegment::PrioritySegment() : platform::ui::View(Rect(120, 2, 180, 40)) {
  for (int i = 0; i < 3; ++i) {
    auto b = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
    // The steps of 60 put the buttons at x = 0, 60 and 120. Each is 54 wide, which leaves gaps of
    // 6 and ends the last one at 174 of the switch's 180 points.
    b->setFrame(Rect(60 * i, 5, 54, 30));
    b->setTitle(kLevels[i].title);
    b->borderWidth = 1;
    b->borderColor = kLevels[i].colour;
    b->clipsToBounds = true;
    // The closure holds a bare pointer to the switch, so a button must not be kept and tapped
    // after the switch is gone.
    b->addTarget([this, i](platform::ui::Control&) { touchUpInsideAction(i); }, platform::ui::kTouchUpInside);
    addSubview(b);
    buttons.push_back(b);
  }
  // Gives the switch a defined look from the start; the form then lights the button of its own
  // priority.
  dimAllButtonsExcept(0);
}

// Repaints first, then reports the zero-based index. The handler may be empty, in which case the
// tap changes just the look.
void PrioritySegment::touchUpInsideAction(int index) {
  dimAllButtonsExcept(index);
  if (handler) handler(index);
}

// Draws the chosen button white on its colour and the others in their colour on white. It does not
// call the handler, so the form can set the look without changing its priority. An index outside 0
// to 2 leaves all three dimmed.
void PrioritySegment::dimAllButtonsExcept(int index) {
  for (int i = 0; i < 3; ++i) {
    auto& b = *buttons[static_cast<size_t>(i)];
    b.setSelected(i == index);
    b.setHighlighted(false);
    b.backgroundColor = i == index ? kLevels[i].colour : Color::white();
    b.setTitleColor(i == index ? Color::white() : kLevels[i].colour);
  }
}

// Level 0 shows all three buttons and keeps the lit one as it was. A level from 1 to 3 hides the
// others and lights its own: level 3 hides buttons 0 and 1 and lights button 2. Any other level
// hides the whole row.
void PrioritySegment::showWithLevelOfRisk(int level) {
  for (int i = 0; i < 3; ++i) buttons[static_cast<size_t>(i)]->hidden = level != 0 && i != level - 1;
  if (level >= 1 && level <= 3) dimAllButtonsExcept(level - 1);
}

// ---- new project form

NewProjectViewController::~NewProjectViewController() {
  // The form is going away, so the pointers between it and its partners are cut here: the page to
  // notify, the uploads, and the provider, which was given this form as its delegate and may be
  // held elsewhere.
  delegate = nullptr;
  // Uploads still under way end here: nobody is left to send their project.
  for (const auto& request : networkQueue) request->cancel();
  if (dataProvider) dataProvider->delegate = nullptr;
}

// Makes each view that the rows show before the table is created and loaded, because the cells are
// filled with these objects. Anything a row needs must therefore be made before the reloadData()
// at the end.
void NewProjectViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  QZViewController::setTitle(isEditForm() ? "编辑项目" : "创建项目");
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The handlers below belong to views that the form owns. Holding the form weakly avoids a cycle
  // that would keep it alive, and each handler does nothing once the form is gone.
  auto self = [weak] { return std::static_pointer_cast<NewProjectViewController>(weak.lock()); };
  if (bbiBack) {
    bbiBack->action = [self](platform::ui::BarButtonItem&) {
      if (auto s = self()) s->askToLeave();
    };
  }
  // The clock is read once, so both days start out equal even if the form opens at midnight.
  const int64_t today = platform::Clock::current().wallMillis();
  startDayMillis = nodeDayMillis = today;
  projectTypeLabel = formLabel(Rect(120, 12, 150, 20));
  projectTypeLabel->text = "固定项目";
  projectStartTimeLable = formLabel(Rect(120, 12, 150, 20));
  projectStartTimeLable->text = dayText(today);
  projectTimeLabel = formLabel(Rect(120, 12, 150, 20));
  projectTimeLabel->text = dayText(today);
  projectNameTextField = formField("请输入项目名称");
  projectDescTextField = formField("请输入项目描述");
  // With the form as delegate, the Done key reaches textFieldShouldReturn(), which closes the
  // keyboard.
  projectNameTextField->delegate = this;
  projectDescTextField->delegate = this;
  prioritySegment = std::make_shared<PrioritySegment>();
  // The form sends the priority its switch shows: high until the user
  // picks another.
  prioritySegment->dimAllButtonsExcept(projectPriority - 1);
  // The switch counts from 0 and the priority from 1: a tap on "中", index 1, stores priority 2.
  prioritySegment->handler = [self](int index) {
    if (auto s = self()) s->projectPriority = index + 1;
  };
  createButton = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
  createButton->setFrame(Rect(15, 15, platform::ui::Screen::bounds().width() - 30, 40));
  createButton->setTitle(isEditForm() ? "保存项目" : "创建项目");
  createButton->setTitleColor(Color::white());
  createButton->backgroundColor = Color::rgb255(33, 83, 140);
  createButton->addTarget([self](platform::ui::Control&) {
    if (auto s = self()) s->createProject();
  }, platform::ui::kTouchUpInside);
  // The fixed-project picker is reached from the name row while the type is
  // "固定项目": the user may name the project after one of the fixed ones.
  fixationButton = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
  fixationButton->setFrame(Rect(platform::ui::Screen::bounds().width() - 60, 7, 50, 30));
  fixationButton->setTitle("选择");
  fixationButton->setTitleColor(Color::rgb255(33, 83, 140));
  fixationButton->accessibilityLabel = "选择固定项目";
  fixationButton->addTarget([self](platform::ui::Control&) {
    if (auto s = self()) s->openFixationProjects();
  }, platform::ui::kTouchUpInside);
  addTaskButton = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
  addTaskButton->setFrame(Rect(15, 7, platform::ui::Screen::bounds().width() - 30, 30));
  addTaskButton->setTitle("＋ 添加任务");
  addTaskButton->setTitleColor(Color::rgb255(33, 83, 140));
  addTaskButton->accessibilityLabel = "添加任务";
  addTaskButton->addTarget([self](platform::ui::Control&) {
    if (auto s = self()) s->addTask();
  }, platform::ui::kTouchUpInside);

  // The grid asks this form for its items and reports deletions to it. The height of 320 is also
  // the upper limit of the member row, see tableViewHeightForRowAtIndexPath().
  bjGridView = std::make_shared<BJGridView>(Rect(0, 0, platform::ui::Screen::bounds().width(), 320),
                                            std::make_shared<platform::ui::View>(), 70, 70, this, this);
  bjGridView->backgroundColor = Color::clear();
  bjGridView->maxPageNumber = 9999;
  bjGridView->setIsShowAddButton(true);
  if (bjGridView->addButton) {
    bjGridView->addButton->accessibilityLabel = "添加责任人";
    bjGridView->addButton->addTarget([self](platform::ui::Control&) {
      if (auto s = self()) s->addMemagers();
    }, platform::ui::kTouchUpInside);
  }

  tableView = std::make_shared<platform::ui::TableView>(view()->bounds(), platform::ui::TableViewStyle::Plain);
  tableView->backgroundColor = Color::rgb255(244, 246, 249);
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  // The table follows the page's height under the bar, so that its last row
  // (the create button) can be scrolled into sight.
  tableView->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  // Virtual, so the edit form gets its own sections here. It has to run before the table is
  // loaded, since the row count and rowAt() both read sections_.
  buildSections();

  // One provider carries the project to the portal. The answers are told apart by comparing the
  // provider's pointer, which matters in the edit form, where a second provider fetches the
  // details.
  dataProvider = DataProvider::initWithDelegate<InsertProjectDataProvider>(this);
  progressHUD = std::make_shared<shell::ProgressOverlay>(*view(), "正在创建...");
  // The providers are released through a hook that holds the form weakly. The edit form's second
  // provider is reached by a cast, so a further provider in a derived form would need its own line
  // here.
  office::releaseProvidersAtExit(weak_from_this(), [self] {
    if (auto s = self()) {
      s->dataProvider.reset();
      if (auto* edit = dynamic_cast<EditProjectViewController*>(s.get())) edit->detailsProvider.reset();
    }
  });
  tableView->reloadData();
}

// Decides whether the new project form offers task rows. Without an account the answer is no, and
// the last section then holds the create button alone.
bool NewProjectViewController::takesTasks() const {
  const auto account = REZAAccountManager::sharedInstance().account();
  return account && (account->userPermissionType == 3 || account->userPermissionType == 4);
}

// Lists the kinds of rows, not the rows themselves. {MembersTitle} stands for two rows, and
// {AddTask, Task, Create} for one row per task between two fixed ones; rowAt() and the row count
// do the expanding. The task section must stay last, because deleteTask() computes its index that
// way.
void NewProjectViewController::buildSections() {
  sections_ = {{Row::Type},
               {Row::Name, Row::Desc, Row::Start, Row::Node, Row::Priority},
               {Row::MembersTitle},
               takesTasks() ? std::vector<Row>{Row::AddTask, Row::Task, Row::Create} : std::vector<Row>{Row::Create}};
}

// Turns a table position into the kind of row. With two tasks the last section reads: row 0
// AddTask, rows 1 and 2 Task, row 3 Create. With none, row 1 is already Create. A section, or a
// row of a plain section, that is out of range throws from at().
NewProjectViewController::Row NewProjectViewController::rowAt(platform::ui::IndexPath ip) const {
  const auto& rows = sections_.at(static_cast<size_t>(ip.section));
  if (rows == std::vector<Row>{Row::MembersTitle}) return ip.row == 0 ? Row::MembersTitle : Row::Member;
  if (rows.size() == 3 && rows[1] == Row::Task) {
    if (ip.row == 0) return Row::AddTask;
    return static_cast<size_t>(ip.row) <= allTaskArray.size() ? Row::Task : Row::Create;
  }
  return rows.at(static_cast<size_t>(ip.row));
}

// Must agree with rowAt() for each section. The task section has two fixed rows plus one per task,
// so two tasks give four rows; the member section has two, the title and the grid. An unknown
// section has none.
int NewProjectViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  const auto& rows = sections_[static_cast<size_t>(section)];
  if (rows == std::vector<Row>{Row::MembersTitle}) return 2;
  if (rows.size() == 3 && rows[1] == Row::Task) return 2 + static_cast<int>(allTaskArray.size());
  return static_cast<int>(rows.size());
}

double NewProjectViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  const Row r = rowAt(ip);
  // A task row stacks three lines of text, the last ending at 64 points, so it needs more than the
  // usual 44.
  if (r == Row::Create || r == Row::Task) return 70;
  if (r == Row::Counts) return 60;
  if (r == Row::Member) {
    // The row grows with the people chosen until it reaches the grid's own height. This is why a
    // change of members has to reload the table as well as the grid.
    return std::min(bjGridView->contentHeight(), bjGridView->frame().height());
  }
  return 44;
}

// The same strip for each section: 10 points high with a thin line near each edge. The height is
// repeated as kHeaderPoints in scrollViewDidScroll(), and the two must match.
std::shared_ptr<platform::ui::View> NewProjectViewController::tableViewViewForHeaderInSection(platform::ui::TableView&, int) {
  const double w = platform::ui::Screen::bounds().width();
  auto header = std::make_shared<platform::ui::View>(Rect(0, 0, w, 10));
  header->backgroundColor = Color::rgb255(244, 246, 249);
  for (double y : {0.0, 9.0}) {
    auto line = std::make_shared<platform::ui::View>(Rect(0, y, w, 0.5));
    line->backgroundColor = kLine;
    header->addSubview(line);
  }
  return header;
}

// Makes a new cell on each call and puts the form's long-lived views into it. The typed text, the
// dates and the priority sit in those views, not in the cell, so they survive a reload. Task rows
// are the exception: their labels are made here from the task's JSON.
platform::ui::TableViewCellPtr NewProjectViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                       platform::ui::IndexPath ip) {
  auto cell = std::make_shared<platform::ui::TableViewCell>(
      platform::ui::TableViewCellStyle::Default,
      "cellIndentify" + std::to_string(ip.section) + std::to_string(ip.row));
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  cell->textLabel().textColor = office::nameColour();
  cell->textLabel().font = platform::ui::Font::systemFont(17);
  // Fills an ordinary row. The content may be null for a row with a title alone, and the arrow
  // appears only where a tap opens something.
  auto put = [&](const std::string& title, std::shared_ptr<platform::ui::View> content, bool disclosure) {
    cell->textLabel().text = title;
    if (content) cell->contentView().addSubview(content);
    // The edit form's rows show no indicator.
    if (disclosure && editable() && !isEditForm()) cell->accessoryType = platform::ui::TableViewCellAccessoryType::DisclosureIndicator;
  };
  // The name, description, date and "选择责任人" rows end in a half-point line.
  auto underline = [&] {
    // From under the titles' left edge to the right edge (320 points on a
    // 320-point screen, the layout's measure).
    auto line = std::make_shared<platform::ui::View>(Rect(15, 43.5, platform::ui::Screen::width(), 0.5));
    line->backgroundColor = Color::rgb255(206, 214, 223);
    cell->contentView().addSubview(line);
  };
  const Row row = rowAt(ip);
  // The edit form lines its status rows and its type row too.
  if (row == Row::Name || row == Row::Desc || row == Row::Start || row == Row::Node || row == Row::MembersTitle ||
      row == Row::Risk || row == Row::Progress || (row == Row::Type && isEditForm())) {
    underline();
  }
  switch (row) {
    case Row::Type: put("项目类型", projectTypeLabel, true); break;
    case Row::Name:
      put("项目名称", projectNameTextField, false);
      // The button for choosing a fixed project belongs to type 1 alone. The row is built again
      // after a change of type, because actionSheetClickedButtonAtIndex() reloads the table.
      if (projectType == 1 && editable()) cell->contentView().addSubview(fixationButton);
      break;
    case Row::Desc: put("项目描述", projectDescTextField, false); break;
    case Row::Start: put("开始时间", projectStartTimeLable, true); break;
    case Row::Node: put("节点时间", projectTimeLabel, true); break;
    case Row::Priority: put("优先级", prioritySegment, false); break;
    // A title only: the people are chosen from the grid's add tile.
    case Row::MembersTitle: put("选择责任人", nullptr, false); break;
    case Row::Member: {
      cell->clipsToBounds = true;
      cell->contentView().addSubview(bjGridView);
      break;
    }
    case Row::Create: cell->contentView().addSubview(createButton); break;
    case Row::AddTask: cell->contentView().addSubview(addTaskButton); break;
    case Row::Task: {
      // Row 0 of the section is the add button, so task i sits in row i + 1.
      const size_t i = static_cast<size_t>(ip.row - 1);
      if (i >= allTaskArray.size()) break;
      const nlohmann::json& task = allTaskArray[i];
      // A missing key gives an empty text, so a task that lacks a field still gets its row, with
      // that part blank.
      auto text = [&](const nlohmann::json& j, const char* key) {
        return QZUtils::stringFromObject(QZUtils::member(j, key)).value_or("");
      };
      auto name = formLabel(Rect(15, 8, 220, 20));
      name->text = text(task, "Bussinesstitle");
      name->textColor = office::nameColour();
      cell->contentView().addSubview(name);
      // Only the first entry of the list is named in the row; a missing, empty or non-array list
      // leaves the line blank.
      const nlohmann::json* flow = QZUtils::member(task, "WorkFlowList");
      auto people = formLabel(Rect(15, 30, 220, 16), 13);
      people->text = flow && flow->is_array() && !flow->empty() ? text((*flow)[0], "cnname") : "";
      people->textColor = Color::rgb255(160, 165, 174);
      cell->contentView().addSubview(people);
      // Rewrites a day such as "2024-3-5" as "2024.03.05". A day that cannot be read becomes
      // empty, so a task with neither day shows just the dash.
      auto day = [&](const char* key) {
        return QZUtils::DateStringFromDateFormatToDateFormat(text(task, key), "yyyy-M-d", "yyyy.MM.dd").value_or("");
      };
      auto period = formLabel(Rect(15, 48, 220, 16), 13);
      period->text = day("BeginTime") + "-" + day("EndTime");
      period->textColor = Color::rgb255(160, 165, 174);
      cell->contentView().addSubview(period);
      auto remove = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
      remove->setFrame(Rect(platform::ui::Screen::bounds().width() - 60, 20, 50, 30));
      remove->setTitle("删除");
      remove->setTitleColor(office::riskRed());
      // This is the index at the time the cell was built. It goes stale as soon as an earlier task
      // is deleted, so the tap handler asks the table for the row instead.
      remove->tag = static_cast<int>(10000 + i);
      remove->accessibilityLabel = "删除 " + name->text;
      std::weak_ptr<ViewController> weakForm = weak_from_this();
      // The cell owns the button and the button owns its handler, so a strong pointer to the cell
      // here would keep all three alive.
      std::weak_ptr<platform::ui::TableViewCell> weakCell = cell;
      // The task is the one the row shows when the button is tapped: rows
      // after a deleted one move up and keep their cells.
      remove->addTarget([weakForm, weakCell](platform::ui::Control&) {
        auto s = std::static_pointer_cast<NewProjectViewController>(weakForm.lock());
        auto c = weakCell.lock();
        if (!s || !c || !s->tableView) return;
        // With tasks A, B and C in rows 1 to 3, deleting A moves C to row 2, and a tap on C then
        // deletes index 1, which is where C now stands in the list. A cell no longer in the table
        // yields no position, and nothing is deleted.
        if (auto at = s->tableView->indexPathForCell(c.get()); at && at->row >= 1) {
          s->deleteTask(static_cast<size_t>(at->row - 1));
        }
      }, platform::ui::kTouchUpInside);
      cell->contentView().addSubview(remove);
      break;
    }
    case Row::Risk:
    case Row::Progress:
    case Row::Counts: {
      // The views of these rows belong to the edit form, whose sections are the ones that list
      // them; in the plain form the cast gives null and the cell stays empty.
      auto* edit = dynamic_cast<EditProjectViewController*>(this);
      if (!edit) break;
      if (rowAt(ip) == Row::Risk) put("风险等级", edit->riskLevelLable, false);
      if (rowAt(ip) == Row::Progress) {
        put("时间进度", edit->timeProgressLable, false);
        cell->contentView().addSubview(edit->timeProgressView);
      }
      if (rowAt(ip) == Row::Counts) put("", edit->taskCountsLabel, false);
      break;
    }
  }
  return cell;
}

// Closes the keyboard and clears the selection even when the form is read-only; only then does the
// mode decide whether a sheet opens.
void NewProjectViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  projectNameTextField->resignFirstResponder();
  projectDescTextField->resignFirstResponder();
  table.deselectRowAtIndexPath(ip, true);
  if (!editable()) return;
  switch (rowAt(ip)) {
    case Row::Type: openTypeSheet(); break;
    case Row::Start: openDaySheet(true); break;
    case Row::Node: openDaySheet(false); break;
    // The people, the tasks and the create button have controls of their
    // own; their rows, like the others, do nothing.
    default: break;
  }
}

// Lets the section headers of a plain table scroll away instead of sticking to the top, by pulling
// the top inset up by as much as the table has moved, to the header's height at most. An offset of
// 4 gives an inset of -4, an offset of 25 gives -10. A pull below zero leaves the inset alone.
void NewProjectViewController::scrollViewDidScroll(platform::ui::ScrollView& scroll) {
  constexpr double kHeaderPoints = 10;
  const double y = scroll.contentOffset().y;
  if (y >= 0 && y < kHeaderPoints) {
    scroll.contentInset.top = -y;
  } else if (y >= kHeaderPoints) {
    scroll.contentInset.top = -kHeaderPoints;
  }
}

bool NewProjectViewController::textFieldShouldReturn(platform::ui::TextField&) {
  projectNameTextField->resignFirstResponder();
  projectDescTextField->resignFirstResponder();
  return true;
}

// The form keeps the holder, and with it the sheet and the picker, until the answer arrives in
// actionSheetClickedButtonAtIndex(), which reads the picked row and then lets go of it.
void NewProjectViewController::openTypeSheet() {
  typeSheet_ = std::make_shared<TypeSheetHolder>(projectTypes);
  typeSheet_->sheet = CustomActionSheet::createCustomActionSheetWithDelegate(this, 1);
  typeSheet_->sheet->titleLabel->text = "项目类型";
  typeSheet_->picker = std::make_shared<platform::ui::PickerView>(
      Rect(0, CustomActionSheet::kLineYPoints, platform::ui::Screen::bounds().width(), platform::ui::PickerView::kHeightPoints));
  typeSheet_->picker->showsSelectionIndicator = true;
  // The picker gets plain pointers to the holder, which also owns the picker, so the holder must
  // not be released while the picker can still ask for rows.
  typeSheet_->picker->dataSource = typeSheet_.get();
  typeSheet_->picker->delegate = typeSheet_.get();
  typeSheet_->picker->reloadAllComponents();
  // Type 3 is row 1 and anything else row 0, the reverse of the mapping made when the sheet is
  // answered. Both places have to change when a type is added.
  typeSheet_->picker->selectRowInComponent(projectType == 3 ? 1 : 0, 0);
  typeSheet_->sheet->contentView->addSubview(typeSheet_->picker);
  typeSheet_->sheet->showInView(view().get());
}

// Serves both date rows; the flag kept in the holder tells the answer which one asked. Opening a
// sheet replaces the previous holder.
void NewProjectViewController::openDaySheet(bool start) {
  daySheet_ = std::make_shared<DaySheetHolder>();
  daySheet_->start = start;
  daySheet_->sheet = CustomActionSheet::createCustomActionSheetWithDelegate(this, 0);
  daySheet_->sheet->titleLabel->text = start ? "开始时间" : "节点时间";
  daySheet_->picker = std::make_shared<platform::ui::DatePicker>(
      Rect(0, CustomActionSheet::kLineYPoints, platform::ui::Screen::bounds().width(), platform::ui::DatePicker::kHeightPoints));
  daySheet_->picker->setDatePickerMode(platform::ui::DatePickerMode::Date);
  daySheet_->picker->setDate(platform::Clock::current().wallMillis());
  daySheet_->sheet->contentView->addSubview(daySheet_->picker);
  daySheet_->sheet->showInView(view().get());
}

// Opens the page for choosing people. The choice comes back through selectMenbersGridViewType(),
// and selectedMembersWithGridViewType() supplies the people already chosen. If there is no
// navigator, or the page cannot take a delegate, the tap has no effect.
void NewProjectViewController::addMemagers() {
  auto nav = navigator();
  if (!nav) return;
  auto picker = nav->viewControllerForURLWithQuery("vivuruza://SelectMemberViewController", nlohmann::json::object());
  auto* target = dynamic_cast<SelectMemberTarget*>(picker.get());
  if (!target) return;
  target->setSelectMemberDelegate(std::dynamic_pointer_cast<SelectMemberDelegate>(shared_from_this()));
  presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(picker), true);
}

// Turns the picker's records into members and hands them to selectMenbers(). The result replaces
// the present list, so people missing from the records are dropped.
void NewProjectViewController::selectMenbersGridViewType(const std::vector<nlohmann::json>& members, int) {
  std::vector<office::ProjectMember> chosen;
  for (const auto& p : office::personsFromRecords(members)) chosen.push_back({p.username, p.employeeName});
  selectMenbers(chosen);
}

// The way back from selectMenbersGridViewType(): the current members as records with the keys
// "username" and "employeeName". Changing a key here affects whoever reads these records.
std::vector<nlohmann::json> NewProjectViewController::selectedMembersWithGridViewType(int) {
  std::vector<nlohmann::json> out;
  for (const auto& m : memagerArray) out.push_back({{"username", m.username}, {"employeeName", m.employeeName}});
  return out;
}

// Opens the task form with a reference to this page in its query, so that the finished task can
// come back through addNewTaskSucceedTaskInfo(). Nothing is added to the list here.
void NewProjectViewController::addTask() {
  auto nav = navigator();
  if (!nav) return;
  auto page = nav->viewControllerForURLWithQuery("vivuruza://NewTaskViewController?TaskShowType=1",
                                                 nlohmann::json{{"Delegate", shell::pageReference(shared_from_this())}});
  auto form = std::dynamic_pointer_cast<NewTaskViewController>(page);
  if (!form) return;
  presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(form), true);
}

// Accepts a task as JSON text. Text that is not a JSON object returns false and leaves the list as
// it was. An accepted task goes to the end, and the whole table is reloaded because the create row
// moves down by one.
bool NewProjectViewController::addNewTaskSucceedTaskInfo(NewTaskViewController&, const std::string& taskInfo) {
  nlohmann::json task = platform::parseJsonText(taskInfo);
  if (!task.is_object()) return false;
  allTaskArray.push_back(std::move(task));
  if (tableView) tableView->reloadData();
  return true;
}

void NewProjectViewController::deleteTask(size_t index) {
  if (index >= allTaskArray.size()) return;
  // The list shrinks before the table is told: the row count is computed from allTaskArray, and it
  // has to be one lower by the time the table removes the row.
  allTaskArray.erase(allTaskArray.begin() + static_cast<std::ptrdiff_t>(index));
  if (!tableView || sections_.empty()) return;
  // The task's row (after the section's first row) leaves to the right;
  // the other rows keep their cells.
  const int section = static_cast<int>(sections_.size()) - 1;
  // Task index 1 stands in row 2, after the add button, hence the added one.
  tableView->deleteRowsAtIndexPaths({{section, static_cast<int>(index) + 1}}, platform::ui::TableViewRowAnimation::Right);
}

// Serves both sheets, told apart by the sender's address. Only the Done button changes the form,
// and either way the holder is released, which ends the sheet's use of the picker.
void NewProjectViewController::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) {
  if (typeSheet_ && &sheet == typeSheet_->sheet.get()) {
    // Read before the holder is reset, since the picker goes with it.
    const int row = typeSheet_->picker->selectedRowInComponent(0);
    if (index == CustomActionSheet::kDoneButtonIndex && (row == 0 || row == 1)) {
      // Row 0 is type 1 and row 1 is type 3. The check above lets no other row through, so the
      // index into projectTypes is 0 or 1.
      projectType = row == 0 ? 1 : 3;
      projectTypeLabel->text = projectTypes[static_cast<size_t>(row)];
      projectNameTextField->placeholder = "请输入项目名称";
      // The name is emptied on each Done, even when the same type was picked again, since a name
      // taken from a fixed project would not fit the other type.
      projectNameTextField->setText("");
      if (tableView) tableView->reloadData();  // the name row's "选择" is for fixed projects only
    }
    typeSheet_.reset();
  } else if (daySheet_ && &sheet == daySheet_->sheet.get()) {
    if (index == CustomActionSheet::kDoneButtonIndex) {
      const int64_t day = daySheet_->picker->date();
      (daySheet_->start ? startDayMillis : nodeDayMillis) = day;
      (daySheet_->start ? projectStartTimeLable : projectTimeLabel)->text = dayText(day);
    }
    daySheet_.reset();
  }
}

// Replaces the members and drops repeated ones. The grid is reloaded before the table because the
// table takes the height of the member row from the grid's content.
void NewProjectViewController::selectMenbers(const std::vector<office::ProjectMember>& members) {
  memagerArray = office::withoutRepeats(members);
  if (bjGridView) bjGridView->reloadData();
  if (tableView) tableView->reloadData();
}

// Reached from the grid's own deletion callback, so only the table is reloaded here, to measure
// the member row again. An index past the end changes nothing.
void NewProjectViewController::removeMemberAtIndex(size_t index) {
  if (index >= memagerArray.size()) return;
  memagerArray.erase(memagerArray.begin() + static_cast<std::ptrdiff_t>(index));
  if (tableView) tableView->reloadData();
}

// Makes a fresh tile for one member, with the icon looked up by username and the name as its
// caption. An index outside the list gives null.
std::shared_ptr<BJGridItem> NewProjectViewController::gridViewViewAtIndex(BJGridView&, int index) {
  if (index < 0 || static_cast<size_t>(index) >= memagerArray.size()) return nullptr;
  const auto& member = memagerArray[static_cast<size_t>(index)];
  auto item = std::make_shared<BJGridItem>();
  item->backgroundColor = Color::clear();
  item->m_iconImageName = QZUtils::getUserIconUrlWithRtxName(member.username);
  item->stringTitle = member.employeeName;
  return item;
}

// A negative index stops here, before the conversion to an unsigned one; an index that is too
// large stops in removeMemberAtIndex().
void NewProjectViewController::gridViewDidDeletedAtIndex(BJGridView&, int index) {
  if (index >= 0) removeMemberAtIndex(static_cast<size_t>(index));
}

// Opens the list of fixed projects. The choice returns through selectedFixationProject(), which
// fills in the name alone and leaves the type and the dates untouched.
void NewProjectViewController::openFixationProjects() {
  auto nav = navigator();
  if (!nav || !editable()) return;
  auto page = nav->viewControllerForURLWithQuery("vivuruza://SelectFixationProjectViewController", nlohmann::json::object());
  auto* picker = dynamic_cast<SelectFixationProjectViewController*>(page.get());
  if (!picker) return;
  picker->delegate = this;  // not owned; the form outlives its modal picker
  presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(page), true);
}

void NewProjectViewController::selectedFixationProject(const networks::ObjectPtr& project) {
  if (project) projectNameTextField->setText(office::rowText(*project, "taskName"));
}

// Copies the form's state at the moment of the call. The checks and the sending each take their
// own draft, so the one sent includes the attachment addresses that upLoadFile() has written into
// the tasks since the check.
office::ProjectDraft NewProjectViewController::draft() const {
  office::ProjectDraft d;
  d.id = projectId();
  d.flag = projectFlag;
  d.showFlag = projectShowFlag;
  d.name = projectNameTextField->text();
  d.description = projectDescTextField->text();
  d.type = projectType;
  d.priority = projectPriority;
  d.members = memagerArray;
  // The node day as its label shows it, read back in the portal's zone.
  d.endDayMillis = QZUtils::timeFromTimeStringDateFormat(projectTimeLabel->text, kDayPattern);
  d.startDayMillis = QZUtils::timeFromTimeStringDateFormat(projectStartTimeLable->text, kDayPattern);
  d.tasks = allTaskArray;
  return d;
}

// Shows a message with a single button. The optional step runs when that button is tapped, not
// when the alert appears; it is kept inside the alert, so callers should capture the form weakly.
void NewProjectViewController::showAlert(const std::string& message, std::function<void()> then) {
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("提示", message, "确定", "");
  alert->buttonClick = [then](int) {
    if (then) then();
  };
  alert->show();
}

namespace {
// A task attachment still on the device (not yet an address on the portal).
bool projectTaskNeedsUpload(const nlohmann::json& task) {
  const std::string path = QZUtils::stringFromObject(QZUtils::member(task, "filepath")).value_or("");
  return !path.empty() && path.rfind("http://", 0) != 0 && path.rfind("https://", 0) != 0;
}
}  // namespace

// Entry point of the create button. If any task still has an attachment on the device,
// upLoadFile() takes over and sends the project itself after the last upload; otherwise the
// project is checked and sent here.
void NewProjectViewController::createProject() {
  projectNameTextField->resignFirstResponder();
  projectDescTextField->resignFirstResponder();
  // A task's attachment goes up before the project that names it: the
  // project carries the portal's address of each archive, never a path on
  // this device.
  for (const auto& task : allTaskArray) {
    if (projectTaskNeedsUpload(task)) {
      upLoadFile();
      return;
    }
  }
  std::string refusal = office::draftRefusal(draft());
  // The second question is asked only when the draft itself is in order, so the user sees one
  // reason at a time. The edit form answers it with its own grounds for not sending a save.
  if (refusal.empty()) refusal = sendRefusal();
  if (!refusal.empty()) {
    showAlert(refusal);
    return;
  }
  sendProject();
}

// Sends without checking anything, so callers must have settled the refusals and uploads first.
// The overlay stays up until querySuccessed() or netRequestFailed() hides it.
void NewProjectViewController::sendProject() {
  dataProvider->setParamListWithUserIdProject(QZUtils::getLoginName(), platform::dumpReplacing(office::projectJson(draft())));
  progressHUD->show();
  dataProvider->refresh();
}

// Works in two passes: the first sorts the tasks into those with a file to upload and those
// without, the second starts the uploads. The callbacks then count down, and the last one either
// sends the project or reports the failure. A call while uploads are still running returns at
// once, so a second tap cannot start a second batch.
void NewProjectViewController::upLoadFile() {
  if (pendingUploads_ > 0) return;
  const std::string refusal = office::draftRefusal(draft());
  if (!refusal.empty()) {
    showAlert(refusal);
    return;
  }
  uploadFailed_ = false;
  std::weak_ptr<ViewController> weak = weak_from_this();
  std::vector<size_t> queued;
  for (size_t i = 0; i < allTaskArray.size(); ++i) {
    nlohmann::json& task = allTaskArray[i];
    if (projectTaskNeedsUpload(task)) {
      queued.push_back(i);
    } else if (!task.contains("filepath") || task["filepath"].is_null() ||
               (task["filepath"].is_string() && task["filepath"].get<std::string>().empty())) {
      // A task without an attachment is sent with both keys present and empty, whether the path
      // was missing, null or already empty.
      task["filepath"] = "";
      task["filename"] = "";
    }
  }
  progressHUD->show();
  if (queued.empty()) {
    sendProject();
    return;
  }
  // The full count is set before the first upload starts. Counting up inside the loop could let an
  // early answer reach zero and send the project while other files are still waiting.
  pendingUploads_ = queued.size();
  uploadLost_ = false;
  // Requests left from an earlier attempt are dropped, so the queue holds this batch alone, which
  // is what the destructor cancels.
  networkQueue.clear();
  for (size_t i : queued) {
    const nlohmann::json& task = allTaskArray[i];
    const std::string path = QZUtils::stringFromObject(QZUtils::member(task, "filepath")).value_or("");
    const std::string name = QZUtils::stringFromObject(QZUtils::member(task, "filename")).value_or("");
    // The callback keeps its own copy of the index and the path to compare with the list later. It
    // holds the form weakly, because the form owns the queue and the queue owns the requests.
    networkQueue.push_back(TaskAccessoryUpload::uploadFileNameUserInfo(
        path, name, QZUtils::getLoginName(),
        [weak, i, path](const std::optional<nlohmann::json>& answer, const std::optional<networks::UploadError>& error) {
          auto s = std::static_pointer_cast<NewProjectViewController>(weak.lock());
          if (!s) return;
          // Accepted means a status that reads as "0". A missing answer or a missing status counts
          // as not accepted.
          const bool accepted = answer && QZUtils::stringFromObject(QZUtils::member(*answer, "status")) == "0";
          // An accepted answer without an address leaves this empty and is handled below as a
          // failure, since the project would have nothing to refer to.
          const std::string url =
              accepted ? QZUtils::stringFromObject(QZUtils::member(*answer, "download_url")).value_or("") : "";
          // The task still names the archive it was given, for this task and
          // this upload only (the list may have changed meanwhile).
          const bool same = i < s->allTaskArray.size() &&
                            QZUtils::stringFromObject(QZUtils::member(s->allTaskArray[i], "filepath")) == path;
          if (!url.empty() && same) {
            s->allTaskArray[i]["filepath"] = url;
          } else {
            // A refusal, an unreadable answer or a lost request: the task
            // keeps its archive, so that sending again uploads it again, and
            // the project waits for it.
            s->uploadFailed_ = true;
            const nlohmann::json* msg = answer ? QZUtils::member(*answer, "msg") : nullptr;
            const std::string reason = msg ? QZUtils::stringFromObject(msg).value_or("") : "";
            // Sorts the failures. A transport error, or a good answer for a task that has moved or
            // gone, waits for the closing message; a refusal with a reason shows that reason;
            // anything else, such as an accepted answer without an address, shows the general
            // text.
            if (error || (accepted && !url.empty())) {
              s->uploadLost_ = true;  // lost on the way, or the task changed meanwhile
            } else if (!accepted && !reason.empty()) {
              s->showAlert(reason);  // the portal's reason, as it gave it
            } else {
              s->showAlert("返回json不合法");
            }
            platform::Console::log("project form: a task attachment was not uploaded" +
                                   std::string(error ? " (transport)" : answer ? " (refused)" : " (unreadable answer)"));
          }
          // Each answer counts down once, whether good or bad. With three uploads the first two
          // return here at 2 and 1, and the third, at 0, decides for the whole batch in whatever
          // order they came.
          if (--s->pendingUploads_ > 0) return;
          s->networkQueue.clear();
          // One failure holds back the whole project. The form stays open with the addresses
          // already received, so pressing create again uploads just what is left.
          if (s->uploadFailed_) {
            s->progressHUD->hide();
            // A refusal or an unreadable answer has said so already.
            if (s->uploadLost_) s->showAlert("创建项目失败！");
            return;
          }
          s->sendProject();
        }));
  }
}

// The base class handles each answer first; the rest is for the provider that sent the project.
// The page closes only after the user has confirmed the alert.
void NewProjectViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  if (provider != dataProvider.get()) return;
  progressHUD->hide();
  std::weak_ptr<ViewController> weak = weak_from_this();
  showAlert(successText(), [weak] {
    auto self = std::static_pointer_cast<NewProjectViewController>(weak.lock());
    if (!self) return;
    // The delegate is told before the page is popped, while the form is still on the stack and can
    // be passed along; the local pointer keeps the form alive through both steps.
    if (self->delegate) self->delegate->newProjectSucceedProjectType(*self, self->projectType);
    if (auto nav = self->navigator()) nav->popViewControllerAnimated(true);
  });
}

// Closes the overlay so that the form can be used again. An answer without "msg" brings no alert
// from here.
void NewProjectViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  if (provider != dataProvider.get()) return;
  progressHUD->hide();
  // The server's refusal, or the list page's text for a lost request; the
  // form keeps everything entered.
  if (provider->dic.is_object() && provider->dic.contains("msg")) {
    const nlohmann::json& msg = provider->dic["msg"];
    // A message that is not text is shown as its JSON, so a number 12 appears as "12".
    showAlert(msg.is_string() ? msg.get<std::string>() : platform::dumpReplacing(msg));
  }
}

// Asks before the entries are lost. Button 1 is "放弃" and leaves the page; any other button just
// closes the question.
void NewProjectViewController::askToLeave() {
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("", "是否放弃创建项目", "继续编辑", "放弃");
  std::weak_ptr<ViewController> weak = weak_from_this();
  alert->buttonClick = [weak](int button) {
    auto self = std::static_pointer_cast<NewProjectViewController>(weak.lock());
    if (self && button == 1) {
      if (auto nav = self->navigator()) nav->popViewControllerAnimated(true);
    }
  };
  alert->show();
}

// ---- edit form

EditProjectViewController::~EditProjectViewController() {
  // The details provider was given this form as its delegate too, so it is detached here; the base
  // destructor does the same for the saving provider.
  if (detailsProvider) detailsProvider->delegate = nullptr;
}

// The status rows come first and there are no task rows, so a save from this form carries no
// attachments to upload. The first section also has three rows, but its middle one is Progress,
// which keeps it out of the task branch of rowAt().
void EditProjectViewController::buildSections() {
  sections_ = {{Row::Risk, Row::Progress, Row::Counts},
               {Row::Type, Row::Name, Row::Desc, Row::Start, Row::Node, Row::Priority},
               {Row::MembersTitle},
               {Row::Create}};
}

// The status views are made before the base class runs, because its viewDidLoad() loads the table
// and the status rows ask for them. Whatever changes the fields, the switch or the navigation bar
// comes after it, once those exist.
void EditProjectViewController::viewDidLoad() {
  riskLevelLable = formLabel(Rect(120, 12, 150, 20));
  timeProgressLable = formLabel(Rect(135, 5, 50, 15), 11);
  timeProgressLable->textAlignment = platform::ui::TextAlignment::Center;
  timeProgressView = std::make_shared<platform::ui::ProgressView>(Rect(100, 25, 160, 5));
  timeProgressView->progressTintColor = Color::rgb255(48, 131, 16);
  timeProgressView->trackTintColor = kLine;
  taskCountsLabel = formLabel(Rect(15, 20, 290, 20), 14);
  NewProjectViewController::viewDidLoad();
  projectNameTextField->setEnabled(false);
  projectDescTextField->setEnabled(false);
  // While the form is read-only the switch shows a single button; editAction() brings all three
  // back with level 0.
  prioritySegment->showWithLevelOfRisk(3);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The mode button: "编辑" while read-only, "保存" (its selected title) in edit mode.
  modeButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 50, 30));
  modeButton->titleLabel().font = platform::ui::Font::systemFont(14);
  modeButton->setTitle("编辑");
  modeButton->setTitle("保存", platform::ui::kStateSelected);
  modeButton->setTitleColor(Color::white());
  modeButton->titleEdgeInsets = {0, 20, 0, 0};
  modeButton->addTarget([weak](platform::ui::Control&) {
    if (auto s = std::static_pointer_cast<EditProjectViewController>(weak.lock())) s->editAction();
  }, platform::ui::kTouchUpInside);
  editBtn = platform::ui::BarButtonItem::withCustomView(modeButton);
  navigationItem().rightBarButtonItems = {editBtn};
  // Which project: the list names it in the address ("ID", "TaskName");
  // its details fill the status rows, the dates and the person in charge.
  auto id = params().find("ID");
  auto name = params().find("TaskName");
  // The name is taken from the address alone: fillFromDetails() does not set it, so without
  // "TaskName" the field stays empty.
  if (name != params().end()) projectNameTextField->setText(name->second);
  // Without an id no details are requested, and sendRefusal() will turn down a save.
  if (id != params().end() && !id->second.empty()) {
    detailsProvider = DataProvider::initWithDelegate<EditProjectDataProvider>(this);
    detailsProvider->setParamListWithProjectId(id->second);
    detailsProvider->refresh();
  }
}

// The button's selected state is the mode, and isEdit follows it. The table is reloaded because
// the rows offer the arrow and the "选择" button according to editable().
void EditProjectViewController::editAction() {
  modeButton->setSelected(!modeButton->selected());
  isEdit = modeButton->selected();
  projectNameTextField->setEnabled(isEdit);
  projectDescTextField->setEnabled(isEdit);
  if (isEdit) prioritySegment->showWithLevelOfRisk(0);
  if (tableView) tableView->reloadData();
}

namespace {
// Portals whose insert operation was seen to ignore "ID" (it made a new
// project for a save): edits are not sent to them again in this run, so a
// save makes at most one stray project.
std::set<std::string>& portalsSavingEditsAsNew() {
  // Made on first use and kept until the program ends, so all edit forms share it; nothing is
  // stored for the next run.
  static std::set<std::string> portals;
  return portals;
}
}  // namespace

// Looks in the page's query first and then in its parameters. An empty result means that no
// project is known, which sendRefusal() treats as a reason not to send.
std::string EditProjectViewController::projectId() const {
  const std::string fromQuery = queryText("ID");
  if (!fromQuery.empty()) return fromQuery;
  auto id = params().find("ID");
  return id == params().end() ? std::string() : id->second;
}

// Asked by createProject() after the draft has passed its own checks. An empty text means that the
// save may go ahead.
std::string EditProjectViewController::sendRefusal() const {
  // Without its id a save would be a new project.
  if (projectId().empty()) return "没有要保存的项目";
  if (portalsSavingEditsAsNew().count(REZAConfigManager::baseUrl())) return kSavedAsNewText;
  return {};
}

// Sorts the answers by provider. A save goes to projectSaved() instead of the base class's
// handling, which would report success without checking which project was written; the details
// fill the form.
void EditProjectViewController::querySuccessed(DataProvider* provider) {
  if (provider == dataProvider.get()) {
    QZListViewController::querySuccessed(provider);
    projectSaved();
    return;
  }
  if (provider != detailsProvider.get()) {
    NewProjectViewController::querySuccessed(provider);
    return;
  }
  QZListViewController::querySuccessed(provider);
  // An empty answer leaves the form as it opened; with several records, the last one is used.
  if (detailsProvider->haveDatas()) fillFromDetails(*detailsProvider->allDatas.back());
}

namespace {
// The project an insert's answer names: its "ID", else the "ID" of its
// "info"; empty when it names none.
std::string answeredProjectId(const nlohmann::json& answer) {
  // An answer {"info": {"ID": "42"}} gives "42". An "ID" at the top level takes precedence over
  // the one inside "info".
  std::string id = QZUtils::stringFromObject(QZUtils::member(answer, "ID")).value_or("");
  if (id.empty()) {
    if (const nlohmann::json* info = QZUtils::member(answer, "info")) {
      id = QZUtils::stringFromObject(QZUtils::member(*info, "ID")).value_or("");
    }
  }
  return id;
}
}  // namespace

// When project "42" is saved, an answer naming "42" or naming none counts as saved in place; an
// answer naming "57" means that a new project was made.
void EditProjectViewController::projectSaved() {
  const std::string answered = answeredProjectId(dataProvider->dic);
  // An answer that names no project cannot tell a new one from this one;
  // the portal accepted the save, so it is taken as made in place rather
  // than refusing every later edit on a guess.
  saveChecked(answered.empty() || answered == projectId());
}

// Both outcomes end alike: the user confirms a message, the delegate is told and the page closes.
// They differ in the text, and in whether this portal is remembered as one that gets no more
// edits.
void EditProjectViewController::saveChecked(bool inPlace) {
  progressHUD->hide();
  if (!inPlace) {
    // The insert made a project of its own: say so, and send no more edits
    // to this portal. The list is told, so that it shows what is there now.
    portalsSavingEditsAsNew().insert(REZAConfigManager::baseUrl());
    platform::Console::log("project form: the portal saved an edit as a new project; edits are no longer sent");
  }
  std::weak_ptr<ViewController> weak = weak_from_this();
  showAlert(inPlace ? successText() : kSavedAsNewText, [weak] {
    auto self = std::static_pointer_cast<EditProjectViewController>(weak.lock());
    if (!self) return;
    if (self->delegate) self->delegate->newProjectSucceedProjectType(*self, self->projectType);
    if (auto nav = self->navigator()) nav->popViewControllerAnimated(true);
  });
}

// Copies the project's record into the status rows and the editable fields. Values the record
// lacks mostly leave the form's defaults in place, while the description and the members are
// replaced in any case.
void EditProjectViewController::fillFromDetails(const networks::ManagedObject& d) {
  const double created = office::rowMillis(d, "createtime");
  // The start day is the project's own "begintime"; only a project that has
  // none starts on its creation day.
  const double begin = office::rowMillis(d, "begintime") > 0 ? office::rowMillis(d, "begintime") : created;
  const double end = office::rowMillis(d, "endtime");
  // Time progress runs from the creation, as on the list and the details page.
  const double time = office::timeProgress(created, end, office::rowMillis(d, "systemtime"));
  const double completed = office::rowNumber(d, "completed");
  const double total = office::rowNumber(d, "total");
  // The risk is worked out here from the time used and the tasks done; it is not read from the
  // record.
  const bool high = office::isHighRisk(time, office::taskProgress(completed, total));
  riskLevelLable->text = high ? "高" : "低";
  riskLevelLable->textColor = high ? office::riskRed() : office::progressGreen();
  timeProgressLable->text = office::progressPercentText(time);
  timeProgressView->setProgress(office::progressBarValue(time));
  taskCountsLabel->text = "总任务 " + std::to_string(platform::checkedInteger<int64_t>(total, 0)) + "   进行中 " +
                          std::to_string(office::underwayCount(office::rowNumber(d, "unfinished"), office::rowNumber(d, "overdue"))) +
                          "   逾期 " + std::to_string(platform::checkedInteger<int64_t>(office::rowNumber(d, "overdue"), 0)) +
                          "   已完成 " + std::to_string(platform::checkedInteger<int64_t>(completed, 0));
  const int type = platform::checkedInteger<int>(office::rowNumber(d, "type"), 0);
  // Any other type leaves the form's type and its label as they were, since the form handles just
  // these two.
  if (type == 1 || type == 3) {
    projectType = type;
    projectTypeLabel->text = type == 1 ? "固定项目" : "新增项目";
  }
  // These two values appear in no row. They are kept so that draft() sends them back with a save.
  projectFlag = platform::checkedInteger<int32_t>(office::rowNumber(d, "flag"), 0);
  projectShowFlag = platform::checkedInteger<int32_t>(office::rowNumber(d, "showFlag"), 0);
  projectDescTextField->setText(office::rowText(d, "bz"));
  // A day of zero or less counts as missing, and the row keeps today's date from viewDidLoad().
  // The label has to be written along with the number, because draft() reads the day from the
  // label.
  if (begin > 0) {
    startDayMillis = static_cast<int64_t>(begin);
    projectStartTimeLable->text = dayText(startDayMillis);
  }
  if (end > 0) {
    nodeDayMillis = static_cast<int64_t>(end);
    projectTimeLabel->text = dayText(nodeDayMillis);
  }
  // The person in charge, so that a save keeps them.
  memagerArray = office::membersOfText(office::rowText(d, "personliable"));
  // The grid first, then the table, since the member row takes its height from the grid.
  if (bjGridView) bjGridView->reloadData();
  if (tableView) tableView->reloadData();
}

// A lost details request gets the list page's handling alone. The overlay and the message from the
// server belong to a save, so those failures go to the base form.
void EditProjectViewController::netRequestFailed(DataProvider* provider) {
  if (provider != detailsProvider.get()) {
    NewProjectViewController::netRequestFailed(provider);
    return;
  }
  QZListViewController::netRequestFailed(provider);
}
