/*
 * Shows one task with its header, processing history and a bottom bar whose buttons follow the
 * flags in the task's details. initData starts the load; querySuccessed copies the answer to a
 * cache key of this task, and reloadView reads it back through restore and rebuilds bar and
 * labels. Bar buttons open a panel, a confirmation or the member picker, and the requests sent
 * from here go through startAction, which records the provider in pendingActions so that its later
 * answer can be matched. A successful action loads the details again. The fields context,
 * actionType and stringActionNow carry the unfinished action between these steps.
 */
#include "office/tasks/detail_task_view_controller.h"

#include <algorithm>

#include "NetWorks/cache/release_at_exit.h"
#include "NetWorks/providers/disk_cache.h"
#include "Utils/custom_alert_view.h"
#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

// The history table starts 6 points below the header and ends where the bar begins, so a change to
// either height moves the table too.
constexpr double kHeaderHeight = 124;
constexpr double kBarHeight = 44;
constexpr double kPanelHeight = 230;

Color barTitleColor() { return Color::rgb255(137, 146, 163); }
Color alarmColor() { return Color::rgb255(0xf9, 0x04, 0x1b); }

std::shared_ptr<platform::ui::Label> label(Rect frame, double size, Color color) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->font = platform::ui::Font::systemFont(size);
  l->textColor = color;
  return l;
}

// A missing key or a value with no text form reads as an empty string, so callers need no null
// check but can't tell "absent" from "empty".
std::string textIn(const nlohmann::json& dic, const char* key) {
  return QZUtils::stringFromObject(QZUtils::member(dic, key)).value_or("");
}

// The days left (below zero: overdue). A count that is no number or none a
// task could have ("nan", 9.3e18) reads as 0; within 32 bits its negation
// for the label is safe.
int64_t daysOf(const nlohmann::json& row) {
  // When no number comes out the result is 0, which dateParse shows as due today.
  const auto n = QZUtils::numberFromObject(QZUtils::member(row, "days"));
  return n ? platform::checkedInteger<int32_t>(*n, 0) : 0;
}

// A flag counts when its integer value is exactly 1: true, a number whose
// whole part is 1 (1, 1.5), or a text that starts with the number 1 after
// blanks, a plus sign and leading zeros ("1", "1.0", " +01").
bool flagOn(const nlohmann::json& flags, const char* key) {
  const nlohmann::json* v = QZUtils::member(flags, key);
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number_integer()) return v->get<int64_t>() == 1;
  if (v->is_number_unsigned()) return v->get<uint64_t>() == 1;
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // The half-open range stands for "whole part is 1": 1.0 and 1.9 count, 0.99 and 2.0 don't.
    return d >= 1.0 && d < 2.0;
  }
  if (!v->is_string()) return false;
  const std::string& s = v->get_ref<const std::string&>();
  size_t i = s.find_first_not_of(" \t\n\r\f\v");
  if (i == std::string::npos) return false;
  // One plus sign is skipped and no minus, so "-1" fails at the test for the digit 1 below.
  if (s[i] == '+') ++i;
  while (i < s.size() && s[i] == '0') ++i;
  if (i >= s.size() || s[i] != '1') return false;
  ++i;
  // The digit 1 must end the whole part. "1", "1.0" and "1x" count, while "10" and "12" fail
  // because another digit follows.
  return i == s.size() || s[i] < '0' || s[i] > '9';
}
}  // namespace

DetailTaskViewController::DetailTaskViewController(const std::string& url, const shell::Query& query)
    : QZListViewController(url, query) {}

// Providers and the alert refer back to the page as their delegate, and other owners may keep them
// alive longer than it. The links are cut here so that a late answer doesn't call into a destroyed
// page.
DetailTaskViewController::~DetailTaskViewController() {
  if (detailProvider) detailProvider->delegate = nullptr;
  // The map can hold several unanswered actions, while actionProvider holds just the latest one,
  // so both have to be detached.
  for (auto& entry : pendingActions) entry.second.provider->delegate = nullptr;
  if (actionProvider) actionProvider->delegate = nullptr;
  if (cancelAlert_) cancelAlert_->delegate = nullptr;
  // Drops the delayed overlay update that querySuccessed schedules under this page.
  platform::RunLoop::main().cancelPerformRequests(this);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // The mask and the panels lie beside the page, not inside it.
  for (auto* v : {maskView.get(), viewMoreAction.get(), viewTijiao.get(), viewShenpi.get()}) {
    if (v && v->superview()) v->removeFromSuperview();
  }
}

// Places the open panels against the bottom edge of the page, less a lift while the keyboard is
// up. With the page bottom at 568 and a keyboard 216 high, the note panel of height 170 sits at y
// = 568 - 170 - 216 = 182, and returns to 398 when the keyboard hides.
void DetailTaskViewController::keyboardMoved(bool shown) {
  const double h = pageFrameInHost().maxY();
  const double keyboard = platform::ui::Keyboard::shownFrame().size.height;
  // The note and approval panels ride on the keyboard; the feedback panel
  // goes up a fixed 100 points, whatever the keyboard's height.
  for (auto* panel : {viewMoreAction.get(), viewShenpi.get(), viewTijiao.get()}) {
    // A panel without a superview is closed and keeps its frame.
    if (!panel || !panel->superview()) continue;
    const double lift = !shown ? 0 : panel == viewTijiao.get() ? 100 : keyboard;
    Rect f = panel->frame();
    f.origin.y = h - f.size.height - lift;
    panel->setFrame(f);
  }
}

