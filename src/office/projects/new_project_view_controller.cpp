// The new project form's life: its controls, the fixed-project name, the
// draft it sends, the server's answer and the question on leaving.
#include "office/projects/new_project_view_controller.h"

#include "NetWorks/cache/release_at_exit.h"
#include "Utils/custom_alert_view.h"
#include "Utils/qz_utils.h"
#include "office/projects/project_form_internal.h"
#include "office/projects/project_rows.h"
#include "platform/checked_numbers.h"
#include "platform/clock.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/screen.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"

using platform::ui::Color;
using platform::ui::Rect;

namespace {

// Builds the form's controls once when the page loads, then turns what they hold into one project
// record and sends it through a single provider. Control state stays in the text fields, day
// labels and plain members; draft() gathers it afresh whenever it is needed, so nothing has to be
// kept in step by hand. createProject() is the gate before sending: uploads first, then the
// refusals, then sendProject(). The answer comes back through querySuccessed() or
// netRequestFailed(), and only success tells the delegate and leaves the page. Handlers hold the
// form weakly, so one that fires after it is gone does nothing.
std::shared_ptr<platform::ui::TextField> formField(const std::string& placeholder) {
  auto f = std::make_shared<platform::ui::TextField>(Rect(120, 7, 180, 30));
  f->placeholder = placeholder;
  f->textColor = office::kFormFieldText;
  f->returnKeyType = platform::ui::ReturnKeyType::Done;
  return f;
}

}  // namespace

NewProjectViewController::~NewProjectViewController() {
  delegate = nullptr;
  // Uploads still under way end here: nobody is left to send their project.
  for (const auto& request : networkQueue) request->cancel();
  // The provider may outlive the form and calls its delegate through a plain pointer, so the
  // pointer is cleared here. There is no provider when the page never loaded or releaseProviders()
  // has already run.
  if (dataProvider) dataProvider->delegate = nullptr;
}

void NewProjectViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  // isEditForm() is virtual, and by the time the page loads the whole object is constructed, so
  // the edit form's own answer picks the title here and the button text below.
  QZViewController::setTitle(isEditForm() ? "编辑项目" : "创建项目");
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The form owns the controls and the controls own their handlers; a strong capture would close
  // that circle and the form would never be destroyed. Once it is gone, the lock yields null and
  // each handler's test skips the call.
  auto self = [weak] { return std::static_pointer_cast<NewProjectViewController>(weak.lock()); };
  if (bbiBack) {
    bbiBack->action = [self](platform::ui::BarButtonItem&) {
      if (auto s = self()) s->askToLeave();
    };
  }
  const int64_t today = platform::Clock::current().wallMillis();
  // Both days start as today, in the millisecond members and in the labels alike. Keep the two
  // together, because draft() reads the labels and not these members.
  startDayMillis = nodeDayMillis = today;
  projectTypeLabel = office::formLabel(Rect(120, 12, 150, 20));
  projectTypeLabel->text = "固定项目";
  projectStartTimeLable = office::formLabel(Rect(120, 12, 150, 20));
  projectStartTimeLable->text = office::formDayText(today);
  projectTimeLabel = office::formLabel(Rect(120, 12, 150, 20));
  projectTimeLabel->text = office::formDayText(today);
  projectNameTextField = formField("请输入项目名称");
  projectDescTextField = formField("请输入项目描述");
  projectNameTextField->delegate = this;
  projectDescTextField->delegate = this;
  prioritySegment = std::make_shared<PrioritySegment>();
  // The form sends the priority its switch shows: high until the user
  // picks another.
  prioritySegment->dimAllButtonsExcept(projectPriority - 1);
  // The switch counts from 0 and the project's priority from 1: the initial priority 3 lights
  // button 2, and a tap on button 0 stores 1.
  prioritySegment->handler = [self](int index) {
    if (auto s = self()) s->projectPriority = index + 1;
  };
  createButton = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
  // A margin of 15 on both sides: on a screen 320 wide the button is 290 wide.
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
  // The rows are laid out by a virtual method, so the edit form can have its own. This must come
  // before reloadData(), since the table takes its section count from sections_.
  buildSections();

  dataProvider = DataProvider::initWithDelegate<InsertProjectDataProvider>(this);
  progressHUD = std::make_shared<shell::ProgressOverlay>(*view(), "正在创建...");
  networks::releaseAtExit(weak_from_this(), [self] {
    if (auto s = self()) s->releaseProviders();
  });
  tableView->reloadData();
}

// Without a signed-in account the answer is no; otherwise only permission types 3 and 4 may add
// tasks.
bool NewProjectViewController::takesTasks() const {
  const auto account = REZAAccountManager::sharedInstance().account();
  return account && (account->userPermissionType == 3 || account->userPermissionType == 4);
}

