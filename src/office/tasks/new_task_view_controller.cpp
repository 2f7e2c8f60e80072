/*
 * Shows a task as a table of five sections and, unless it is read-only, collects the entries,
 * checks them and sends them or hands them back. parseData settles the mode before the views are
 * built. The entries live in members such as taskName, endText, project, members_ and files; the
 * text views, the sheet and the pickers write there and then have the table rebuilt from them.
 * addAction takes a draft, packs attachments where there are some and passes the result to send,
 * while sending_ keeps a second submission out. Answers that come later hold the page weakly.
 */
#include "office/tasks/new_task_view_controller.h"

#include <filesystem>

#include "NetWorks/transfer/task_file_upload.h"
#include "Utils/custom_action_sheet.h"
#include "Utils/custom_alert_view.h"
#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "office/projects/project_rows.h"
#include "office/tasks/attachment_archive.h"
#include "office/tasks/attachment_download.h"
#include "office/tasks/document_picker.h"
#include "office/tasks/file_fetch.h"
#include "office/zip_package.h"
#include "platform/atomic_file.h"
#include "platform/checked_numbers.h"
#include "platform/clock.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/window.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

// The chosen days are stored as text in this pattern, and the draft check parses them back with
// its own copy of it. The two must stay equal, or a filled day would read as missing.
constexpr const char* kTaskShownDay = "yyyy年MM月dd日";
constexpr double kTaskValueX = 105;  // 10 in, 75 wide, 20 apart
constexpr double kTaskValueWidth = 200;
const Color kTaskHint = Color::rgb255(218, 220, 224);
const Color kTaskText = Color::rgb255(84, 92, 104);
const Color kTaskTitle = Color::rgb255(100, 108, 124);
// Indexed by section minus one. Sections 1 to 3 are the role numbers, so this order, the sections
// and TaskRole have to change together.
const char* const kRoleTitles[] = {"选择责任人", "关注人", "审批人"};

// A missing or textless field reads as an empty string, so callers test for empty instead of
// handling absence.
std::string taskField(const nlohmann::json& record, const char* key) {
  return QZUtils::stringFromObject(QZUtils::member(record, key)).value_or("");
}

std::shared_ptr<platform::ui::Label> taskValueLabel() {
  auto l = std::make_shared<platform::ui::Label>(Rect(kTaskValueX, 12, kTaskValueWidth, 20));
  l->font = platform::ui::Font::systemFont(18);
  l->textColor = kTaskText;
  l->numberOfLines = 0;
  return l;
}

// A text view of section 0 that shows its hint while empty.
void showHint(platform::ui::TextView& tv, const std::string& hint) {
  // The hint is real text inside the view. What the user entered must therefore be read from
  // taskName and taskDes, which stay empty while the hint shows, and not from the view.
  tv.setText(hint);
  tv.textColor = kTaskHint;
}
}  // namespace

NewTaskViewController::~NewTaskViewController() {
  // The keyboard observers capture this page by plain pointer, and the table and text views point
  // back to it as well. All of them are detached here, so that nothing which outlives the page
  // calls into it.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (tableView) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
  if (nameTextView) nameTextView->delegate = nullptr;
  if (desTextView) desTextView->delegate = nullptr;
}

std::string NewTaskViewController::taskFormPagePrefix() {
  // The task-form server is the portal's own host; its form pages live
  // under "/Page/Form/".
  return REZAConfigManager::baseUrl() + "/Page/Form/";
}

std::string NewTaskViewController::urlParam(const std::string& key) const {
  auto it = params().find(key);
  return it == params().end() ? std::string() : it->second;
}