// The task id is appended to the shared key, so details of different tasks don't overwrite one
// another. querySuccessed writes under this key and restore reads from it.
std::string DetailTaskViewController::detailCacheKey(const std::string& taskId) {
  return std::string(networks::kDetailTaskCacheKey) + "/" + taskId;
}

// Turns the flags into button titles. The order matters: setButtonWithArray fills the bar from the
// front, so with all four titles 反馈 and 审批 stay on the bar and 归档 and 撤销 move to the pop-up. The
// titles are also the keys by which wire picks a handler, so both must change together.
std::vector<std::string> DetailTaskViewController::permissionsOf(const nlohmann::json& buttonData) {
  std::vector<std::string> list;
  if (flagOn(buttonData, "BtnFillOver") || flagOn(buttonData, "BtnSubmit")) list.push_back("反馈");
  if (flagOn(buttonData, "BtnBack") || flagOn(buttonData, "BtnConfirm")) list.push_back("审批");
  if (flagOn(buttonData, "BtnPigeonhole")) list.push_back("归档");
  if (flagOn(buttonData, "BtnCanal")) list.push_back("撤销");
  return list;
}

std::string DetailTaskViewController::taskId() const { return textIn(taskEntity, "uid"); }

// The panel starts with its top at the lower edge of the view, thus out of sight, and isn't added
// to a parent here.
std::shared_ptr<platform::ui::View> DetailTaskViewController::makePanel(double height) {
  const double w = view()->bounds().size.width;
  auto panel = std::make_shared<platform::ui::View>(Rect(0, view()->bounds().size.height, w, height));
  panel->backgroundColor = Color::white();
  return panel;
}

