/*
 * Runs the office home page: a strip of module buttons above a table with approvals in section 0
 * and notices in section 1. Four data providers feed it, and their replies come back through
 * querySuccessed and netRequestFailed, which tell them apart by pointer. Opening a list or a row
 * sets a flag or remembers the tapped code, and the next viewWillAppear uses that to decide
 * between a refresh and a plain query. Section headers take their names from the module list and
 * their counts from OfficeDataManager, so they are redrawn when either changes.
 */
#include "shell/home_office_view_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "NetWorks/cache/release_at_exit.h"
#include "platform/checked_numbers.h"
#include "platform/clock.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "shell/hud.h"
#include "shell/login_manager.h"
#include "shell/office_data_manager.h"
#include "shell/office_oa_aprove_list_cell.h"
#include "shell/office_tab_view_controller.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_texts.h"

namespace {

// A row's read state as its cell shows it (0 unread).
int32_t readState(const networks::ManagedObject& row) {
  const nlohmann::json read = row.valueForKey("isread");
  return read.is_number() ? platform::jsonInteger<int32_t>(read, 0) : 0;
}
using platform::ui::Rect;
// These limit the rows shown, not the rows held: the providers may have more, and the cells are
// styled by the full number.
constexpr int kMaxApprovals = 3;
constexpr int kMaxNotices = 5;
constexpr const char* kNoticeModel = "公告";

std::string userId() {
  const auto& account = *REZAAccountManager::sharedInstance().account();
  return account.userid.value_or("");
}

double now() { return static_cast<double>(platform::Clock::current().wallMillis()) / 1000.0; }

// A section header's band: its picture is the ground of the header, so the
// console names the header by its words rather than by the picture.
class HeaderBand : public platform::ui::ImageView {
 public:
  using platform::ui::ImageView::ImageView;
  std::string consoleDescription() const override {
    // The label is owned by the header's subviews and held weakly here; once it is gone the
    // description is empty.
    auto label = title.lock();
    return label ? label->text : std::string();
  }
  std::weak_ptr<platform::ui::Label> title;
};
}  // namespace

// The observers capture a raw this, so they have to be removed before the page goes. The spinner
// may sit in the navigation bar, which can outlive the page, and is therefore taken out by hand.
HomeOfficeViewController::~HomeOfficeViewController() {
  for (auto& p : pending_) p.cancel();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (refreshView) refreshView->deallocWithCloseConnect();
  if (indicatorView) indicatorView->removeFromSuperview();
}

// Runs fn on the main loop after the delay, 0.5 becoming 500 ms. The page is held weakly, so a
// waiting call does not keep it alive and does nothing once it is gone; the handle goes to
// pending_ so that the destructor can cancel it.
void HomeOfficeViewController::later(double seconds, std::function<void(HomeOfficeViewController&)> fn) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  pending_.push_back(platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)), [weak, fn = std::move(fn)] {
        if (auto self = std::static_pointer_cast<HomeOfficeViewController>(weak.lock())) fn(*self);
      }));
}

void HomeOfficeViewController::addObservers() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, "NN_SwitchUserAccount", [this](const platform::Notification&) { switchUserAccount(); });
  center.addObserver(this, "NN_ChangeAppLanguage", [this](const platform::Notification&) { updateTitles(); });
  // The header counts follow the office counts.
  for (const char* name : {"NN_NumberOfOA", "NN_NumberOfNotice"}) {
    center.addObserver(this, name, [this](const platform::Notification&) {
      if (tableView) tableView->reloadData();
      updateBarRedDot();
    });
  }
}