void NewTaskViewController::parseData() {
  if (params().empty()) return;
  const std::string type = urlParam("TaskShowType");
  // A text without a leading number gives mode 0, and a negative one is raised to 0: cast to
  // unsigned, -1 would become a huge mode.
  mode = static_cast<unsigned>(std::max(0, platform::leadingInteger<int>(type, 0)));
  readOnly = mode == 3;
  QZViewController::setTitle(readOnly ? "任务详情" : "添加任务");
  SDKViewController::setTitle(readOnly ? "任务详情" : "添加任务");
  // The page that opened the form hears of the task it made.
  if (auto opener = shell::referencedPageAs<NewTaskViewControllerDelegate>(query(), "Delegate")) delegate = opener;
  const nlohmann::json q = query().value_or(nlohmann::json::object());
  if (!q.is_object()) return;
  // The key pairs stand in role order, names first and logins second, so row r fills the list of
  // role r + 1. A "filler" of "A,B" with a "fillrtx" of "a,b" makes two responsible persons.
  const char* keys[3][2] = {{"filler", "fillrtx"}, {"cc", "ccrtx"}, {"approver", "approvertx"}};
  for (size_t r = 0; r < 3; ++r) {
    members_[r] = office::pairedPersons(taskField(q, keys[r][0]), taskField(q, keys[r][1]));
  }
  // Only the id is known in this mode. The draft check asks for the id alone, so the empty name
  // does not hold the task back.
  if (mode == 2) project = std::make_pair(taskField(q, "projectid"), std::string());
  if (mode == 3) {
    const nlohmann::json* info = QZUtils::member(q, "info");
    if (info && info->is_array()) {
      for (const auto& entry : *info) {
        if (taskField(entry, "Targetname") != "附件" || taskField(entry, "filename").empty()) continue;
        // Only the first attachment of a task is shown.
        files.push_back({{"title", taskField(entry, "filename")},
                         {"documentID", ""},
                         {"downloadURL", taskField(entry, "filepath")}});
        break;
      }
    }
  }
}

void NewTaskViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  // These titles stand when the page was opened without parameters, since parseData then returns
  // before setting its own.
  QZViewController::setTitle("添加任务");
  SDKViewController::setTitle("添加任务");
  // Has to run before the views are made: readOnly decides whether text views and the footer
  // button exist at all.
  parseData();
  // The handlers below are stored in views that the page owns. Capturing the page strongly would
  // make a circle and it would never be freed, so each handler locks the weak pointer and does
  // nothing once the page is gone.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<NewTaskViewController>(weak.lock()); };
  // The portal's back picture stays; in an editable form it asks first.
  if (bbiBack) {
    bbiBack->action = [self](platform::ui::BarButtonItem&) {
      if (auto s = self()) s->backAction();
    };
  }
  const double w = view()->bounds().size.width;

  tableView = std::make_shared<platform::ui::TableView>(view()->bounds(), platform::ui::TableViewStyle::Plain);
  tableView->backgroundColor = Color::rgb255(244, 246, 249);
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  // The table fills the page as it is laid out under the navigation bar,
  // so that the footer's "添加" can be scrolled into view.
  tableView->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  view()->addSubview(tableView);

  // These labels, like the two text views, are made once and moved into whichever cell currently
  // shows their row. Their content thus survives each rebuilding of the table.
  beginLabel = taskValueLabel();
  endLabel = taskValueLabel();
  projectLabel = taskValueLabel();
  if (!readOnly) {
    nameTextView = std::make_shared<platform::ui::TextView>(Rect(kTaskValueX, 5, kTaskValueWidth, 34));
    desTextView = std::make_shared<platform::ui::TextView>(Rect(kTaskValueX, 5, kTaskValueWidth, 34));
    nameTextView->accessibilityLabel = "任务名称";
    desTextView->accessibilityLabel = "任务描述";
    for (auto* tv : {nameTextView.get(), desTextView.get()}) {
      tv->font = platform::ui::Font::systemFont(18);
      tv->delegate = this;
    }
    showHint(*nameTextView, "点击添加名称");
    showHint(*desTextView, "点击添加描述");
    // The user starts as the approver, and may replace or remove that.
    if (auto account = REZAAccountManager::sharedInstance().account()) {
      const std::string login = account->loginName.value_or("");
      // An account without an employee name shows its login name, so that
      // the approver's tile is never nameless.
      const std::string name = account->employeeName.value_or("").empty() ? login : *account->employeeName;
      // This comes after parseData, so with an account at hand its user takes the place of an
      // approver named in the query.
      members_[office::kRoleApprover - 1] = {office::TaskPerson{name, login}};
    }
    auto footer = std::make_shared<platform::ui::View>(Rect(0, 0, w, 50));
    footer->backgroundColor = Color::rgb255(241, 244, 248);
    addButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect((w - 300) / 2, 5, 300, 40));
    addButton->setTitle("添加");
    addButton->setTitleColor(Color::white());
    // The button's artwork where the bundle has it; else its blue ground
    // shows, never a grey stand-in that reads as a disabled button.
    addButton->backgroundColor = Color::rgb255(33, 83, 140);
    addButton->cornerRadius = 4;
    const std::pair<const char*, unsigned> art[] = {
        {"task_add_button.png", platform::ui::kStateNormal},
        {"task_add_button_highlight.png", platform::ui::kStateHighlighted}};
    for (const auto& [name, state] : art) {
      auto picture = platform::ui::Image::pictureNamed(name);
      if (picture && !picture->isPlaceholder) addButton->setBackgroundImage(picture, state);
    }
    addButton->accessibilityLabel = "添加";
    addButton->addTarget([self](platform::ui::Control&) {
      if (auto s = self()) s->addAction();
    }, platform::ui::kTouchUpInside, this);
    footer->addSubview(addButton);
    tableView->setTableFooterView(footer);
  }
  // Added after the table so that it lies above it, and made in read-only mode too: the sending
  // code uses overlay_ without a null test.
  overlay_ = std::make_shared<shell::ProgressOverlay>(*view(), "正在创建...");
  view()->addSubview(overlay_);
  // While the keyboard is up the table keeps still under the text views.
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::ui::kKeyboardWillShowNotification, [this](const platform::Notification&) {
    if (tableView) tableView->scrollEnabled = false;
  });
  center.addObserver(this, platform::ui::kKeyboardWillHideNotification, [this](const platform::Notification&) {
    if (tableView) tableView->scrollEnabled = true;
  });
  // The labels are filled before the table loads, because the project row's height is measured
  // from its label's text.
  refreshValues();
  tableView->reloadData();
}