// Builds the views first, then fills the header from the list entry the page was opened with, and
// starts the load last, because the answer writes into the labels, tables and bar made here.
void DetailTaskViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  view()->backgroundColor = Color::rgb255(239, 242, 246);
  context.clear();
  actionType = kNone;
  // The providers go before the portal store they cache in, also at exit.
  networks::releaseAtExit(weak_from_this(), [weak = std::weak_ptr<ViewController>(weak_from_this())] {
    // The exit hook holds the page weakly, so it neither keeps a closed page alive nor touches one
    // that is gone.
    auto page = std::static_pointer_cast<DetailTaskViewController>(weak.lock());
    if (!page) return;
    page->setMyProvider(nullptr);
    page->detailProvider.reset();
    page->actionProvider.reset();
    page->pendingActions.clear();
  });
  if (query() && query()->is_object() && query()->contains("TaskListEntity") &&
      (*query())["TaskListEntity"].is_object()) {
    // Without such an object in the query taskEntity stays as it was, and textIn then gives empty
    // strings for whatever it lacks.
    taskEntity = (*query())["TaskListEntity"];
  }
  files.clear();
  // Both base classes have their own setTitle, so the title is set in each. This one comes from
  // the list entry; reloadTaskInfo replaces it once the details are in.
  QZViewController::setTitle(textIn(taskEntity, "itemname"));
  SDKViewController::setTitle(textIn(taskEntity, "itemname"));
  arrayListData = nlohmann::json::array();

  // Header.
  auto header = std::make_shared<platform::ui::View>(Rect(0, 0, w, kHeaderHeight));
  header->backgroundColor = Color::white();
  view()->addSubview(header);
  imageViewState = std::make_shared<platform::ui::ImageView>(Rect(10, 10, 60, 24));
  header->addSubview(imageViewState);
  viewOverday = std::make_shared<platform::ui::View>(Rect(w - 90, 6, 80, 40));
  labelState = label(Rect(0, 0, 36, 40), 13, Color::rgb255(0x77, 0x80, 0x8f));
  labelRemainDays = label(Rect(36, 0, 44, 40), 22, Color::rgb255(48, 132, 16));
  viewOverday->addSubview(labelState);
  viewOverday->addSubview(labelRemainDays);
  header->addSubview(viewOverday);
  // Takes the same rectangle as viewOverday. For the states it knows, dateParse shows one of the
  // two and hides the other.
  viewState = std::make_shared<platform::ui::View>(Rect(w - 90, 6, 80, 40));
  labelCurrentState = label(Rect(0, 0, 80, 40), 15, Color::rgb255(160, 165, 174));
  viewState->addSubview(labelCurrentState);
  viewState->hidden = true;
  header->addSubview(viewState);
  auto caption = [&](double y, const char* text) {
    header->addSubview(label(Rect(10, y, 70, 22), 13, Color::rgb255(160, 165, 174)));
    // The label just added is the last subview, which is why the text can be set through back();
    // nothing may be added to the header between these two lines.
    static_cast<platform::ui::Label&>(*header->subviews().back()).text = text;
  };
  caption(46, "所属项目:");
  caption(70, "审批人:");
  caption(94, "责任人:");
  labelGuishu = label(Rect(80, 46, w - 90, 22), 13, Color::rgb255(0x54, 0x5c, 0x69));
  labelShenpi = label(Rect(80, 70, w - 90, 22), 13, Color::rgb255(0x54, 0x5c, 0x69));
  labelZeren = label(Rect(80, 94, w - 90, 22), 13, Color::rgb255(0x54, 0x5c, 0x69));
  header->addSubview(labelGuishu);
  header->addSubview(labelShenpi);
  header->addSubview(labelZeren);

  // For a view 568 high the table runs from 130 to 524, where the bar starts: 568 - 124 - 6 - 44 =
  // 394. The clamp keeps the height from going negative in a very low view.
  tableview = std::make_shared<TaskProcessTableView>(
      Rect(0, kHeaderHeight + 6, w, std::max(0.0, h - kHeaderHeight - 6 - kBarHeight)));
  // The page owns the table and the table owns this callback, so a strong pointer to the page in
  // it would keep both alive for good.
  std::weak_ptr<ViewController> weak = weak_from_this();
  tableview->onFile = [weak](const TaskProcessFile& f) {
    if (auto self = std::static_pointer_cast<DetailTaskViewController>(weak.lock())) self->openAttachment(f);
  };
  view()->addSubview(tableview);
  addRefreshLoadMoreView(1);

  viewBack = std::make_shared<platform::ui::View>(Rect(0, h - kBarHeight, w, kBarHeight));
  viewBack->hidden = true;
  viewtab = std::make_shared<platform::ui::View>(Rect(0, 0, w, kBarHeight));
  viewtab->backgroundColor = Color::rgb255(246, 246, 246);
  viewBack->addSubview(viewtab);
  view()->addSubview(viewBack);
  viewMore = std::make_shared<platform::ui::View>(Rect(204, h - kBarHeight - 85, 110, 90));
  viewMore->alpha = 0;
  viewMore->hidden = true;
  view()->addSubview(viewMore);

  // Approval panel: the newest submission, the opinion and the two buttons.
  // The submission is one history row, scrolled when it is taller than its room.
  viewShenpi = makePanel(kPanelHeight + 26);
  // The panel's 256 points hold this table (0 to 98), the opinion (98 to 198) and the buttons (210
  // to 242). Changing one height means shifting what lies below it.
  tableviewTongguo = std::make_shared<TaskProcessTableView>(Rect(0, 0, w, 98));
  // Its record's attachments open as the history's do.
  tableviewTongguo->onFile = tableview->onFile;
  viewShenpi->addSubview(tableviewTongguo);
  textView = std::make_shared<platform::ui::TextView>(Rect(10, 98, w - 20, 100));
  textView->delegate = this;
  textView->accessibilityLabel = "审批意见";
  textView->borderColor = Color::rgb255(206, 214, 213);
  textView->borderWidth = 1;
  textView->cornerRadius = 4;
  viewShenpi->addSubview(textView);
  buttonFanhui = makeBarButton(Rect(27, 210, 122, 32), "退回");
  buttonTongguo = makeBarButton(Rect(173, 210, 122, 32), "通过");
  buttonFanhui->addTarget([this](platform::ui::Control&) { actionTuihui(); }, platform::ui::kTouchUpInside, this);
  buttonTongguo->addTarget([this](platform::ui::Control&) { actionTongguo(); }, platform::ui::kTouchUpInside, this);
  viewShenpi->addSubview(buttonFanhui);
  viewShenpi->addSubview(buttonTongguo);

  // Note panel: a note and the button of the pending action.
  viewMoreAction = makePanel(170);
  moreTextView = std::make_shared<platform::ui::TextView>(Rect(10, 10, w - 20, 100));
  moreTextView->delegate = this;
  moreTextView->accessibilityLabel = "说明";
  moreTextView->borderColor = Color::rgb255(206, 214, 213);
  moreTextView->borderWidth = 1;
  moreTextView->cornerRadius = 4;
  viewMoreAction->addSubview(moreTextView);
  buttonMoreAction = makeBarButton(Rect(10, 124, w - 20, 32), "");
  buttonMoreAction->addTarget([this](platform::ui::Control&) { actionMoreAction(); }, platform::ui::kTouchUpInside,
                              this);
  viewMoreAction->addSubview(buttonMoreAction);

  buildFeedbackPanel(w);
  for (auto* panel : {viewShenpi.get(), viewTijiao.get(), viewMoreAction.get()}) addEndEditingTap(*panel);
  // Both observers are registered under this page, so the single removeObserver call in the
  // destructor takes them off again.
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::ui::kKeyboardWillShowNotification,
                     [this](const platform::Notification&) { keyboardMoved(true); });
  center.addObserver(this, platform::ui::kKeyboardWillHideNotification,
                     [this](const platform::Notification&) { keyboardMoved(false); });
  // The four buttons are used without a null check, so they must exist by this point.
  for (auto* b : {buttonFanhui.get(), buttonTongguo.get(), buttonTijiao.get(), buttonMoreAction.get()}) {
    b->cornerRadius = 4;
  }
  // Needs the header views, which it writes to without checking them.
  dateParse();
  // "详情": the whole task in the read-only task form.
  std::weak_ptr<ViewController> weakPage = weak_from_this();
  navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withTitle(
      "详情", platform::ui::BarButtonItemStyle::Plain, [weakPage](platform::ui::BarButtonItem&) {
        if (auto s = std::static_pointer_cast<DetailTaskViewController>(weakPage.lock())) s->pushToDetailPage();
      }));
  initData();
}

void DetailTaskViewController::initData() {
  stringActionNow.clear();
  // The provider is made once and reused when initData runs again; the parameters below must be
  // set before refresh sends them.
  if (!detailProvider) detailProvider = DataProvider::initWithDelegate<DetailTaskDataProvider>(this);
  setMyProvider(detailProvider);
  detailProvider->setParamListWithTaskIdUserName(taskId(), textIn(taskEntity, "userid"));
  detailProvider->refresh();
  showLoadMessageText("正在获取");
  isMoreButtonAppear = false;
  arrayQuanXian.clear();
}

// Repeats the load with the parameters that initData set.
void DetailTaskViewController::customStartRefresh() {
  if (detailProvider) detailProvider->refresh();
}