// Creates each provider once but sets its parameters on every call, which lets switchUserAccount
// point the existing providers at the new user. Callers follow up with query() or refresh(). The
// last two providers ask for the same container; the number provider differs by also taking the
// counts.
void HomeOfficeViewController::initDataProvider() {
  const std::string uid = userId();
  if (!oaApproveListProvider) oaApproveListProvider = DataProvider::initWithDelegate<OaApproveListDataProvider>(this);
  oaApproveListProvider->setParamListWithEmployeeIdAndDatetimeTypePageview(uid, now(), 1,
                                                                           OfficeDataManager::kPageOfficeHome);
  if (!oaNoticeDataProvider) oaNoticeDataProvider = DataProvider::initWithDelegate<OaNoticeDataProvider>(this);
  oaNoticeDataProvider->setParamListWithEmployeeIdTypePagetype(uid, 0, OfficeDataManager::kPageOfficeHome);
  if (!serviceListProvider) serviceListProvider = DataProvider::initWithDelegate<ServiceListDataProvider>(this);
  serviceListProvider->setParamListWithEmployeeIdContainerCode(uid, "OAHOME");
  if (!numberListProvider) numberListProvider = DataProvider::initWithDelegate<ServiceListDataProvider>(this);
  numberListProvider->setParamListWithEmployeeIdContainerCodeTakeNumber(uid, "OAHOME", true);
}

// The strip and the table are built before the providers, because the reply handlers use the strip
// without a null test. The first approvals request is not made here but in viewWillAppear.
void HomeOfficeViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  addObservers();
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  moduleButtonScrollIVew = QZLoadScrollView::make(Rect(0, 0, w, 80));
  moduleButtonScrollIVew->accessibilityLabel = "modules";
  view()->addSubview(moduleButtonScrollIVew);
  // The table starts at 84: the 80 of the strip plus a gap of 4. Its height is reduced by the same
  // 84 to end at the bottom of the view.
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 84, w, h - 84), platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  initDataProvider();
  std::weak_ptr<ViewController> weakPage = weak_from_this();
  // Once this callback has run, the provider pointers are null, which is one reason why other
  // methods test them. The page is captured weakly, so the registration does not prolong its life.
  networks::releaseAtExit(weakPage, [weakPage] {
    if (auto self = std::static_pointer_cast<HomeOfficeViewController>(weakPage.lock())) {
      self->oaApproveListProvider.reset();
      self->oaNoticeDataProvider.reset();
      self->serviceListProvider.reset();
      self->numberListProvider.reset();
    }
  });
  // The pull-to-refresh control (refresh only) on the table.
  refreshView = WaterRefreshLoadMoreView::initWithWithType(1);
  refreshView->setRefreshDelegate(this);
  refreshView->setScrollView(tableView.get());
  // The strip stays in its loading state until the module list arrives in querySuccessed or its
  // request fails with no modules held.
  moduleButtonScrollIVew->startLoading();
  std::weak_ptr<ViewController> weak = weak_from_this();
  // A tap on the strip asks again for both the modules and their counts.
  moduleButtonScrollIVew->setTapBlock([weak] {
    if (auto self = std::static_pointer_cast<HomeOfficeViewController>(weak.lock())) {
      self->serviceListProvider->refresh();
      self->numberListProvider->refresh();
    }
  });
  LoginManager& login = LoginManager::sharedInstance();
  // The flag is shared through LoginManager and cleared when used, so one request for fresh data
  // leads to one refresh. In that case the counts are refreshed a second later instead of being
  // queried now.
  const bool needRefresh = login.isOfficeHomeContainerNeedRefresh;
  serviceListProvider->query();
  if (needRefresh) {
    login.isOfficeHomeContainerNeedRefresh = false;
    later(1.0, [](HomeOfficeViewController& self) { self.numberListProvider->refresh(); });
  } else {
    numberListProvider->query();
  }
  later(1.0, [](HomeOfficeViewController& self) { self.oaNoticeDataProvider->query(); });
}