void NewTaskViewController::refreshValues() {
  if (readOnly) {
    // Without a readable range both days stay empty, and the cells of section 0 then leave out
    // their titles and values as well.
    const auto range = office::taskRangeTexts(urlParam("qizhishijian"));
    beginLabel->text = range ? range->first : "";
    endLabel->text = range ? range->second : "";
    projectLabel->text = urlParam("suoshu");
    return;
  }
  // An empty start day is today.
  if (beginText.empty()) {
    beginText = QZUtils::dateStringWithTimeDateFormat(platform::Clock::current().wallMillis(), kTaskShownDay);
  }
  beginLabel->text = beginText;
  // The prompt goes into the label only. endText stays empty, so the draft check still refuses a
  // task whose end day was never picked.
  endLabel->text = endText.empty() ? "请选择" : endText;
  endLabel->textColor = endText.empty() ? kTaskHint : kTaskText;
  const std::string projectName = project ? project->second : "";
  // Judged by the name, while the draft uses the id: a project known by its id alone shows the
  // prompt here and is still sent.
  projectLabel->text = projectName.empty() ? "请选择" : projectName;
  projectLabel->textColor = projectName.empty() ? kTaskHint : kTaskText;
}

int NewTaskViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) {
  switch (section) {
    // The optional project row comes last, so leaving it out does not move the other four, which
    // the code addresses by number.
    case 0: return showsProjectRow() ? 5 : 4;
    case 1:
    case 2:
    case 3: return 1;
    // The extra row of an editable form is the add row, and its index equals files.size(). Two
    // files make three rows there and two in a read-only form; a read-only task without files has
    // no row and so no heading.
    case 4: return static_cast<int>(files.size()) + (readOnly ? 0 : 1);
    default: return 0;
  }
}

std::shared_ptr<platform::ui::View> NewTaskViewController::tableViewViewForHeaderInSection(platform::ui::TableView&, int) {
  const double w = platform::ui::Screen::bounds().width();
  auto header = std::make_shared<platform::ui::View>(Rect(0, 0, w, 10));
  header->backgroundColor = Color::rgb255(244, 246, 249);
  for (double y : {0.0, 9.0}) {
    auto line = std::make_shared<platform::ui::View>(Rect(0, y, w, 0.5));
    line->backgroundColor = Color::rgb255(206, 214, 223);
    header->addSubview(line);
  }
  return header;
}

double NewTaskViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  if (ip.section == 0) {
    if (ip.row == 0 || ip.row == 1) {
      // Measures the stored text, not the text view's: a hint never stretches the row, and typing
      // changes its height only once editing ends.
      const std::string text = readOnly ? urlParam(ip.row == 0 ? "Mingcheng" : "renwushuoming")
                                        : (ip.row == 0 ? taskName : taskDes);
      return office::taskTextRowHeight(text, !readOnly);
    }
    if (ip.row == 4) {
      const double h = platform::ui::TextMeasurer::current()
                           ->boundingSize(projectLabel->text, platform::ui::Font::systemFont(18),
                                          platform::ui::Size{kTaskValueWidth, 1000})
                           .height;
      // A measured height of 43 gives a row of 69; anything up to 31 keeps the standard 44.
      return h > 31 ? h + 26 : 44;
    }
    return 44;
  }
  if (ip.section >= 1 && ip.section <= 3) {
    return SelectedPersonCell::cellHeightFormDataIsDetail(members(ip.section).size(), readOnly);
  }
  // The first row holds 43 points of heading above the ordinary 44, also when it is the add row of
  // an empty list.
  if (ip.row == 0) return 87;
  return !readOnly && static_cast<size_t>(ip.row) == files.size() ? 59 : 44;
}