// Chooses the header's right-hand display from the list entry, not from the loaded details. An
// open task shows its days: -3 gives 逾期 and "3", 0 gives 到期 and "今", 5 gives 还剩 and "5". A
// finished or closed task hides picture and days and shows its state as text. Any other state
// leaves the choice between the two views as it was.
void DetailTaskViewController::dateParse() {
  const std::string state = textIn(taskEntity, "state");
  const int64_t days = daysOf(taskEntity);
  imageViewState->hidden = false;
  if (state == "待填报" || state == "待审批") {
    const char* picture = state == "待填报" ? "task_daitianbao_lab.png" : "task_daishenpi_lab.png";
    imageViewState->image = platform::ui::Image::pictureNamed(picture);
    imageViewState->accessibilityLabel = picture;
    viewOverday->hidden = false;
    viewState->hidden = true;
    if (days < 0) {
      labelState->text = "逾期";
      labelRemainDays->textColor = alarmColor();
    } else if (days > 0) {
      labelState->text = "还剩";
    } else {
      labelState->text = "到期";
      labelRemainDays->textColor = alarmColor();
    }
  } else if (state == "已完成" || state == "归档") {
    imageViewState->hidden = true;
    viewOverday->hidden = true;
    viewState->hidden = false;
    labelCurrentState->text = state;
  } else if (state == "已关闭" || state == "已撤销") {
    imageViewState->hidden = true;
    viewOverday->hidden = true;
    viewState->hidden = false;
    labelCurrentState->text = "已关闭";
  }
  labelRemainDays->text = days == 0 ? "今" : std::to_string(days < 0 ? -days : days);
}

// Rebuilds the page's data from this task's cache entry. A missing entry or one of the wrong kind
// becomes an empty object or array, so the views can be filled without further checks.
void DetailTaskViewController::restore() {
  // Details are kept per task: the shared entry holds whichever task was
  // loaded last, so it is read only right after this page's own answer.
  const auto kept = networks::DiskCache::sharedCache().objectForKey(detailCacheKey(taskId()));
  const nlohmann::json* value = kept ? &*kept : nullptr;
  dicTaskData = QZUtils::dictionaryFromObject(value).value_or(nlohmann::json::object());
  arrayListData = QZUtils::arrayFromObject(QZUtils::member(dicTaskData, "Processinginformation"))
                      .value_or(nlohmann::json::array());
  newoverDataDic = QZUtils::dictionaryFromObject(QZUtils::member(dicTaskData, "newover")).value_or(nlohmann::json::object());
  const nlohmann::json info =
      QZUtils::arrayFromObject(QZUtils::member(dicTaskData, "info")).value_or(nlohmann::json::array());
  for (const auto& entry : info) {
    const std::string name = textIn(entry, "Targetname");
    const std::string value = textIn(entry, "Targetvalue");
    // A name that isn't in the list leaves its field at the earlier value. reloadTaskInfo shows
    // two of these fields and pushToDetailPage sends all five on.
    if (name == "事项名称") shixiangmingcheng = value;
    else if (name == "事项级别") shixiangjibie = value;
    else if (name == "所属项目") suoshuxiangmu = value;
    else if (name == "任务起止时间") renwuqizhishijian = value;
    else if (name == "任务说明") renwushuoming = value;
  }
  const nlohmann::json flags =
      QZUtils::dictionaryFromObject(QZUtils::member(dicTaskData, "ButtonData")).value_or(nlohmann::json::object());
  // The switch goes back to off with each load, so a choice made for an earlier state of the task
  // isn't carried over. Its row is visible just when BtnSubmit is on.
  finishSwitch->setOn(false);
  switchRow->hidden = !flagOn(flags, "BtnSubmit");
  arrayQuanXian = permissionsOf(flags);
}

void DetailTaskViewController::reloadView() {
  // Has to come first: the empty check, the bar and the labels below all read what it sets.
  restore();
  if (arrayListData.empty()) {
    emptyViewType = kEmptySucceeded;
    auto empty = emptyView();
    empty->lblDescription->text = emptyTitle();
    empty->hidden = false;
    // The view may still be attached from an earlier load, so it is added just when it has no
    // parent.
    if (!empty->superview()) view()->addSubview(empty);
    platform::ui::Rect f = empty->frame();
    f.origin.y = tableview->frame().origin.y;
    empty->setFrame(f);
    // The empty view covers the area from the table's top, so the bar is raised above it and its
    // buttons stay usable without any history.
    view()->bringSubviewToFront(viewBack.get());
  } else {
    removeEmptyView();
  }
  initTab();
  reloadTaskInfo();
}

// Remembers the frames of the page and the feedback panel, and viewDidAppear puts them back, so a
// change of frame made between the two calls doesn't last.
void DetailTaskViewController::viewWillAppear(bool animated) {
  QZListViewController::viewWillAppear(animated);
  appearingViewFrame_ = view()->frame();
  if (viewTijiao) appearingFeedbackFrame_ = viewTijiao->frame();
}

void DetailTaskViewController::viewDidAppear(bool animated) {
  QZListViewController::viewDidAppear(animated);
  if (appearingViewFrame_) view()->setFrame(*appearingViewFrame_);
  if (viewTijiao && appearingFeedbackFrame_) viewTijiao->setFrame(*appearingFeedbackFrame_);
}

void DetailTaskViewController::reloadTaskInfo() {
  labelGuishu->text = suoshuxiangmu;
  QZViewController::setTitle(shixiangmingcheng);
  SDKViewController::setTitle(shixiangmingcheng);
  labelShenpi->text = textIn(dicTaskData, "approver");
  std::string filler = textIn(dicTaskData, "filler");
  // Takes off one trailing comma, so "a,b," is shown as "a,b".
  if (!filler.empty() && filler.back() == ',') filler.pop_back();
  labelZeren->text = filler;
}