void HomeOfficeViewController::viewWillAppear(bool animated) {
  QZListViewController::viewWillAppear(animated);
  QZViewController::setTitle(shell::localizedText("Tormi Office"));
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
  bool skipApprovals = false;
  // Set by onModuleButton, so this branch runs on the return from a module, whose list and counts
  // may have changed there. The code is copied and cleared first so that the next appearance does
  // not repeat the refresh.
  if (!didTapButtonAppCode.empty()) {
    numberListProvider->refresh();
    const std::string code = didTapButtonAppCode;
    didTapButtonAppCode.clear();
    // A missing app code is replaced by a control character, so that it does not match the code of
    // the tapped button.
    if (code == OfficeDataManager::sharedInstance().oaAppCode().value_or("\x01")) {
      startLoadingView();
      oaApproveListProvider->refresh();
      // The approvals are already being refreshed, so the block below is passed over. This also
      // leaves both refresh flags as they are, to be used at a later appearance.
      skipApprovals = true;
    } else if (code == OfficeDataManager::sharedInstance().noticeAppCode().value_or("\x01")) {
      oaNoticeDataProvider->refresh();
    }
  }
  if (!skipApprovals) {
    startLoadingView();
    // Each flag is cleared as it is used. Without the approvals flag the list is still queried,
    // while the notices are asked for only when their flag is set.
    if (isNeedRefreshOAData) {
      isNeedRefreshOAData = false;
      oaApproveListProvider->refresh();
      numberListProvider->refresh();
    } else {
      oaApproveListProvider->query();
    }
    if (isNeedRefreshNoticeData) {
      isNeedRefreshNoticeData = false;
      oaNoticeDataProvider->refresh();
      numberListProvider->refresh();
    }
  }
  // viewWillDisappear hides the spinner without stopping it, so one that is still animating
  // belongs to a load in progress and is shown again.
  if (indicatorView && indicatorView->isAnimating()) indicatorView->hidden = false;
}

void HomeOfficeViewController::viewWillDisappear(bool animated) {
  QZListViewController::viewWillDisappear(animated);
  // Dropping the cached modules makes the next use look them up again in the current module list.
  approvalModule_.reset();
  noticeModule_.reset();
  // The navigation bar is shared with the pages pushed on top, where the spinner would otherwise
  // stay visible.
  if (indicatorView) indicatorView->hidden = true;
}

// The notices go first, after 2 seconds, and the approvals follow at 3, although they are written
// in the opposite order.
void HomeOfficeViewController::viewOpenByNotification() {
  // Each list only when its provider exists (the page may not be loaded yet).
  later(3.0, [](HomeOfficeViewController& self) {
    if (self.oaApproveListProvider) self.oaApproveListProvider->refresh();
  });
  later(2.0, [](HomeOfficeViewController& self) {
    if (self.oaNoticeDataProvider) self.oaNoticeDataProvider->refresh();
  });
}

void HomeOfficeViewController::backAction() {
  // The tab shell's own navigation controller, not the tab's.
  platform::ui::ViewController* shellPage = parentViewController();
  // The parent can be the tab shell itself or a container between the two, so a parent of another
  // type is skipped once. If that leads nowhere, the page's own navigation controller is used.
  if (shellPage && !dynamic_cast<QZOfficeTabViewController*>(shellPage)) shellPage = shellPage->parentViewController();
  platform::ui::NavigationController* nav = shellPage ? shellPage->navigationController() : navigationController();
  if (nav) nav->popViewControllerAnimated(true);
}

// Without providers there is nothing to switch, and a page that loads later reads the new user id
// by itself. The parameters must be renewed before the refreshes, or these would still ask for the
// previous user. The requests are spread out: approvals and modules now, counts after 0.5 seconds,
// notices after 1, modules again after 2.
void HomeOfficeViewController::switchUserAccount() {
  if (!oaApproveListProvider) return;
  initDataProvider();
  later(1.0, [](HomeOfficeViewController& self) { self.oaNoticeDataProvider->refresh(); });
  oaApproveListProvider->refresh();
  serviceListProvider->refresh();
  later(2.0, [](HomeOfficeViewController& self) { self.serviceListProvider->refresh(); });
  later(0.5, [](HomeOfficeViewController& self) { self.numberListProvider->refresh(); });
}

// Reloading makes the table ask for its headers again, and these look up their localized text
// while being built.
void HomeOfficeViewController::updateTitles() {
  if (tableView) tableView->reloadData();
}

// Gathers the buttons from the strip's subviews, leaving out other kinds of view. The pointers do
// not own the buttons and hold only while these stay in the strip; the separate vector lets
// loadModuleButtonsWithData remove buttons while it loops.
std::vector<ModuleButton*> HomeOfficeViewController::moduleButtons() const {
  std::vector<ModuleButton*> out;
  if (!moduleButtonScrollIVew) return out;
  for (const auto& v : moduleButtonScrollIVew->subviews()) {
    if (auto* b = dynamic_cast<ModuleButton*>(v.get())) out.push_back(b);
  }
  return out;
}