// Does nothing outside a navigator or while the fields take no input. The cast also ends the call
// when the address gives no page or one of another class, so the delegate is set only on a real
// picker, and before it is shown.
void NewProjectViewController::openFixationProjects() {
  auto nav = navigator();
  if (!nav || !editable()) return;
  auto page = nav->viewControllerForURLWithQuery("vivuruza://SelectFixationProjectViewController", nlohmann::json::object());
  auto* picker = dynamic_cast<SelectFixationProjectViewController*>(page.get());
  if (!picker) return;
  picker->delegate = this;  // not owned; the form outlives its modal picker
  presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(page), true);
}

// A chosen project overwrites whatever name was typed; a null one leaves the field as it was.
void NewProjectViewController::selectedFixationProject(const networks::ObjectPtr& project) {
  if (project) projectNameTextField->setText(office::rowText(*project, "taskName"));
}

// Reads the controls at the moment of the call, so two calls can differ if the user edits between
// them. It needs viewDidLoad() to have run, because the fields and labels are created there.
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
  d.endDayMillis = QZUtils::timeFromTimeStringDateFormat(projectTimeLabel->text, office::kFormDayPattern);
  // Like the node day, this depends on the label text keeping to kFormDayPattern; a label written
  // in another format would not read back as the day shown.
  d.startDayMillis = QZUtils::timeFromTimeStringDateFormat(projectStartTimeLable->text, office::kFormDayPattern);
  d.tasks = allTaskArray;
  return d;
}

void NewProjectViewController::showAlert(const std::string& message, std::function<void()> then) {
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("提示", message, "确定", "");
  // The button index is ignored, as the alert offers only one choice. An empty follow-up is
  // allowed and simply closes the alert.
  alert->buttonClick = [then](int) {
    if (then) then();
  };
  alert->show();
}

void NewProjectViewController::createProject() {
  projectNameTextField->resignFirstResponder();
  projectDescTextField->resignFirstResponder();
  // A task's attachment goes up before the project that names it: the
  // project carries the portal's address of each archive, never a path on
  // this device.
  for (const auto& task : allTaskArray) {
    // The first task still waiting for its upload hands the work to upLoadFile() and ends this
    // call, so the checks and the send below are reached only when no task needs one.
    if (office::projectTaskNeedsUpload(task)) {
      upLoadFile();
      return;
    }
  }
  // The first refusal found is the one shown. The loading check leads, so a form that holds
  // nothing yet is not judged on its empty fields, and sendRefusal() is asked only about a draft
  // that passed its own checks.
  std::string refusal = notLoadedText();
  if (refusal.empty()) refusal = office::draftRefusal(draft());
  if (refusal.empty()) refusal = sendRefusal();
  if (!refusal.empty()) {
    showAlert(refusal);
    return;
  }
  sendProject();
}

void NewProjectViewController::sendProject() {
  // The parameters must be set before refresh() starts the request. The draft is taken again here,
  // so what goes out is what the form holds now.
  dataProvider->setParamListWithUserIdProject(QZUtils::getLoginName(), platform::dumpReplacing(office::projectJson(draft())));
  progressHUD->show();
  dataProvider->refresh();
}

void NewProjectViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  // Answers from any other provider get the list page's handling only; without this test they
  // would announce a created project.
  if (provider != dataProvider.get()) return;
  progressHUD->hide();
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The delegate is told and the page left only after the user closes the alert.
  showAlert(successText(), [weak] {
    auto self = std::static_pointer_cast<NewProjectViewController>(weak.lock());
    if (!self) return;
    // The delegate is called before the pop, while the form is still on the navigation stack; the
    // locked pointer keeps the form alive until this handler ends.
    if (self->delegate) self->delegate->newProjectSucceedProjectType(*self, self->projectType);
    if (auto nav = self->navigator()) nav->popViewControllerAnimated(true);
  });
}

void NewProjectViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  if (provider != dataProvider.get()) return;
  // The overlay goes before any message is shown, so the user can correct the entries and send
  // again.
  progressHUD->hide();
  // The server's refusal, or the list page's text for a lost request; the
  // form keeps everything entered.
  if (auto msg = answerMessage(*provider)) showAlert(*msg);
}

std::optional<std::string> NewProjectViewController::answerMessage(const DataProvider& provider) {
  // Reading a missing key from a constant JSON object is undefined, so presence is tested before
  // the lookup below.
  if (!provider.dic.is_object() || !provider.dic.contains("msg")) return std::nullopt;
  const nlohmann::json& msg = provider.dic["msg"];
  // A string is taken as it is, since dumping it would put quotation marks around it; any other
  // value is shown as its JSON text, so the number 5 becomes "5".
  return msg.is_string() ? msg.get<std::string>() : platform::dumpReplacing(msg);
}

void NewProjectViewController::askToLeave() {
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("", "是否放弃创建项目", "继续编辑", "放弃");
  std::weak_ptr<ViewController> weak = weak_from_this();
  alert->buttonClick = [weak](int button) {
    auto self = std::static_pointer_cast<NewProjectViewController>(weak.lock());
    // Button 1 is "放弃" and leaves without sending; button 0, "继续编辑", only closes the question and
    // keeps the entries.
    if (self && button == 1) {
      if (auto nav = self->navigator()) nav->popViewControllerAnimated(true);
    }
  };
  alert->show();
}