// Makes the buttons of the bar, the pop-up and the panels alike. The title also decides the
// colour: 撤销 is red, the rest take the bar's grey.
std::shared_ptr<platform::ui::Button> DetailTaskViewController::makeBarButton(Rect frame, const std::string& title) {
  auto b = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, frame);
  // The button artwork where the bundle has it; a plain bordered button
  // otherwise (a stand-in picture would make it look disabled).
  if (auto normal = platform::ui::Image::bundleImageNamed("task_click_btn_n.png")) b->setBackgroundImage(normal);
  if (auto pressed = platform::ui::Image::bundleImageNamed("task_click_btn_p.png")) {
    b->setBackgroundImage(pressed, platform::ui::kStateHighlighted);
  }
  b->setTitle(title);
  b->setTitleColor(title == "撤销" ? Color::rgb255(230, 30, 30) : barTitleColor());
  b->backgroundColor = Color::white();
  b->borderColor = Color::rgb255(206, 214, 213);
  b->borderWidth = 0.5;
  b->accessibilityLabel = title;
  return b;
}

// Connects a button by its title; a title not listed here gets no action. The handler holds the
// page weakly and locks it for the duration of the call, so a tap can't run on a page that is
// gone.
void DetailTaskViewController::wire(platform::ui::Button& button, const std::string& title) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto call = [weak](void (DetailTaskViewController::*fn)()) {
    return [weak, fn](platform::ui::Control&) {
      if (auto self = std::static_pointer_cast<DetailTaskViewController>(weak.lock())) ((*self).*fn)();
    };
  };
  if (title == "反馈") button.addTarget(call(&DetailTaskViewController::clickButtonFankui), platform::ui::kTouchUpInside, this);
  else if (title == "审批") button.addTarget(call(&DetailTaskViewController::clickButtonShenPi), platform::ui::kTouchUpInside, this);
  else if (title == "归档") button.addTarget(call(&DetailTaskViewController::clickButtonGuiDang), platform::ui::kTouchUpInside, this);
  else if (title == "撤销") button.addTarget(call(&DetailTaskViewController::clickButtonCheXiao), platform::ui::kTouchUpInside, this);
  else if (title == "转办") button.addTarget(call(&DetailTaskViewController::clickButtonZhuanBan), platform::ui::kTouchUpInside, this);
  else if (title == "转发") button.addTarget(call(&DetailTaskViewController::clickButtonZhuanFa), platform::ui::kTouchUpInside, this);
}

void DetailTaskViewController::initTab() {
  const double h = view()->bounds().size.height;
  viewBack->setFrame(Rect(0, h - kBarHeight, view()->bounds().size.width, kBarHeight));
  viewBack->hidden = false;
  view()->bringSubviewToFront(viewBack.get());
  // Walks over a copy of the list, because removeFromSuperview changes the original while the loop
  // runs.
  for (const auto& v : std::vector<std::shared_ptr<platform::ui::View>>(viewtab->subviews())) v->removeFromSuperview();
  setButtonWithArray(arrayQuanXian);
}

// Rebuilds bar and pop-up from the titles. Up to three titles get a slot each; with more, the
// third slot becomes 更多 and the titles from the third on go to the pop-up. Four titles give 反馈, 审批
// and 更多 on the bar, with 归档 and 撤销 above it. With no titles the bar is hidden.
void DetailTaskViewController::setButtonWithArray(const std::vector<std::string>& titles) {
  barButtons_.clear();
  for (const auto& v : std::vector<std::shared_ptr<platform::ui::View>>(viewMore->subviews())) v->removeFromSuperview();
  viewMore->hidden = true;
  viewMore->alpha = 0;
  isMoreButtonAppear = false;
  const size_t n = titles.size();
  viewBack->hidden = n == 0;
  static const std::vector<std::vector<Rect>> kSlots = {
      {}, {Rect(10, 8, 300, 28)}, {Rect(27, 8, 122, 28), Rect(173, 8, 122, 28)},
      {Rect(18, 8, 92, 28), Rect(115, 8, 92, 28), Rect(212, 8, 92, 28)}};
  // The row index is the number of buttons on the bar, capped at 3, so slots.size() never exceeds
  // the number of titles and titles[i] stays in range.
  const std::vector<Rect>& slots = kSlots[std::min<size_t>(n, 3)];
  for (size_t i = 0; i < slots.size(); ++i) {
    const bool more = n > 3 && i == 2;
    auto b = makeBarButton(slots[i], more ? "更多" : titles[i]);
    if (more) {
      b->addTarget([this](platform::ui::Control&) { clickButtonMore(); }, platform::ui::kTouchUpInside, this);
    } else {
      wire(*b, titles[i]);
    }
    viewtab->addSubview(b);
    barButtons_.push_back(b);
  }
  if (n > 3) {
    const double barY = viewBack->frame().origin.y;
    const double count = static_cast<double>(n);
    // The pop-up grows upwards by 35 points per title while its lower edge stays 5 points below
    // the top of the bar. For four titles and a bar at 524 it starts at 524 - 70 - 15 = 439, is 90
    // high and ends at 529.
    viewMore->setFrame(Rect(204, barY - (count * 35 - 70) - 15, 110, count * 35 - 50));
    auto bg = std::make_shared<platform::ui::ImageView>(viewMore->bounds());
    bg->image = platform::ui::Image::pictureNamed("oa_pop_bootom.png");
    viewMore->addSubview(bg);
    viewMore->backgroundColor = Color::clear();
    // Starts at the third title, as the first two are on the bar. Comparing k + 2 with n avoids an
    // unsigned subtraction.
    for (size_t k = 0; k + 2 < n; ++k) {
      auto b = makeBarButton(Rect(7, 6 + 35.0 * static_cast<double>(k), 95, 35), titles[k + 2]);
      wire(*b, titles[k + 2]);
      viewMore->addSubview(b);
      barButtons_.push_back(b);
    }
    view()->bringSubviewToFront(viewMore.get());
  }
}

