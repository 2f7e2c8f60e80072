#include "office/projects/project_form_view_controller.h"

#include "Utils/custom_action_sheet.h"
#include "Utils/custom_alert_view.h"
#include "Utils/qz_utils.h"
#include "office/projects/project_rows.h"
#include "platform/clock.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/pickers.h"
#include "platform/ui/screen.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"

using platform::ui::Color;
using platform::ui::Rect;

// The date sheet: "完成" writes the picked day into the row that opened it.
class DaySheetHolder {
 public:
  std::shared_ptr<CustomActionSheet> sheet;
  std::shared_ptr<platform::ui::DatePicker> picker;
  bool start = false;
};

namespace {

const Color kFieldText = Color::rgb255(84, 92, 104);
const Color kLine = Color::rgb255(206, 214, 223);
const char* const kDayPattern = "yyyy年M月d日";

std::string dayText(int64_t millis) { return QZUtils::dateStringWithTimeDateFormat(millis, kDayPattern); }

std::shared_ptr<platform::ui::Label> formLabel(Rect frame, double size = 17) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->font = platform::ui::Font::systemFont(size);
  l->textColor = kFieldText;
  l->backgroundColor = Color::clear();
  return l;
}

std::shared_ptr<platform::ui::TextField> formField(const std::string& placeholder) {
  auto f = std::make_shared<platform::ui::TextField>(Rect(120, 7, 180, 30));
  f->placeholder = placeholder;
  f->textColor = kFieldText;
  return f;
}

struct Level {
  const char* title;
  Color colour;
};
const Level kLevels[] = {{"低", Color::rgb255(48, 145, 49)}, {"中", Color::rgb255(251, 192, 77)},
                         {"高", Color::rgb255(246, 40, 63)}};

}  // namespace

// ---- priority switch

PrioritySegment::PrioritySegment() : platform::ui::View(Rect(120, 2, 180, 40)) {
  for (int i = 0; i < 3; ++i) {
    auto b = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
    b->setFrame(Rect(60 * i, 5, 54, 30));
    b->setTitle(kLevels[i].title);
    b->borderWidth = 1;
    b->borderColor = kLevels[i].colour;
    b->clipsToBounds = true;
    b->addTarget([this, i](platform::ui::Control&) { touchUpInsideAction(i); }, platform::ui::kTouchUpInside);
    addSubview(b);
    buttons.push_back(b);
  }
  dimAllButtonsExcept(0);
}

void PrioritySegment::touchUpInsideAction(int index) {
  dimAllButtonsExcept(index);
  if (handler) handler(index);
}

void PrioritySegment::dimAllButtonsExcept(int index) {
  for (int i = 0; i < 3; ++i) {
    auto& b = *buttons[static_cast<size_t>(i)];
    b.setSelected(i == index);
    b.setHighlighted(false);
    b.backgroundColor = i == index ? kLevels[i].colour : Color::white();
    b.setTitleColor(i == index ? Color::white() : kLevels[i].colour);
  }
}

void PrioritySegment::showWithLevelOfRisk(int level) {
  for (int i = 0; i < 3; ++i) buttons[static_cast<size_t>(i)]->hidden = level != 0 && i != level - 1;
  if (level >= 1 && level <= 3) dimAllButtonsExcept(level - 1);
}

// ---- new project form

NewProjectViewController::~NewProjectViewController() {
  delegate = nullptr;
  if (dataProvider) dataProvider->delegate = nullptr;
  if (peopleProvider_) peopleProvider_->delegate = nullptr;
}

void NewProjectViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  QZViewController::setTitle(isEditForm() ? "编辑项目" : "创建项目");
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<NewProjectViewController>(weak.lock()); };
  if (bbiBack) {
    bbiBack->action = [self](platform::ui::BarButtonItem&) {
      if (auto s = self()) s->askToLeave();
    };
  }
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
  projectNameTextField->delegate = this;
  projectDescTextField->delegate = this;
  prioritySegment = std::make_shared<PrioritySegment>();
  // The form sends the priority its switch shows: high until the user
  // picks another.
  prioritySegment->dimAllButtonsExcept(projectPriority - 1);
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

  tableView = std::make_shared<platform::ui::TableView>(view()->bounds(), platform::ui::TableViewStyle::Plain);
  tableView->backgroundColor = Color::rgb255(244, 246, 249);
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  buildSections();

  dataProvider = DataProvider::initWithDelegate<InsertProjectDataProvider>(this);
  progressHUD = std::make_shared<shell::ProgressOverlay>(*view(), "正在创建...");
  // Until the member picker answers, the form offers the people of the
  // user's own unit itself.
  peopleProvider_ = DataProvider::initWithDelegate<GetUserDataProvider>(this);
  office::releaseProvidersAtExit([self] {
    if (auto s = self()) {
      s->dataProvider.reset();
      s->peopleProvider_.reset();
      if (auto* edit = dynamic_cast<EditProjectViewController*>(s.get())) edit->detailsProvider.reset();
    }
  });
  peopleProvider_->setParamListWithOrgIDUserNamePageIndexPageSizeMemberRequestType(
      REZAAccountManager::sharedInstance().account()->unitId.value_or(""), "", 1, 200, 3);
  peopleProvider_->query();
  tableView->reloadData();
}

void NewProjectViewController::buildSections() {
  sections_ = {{Row::Type},
               {Row::Name, Row::Desc, Row::Start, Row::Node, Row::Priority},
               {Row::MembersTitle},
               {Row::Create}};
}

NewProjectViewController::Row NewProjectViewController::rowAt(platform::ui::IndexPath ip) const {
  const auto& rows = sections_.at(static_cast<size_t>(ip.section));
  if (rows == std::vector<Row>{Row::MembersTitle}) return ip.row == 0 ? Row::MembersTitle : Row::Member;
  return rows.at(static_cast<size_t>(ip.row));
}

int NewProjectViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  const auto& rows = sections_[static_cast<size_t>(section)];
  if (rows == std::vector<Row>{Row::MembersTitle}) return 1 + static_cast<int>(memagerArray.size());
  return static_cast<int>(rows.size());
}

double NewProjectViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  const Row r = rowAt(ip);
  if (r == Row::Create) return 70;
  if (r == Row::Counts) return 60;
  return 44;
}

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