platform::ui::TableViewCellPtr NewTaskViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                    platform::ui::IndexPath ip) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  if (ip.section >= 1 && ip.section <= 3) {
    auto cell = std::make_shared<SelectedPersonCell>(kRoleTitles[ip.section - 1], static_cast<unsigned>(ip.section),
                                                     readOnly);
    cell->delegate = this;
    // Cells are filled from members_ at each building, so a changed list shows after a reload
    // without touching the old cell.
    cell->setData(members(ip.section));
    return cell;
  }
  // Every showing builds its row afresh, so rows carry no reuse identifier:
  // the table would otherwise keep each one it let go.
  auto cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default, "");
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  const double rowHeight = tableViewHeightForRowAtIndexPath(table, ip);
  if (ip.section == 0) {
    const char* titles[] = {"任务名称", "任务描述", "开始时间", "节点时间", "归属项目"};
    auto title = std::make_shared<platform::ui::Label>(Rect(10, 12, 75, 20));
    title->text = ip.row < 5 ? titles[ip.row] : "";
    title->font = platform::ui::Font::systemFont(18);
    title->textColor = kTaskTitle;
    // Without a day range a read-only task shows nothing in this section.
    const bool blank = readOnly && !office::taskRangeTexts(urlParam("qizhishijian"));
    if (!blank) cell->contentView().addSubview(title);
    std::shared_ptr<platform::ui::View> value;
    if (ip.row == 0 || ip.row == 1) {
      if (readOnly) {
        auto l = taskValueLabel();
        l->text = urlParam(ip.row == 0 ? "Mingcheng" : "renwushuoming");
        l->setFrame(Rect(kTaskValueX, 12, kTaskValueWidth, std::max(20.0, rowHeight - 24)));
        value = l;
      } else {
        auto& tv = ip.row == 0 ? nameTextView : desTextView;
        const std::string& text = ip.row == 0 ? taskName : taskDes;
        tv->setFrame(Rect(kTaskValueX, 3, kTaskValueWidth, text.empty() ? rowHeight - 6 : rowHeight - 7));
        value = tv;
      }
    } else if (ip.row == 2) {
      value = beginLabel;
    } else if (ip.row == 3) {
      value = endLabel;
      if (!readOnly) cell->accessoryType = platform::ui::TableViewCellAccessoryType::DisclosureIndicator;
    } else {
      projectLabel->setFrame(Rect(kTaskValueX, 12, kTaskValueWidth, std::max(20.0, rowHeight - 24)));
      value = projectLabel;
      if (!readOnly) cell->accessoryType = platform::ui::TableViewCellAccessoryType::DisclosureIndicator;
    }
    if (value && !blank) {
      // The value view may still sit in the cell built for this row earlier. It is taken out there
      // first, so that it has one parent and the old cell can go.
      value->removeFromSuperview();
      cell->contentView().addSubview(value);
    }
    if (!readOnly && ip.row >= 2) cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
    return cell;
  }
  // Attachments: the first row carries the heading.
  const double top = ip.row == 0 ? 43 : 0;
  if (ip.row == 0) {
    auto heading = std::make_shared<platform::ui::Label>(Rect(10, 12, 200, 20));
    heading->text = "附件";
    heading->font = platform::ui::Font::systemFont(18);
    heading->textColor = kTaskTitle;
    cell->contentView().addSubview(heading);
  }
  const size_t i = static_cast<size_t>(ip.row);
  const double w = platform::ui::Screen::bounds().width();
  if (i < files.size()) {
    auto name = std::make_shared<platform::ui::Label>(Rect(20, top + 12, w - 100, 20));
    name->text = taskField(files[i], "title");
    name->textColor = Color::rgb255(33, 83, 140);
    cell->contentView().addSubview(name);
    if (readOnly) {
      cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
    } else {
      auto remove = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(w - 70, top + 7, 60, 30));
      remove->setTitle("删除");
      remove->setTitleColor(Color::rgb255(0xf9, 0x04, 0x1b));
      remove->accessibilityLabel = "删除 " + name->text;
      // The index is fixed when the row is built. It stays right because each later change of
      // files reloads the table, and MyCellDeleteItem checks the range once more.
      remove->addTarget([weak, i](platform::ui::Control&) {
        if (auto s = std::static_pointer_cast<NewTaskViewController>(weak.lock())) s->MyCellDeleteItem(i);
      }, platform::ui::kTouchUpInside, this);
      cell->contentView().addSubview(remove);
    }
  } else {
    auto add = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(20, top + 7, 120, 30));
    add->setTitle("＋ 添加附件");
    add->setTitleColor(Color::rgb255(33, 83, 140));
    add->accessibilityLabel = "添加附件";
    add->addTarget([weak](platform::ui::Control&) {
      if (auto s = std::static_pointer_cast<NewTaskViewController>(weak.lock())) s->MyCellAddItem();
    }, platform::ui::kTouchUpInside, this);
    cell->contentView().addSubview(add);
  }
  return cell;
}

void NewTaskViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (readOnly) {
    // In a read-only form attachments are the only rows that react, and the size test keeps the
    // index inside files.
    if (ip.section == 4 && static_cast<size_t>(ip.row) < files.size()) openAttachment(files[static_cast<size_t>(ip.row)]);
    return;
  }
  // Ends a running edit before a sheet or picker covers the form, so that the typed text is stored
  // first.
  if (auto w = view()->window()) w->endEditing();
  if (ip.section != 0) return;
  if (ip.row == 2 || ip.row == 3) openDateSheet(ip.row == 2);
  if (ip.row == 4) openProjectPicker();
}

void NewTaskViewController::textViewDidBeginEditing(platform::ui::TextView& tv) {
  const bool isName = &tv == nameTextView.get();
  // The view holds its hint only while the stored text is empty, so only then is it cleared. Text
  // entered earlier stays for further editing.
  if ((isName ? taskName : taskDes).empty()) tv.setText("");
  tv.textColor = kTaskText;
  tv.font = platform::ui::Font::systemFont(18);
}

void NewTaskViewController::textViewDidEndEditing(platform::ui::TextView& tv) {
  const bool isName = &tv == nameTextView.get();
  std::string& stored = isName ? taskName : taskDes;
  // The only place where typed text reaches the members that the draft and the row heights read.
  // Until editing ends they hold the former text.
  stored = tv.text();
  if (stored.empty()) showHint(tv, isName ? "点击添加名称" : "点击添加描述");
  // The row grows with the text.
  if (tableView) tableView->reloadData();
}

void NewTaskViewController::openDateSheet(bool start) {
  // One sheet serves both days, and its answer says only which button was hit, so the day it is
  // meant for is remembered here.
  dateSheetIsStart_ = start;
  dateSheet_ = CustomActionSheet::createCustomActionSheetWithDelegate(this, 0);
  dateSheet_->titleLabel->text = start ? "开始时间" : "节点时间";
  datePicker_ = std::make_shared<platform::ui::DatePicker>(Rect(
      0, CustomActionSheet::kLineYPoints, platform::ui::Screen::bounds().width(), platform::ui::DatePicker::kHeightPoints));
  datePicker_->setDatePickerMode(platform::ui::DatePickerMode::Date);
  datePicker_->timeZone = "Asia/Shanghai";
  // The picker starts at the present day every time, even when another day was chosen before.
  datePicker_->setDate(platform::Clock::current().wallMillis());
  dateSheet_->contentView->addSubview(datePicker_);
  dateSheet_->showInView(view().get());
}

void NewTaskViewController::scrollViewDidScroll(platform::ui::ScrollView& scroll) {
  constexpr double kSectionHeaderPoints = 10;
  const double y = scroll.contentOffset().y;
  // A plain table pins the section header to its top edge. Drawing the inset in by the scrolled
  // distance, at most one header height, lets the header scroll away instead: an offset of 4 gives
  // an inset of -4, and 25 gives -10. A negative offset, as in pulling down, leaves the inset
  // alone.
  if (y >= 0 && y < kSectionHeaderPoints) {
    scroll.contentInset.top = -y;
  } else if (y >= kSectionHeaderPoints) {
    scroll.contentInset.top = -kSectionHeaderPoints;
  }
}

void NewTaskViewController::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) {
  // Answers only for the sheet now open; one that was replaced or already handled changes nothing.
  if (!dateSheet_ || &sheet != dateSheet_.get()) return;
  if (index == CustomActionSheet::kDoneButtonIndex) {
    const std::string day = QZUtils::dateStringWithTimeDateFormat(datePicker_->date(), kTaskShownDay);
    (dateSheetIsStart_ ? beginText : endText) = day;
    refreshValues();
    if (tableView) tableView->reloadData();
  }
  // Released whichever button closed the sheet. With any button but the done button the stored day
  // stays as it was, and the next opening builds both afresh.
  dateSheet_.reset();
  datePicker_.reset();
}