// Finds a button by its normal title, on the bar or in the pop-up. The list is renewed by
// setButtonWithArray, so the pointer shouldn't be kept across a reload.
platform::ui::Button* DetailTaskViewController::barButton(const std::string& title) const {
  for (const auto& b : barButtons_) {
    if (b->titleForState(platform::ui::kStateNormal) == title) return b.get();
  }
  return nullptr;
}

// Having a superview is what counts as open; no separate flag is kept. The result is empty when
// none of the three panels is attached.
std::string DetailTaskViewController::openPanel() const {
  if (viewShenpi && viewShenpi->superview()) return "approve";
  if (viewTijiao && viewTijiao->superview()) return "feedback";
  if (viewMoreAction && viewMoreAction->superview()) return "note";
  return "";
}

// Opens the note panel for the action named in stringActionNow, which the caller must set
// beforehand, since it becomes the button's title and decides what actionMoreAction does.
void DetailTaskViewController::actionMoreAppear() {
  isMoreButtonAppear = true;
  clickButtonMore();
  buttonMoreAction->setTitle(stringActionNow);
  buttonMoreAction->accessibilityLabel = stringActionNow;
  moreTextView->setText(context);
  // Archiving may go ahead without a note, while the other actions wait until textViewDidChange
  // sees some text.
  buttonMoreAction->setEnabled(!context.empty() || stringActionNow == "归档");
  openPanelView(*viewMoreAction);
}

// Closes whichever panel is open and drops the draft and its attachments. During a transfer the
// text in context is kept, because the member picker has yet to answer.
void DetailTaskViewController::hideInputView() {
  if (actionType != kTransfer) context.clear();
  if (maskView) maskView->removeFromSuperview();
  if (auto* w = platform::ui::Application::shared().keyWindow()) w->endEditing();
  closePanelView(viewMoreAction);
  closePanelView(viewTijiao);
  closePanelView(viewShenpi);
  // Ending the edit above can run textViewDidEndEditing, which writes the field's text back into
  // context, so it is cleared a second time.
  if (actionType != kTransfer) context.clear();
  files.clear();
  refreshAttachmentList();
}

void DetailTaskViewController::clickButtonShenPi() {
  tableviewTongguo->separatorColor = Color::clear();
  // The table expects an array of records, so the newest submission is wrapped as its one row.
  tableviewTongguo->setData(nlohmann::json::array({newoverDataDic}));
  tableviewTongguo->reloadData();
  textView->setText("");
  openPanelView(*viewShenpi);
}

// Asks first and opens the note panel after index 1; index 0 is the cancel button. The request
// itself goes out later, from the note panel's button.
void DetailTaskViewController::clickButtonGuiDang() {
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("", "确认将该任务归档?", "取消", "归档");
  std::weak_ptr<ViewController> weak = weak_from_this();
  alert->buttonClick = [weak](int index) {
    auto self = std::static_pointer_cast<DetailTaskViewController>(weak.lock());
    if (!self || index != 1) return;
    self->stringActionNow = "归档";
    self->actionMoreAppear();
  };
  alert->show();
}

// Opens the note panel straight away; here the confirmation follows the note, in actionMoreAction.
void DetailTaskViewController::clickButtonCheXiao() {
  stringActionNow = "撤销";
  actionMoreAppear();
}

void DetailTaskViewController::clickButtonZhuanBan() {
  stringActionNow = "转办";
  actionMoreAppear();
}

void DetailTaskViewController::clickButtonZhuanFa() {
  isMoreButtonAppear = true;
  clickButtonMore();
  // Must be set before the picker opens, because selectMenbersGridViewType chooses the request by
  // it. There is no note step on this path.
  actionType = kForward;
  presentMemberPicker(1);
}

void DetailTaskViewController::actionTongguo() {
  approveTask(true);
  hideInputView();
}

// Sending a task back needs a confirmation, unlike approval. The panel stays open until index 1 is
// tapped, so cancelling keeps the typed opinion.
void DetailTaskViewController::actionTuihui() {
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("", "退回该任务?", "取消", "退回");
  std::weak_ptr<ViewController> weak = weak_from_this();
  alert->buttonClick = [weak](int index) {
    auto self = std::static_pointer_cast<DetailTaskViewController>(weak.lock());
    if (!self || index != 1) return;
    self->approveTask(false);
    self->hideInputView();
  };
  alert->show();
}

// Carries out the action the note panel was opened for. Transfer and cancelling go on after the
// panel has closed, so their requests read the note from moreTextView, whose text stays until
// actionMoreAppear sets it again.
void DetailTaskViewController::actionMoreAction() {
  context = moreTextView->text();
  if (stringActionNow == "转办") {
    isMoreButtonAppear = true;
    clickButtonMore();
    // Set before hideInputView runs at the end, which keeps context for this kind alone.
    actionType = kTransfer;
    presentMemberPicker(2);
  } else if (stringActionNow == "撤销") {
    // The alert is kept in a member so that the callback can recognise it and the destructor can
    // detach it.
    cancelAlert_ = platform::ui::AlertView::make("温馨提示", "确认撤销该任务", this, "取消", {"撤销"});
    cancelAlert_->show();
  } else if (stringActionNow == "归档") {
    taskPigeonhole();
  }
  hideInputView();
}