void HomeOfficeViewController::loadModuleButtonsWithData(const std::vector<networks::ObjectPtr>& rows) {
  // An empty list leaves the present buttons in place.
  if (rows.empty()) return;
  for (ModuleButton* b : moduleButtons()) b->removeFromSuperview();
  const double screenW = view()->bounds().size.width;
  const double screenH = view()->window() ? view()->window()->bounds().size.height : view()->bounds().size.height;
  double margin = 0;
  double gap = 0;
  // Spreads exactly five buttons over the width with 10 at each side; 325 is five times 65. At a
  // width of 375 the gap is (375 - 20 - 325) / 4 = 7.5, so the buttons start at 10, 82.5, 155,
  // 227.5 and 300, and the last ends at 365. In other cases they stand edge to edge from 0.
  if (rows.size() == 5 && !platform::ui::Device::current().isTablet() && (screenH == 667 || screenH == 736)) {
    margin = 10;
    gap = (screenW - 20 - 325) / 4;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    auto button = ModuleButton::buttonWithTypeServiceEntity(1, rows[i]);
    button->tag = kModuleButtonTagBase + static_cast<int>(i);
    button->setFrame(Rect(margin + static_cast<double>(i) * (65 + gap), 0, 65, 80));
    const nlohmann::json count = rows[i]->valueForKey("count");
    button->setBadgeNumber(count.is_number() ? platform::jsonInteger<int32_t>(count, 0) : 0);
    button->iconTitleLabel->numberOfLines = 0;
    button->iconTitleLabel->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
    button->iconTitleLabel->clipsToBounds = true;
    // The counts may arrive before or after the modules. If they are here already, they replace
    // the number from the row; if not, updateModuleButtonsNumberWithData sets them later.
    if (numberListProvider && !numberListProvider->listDatas.empty()) {
      button->setBadgeNumber(getBadgeOfButtonWithCode(button->appcode));
    }
    // The handler is stored in the button, so capturing the shared pointer would make the button
    // own itself and never be freed.
    ModuleButton* raw = button.get();
    button->addTarget([this, raw](platform::ui::Control&) { onModuleButton(*raw); }, platform::ui::kTouchUpInside,
                      this);
    moduleButtonScrollIVew->addSubview(button);
  }
  // Counts only the button widths, so seven buttons give 455. With the wider spacing above, the
  // buttons already fit the screen and need no scrolling.
  moduleButtonScrollIVew->setContentSize(platform::ui::Size{static_cast<double>(rows.size()) * 65, 80});
}

void HomeOfficeViewController::updateModuleButtonsNumberWithData(const std::vector<ServiceListInfo>& items) {
  const std::vector<ModuleButton*> buttons = moduleButtons();
  for (const ServiceListInfo& item : items) {
    // A missing, unreadable or negative count becomes 0, so an old badge is cleared and not left
    // standing.
    const int32_t count = item.count ? std::max(0, platform::checkedInteger<int32_t>(*item.count, 0)) : 0;
    for (ModuleButton* b : buttons) {
      if (item.appcode && b->appcode == *item.appcode) {
        b->setBadgeNumber(count);
        // The count is also written to the entity behind the button, so that code reading "count"
        // from there sees the same number as the badge.
        if (b->serviceEntity) b->serviceEntity->values["count"] = count;
        break;
      }
    }
  }
}

// Uses the first item with this code and the same clamping to 0 as
// updateModuleButtonsNumberWithData, so a badge comes out the same whichever list arrives first.
// An unknown code gives 0.
int32_t HomeOfficeViewController::getBadgeOfButtonWithCode(const std::string& code) const {
  if (!numberListProvider) return 0;
  for (const ServiceListInfo& item : numberListProvider->listDatas) {
    if (item.appcode && *item.appcode == code) return item.count ? std::max(0, platform::checkedInteger<int32_t>(*item.count, 0)) : 0;
  }
  return 0;
}