void NewTaskViewController::openMemberPicker(int role) {
  auto nav = navigator();
  if (!nav) return;
  const std::string url = "vivuruza://SelectMemberViewController?SelectType=" +
                          std::to_string(role == office::kRoleApprover ? 3 : 1);
  // "grideType" carries the role as text. The two member methods below take the same role numbers
  // and find the list at role minus one.
  auto picker = nav->viewControllerForURLWithQuery(url, nlohmann::json{{"grideType", std::to_string(role)}});
  auto* target = dynamic_cast<SelectMemberTarget*>(picker.get());
  if (!target) return;
  // Set before the picker is presented, so that it has its delegate from its first appearance.
  target->setSelectMemberDelegate(std::dynamic_pointer_cast<SelectMemberDelegate>(shared_from_this()));
  presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(picker), true);
}

void NewTaskViewController::gridViewDidAdd(SelectedPersonCell& cell) { openMemberPicker(static_cast<int>(cell.type)); }

void NewTaskViewController::selectMenbersGridViewType(const std::vector<nlohmann::json>& chosen, int role) {
  // Keeps role minus one inside the three lists; a role of 0 would wrap to an enormous index.
  if (role < 1 || role > 3) return;
  // The choice replaces the role's whole list and is not added to it, so an empty choice clears
  // the role.
  members_[static_cast<size_t>(role - 1)] = office::withoutRepeatedPersons(office::personsFromRecords(chosen));
  if (tableView) tableView->reloadData();
}

std::vector<nlohmann::json> NewTaskViewController::selectedMembersWithGridViewType(int role) {
  if (role < 1 || role > 3) return {};
  return office::recordsFromPersons(members(role));
}

void NewTaskViewController::gridViewDidOperatorGridViewDelegateIndex(SelectedPersonCell& cell, MyGridView& grid,
                                                                    size_t index) {
  if (cell.type < 1 || cell.type > 3) return;
  const int role = static_cast<int>(cell.type);
  auto& list = members_[cell.type - 1];
  // The badge's index comes from the grid; one past the list's end is ignored rather than erased.
  if (index >= list.size()) return;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  // The grid has slid its tiles back already; from now on it answers from
  // the shortened list, and its add tile shows again.
  cell.data = list;
  grid.setIsShowAddButton(true);
  grid.setNeedsLayout();
  grid.layoutIfNeeded();
  // A list that gives up its last grid row makes the row one grid row
  // lower. The row is rebuilt once the badge's tap is over, since the grid
  // that reported it is still at work.
  if (list.size() % 4 == 3) {
    // With the add tile counted, four persons fill five tiles and need two grid rows; one removal
    // leaves three persons and the tile, just one row. Going from six persons to five leaves two
    // rows, so nothing is rebuilt. The closure carries the role, which is also the section, and
    // not the cell, because the reload replaces that.
    std::weak_ptr<ViewController> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(0), this, [weak, role] {
      auto s = std::static_pointer_cast<NewTaskViewController>(weak.lock());
      if (s && s->tableView) s->tableView->reloadRowsAtIndexPaths({{role, 0}});
    });
  }
}

void NewTaskViewController::openProjectPicker() {
  auto nav = navigator();
  if (!nav) return;
  auto page = nav->viewControllerForURLWithQuery("vivuruza://ProjectViewBelongToController", nlohmann::json::object());
  auto picker = std::dynamic_pointer_cast<ProjectViewBelongToController>(page);
  if (!picker) return;
  picker->delegate = this;
  // The present choice is handed over only when it has an id; otherwise the picker opens without
  // one.
  if (project && !project->first.empty()) {
    picker->currentProj = std::make_shared<networks::ManagedObject>();
    picker->currentProj->values = {{"projectId", project->first}, {"taskName", project->second}};
  }
  presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(picker), true);
}

void NewTaskViewController::selectedProjectEntit(platform::ui::ViewController&, const networks::ObjectPtr& chosen) {
  if (!chosen) return;
  // The project's shown name is in the row's "taskName" field, the same key under which
  // openProjectPicker passes it back.
  project = std::make_pair(office::rowText(*chosen, "projectId"), office::rowText(*chosen, "taskName"));
  refreshValues();
  if (tableView) tableView->reloadData();
}

void NewTaskViewController::MyCellAddItem() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  office::presentDocumentPicker(*this, [weak](const nlohmann::json& doc) {
    if (auto s = std::static_pointer_cast<NewTaskViewController>(weak.lock())) s->getDocuemntInfoWithModel(doc);
  });
}