void DetailTaskViewController::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) {
  if (&alert == cancelAlert_.get() && index == 1) chanelTask();
}

// Takes an answered action out of the map. The iterator is invalid afterwards, so a caller that
// needs the kind must copy it first.
void DetailTaskViewController::releaseAnswered(std::map<const DataProvider*, PendingAction>::iterator pending) {
  // The provider is still in the call that answers: it goes once that is over.
  platform::RunLoop::main().post([keep = std::move(pending->second.provider)] {});
  pendingActions.erase(pending);
}

// Common start of the requests made below. Entries are keyed by the provider's address, so a
// second action started before the first has answered doesn't lose the first one's kind.
void DetailTaskViewController::startAction(std::shared_ptr<DataProvider> provider, uint32_t kind) {
  // The entry is made before refresh, so that even an immediate answer finds it. It also copies
  // the pointer before the next line moves it away.
  pendingActions[provider.get()] = {provider, kind};
  actionProvider = std::move(provider);
  actionType = kind;
  showLoadMessageText("");
  actionProvider->refresh();
}

// One request serves both decisions, told apart by "OK" and "NO". The opinion is read from the
// field itself, not from context, which another text view may have written last.
void DetailTaskViewController::approveTask(bool approve) {
  context = textView->text();
  auto p = DataProvider::initWithDelegate<TaskApproveProvider>(this);
  p->setParamListWithUserIDTaskIDOpinionRemindCodeOperateTypeWhereresult(
      QZUtils::getLoginNameWithPlaceholderString(""), taskId(), context, "true,true", approve ? "OK" : "NO", "");
  startAction(p, kApprove);
  context.clear();
}

void DetailTaskViewController::chanelTask() {
  auto p = DataProvider::initWithDelegate<ChanelTaskProvider>(this);
  // The note comes from the text view because hideInputView has already cleared context by the
  // time the confirmation is answered.
  p->setParamListWithUserIDBussinessidClosecontextWhereresult(QZUtils::getLoginNameWithPlaceholderString(""), taskId(),
                                                              moreTextView->text(), "");
  startAction(p, kCancel);
}

void DetailTaskViewController::taskPigeonhole() {
  auto p = DataProvider::initWithDelegate<TaskPigeonholeProvider>(this);
  const std::string me = QZUtils::getLoginNameWithPlaceholderString("");
  p->setParamListWithUserIDBussinessidUsernameWhereresult(me, taskId(), me, "");
  startAction(p, kArchive);
}

// Despite its name this is the 转办 request: it runs under kTransfer, and its failure is reported as
// 转办失败. It carries the note along with the users.
void DetailTaskViewController::taskforwardToUser(const std::string& users) {
  auto p = DataProvider::initWithDelegate<TaskForwardProvider>(this);
  p->setParamListWithUserIDConvalueDealerTaskeidWhereresult(QZUtils::getLoginNameWithPlaceholderString(""),
                                                            moreTextView->text(), users, taskId(), "");
  startAction(p, kTransfer);
}

// The counterpart for 转发, run under kForward. It sends the users and the task id, without a note.
void DetailTaskViewController::taskCopyToList(const std::string& users) {
  auto p = DataProvider::initWithDelegate<TaskCopyProvider>(this);
  p->setParamListWithUserIDCopylistTaskidWhereresult(QZUtils::getLoginNameWithPlaceholderString(""), users, taskId(), "");
  startAction(p, kForward);
}

void DetailTaskViewController::presentMemberPicker(int selectType) {
  auto nav = navigator();
  if (!nav) return;
  auto picker = nav->viewControllerForURLWithQuery(
      "vivuruza://SelectMemberViewController?SelectType=" + std::to_string(selectType), nlohmann::json::object());
  // The cast gives null both when no controller was found and when the one found can't report a
  // selection, so the two cases share the branch below.
  if (auto* target = dynamic_cast<SelectMemberTarget*>(picker.get())) {
    target->setSelectMemberDelegate(std::static_pointer_cast<DetailTaskViewController>(shared_from_this()));
    auto host = SDKNavigationController::initWithRootViewController<QZNavigationController>(picker);
    presentViewController(host, true);
  } else {
    // No picker answers: the action cannot go on, so it is not left pending.
    actionType = kNone;
    shell::Hud::showWarningWithText("无法选择成员");
  }
}

// Joins the chosen user names with commas, such as "a,b", and sends them with the request that
// actionType names. The second argument isn't used; the kind set before the picker opened decides.
void DetailTaskViewController::selectMenbersGridViewType(const std::vector<nlohmann::json>& members, int) {
  if (members.empty()) {
    platform::ui::AlertView::make("温馨提示", "请选择成员", nullptr, "取消", {"撤销"})->show();
    // Nothing is sent, so nothing is awaited.
    actionType = kNone;
    return;
  }
  std::string users;
  for (const auto& m : members) {
    if (!users.empty()) users += ",";
    users += textIn(m, "username");
  }
  if (actionType == kTransfer) {
    taskforwardToUser(users);
  } else if (actionType == kForward) {
    taskCopyToList(users);
  }
}

void DetailTaskViewController::selectMemberCancelled() {
  // The next answer the page gets is not this action's.
  if (actionType == kTransfer || actionType == kForward) actionType = kNone;
  context.clear();
}

