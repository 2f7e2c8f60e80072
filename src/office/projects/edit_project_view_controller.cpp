// The edit project form: its status rows, the mode switch, the project's
// details filled in, and where the portal says a save went.
#include "office/projects/edit_project_view_controller.h"

#include <set>

#include "Utils/qz_utils.h"
#include "office/projects/project_figures.h"
#include "office/projects/project_form_internal.h"
#include "office/projects/project_rows.h"
#include "platform/checked_numbers.h"
#include "platform/console_log.h"
#include "shell/portal_config.h"
#include "shell/sdk_navigation_controller.h"

using platform::ui::Color;
using platform::ui::Rect;

EditProjectViewController::~EditProjectViewController() {
  if (detailsProvider) detailsProvider->delegate = nullptr;
}

void EditProjectViewController::buildSections() {
  sections_ = {{Row::Risk, Row::Progress, Row::Counts},
               {Row::Type, Row::Name, Row::Desc, Row::Start, Row::Node, Row::Priority},
               {Row::MembersTitle},
               {Row::Create}};
}

void EditProjectViewController::fillStatusRow(Row row, platform::ui::TableViewCell& cell) {
  if (row == Row::Risk) {
    cell.textLabel().text = "风险等级";
    cell.contentView().addSubview(riskLevelLable);
  } else if (row == Row::Progress) {
    cell.textLabel().text = "时间进度";
    cell.contentView().addSubview(timeProgressLable);
    cell.contentView().addSubview(timeProgressView);
  } else if (row == Row::Counts) {
    cell.textLabel().text = "";
    cell.contentView().addSubview(taskCountsLabel);
  }
}

void EditProjectViewController::releaseProviders() {
  NewProjectViewController::releaseProviders();
  detailsProvider.reset();
}

void EditProjectViewController::viewDidLoad() {
  riskLevelLable = office::formLabel(Rect(120, 12, 150, 20));
  timeProgressLable = office::formLabel(Rect(135, 5, 50, 15), 11);
  timeProgressLable->textAlignment = platform::ui::TextAlignment::Center;
  timeProgressView = std::make_shared<platform::ui::ProgressView>(Rect(100, 25, 160, 5));
  timeProgressView->progressTintColor = Color::rgb255(48, 131, 16);
  timeProgressView->trackTintColor = office::kFormLine;
  taskCountsLabel = office::formLabel(Rect(15, 20, 290, 20), 14);
  NewProjectViewController::viewDidLoad();
  projectNameTextField->setEnabled(false);
  projectDescTextField->setEnabled(false);
  prioritySegment->showWithLevelOfRisk(3);
  // The level is the project's, known only from its details; until then a
  // save sends none.
  projectPriority = 0;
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
  if (name != params().end()) projectNameTextField->setText(name->second);
  if (id != params().end() && !id->second.empty()) {
    detailsProvider = DataProvider::initWithDelegate<EditProjectDataProvider>(this);
    detailsProvider->setParamListWithProjectId(id->second);
    detailsProvider->refresh();
  }
}

void EditProjectViewController::editAction() {
  if (const std::string notLoaded = notLoadedText(); !notLoaded.empty()) {
    showAlert(notLoaded);
    return;
  }
  modeButton->setSelected(!modeButton->selected());
  isEdit = modeButton->selected();
  projectNameTextField->setEnabled(isEdit);
  projectDescTextField->setEnabled(isEdit);
  if (isEdit) {
    prioritySegment->showWithLevelOfRisk(0);
    // No button claims a level the form does not know and would not send.
    if (projectPriority < 1 || projectPriority > 3) prioritySegment->dimAllButtonsExcept(-1);
  }
  if (tableView) tableView->reloadData();
}

namespace {
// Portals whose insert operation was seen to ignore "ID" (it made a new
// project for a save): edits are not sent to them again in this run, so a
// save makes at most one stray project.
std::set<std::string>& portalsSavingEditsAsNew() {
  static std::set<std::string> portals;
  return portals;
}
}  // namespace