void NewTaskViewController::getDocuemntInfoWithModel(const nlohmann::json& document) {
  const std::string id = taskField(document, "documentID");
  // Documents are told apart by their id, so choosing an attached one again leaves the list as it
  // is.
  for (const auto& f : files) {
    if (taskField(f, "documentID") == id) return;
  }
  files.push_back({{"title", taskField(document, "title")},
                   {"documentID", id},
                   {"downloadURL", taskField(document, "downloadURL")}});
  if (tableView) tableView->reloadData();
}

void NewTaskViewController::MyCellDeleteItem(size_t index) {
  if (index >= files.size()) return;
  files.erase(files.begin() + static_cast<std::ptrdiff_t>(index));
  if (tableView) tableView->reloadData();
}

// Copies the entries as they are now, so later changes to the form do not reach a draft already
// taken. No project becomes an empty id, which the check refuses outside mode 1.
office::TaskDraft NewTaskViewController::draft() const {
  office::TaskDraft d;
  d.name = taskName;
  d.description = taskDes;
  d.beginText = beginText;
  d.endText = endText;
  d.projectId = project ? project->first : "";
  d.responsible = members(office::kRoleResponsible);
  d.followers = members(office::kRoleFollowers);
  d.approver = members(office::kRoleApprover);
  return d;
}

void NewTaskViewController::showPlainAlert(const std::string& title, const std::string& message,
                                           std::function<void()> then) {
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles(title, message, "确定", "");
  // The follow-up runs when the alert's button is hit, not when the alert appears, and may be
  // empty for a plain notice.
  alert->buttonClick = [then](int) {
    if (then) then();
  };
  alert->show();
}

void NewTaskViewController::addAction() {
  if (readOnly || sending_) return;
  // Must come before draft(): the field being typed in reaches taskName or taskDes only when its
  // editing ends, and the last words would otherwise be missing from the task.
  if (auto w = view()->window()) w->endEditing();
  const office::TaskDraft d = draft();
  const std::string refusal = office::taskDraftRefusal(d, mode);
  if (!refusal.empty()) {
    showPlainAlert("温馨提示", refusal);
    return;
  }
  nlohmann::json info = office::taskInfo(d);
  if (files.empty()) {
    send(std::move(info));
    return;
  }
  // Packing answers later, so the flag is raised before it starts; a second tap meanwhile would
  // pack and send the task twice.
  sending_ = true;
  if (sendsTask()) overlay_->show();
  std::weak_ptr<ViewController> weak = weak_from_this();
  const std::string name = office::taskArchiveName(taskName);
  office::packAttachments(files, name, taskDes,
                          [weak, info, name](std::optional<std::filesystem::path> archive, const std::string& failure) mutable {
                            auto s = std::static_pointer_cast<NewTaskViewController>(weak.lock());
                            if (!s) return;
                            // Lowered before send, which raises it again for a real request. In
                            // mode 1 send makes no request, and a flag left up would block the
                            // button if the delegate declined the task.
                            s->sending_ = false;
                            if (!archive) {
                              s->overlay_->hide();
                              s->showPlainAlert("温馨提示", failure);
                              return;
                            }
                            // The archive's place and name travel inside the task information for
                            // now. In mode 1 they stay there for the delegate; otherwise send
                            // moves them out.
                            info["filepath"] = archive->string();
                            info["filename"] = name;
                            s->send(std::move(info));
                          });
}

void NewTaskViewController::send(nlohmann::json info) {
  if (mode == 1) {
    // Handed back, never sent: the new-project form uploads the archive.
    const std::string text = platform::dumpReplacing(info);
    auto d = delegate.lock();
    // The form closes only if the delegate still exists and takes the task. Otherwise it stays
    // open with everything entered.
    if (d && d->addNewTaskSucceedTaskInfo(*this, text)) dismissViewControllerAnimated(true);
    return;
  }
  nlohmann::json form = nlohmann::json::object();
  std::string path = "/m/taskInsert.do";
  // An archive changes the request's path and goes as its own form field. The two keys are copied
  // to the form first and then erased, before the information is turned into text, so that no path
  // on the device ends up in "taskinfo".
  if (info.contains("filepath")) {
    path = "/m/taskInsertAddFile.do";
    form["filename"] = {{"filepath", info["filepath"]}, {"filename", info["filename"]}};
    info.erase("filepath");
    info.erase("filename");
  }
  form["userid"] = QZUtils::getLoginNameWithPlaceholderString("");
  form["taskinfo"] = platform::dumpReplacing(info);
  // Covers the request itself; a task without attachments comes here with the flag still down.
  sending_ = true;
  overlay_->show();
  std::weak_ptr<ViewController> weak = weak_from_this();
  REZADataServerForUpFile::requestWithURLParamsBlock(
      path, form, [weak](const std::optional<nlohmann::json>&, const std::optional<networks::UploadError>& error) {
        auto s = std::static_pointer_cast<NewTaskViewController>(weak.lock());
        if (!s) return;
        // Lowered for success and failure alike, so that a failed task can be sent again.
        s->sending_ = false;
        if (error) {
          platform::Console::log("task form: the task was not created (code " + std::to_string(error->code) + ")");
          s->sendFailed();
          return;
        }
        s->overlay_->hide();
        s->showPlainAlert("提示", "任务创建成功！", [weak] {
          auto again = std::static_pointer_cast<NewTaskViewController>(weak.lock());
          if (!again) return;
          // The opener hears of the task before the page is popped, while the form is still in
          // place. The locked pointer keeps the form alive through both calls.
          if (auto d = again->delegate.lock()) d->newTaskSucceed(*again);
          if (auto nav = again->navigator()) nav->popViewControllerAnimated(true);
        });
      });
}