// Returns null when the code is missing, the provider is gone or no module matches, so callers
// must test the result. It is null until the module list has loaded.
networks::ObjectPtr HomeOfficeViewController::getEntityWithAppcode(const std::optional<std::string>& code) const {
  if (!code || !serviceListProvider) return nullptr;
  for (const auto& row : serviceListProvider->allDatas) {
    if (shell::textValue(*row, "appcode") == *code) return row;
  }
  return nullptr;
}

networks::ObjectPtr HomeOfficeViewController::approvalModule() {
  // Only a found module is cached; while the result is null, each call searches again, so the
  // module is picked up once the list is there. A new module list or leaving the page clears the
  // cache.
  if (!approvalModule_) approvalModule_ = getEntityWithAppcode(OfficeDataManager::sharedInstance().oaAppCode());
  return approvalModule_;
}

networks::ObjectPtr HomeOfficeViewController::noticeModule() {
  if (!noticeModule_) noticeModule_ = getEntityWithAppcode(OfficeDataManager::sharedInstance().noticeAppCode());
  return noticeModule_;
}

void HomeOfficeViewController::pushOaAproveVCAction() {
  if (!OfficeDataManager::sharedInstance().oaAppCode()) return;
  isNeedRefreshOAData = true;
  auto module = approvalModule();
  // The address to open comes from the module, so without one there is nowhere to go.
  if (!module) return;
  const std::string name = shell::textValue(*module, "servicename");
  nlohmann::json query = {{"model", name}, {"service", name}, {"appcode", shell::textValue(*module, "appcode")}};
  if (auto nav = navigator()) nav->openStringWithQuery(shell::textValue(*module, "url"), query);
}

void HomeOfficeViewController::pushOaNoticeVCAction() {
  isNeedRefreshNoticeData = true;
  // The address of the notice list is fixed, so unlike the approvals it opens even before the
  // module is known. These values serve in that case and are replaced by the module's own below.
  nlohmann::json query = {{"appcode", OfficeDataManager::sharedInstance().noticeAppCode().value_or("")},
                          {"model", kNoticeModel}};
  if (auto module = noticeModule()) {
    query["model"] = shell::textValue(*module, "servicename");
    query["service"] = shell::textValue(*module, "servicename");
    query["appcode"] = shell::textValue(*module, "appcode");
  }
  if (auto nav = navigator()) nav->openURLWithQuery("vivuruza://OaNoticeViewController", query);
}

void HomeOfficeViewController::onModuleButton(ModuleButton& button) {
  if (!button.serviceEntity) return;
  // Remembered for viewWillAppear, which refreshes the matching list when the user comes back.
  didTapButtonAppCode = button.appcode;
  const shell::Query& own = SDKViewController::query();
  nlohmann::json query = own && own->is_object() ? *own : nlohmann::json::object();
  if (button.appcode == kReportModuleCode) {
    query["fAppcode"] = kReportModuleCode;
  } else {
    // The page keeps its query between taps, so the code left by an earlier tap on the report
    // module has to be removed for the others.
    query.erase("fAppcode");
  }
  setQuery(query);
  shell::didSelectedModuleButton(*this, button.serviceEntity);
}

void HomeOfficeViewController::startLoadingView() {
  // Created at the first load and reused afterwards. With no navigation controller it goes into
  // the page's own view.
  if (!indicatorView) {
    // The approvals spinner sits at the right end of the navigation bar.
    indicatorView = std::make_shared<platform::ui::ActivityIndicatorView>(platform::ui::ActivityIndicatorViewStyle::WhiteLarge);
    // On a screen 375 wide this puts it at 335 to 355, which leaves 20 free at the right.
    indicatorView->setFrame(Rect(platform::ui::Screen::width() - 40, 10, 20, 20));
    if (auto* nav = navigationController()) {
      nav->navigationBar().addSubview(indicatorView);
    } else {
      view()->addSubview(indicatorView);
    }
  }
  indicatorView->startAnimating();
  indicatorView->hidden = false;
}

void HomeOfficeViewController::stopLoadingView() {
  if (!indicatorView) return;
  indicatorView->hidden = true;
  // Hiding alone is not enough: viewWillAppear would show a spinner that is still animating.
  indicatorView->stopAnimating();
}