std::string EditProjectViewController::projectId() const {
  const std::string fromQuery = queryText("ID");
  if (!fromQuery.empty()) return fromQuery;
  auto id = params().find("ID");
  return id == params().end() ? std::string() : id->second;
}

std::string EditProjectViewController::notLoadedText() const {
  // A form opened without an id has nothing to load; its save is refused
  // for that reason below.
  if (!detailsProvider || details_ == Details::Read) return {};
  return details_ == Details::Failed ? kDetailsFailedText : kDetailsLoadingText;
}

std::string EditProjectViewController::sendRefusal() const {
  // Without its id a save would be a new project.
  if (projectId().empty()) return "没有要保存的项目";
  if (portalsSavingEditsAsNew().count(REZAConfigManager::baseUrl())) return kSavedAsNewText;
  return {};
}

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
  // Once read, the form holds the person's edits: a later answer is not
  // laid over them.
  if (details_ == Details::Read) return;
  // An answer without the project's "info" holds none of its fields.
  const nlohmann::json* info = QZUtils::member(detailsProvider->dic, "info");
  if (!detailsProvider->haveDatas() || !info || !info->is_object()) {
    detailsNotRead("");
    return;
  }
  fillFromDetails(*detailsProvider->allDatas.back());
  details_ = Details::Read;
}

void EditProjectViewController::detailsNotRead(const std::string& why) {
  if (details_ == Details::Read) return;
  details_ = Details::Failed;
  platform::Console::log("project form: the project's details were not read" + (why.empty() ? "" : ": " + why));
  showAlert(why.empty() ? std::string(kDetailsFailedText) : std::string(kDetailsFailedText) + "（" + why + "）");
}

namespace {
// The project an insert's answer names: its "ID", else the "ID" of its
// "info"; empty when it names none.
std::string answeredProjectId(const nlohmann::json& answer) {
  std::string id = QZUtils::stringFromObject(QZUtils::member(answer, "ID")).value_or("");
  if (id.empty()) {
    if (const nlohmann::json* info = QZUtils::member(answer, "info")) {
      id = QZUtils::stringFromObject(QZUtils::member(*info, "ID")).value_or("");
    }
  }
  return id;
}
}  // namespace

void EditProjectViewController::projectSaved() {
  const std::string answered = answeredProjectId(dataProvider->dic);
  // An answer that names no project cannot tell a new one from this one;
  // the portal accepted the save, so it is taken as made in place rather
  // than refusing every later edit on a guess.
  saveChecked(answered.empty() || answered == projectId());
}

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
  if (type == 1 || type == 3) {
    projectType = type;
    projectTypeLabel->text = type == 1 ? "固定项目" : "新增项目";
  }
  projectFlag = platform::checkedInteger<int32_t>(office::rowNumber(d, "flag"), 0);
  projectShowFlag = platform::checkedInteger<int32_t>(office::rowNumber(d, "showFlag"), 0);
  projectDescTextField->setText(office::rowText(d, "bz"));
  const int level = platform::checkedInteger<int>(office::rowNumber(d, "tasklevel"), 0);
  if (level >= 1 && level <= 3) {
    projectPriority = level;
    prioritySegment->showWithLevelOfRisk(isEdit ? 0 : level);
    prioritySegment->dimAllButtonsExcept(level - 1);
  }
  if (begin > 0) {
    startDayMillis = static_cast<int64_t>(begin);
    projectStartTimeLable->text = office::formDayText(startDayMillis);
  }
  if (end > 0) {
    nodeDayMillis = static_cast<int64_t>(end);
    projectTimeLabel->text = office::formDayText(nodeDayMillis);
  }
  // The person in charge, so that a save keeps them.
  memagerArray = office::membersOfText(office::rowText(d, "personliable"));
  if (bjGridView) bjGridView->reloadData();
  if (tableView) tableView->reloadData();
}

void EditProjectViewController::netRequestFailed(DataProvider* provider) {
  if (provider != detailsProvider.get()) {
    NewProjectViewController::netRequestFailed(provider);
    return;
  }
  QZListViewController::netRequestFailed(provider);
  detailsNotRead(answerMessage(*provider).value_or(""));
}