void NewTaskViewController::sendFailed() {
  // The overlay says so for a moment; everything entered stays.
  overlay_->removeFromSuperview();
  // The message is given when an overlay is made, so another wording takes a new overlay in place
  // of the old one.
  overlay_ = std::make_shared<shell::ProgressOverlay>(*view(), "创建失败");
  view()->addSubview(overlay_);
  overlay_->show();
  std::weak_ptr<ViewController> weak = weak_from_this();
  // After 1.5 seconds the failure text gives way to a new overlay with the usual wording. It is
  // added but not shown; the next attempt shows it.
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(1500), this, [weak] {
    auto s = std::static_pointer_cast<NewTaskViewController>(weak.lock());
    if (!s) return;
    s->overlay_->removeFromSuperview();
    s->overlay_ = std::make_shared<shell::ProgressOverlay>(*s->view(), "正在创建...");
    s->view()->addSubview(s->overlay_);
  });
}

void NewTaskViewController::backAction() {
  auto nav = navigator();
  // Nothing can be lost in a read-only form, so it leaves without asking.
  if (readOnly) {
    if (nav) nav->popViewControllerAnimated(true);
    return;
  }
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("", "是否放弃添加任务?", "继续编辑", "放弃");
  std::weak_ptr<ViewController> weak = weak_from_this();
  alert->buttonClick = [weak](int button) {
    auto s = std::static_pointer_cast<NewTaskViewController>(weak.lock());
    // Button 1 is the one that gives the task up; any other answer keeps the form and its entries.
    if (!s || button != 1) return;
    // In mode 1 the form is dismissed, as it is after handing its task back; in the other modes it
    // is popped from the navigation stack.
    if (s->mode == 1) {
      s->dismissViewControllerAnimated(true);
    } else if (auto n = s->navigator()) {
      n->popViewControllerAnimated(true);
    }
  };
  alert->show();
}

void NewTaskViewController::openAttachment(const nlohmann::json& file) {
  const std::string title = taskField(file, "title");
  const std::string address = taskField(file, "downloadURL");
  // The title decides where the file lies on the device, while the address decides where it comes
  // from.
  const auto local = office::attachmentPath(title);
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto openArchive = [weak, title] {
    auto s = std::static_pointer_cast<NewTaskViewController>(weak.lock());
    if (!s) return;
    if (auto nav = s->navigator()) {
      // The document is named by the safe file name that attachmentPath stores it under, not by
      // the raw title. Percent-encoding keeps characters such as "&" from ending the value early.
      nav->openURLWithQuery("vivuruza://NewDocumentViewController?OpenDocumentType=2&documentId=" +
                                utils::percentEncodeUnreserved(utils::safeFileName(title)),
                            std::nullopt);
    }
  };
  std::error_code ec;
  // A file already on the device is not fetched again.
  if (std::filesystem::exists(local, ec)) {
    if (office::endsWithZip(address)) openArchive();
    return;
  }
  std::string url = address;
  const std::string prefix = taskFormPagePrefix();
  // The search from position 0 succeeds only when the address begins with the prefix. Then just
  // the part behind it is fetched; any other address is used unchanged.
  if (!prefix.empty() && url.rfind(prefix, 0) == 0) url = url.substr(prefix.size());
  office::downloadAttachmentWithProgress(url, local, [weak, local, openArchive] {
    // If the page was closed during the download, neither the archive nor the alert appears.
    if (!weak.lock()) return;
    if (office::endsWithZip(local.string())) {
      openArchive();
    } else {
      platform::ui::AlertView::make("", "文档格式不正常", nullptr, "取消")->show();
    }
  });
}