// Looks for the tab shell among the nearest three ancestors, as containers may lie between. The
// badge at index 0 carries the approvals count alone; without a shell nothing is set.
void HomeOfficeViewController::updateBarRedDot() {
  platform::ui::ViewController* p = parentViewController();
  auto* shellPage = dynamic_cast<QZOfficeTabViewController*>(p);
  if (!shellPage && p) shellPage = dynamic_cast<QZOfficeTabViewController*>(p->parentViewController());
  if (!shellPage && p && p->parentViewController()) {
    shellPage = dynamic_cast<QZOfficeTabViewController*>(p->parentViewController()->parentViewController());
  }
  if (shellPage) shellPage->setBadgeNumberAtTabbarIndex(OfficeDataManager::sharedInstance().oaNumber(), 0);
}

// Starts a refresh when the table is pulled. The control is not ended here but in querySuccessed
// or netRequestFailed, once a reply has come in.
void HomeOfficeViewController::slimeRefreshStartRefresh(WaterRefreshLoadMoreView& view) {
  startLoadingView();
  view.banFunctionOfStartLoadMoreRemind(false, std::nullopt);
  oaApproveListProvider->refresh();
  later(1.0, [](HomeOfficeViewController& self) { self.oaNoticeDataProvider->refresh(); });
}

void HomeOfficeViewController::slimeRefreshEndRefresh(WaterRefreshLoadMoreView& view) {
  view.banFunctionOfStartLoadMoreRemind(false, std::nullopt);
}

// A missing provider counts as no rows. tableViewHeightForHeaderInSection relies on this result to
// fold away the header of an empty section.
int HomeOfficeViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) {
  if (section == 0) {
    return oaApproveListProvider ? std::min<int>(kMaxApprovals, static_cast<int>(oaApproveListProvider->allDatas.size())) : 0;
  }
  return oaNoticeDataProvider ? std::min<int>(kMaxNotices, static_cast<int>(oaNoticeDataProvider->allDatas.size())) : 0;
}

platform::ui::TableViewCellPtr HomeOfficeViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                       platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<OfficeOAAproveListCell>(table.dequeueReusableCellWithIdentifier("CellId"));
  if (!cell) cell = OfficeOAAproveListCell::loadFromXib();
  const auto& rows = ip.section == 0 ? oaApproveListProvider->allDatas : oaNoticeDataProvider->allDatas;
  // A row that the list no longer holds gets a cell without new content instead of a read past the
  // end.
  if (ip.row < 0 || ip.row >= static_cast<int>(rows.size())) return cell;
  const auto& row = rows[static_cast<size_t>(ip.row)];
  if (ip.section == 0) {
    cell->setOaApproveEntity(row);
  } else {
    cell->setOaNoticeEntity(row);
  }
  cell->setEntityTitleString(shell::textValue(*row, "title"));
  // The place and the separator follow all the rows held, not only those shown.
  const int count = static_cast<int>(rows.size());
  const bool last = ip.row + 1 == count;
  // The test for a single row comes first, because that row is also the first and the last. With
  // eight approvals held and three shown, the rows become first, middle and middle, and the third
  // keeps its separator.
  cell->setCellVerticalType(count == 1 ? OfficeOAAproveListCell::kOnly
                            : ip.row == 0 ? OfficeOAAproveListCell::kFirst
                            : last        ? OfficeOAAproveListCell::kLast
                                          : OfficeOAAproveListCell::kMiddle);
  cell->separatorImageView->hidden = last;
  return cell;
}

// Gives the title's height, capped at two lines, and whether it reached that cap. A short text is
// measured first to learn the height of one line: if that is 18, a title measuring 54 gives 36 and
// true, and one measuring 18 gives 18 and false.
std::pair<double, bool> HomeOfficeViewController::rowTitleHeight(platform::ui::IndexPath ip) {
  const auto& rows = ip.section == 0 ? oaApproveListProvider->allDatas : oaNoticeDataProvider->allDatas;
  platform::ui::Label probe;
  probe.font = platform::ui::Font::systemFont(15);
  probe.numberOfLines = 0;
  probe.lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  const double width = platform::ui::Screen::size().width - 80;
  probe.text = kNoticeModel;
  const double line = probe.sizeThatFits(platform::ui::Size{width, 1000}).height;
  if (ip.row < 0 || ip.row >= static_cast<int>(rows.size())) return {line, false};
  probe.text = shell::textValue(*rows[static_cast<size_t>(ip.row)], "title");
  const double height = probe.sizeThatFits(platform::ui::Size{width, 1000}).height;
  // Two lines at most.
  if (height >= 2 * line) return {2 * line, true};
  return {height, false};
}

double HomeOfficeViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  // Only the flag matters here: a title of two or more lines gets 83, any other row 65.
  return rowTitleHeight(ip).second ? 83 : 65;
}

double HomeOfficeViewController::tableViewHeightForHeaderInSection(platform::ui::TableView& table, int section) {
  return tableViewNumberOfRowsInSection(table, section) > 0 ? 33 : 0;
}

// The count is the office total, not the number of rows in the table, and is left out when it is
// 0. A module titled "A" with 4 open items reads "A（4）"; before the module is known the name part
// is empty.
std::string HomeOfficeViewController::headerTitle(int section) {
  auto module = section == 0 ? approvalModule() : noticeModule();
  const int32_t count = section == 0 ? OfficeDataManager::sharedInstance().oaNumber()
                                     : OfficeDataManager::sharedInstance().noticeNumber();
  const std::string name = module ? shell::moduleTitle(*module) : "";
  return count != 0 ? name + "（" + std::to_string(count) + "）" : name;
}

std::shared_ptr<platform::ui::View> HomeOfficeViewController::tableViewViewForHeaderInSection(platform::ui::TableView&,
                                                                                            int section) {
  const double w = view()->bounds().size.width;
  auto header = std::make_shared<HeaderBand>(Rect(0, 0, w, 33));
  header->image = platform::ui::Image::pictureNamed("bg_homeoffice_headerSection");
  // The "more" button is a child of this image view, so the view has to accept touches for the
  // button to get them.
  header->userInteractionEnabled = true;
  auto label = std::make_shared<platform::ui::Label>(Rect(24, 6.5, 200, 20));
  label->backgroundColor = platform::ui::Color::clear();
  label->font = platform::ui::Font::systemFont(14);
  label->textColor = platform::ui::Color::rgb255(0x77, 0x80, 0x8f);
  label->text = headerTitle(section);
  // Lets the band describe itself by this label; the subview list keeps the label alive.
  header->title = label;
  header->addSubview(label);
  auto more = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
  more->setFrame(Rect(w - 80, 0, 80, 32));
  more->setImage(platform::ui::Image::pictureNamed("btn_more_default"));
  more->setImage(platform::ui::Image::pictureNamed("btn_more_select"), platform::ui::kStateHighlighted);
  more->accessibilityLabel = shell::localizedText("portal_more") + " " + label->text;
  more->addTarget(
      [this, section](platform::ui::Control&) { section == 0 ? pushOaAproveVCAction() : pushOaNoticeVCAction(); },
      platform::ui::kTouchUpInside, this);
  header->addSubview(more);
  return header;
}

void HomeOfficeViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                 platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<OfficeOAAproveListCell>(table.cellForRowAtIndexPath(ip));
  OfficeDataManager& counts = OfficeDataManager::sharedInstance();
  if (ip.section == 1) {
    if (ip.row >= static_cast<int>(oaNoticeDataProvider->allDatas.size())) return;
    // Copied, not referenced, so the row stays valid even if the provider's list changes during
    // the calls below.
    const auto row = oaNoticeDataProvider->allDatas[static_cast<size_t>(ip.row)];
    counts.readOANoticeWithEntityPageview(row, OfficeDataManager::kPageOfficeHome);
    // Taken from the row after the read call above, so the cell shows whatever state the row has
    // by then.
    if (cell) cell->setIsRead(readState(*row));
    nlohmann::json query = {{"appcode", counts.noticeAppCode().value_or("")}, {"model", kNoticeModel}};
    if (auto module = noticeModule()) {
      query["model"] = shell::textValue(*module, "servicename");
      query["service"] = shell::textValue(*module, "servicename");
      query["appcode"] = shell::textValue(*module, "appcode");
    }
    // Makes the next viewWillAppear refresh the notices and the counts.
    isNeedRefreshNoticeData = true;
    if (auto nav = navigator()) nav->openStringWithQuery(shell::textValue(*row, "url"), query);
    return;
  }
  if (ip.row >= static_cast<int>(oaApproveListProvider->allDatas.size())) return;
  const auto row = oaApproveListProvider->allDatas[static_cast<size_t>(ip.row)];
  counts.readOAArrproveWithEntityPageview(row, OfficeDataManager::kPageOfficeHome);
  isNeedRefreshOAData = true;
  // Read as an integer: blanks before the digits are skipped, and a text
  // without digits (or none) is 0, so such an approval is not offered.
  const std::string allowText = shell::textValue(*row, "allowmobile");
  // "1" and " 1" give 1 and open the approval, "0" and an empty text give 0 and bring up the
  // alert, and a value such as 2 ends at the test below without a message.
  const long allow = platform::leadingInteger<long>(allowText, 0L);
  if (allow == 0) {
    auto alert = platform::ui::AlertView::make("", shell::localizedText("portal_approval_not_mobile"), nullptr,
                                               shell::localizedText("confirm"));
    alert->tag = kApprovalAlertTag;
    alert->show();
    return;
  }
  if (allow != 1) return;
  nlohmann::json query = nlohmann::json::object();
  if (auto module = approvalModule()) {
    query["model"] = shell::textValue(*module, "servicename");
    // The service is the approval's own title, whereas a notice passes the module's name. With no
    // module known the query stays empty and the address is still opened.
    query["service"] = shell::textValue(*row, "title");
    query["appcode"] = shell::textValue(*module, "appcode");
  }
  if (cell) cell->setIsRead(readState(*row));
  if (auto nav = navigator()) nav->openStringWithQuery(shell::textValue(*row, "url"), query);
}

// Passes the reply to the part of the page that shows it. The base class handles it first.
void HomeOfficeViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  if (provider == oaApproveListProvider.get()) {
    if (tableView) tableView->reloadData();
    stopLoadingView();
    updateBarRedDot();
  } else if (provider == oaNoticeDataProvider.get()) {
    if (tableView) tableView->reloadData();
  } else if (provider == serviceListProvider.get()) {
    // The cached modules belong to the previous list and must go before the table reloads, or the
    // headers would keep their old names.
    approvalModule_.reset();
    noticeModule_.reset();
    loadModuleButtonsWithData(serviceListProvider->allDatas);
    moduleButtonScrollIVew->stopLoading();
    if (tableView) tableView->reloadData();
  } else if (provider == numberListProvider.get()) {
    // Only the badges change; the buttons stay as they are.
    updateModuleButtonsNumberWithData(numberListProvider->listDatas);
  }
  // Tested after a reply from whichever provider, but the control ends only while it is refreshing
  // and the approvals provider is marked as refreshing.
  if (oaApproveListProvider && oaApproveListProvider->isRefresh && refreshView && refreshView->isRefreshing()) {
    refreshView->endRefreshWithRemindsWordsRemindImage(shell::localizedText("portal_latest_loaded"), nullptr);
  }
}

void HomeOfficeViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  // The server's own message is preferred if it is a non-empty text; otherwise the wording depends
  // on whether the network can be reached.
  std::string message;
  if (provider && provider->dic.is_object() && provider->dic.contains("msg") && provider->dic["msg"].is_string()) {
    message = provider->dic["msg"].get<std::string>();
  }
  if (message.empty()) message = shell::localizedText(isNetReachable() ? "portal_request_failed" : "portal_check_network");
  shell::Hud::showWarningWithText(message);
  if (oaApproveListProvider && oaApproveListProvider->isRefresh && refreshView && refreshView->isRefreshing()) {
    refreshView->endRefreshWithRemindsWordsRemindImage(shell::localizedText("portal_load_timeout"), nullptr);
  }
  // The failure notice appears in the strip only when no modules are held, so buttons already
  // loaded stay usable. A tap on the strip then tries again through the block set in viewDidLoad.
  if (provider == serviceListProvider.get() && serviceListProvider->allDatas.empty()) {
    moduleButtonScrollIVew->failedLoadingWithMessage(std::nullopt);
  }
  if (oaApproveListProvider) stopLoadingView();
}