// One context field serves the different text views, so it holds the text of whichever was edited
// last.
void DetailTaskViewController::textViewDidEndEditing(platform::ui::TextView& tv) { context = tv.text(); }

// Keeps the open panel's button in step with the text: feedback needs some, and so does the note
// panel unless it is archiving. The approval buttons aren't touched, so an opinion is optional
// there.
void DetailTaskViewController::textViewDidChange(platform::ui::TextView& tv) {
  context = tv.text();
  if (viewTijiao->superview()) {
    buttonTijiao->setEnabled(!context.empty());
  } else if (viewMoreAction->superview()) {
    buttonMoreAction->setEnabled(!context.empty() || stringActionNow == "归档");
  }
}

void DetailTaskViewController::showMessage(const std::string& text) {
  removeOverlays();
  shell::Hud::showWarningWithText(text);
}

// Replaces the overlay on show, so at most one is attached. Calling it again is also how the text
// is changed.
void DetailTaskViewController::showLoadMessageText(const std::string& text) {
  if (overlay_) overlay_->removeFromSuperview();
  overlay_ = std::make_shared<shell::ProgressOverlay>(*view(), text);
  view()->addSubview(overlay_);
  overlay_->show();
}

// Resetting the pointer matters beyond clean-up: the delayed step in querySuccessed takes a set
// overlay_ to mean that a load is still going on.
void DetailTaskViewController::removeOverlays() {
  if (overlay_) {
    overlay_->hide();
    overlay_->removeFromSuperview();
    overlay_.reset();
  }
}

// Handles two kinds of answer. The details are stored and shown; an action's answer is looked up
// in pendingActions and leads to a fresh load of the details, since the state and the allowed
// buttons may have changed. An answer from any other provider ends here after the base class has
// seen it.
void DetailTaskViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  context.clear();
  if (provider == detailProvider.get()) {
    // The shared entry holds this answer now: keep it under this task's key.
    if (auto answer = networks::DiskCache::sharedCache().objectForKey(networks::kDetailTaskCacheKey)) {
      // Must happen before reloadView, because restore reads this key and not the shared one.
      networks::DiskCache::sharedCache().setObjectForKey(*answer, detailCacheKey(taskId()));
    }
    reloadView();
    tableview->setData(arrayListData);
    tableview->reloadData();
    removeOverlays();
    tableviewTongguo->setData(nlohmann::json::array({newoverDataDic}));
    tableviewTongguo->reloadData();
    return;
  }
  const auto pending = pendingActions.find(provider);
  if (pending == pendingActions.end()) return;
  releaseAnswered(pending);
  removeOverlays();
  detailProvider->refresh();
  showLoadMessageText("操作完成");
  std::weak_ptr<ViewController> weak = weak_from_this();
  // After one second 操作完成 gives way to 刷新中..., provided an overlay is still up. If the details
  // arrived sooner, removeOverlays has reset it and nothing is shown.
  platform::RunLoop::main().performAfterDelay(std::chrono::seconds(1), this, [weak] {
    auto self = std::static_pointer_cast<DetailTaskViewController>(weak.lock());
    if (self && self->overlay_) self->showLoadMessageText("刷新中...");
  });
  // An earlier action's answer must not clear the kind of a later one, so this is done just for
  // the latest provider.
  if (provider == actionProvider.get()) actionType = kNone;
}

void DetailTaskViewController::netRequestFailed(DataProvider* provider) {
  context.clear();
  QZListViewController::netRequestFailed(provider);
  if (refreshLoadMoreView && refreshLoadMoreView->isRefreshing()) refreshLoadMoreView->endRefreshWithRemindsWordsRemindImage(std::string("已经加载最新数据！"), nullptr);
  removeOverlays();
  if (provider == detailProvider.get()) {
    // A failed load of a task never seen here leaves the page empty: the
    // shared entry may hold another task's details.
    if (arrayListData.empty()) reloadEmptyView();
    return;
  }
  const auto pending = pendingActions.find(provider);
  if (pending == pendingActions.end()) return;
  // Copied now, since releaseAnswered erases the entry that holds it.
  const uint32_t kind = pending->second.kind;
  releaseAnswered(pending);
  // Stays in use for kinds without their own text, such as approval.
  const char* message = "操作失败";
  switch (kind) {
    case kCancel: message = "撤销失败"; break;
    case kForward: message = "转发失败"; break;
    case kTransfer: message = "转办失败"; break;
    case kArchive: message = "归档失败"; break;
    default: break;
  }
  showMessage(message);
  if (provider == actionProvider.get()) actionType = kNone;
}

// Opens the task form with the fields that restore collected and passes the whole details object
// along as the query. Until the first answer has come, those fields hold nothing from the details.
void DetailTaskViewController::pushToDetailPage() {
  auto nav = navigator();
  if (!nav) return;
  // The values are free text, so they are percent-encoded; an "&" or "=" in a task name would
  // otherwise split the query.
  const std::string url = "vivuruza://NewTaskViewController?Mingcheng=" +
                          utils::percentEncodeUnreserved(shixiangmingcheng) +
                          "&jibie=" + utils::percentEncodeUnreserved(shixiangjibie) +
                          "&suoshu=" + utils::percentEncodeUnreserved(suoshuxiangmu) +
                          "&qizhishijian=" + utils::percentEncodeUnreserved(renwuqizhishijian) +
                          "&renwushuoming=" + utils::percentEncodeUnreserved(renwushuoming) + "&TaskShowType=3";
  nav->openURLWithQuery(url, dicTaskData);
}