platform::ui::TableViewCellPtr NewProjectViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                       platform::ui::IndexPath ip) {
  auto cell = std::make_shared<platform::ui::TableViewCell>(
      platform::ui::TableViewCellStyle::Default,
      "cellIndentify" + std::to_string(ip.section) + std::to_string(ip.row));
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  cell->textLabel().textColor = office::nameColour();
  cell->textLabel().font = platform::ui::Font::systemFont(17);
  auto put = [&](const std::string& title, std::shared_ptr<platform::ui::View> content, bool disclosure) {
    cell->textLabel().text = title;
    if (content) cell->contentView().addSubview(content);
    if (disclosure && editable()) cell->accessoryType = platform::ui::TableViewCellAccessoryType::DisclosureIndicator;
  };
  switch (rowAt(ip)) {
    case Row::Type: put("项目类型", projectTypeLabel, true); break;
    case Row::Name: put("项目名称", projectNameTextField, false); break;
    case Row::Desc: put("项目描述", projectDescTextField, false); break;
    case Row::Start: put("开始时间", projectStartTimeLable, true); break;
    case Row::Node: put("节点时间", projectTimeLabel, true); break;
    case Row::Priority: put("优先级", prioritySegment, false); break;
    case Row::MembersTitle: {
      put("选择责任人", nullptr, false);
      if (editable()) {
        cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
        cell->accessoryType = platform::ui::TableViewCellAccessoryType::DisclosureIndicator;
      }
      break;
    }
    case Row::Member: {
      const size_t i = static_cast<size_t>(ip.row - 1);
      if (i < memagerArray.size()) {
        cell->textLabel().text = "    " + memagerArray[i].employeeName;
        if (editable()) {
          auto remove = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
          remove->setFrame(Rect(platform::ui::Screen::bounds().width() - 60, 7, 50, 30));
          remove->setTitle("移除");
          remove->setTitleColor(office::riskRed());
          std::weak_ptr<ViewController> weak = weak_from_this();
          remove->addTarget([weak, i](platform::ui::Control&) {
            if (auto s = std::static_pointer_cast<NewProjectViewController>(weak.lock())) s->removeMemberAtIndex(i);
          }, platform::ui::kTouchUpInside);
          cell->contentView().addSubview(remove);
        }
      }
      break;
    }
    case Row::Create: cell->contentView().addSubview(createButton); break;
    case Row::Risk:
    case Row::Progress:
    case Row::Counts: {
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

void NewProjectViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  projectNameTextField->resignFirstResponder();
  projectDescTextField->resignFirstResponder();
  table.deselectRowAtIndexPath(ip, true);
  if (!editable()) return;
  switch (rowAt(ip)) {
    case Row::Type: openTypeSheet(); break;
    case Row::Start: openDaySheet(true); break;
    case Row::Node: openDaySheet(false); break;
    case Row::MembersTitle: openMemberChooser(); break;
    default: break;
  }
}

bool NewProjectViewController::textFieldShouldReturn(platform::ui::TextField&) {
  projectNameTextField->resignFirstResponder();
  projectDescTextField->resignFirstResponder();
  return true;
}

void NewProjectViewController::openTypeSheet() {
  typeSheet_ = platform::ui::ActionSheet::make("项目类型", this, "取消", "", {"固定项目", "新增项目"});
  typeSheet_->showInView(view().get());
}

void NewProjectViewController::openDaySheet(bool start) {
  daySheet_ = std::make_shared<DaySheetHolder>();
  daySheet_->start = start;
  daySheet_->sheet = CustomActionSheet::createCustomActionSheetWithDelegate(this, 0);
  daySheet_->sheet->titleLabel->text = start ? "开始时间" : "节点时间";
  daySheet_->picker = std::make_shared<platform::ui::DatePicker>(
      Rect(0, CustomActionSheet::kLineYPoints, platform::ui::Screen::bounds().width(), platform::ui::DatePicker::kHeightPoints));
  daySheet_->picker->setDatePickerMode(platform::ui::DatePickerMode::Date);
  daySheet_->picker->setDate(start ? startDayMillis : nodeDayMillis);
  daySheet_->sheet->contentView->addSubview(daySheet_->picker);
  daySheet_->sheet->showInView(view().get());
}

void NewProjectViewController::openMemberChooser() {
  // The people of the user's unit, those not chosen yet; each choice adds one.
  std::vector<std::string> names;
  for (const auto& person : peopleProvider_->allDatas) names.push_back(office::rowText(*person, "employeeName"));
  memberSheet_ = platform::ui::ActionSheet::make("选择责任人", this, "取消", "", names);
  memberSheet_->showInView(view().get());
}

void NewProjectViewController::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) {
  if (typeSheet_ && &sheet == typeSheet_.get()) {
    const int other = index - sheet.firstOtherButtonIndex();
    if (index != sheet.cancelButtonIndex && (other == 0 || other == 1)) {
      projectType = other == 0 ? 1 : 3;
      projectTypeLabel->text = other == 0 ? "固定项目" : "新增项目";
      projectNameTextField->placeholder = "请输入项目名称";
      projectNameTextField->setText("");
    }
    typeSheet_.reset();
  } else if (memberSheet_ && &sheet == memberSheet_.get()) {
    const int other = index - sheet.firstOtherButtonIndex();
    if (index != sheet.cancelButtonIndex && other >= 0 && other < static_cast<int>(peopleProvider_->allDatas.size())) {
      const auto& person = *peopleProvider_->allDatas[static_cast<size_t>(other)];
      auto chosen = memagerArray;
      chosen.push_back({office::rowText(person, "username"), office::rowText(person, "employeeName")});
      selectMenbers(chosen);
    }
    memberSheet_.reset();
  } else if (daySheet_ && &sheet == daySheet_->sheet.get()) {
    if (index == CustomActionSheet::kDoneButtonIndex) {
      const int64_t day = daySheet_->picker->date();
      (daySheet_->start ? startDayMillis : nodeDayMillis) = day;
      (daySheet_->start ? projectStartTimeLable : projectTimeLabel)->text = dayText(day);
    }
    daySheet_.reset();
  }
}

void NewProjectViewController::selectMenbers(const std::vector<office::ProjectMember>& members) {
  memagerArray = office::withoutRepeats(members);
  if (tableView) tableView->reloadData();
}

void NewProjectViewController::removeMemberAtIndex(size_t index) {
  if (index >= memagerArray.size()) return;
  memagerArray.erase(memagerArray.begin() + static_cast<std::ptrdiff_t>(index));
  if (tableView) tableView->reloadData();
}

void NewProjectViewController::selectedFixationProject(const networks::ObjectPtr& project) {
  if (project) projectNameTextField->setText(office::rowText(*project, "taskName"));
}

office::ProjectDraft NewProjectViewController::draft() const {
  office::ProjectDraft d;
  d.id = isEditForm() ? queryText("ID").empty() ? params().count("ID") ? params().at("ID") : "" : queryText("ID") : "";
  d.name = projectNameTextField->text();
  d.description = projectDescTextField->text();
  d.type = projectType;
  d.priority = projectPriority;
  d.members = memagerArray;
  // The node day as its label shows it, read back in the portal's zone.
  d.endDayMillis = QZUtils::timeFromTimeStringDateFormat(projectTimeLabel->text, kDayPattern);
  return d;
}

void NewProjectViewController::showAlert(const std::string& message, std::function<void()> then) {
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("提示", message, "确定", "");
  alert->buttonClick = [then](int) {
    if (then) then();
  };
  alert->show();
}

void NewProjectViewController::createProject() {
  projectNameTextField->resignFirstResponder();
  projectDescTextField->resignFirstResponder();
  const office::ProjectDraft d = draft();
  const std::string refusal = office::draftRefusal(d);
  if (!refusal.empty()) {
    showAlert(refusal);
    return;
  }
  dataProvider->setParamListWithUserIdProject(QZUtils::getLoginName(), office::projectJson(d).dump());
  progressHUD->show();
  dataProvider->refresh();
}

void NewProjectViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  if (provider != dataProvider.get()) return;
  progressHUD->hide();
  std::weak_ptr<ViewController> weak = weak_from_this();
  showAlert(successText(), [weak] {
    auto self = std::static_pointer_cast<NewProjectViewController>(weak.lock());
    if (!self) return;
    if (self->delegate) self->delegate->newProjectSucceedProjectType(*self, self->projectType);
    if (auto nav = self->navigator()) nav->popViewControllerAnimated(true);
  });
}

void NewProjectViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  if (provider != dataProvider.get()) return;
  progressHUD->hide();
  // The server's refusal, or the list page's text for a lost request; the
  // form keeps everything entered.
  if (provider->dic.is_object() && provider->dic.contains("msg")) {
    const nlohmann::json& msg = provider->dic["msg"];
    showAlert(msg.is_string() ? msg.get<std::string>() : msg.dump());
  }
}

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
  if (detailsProvider) detailsProvider->delegate = nullptr;
}

void EditProjectViewController::buildSections() {
  sections_ = {{Row::Risk, Row::Progress, Row::Counts},
               {Row::Type, Row::Name, Row::Desc, Row::Start, Row::Node, Row::Priority},
               {Row::MembersTitle},
               {Row::Create}};
}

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
  prioritySegment->showWithLevelOfRisk(3);
  std::weak_ptr<ViewController> weak = weak_from_this();
  editBtn = platform::ui::BarButtonItem::withTitle("编辑", platform::ui::BarButtonItemStyle::Plain,
                                                   [weak](platform::ui::BarButtonItem&) {
                                                     auto s = std::static_pointer_cast<EditProjectViewController>(weak.lock());
                                                     if (s) s->editAction();
                                                   });
  navigationItem().rightBarButtonItems = {editBtn};
  // Which project: the list names it in the address ("ID", "TaskName");
  // its details fill the status rows, the dates and the person in charge.
  auto id = params().find("ID");
  auto name = params().find("TaskName");
  if (name != params().end()) projectNameTextField->setText(name->second);
  if (id != params().end() && !id->second.empty()) {
    detailsProvider = DataProvider::initWithDelegate<EditProjectDataProvider>(this);
    detailsProvider->setParamListWithProjectId(id->second);
    detailsProvider->refresh();
  }
}

void EditProjectViewController::editAction() {
  isEdit = !isEdit;
  editBtn->title = isEdit ? "保存" : "编辑";
  projectNameTextField->setEnabled(isEdit);
  projectDescTextField->setEnabled(isEdit);
  if (isEdit) prioritySegment->showWithLevelOfRisk(0);
  if (tableView) tableView->reloadData();
}

void EditProjectViewController::querySuccessed(DataProvider* provider) {
  if (provider != detailsProvider.get()) {
    NewProjectViewController::querySuccessed(provider);
    return;
  }
  QZListViewController::querySuccessed(provider);
  if (!detailsProvider->haveDatas()) return;
  const auto& d = *detailsProvider->allDatas.back();
  const double created = office::rowMillis(d, "createtime");
  const double end = office::rowMillis(d, "endtime");
  const double time = office::timeProgress(created, end, office::rowMillis(d, "systemtime"));
  const double completed = office::rowNumber(d, "completed");
  const double total = office::rowNumber(d, "total");
  const bool high = office::isHighRisk(time, office::taskProgress(completed, total));
  riskLevelLable->text = high ? "高" : "低";
  riskLevelLable->textColor = high ? office::riskRed() : office::progressGreen();
  timeProgressLable->text = office::progressPercentText(time);
  timeProgressView->setProgress(office::progressBarValue(time));
  taskCountsLabel->text = "总任务 " + std::to_string(static_cast<int64_t>(total)) + "   进行中 " +
                          std::to_string(office::underwayCount(office::rowNumber(d, "unfinished"), office::rowNumber(d, "overdue"))) +
                          "   逾期 " + std::to_string(static_cast<int64_t>(office::rowNumber(d, "overdue"))) +
                          "   已完成 " + std::to_string(static_cast<int64_t>(completed));
  const int type = static_cast<int>(office::rowNumber(d, "type"));
  if (type == 1 || type == 3) {
    projectType = type;
    projectTypeLabel->text = type == 1 ? "固定项目" : "新增项目";
  }
  projectDescTextField->setText(office::rowText(d, "bz"));
  if (created > 0) {
    startDayMillis = static_cast<int64_t>(created);
    projectStartTimeLable->text = dayText(startDayMillis);
  }
  if (end > 0) {
    nodeDayMillis = static_cast<int64_t>(end);
    projectTimeLabel->text = dayText(nodeDayMillis);
  }
  if (tableView) tableView->reloadData();
}

void EditProjectViewController::netRequestFailed(DataProvider* provider) {
  if (provider != detailsProvider.get()) {
    NewProjectViewController::netRequestFailed(provider);
    return;
  }
  QZListViewController::netRequestFailed(provider);
}
