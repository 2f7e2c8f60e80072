/*
 * Shows one service account's messages as a table and its menu as a bar at the bottom. viewDidLoad
 * builds the table and starts two providers; their callbacks reload the table or build the bar.
 * Each message is a section, and the data source methods read the same shownMessages list,
 * choosing height, rows and cell by the message type. A menu tap opens a link, sends a code whose
 * answer is inserted as a new message, or shows sub-menus in a pop-up shared by all pages. Links
 * from messages and menus go through openLink. Delayed and stored callbacks hold the page weakly.
 */
#include "office/service_detail_view_controller.h"

#include "NetWorks/cache/release_at_exit.h"
#include "NetWorks/qz_rest_client.h"
#include "Utils/date_helpers.h"
#include "office/office_time.h"
#include "office/server_links.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"
#include "shell/hud.h"
#include "shell/log_recorder.h"
#include "shell/module_button.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"

namespace {
using platform::ui::Rect;

constexpr const char* kReportAppCode = "IBDYUA_p59s5lz03h0286f7cpr2124c67w0i183";
// Taken off the screen height to get positions inside the page, for the loading view and for the
// pop-up's anchor.
constexpr double kNavigationAndStatusPoints = 64;

// Answers 0 for a null message or a type that is no number. The switches below have no case for 0,
// so such a message gets an empty cell of height 0.
int typeOf(const networks::ObjectPtr& message) {
  const nlohmann::json t = message ? message->valueForKey("type") : nlohmann::json();
  return t.is_number() ? platform::jsonInteger<int>(t, 0) : 0;
}

// The page's view: a touch that reaches it closes the pop-up list the page
// shows.
class ServiceDetailPageView : public platform::ui::View {
 public:
  using platform::ui::View::View;
  void touchesBegan(const platform::ui::Touch& t) override {
    // The pop-up is a shared instance, so its owner is compared first: a touch here must not close
    // a list that another page shows. The touch is passed on either way.
    auto& pop = ServiceActionPopView::sharedInstance();
    if (pop.isShow() && pop.showInView == this) pop.closePopView();
    platform::ui::View::touchesBegan(t);
  }
};

// Strings come back as they are, a missing key or null as empty text, and other values as their
// JSON text: the number 12 gives "12". An id may thus be sent as a number or as a string.
std::string textOf(const nlohmann::json& j, const char* key) {
  if (!j.is_object() || !j.contains(key)) return "";
  const nlohmann::json& v = j[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return platform::dumpReplacing(v);
}
}  // namespace

// Stops what could still call back into the page: the delayed scroll, a running send and the
// refresh control.
ServiceDetailViewController::~ServiceDetailViewController() {
  scroll_.cancel();
  if (sendMessageApi) sendMessageApi->cancelRequest();
  if (refreshLoadMoreView) refreshLoadMoreView->deallocWithCloseConnect();
  auto& pop = ServiceActionPopView::sharedInstance();
  // A page whose view was never made shows no pop-up list (and asking for
  // its view here would make it, with its queries).
  if (isViewLoaded() && pop.showInView == view().get()) {
    pop.closePopView();
    if (pop.popView) pop.popView->removeFromSuperview();
    // The shared pop-up outlives the page and holds plain pointers to its views, so they are
    // cleared along with the action.
    pop.showInView = nullptr;
    pop.belowView = nullptr;
    pop.actionBlock = nullptr;
  }
}

// Sets the page's own view class, without which a touch beside the pop-up list would not close it.
void ServiceDetailViewController::loadView() {
  auto page = std::make_shared<ServiceDetailPageView>(platform::ui::Screen::bounds());
  page->backgroundColor = platform::ui::Color::white();
  setView(page);
}

// The order counts. serviceResId is read before the providers get it as a parameter, and the table
// and the refresh control exist before the first query, since the request callbacks use both
// without a null test.
void ServiceDetailViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  QZViewController::setTitle(queryText("title"));
  serviceResId = queryText("serviceResId");
  // The button is sized before it gets its content, so that the content is
  // laid out in that size (the bar draws the button as it is laid out).
  auto picture = platform::ui::Image::pictureNamed("btn_service_user");
  const bool artwork = picture && !picture->isPlaceholder;
  auto introduce = std::make_shared<platform::ui::Button>(
      platform::ui::ButtonType::Custom,
      artwork ? Rect(0, 0, picture->size().width, picture->size().height) : Rect(0, 0, 44, 30));
  if (artwork) {
    introduce->setImage(picture);
  } else {
    introduce->setTitle("介绍");  // no artwork in the bundle: the button says what it does
  }
  introduce->accessibilityLabel = "服务介绍";
  introduce->addTarget([this](platform::ui::Control&) { serviceIntroduce(); }, platform::ui::kTouchUpInside);
  navigationItem().rightBarButtonItems = {platform::ui::BarButtonItem::withCustomView(introduce)};

  const Rect b = view()->bounds();
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 0, b.width(), b.height()),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->backgroundColor = platform::ui::Color::clear();
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  view()->addSubview(tableView);

  refreshLoadMoreView = WaterRefreshLoadMoreView::initWithWithType(1);
  refreshLoadMoreView->setRefreshDelegate(this);
  refreshLoadMoreView->setLoadMoreDelegate(this);
  refreshLoadMoreView->setScrollView(tableView.get());

  // The registered action holds the page weakly: registering does not keep the page alive, and if
  // it is already gone nothing is done.
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  networks::releaseAtExit(weakSelf, [weakSelf] {
    if (auto self = std::static_pointer_cast<ServiceDetailViewController>(weakSelf.lock())) {
      self->serviceContentDataProvider.reset();
      self->serviceMenuDataProvider.reset();
    }
  });
  const std::string employee = REZAAccountManager::sharedInstance().account()->userid.value_or("");
  serviceContentDataProvider = DataProvider::initWithDelegate<ServiceContentDataProvider>(this);
  serviceContentDataProvider->setParamListWithEmployeeidServiceResId(employee, serviceResId);
  // Handed over before the first request is started below, so the provider already has the welcome
  // text when it loads.
  serviceContentDataProvider->autoInsertWelcomeMessage(queryText("ServiceWelcomeMsg"));
  // A page opened from a notification starts with refresh instead of query. netRequestBegin and
  // the answer handlers tell the two apart by isRefresh and show them at different ends of the
  // table.
  if (isFromNotification) {
    serviceContentDataProvider->refresh();
  } else {
    serviceContentDataProvider->query();
  }
  serviceMenuDataProvider = DataProvider::initWithDelegate<ServiceMenuDataProvider>(this);
  serviceMenuDataProvider->setParamListWithEmployeeidServiceResId(employee, serviceResId);
  serviceMenuDataProvider->query();

  messageLoadingView = MessageLoadingView::loadFromXib();
  const Rect lf = messageLoadingView->frame();
  // Centred, with its lower edge where the toolbar will begin. It is added after the table and so
  // lies over it.
  messageLoadingView->setFrame(Rect((b.width() - lf.width()) / 2,
                                    platform::ui::Screen::height() - kNavigationAndStatusPoints -
                                        ServiceToolbar::kHeightPoints - lf.height(),
                                    lf.width(), lf.height()));
  view()->addSubview(messageLoadingView);

  if (REZAConfigManager::sharedInstance().isDeviceRegister()) {
    // One app code is logged under a fixed model name; for the others the model comes from the
    // page's query.
    const std::string model = queryText("fAppcode") == kReportAppCode ? "报表" : queryText("model");
    LogRecorder::sharedInstance().logUrlModelServiceAppCode("zozazez://servicecontent", model, queryText("service"),
                                                            queryText("appcode"));
  }
}

// Leaves the page instead of reloading it: the providers were given the user id in viewDidLoad and
// would go on asking with it.
void ServiceDetailViewController::updateDataWhenLoginSuccess() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

const std::vector<networks::ObjectPtr>& ServiceDetailViewController::shownMessages() const {
  // A static list, because the method answers a reference that has to stay valid when there is no
  // provider, as after the release at exit.
  static const std::vector<networks::ObjectPtr> none;
  return serviceContentDataProvider ? serviceContentDataProvider->needShowDatas : none;
}

// A list message carries its articles as a JSON array inside its content text; text that is no
// array gives no rows. The text is parsed anew on every call, so the objects are new each time and
// a cell's pointer comparison does not take them for the ones it has.
std::vector<std::shared_ptr<ServiceContentListInfo>> ServiceDetailViewController::articlesOf(
    const networks::ObjectPtr& message) {
  std::vector<std::shared_ptr<ServiceContentListInfo>> articles;
  const nlohmann::json parsed =
      platform::parseJsonText(message ? shell::textValue(*message, "content") : "");
  if (!parsed.is_array()) return articles;
  for (const nlohmann::json& a : parsed) {
    // An element that is no article shows as an empty row.
    auto info = std::make_shared<ServiceContentListInfo>();
    // Missing keys become empty strings, not nullopt. The fields not set here stay nullopt.
    info->title = textOf(a, "title");
    info->text = textOf(a, "text");
    info->picurl = textOf(a, "imgPath");
    info->url = textOf(a, "webUrl");
    // An entry is added for every element, even an odd one, so that the row number equals the
    // place in the array for the cell, the count and the tap alike.
    articles.push_back(info);
  }
  return articles;
}

// Unlike articlesOf this drops elements that are no objects, so an index is valid only in the list
// returned here; toolbarTappedAtIndex keeps that list for the later tap.
std::vector<ServiceMenuInfo> ServiceDetailViewController::subMenusOf(const networks::ObjectPtr& menu) {
  std::vector<ServiceMenuInfo> subs;
  const nlohmann::json parsed =
      platform::parseJsonText(menu ? shell::textValue(*menu, "submenus") : "");
  if (!parsed.is_array()) return subs;
  for (const nlohmann::json& m : parsed) {
    if (!m.is_object()) continue;  // not a sub-menu: skipped
    ServiceMenuInfo info;
    info.sid = textOf(m, "id");
    info.serviceResId = textOf(m, "serviceresid");
    info.name = textOf(m, "name");
    info.content = textOf(m, "content");
    info.appcode = textOf(m, "appcode");
    info.msgcode = textOf(m, "msgCode");
    info.url = textOf(m, "url");
    // Without the key the reference binds to a temporary null value, which lives as long as the
    // reference does. The type may be a number or text, so 2 and "2" both give 2; otherwise
    // info.type keeps its default.
    const nlohmann::json& t = m.contains("type") ? m["type"] : nlohmann::json();
    if (t.is_number()) {
      info.type = platform::jsonInteger<int32_t>(t, 0);
    } else if (t.is_string()) {
      info.type = platform::leadingInteger<int32_t>(t.get<std::string>(), 0);
    }
    subs.push_back(std::move(info));
  }
  return subs;
}

// Looks at the same text as subMenusOf without building the entries; showMenus passes the answer
// to the toolbar with the menu's name.
bool ServiceDetailViewController::hasSubMenus(const networks::ObjectPtr& menu) {
  const nlohmann::json parsed =
      platform::parseJsonText(menu ? shell::textValue(*menu, "submenus") : "");
  return parsed.is_array() && !parsed.empty();
}

// One section per message lets each message have its own time header, while a list message has
// several rows beneath it.
int ServiceDetailViewController::numberOfSectionsInTableView(platform::ui::TableView&) {
  return static_cast<int>(shownMessages().size());
}

int ServiceDetailViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) {
  const auto& shown = shownMessages();
  if (section < 0 || section >= static_cast<int>(shown.size())) return 0;
  const networks::ObjectPtr& m = shown[static_cast<size_t>(section)];
  // A list message whose content cannot be read has no rows at all, though its section remains and
  // the section numbers still match the messages.
  return typeOf(m) == 3 ? static_cast<int>(articlesOf(m).size()) : 1;
}

// Has to agree with the cell chosen in tableViewCellForRowAtIndexPath for the same type. Texts and
// cards are measured on each call; list rows have two fixed heights, one for the cover and one for
// the rest.
double ServiceDetailViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&,
                                                                     platform::ui::IndexPath ip) {
  const auto& shown = shownMessages();
  if (ip.section < 0 || ip.section >= static_cast<int>(shown.size())) return 0;
  const networks::ObjectPtr& m = shown[static_cast<size_t>(ip.section)];
  switch (typeOf(m)) {
    case 1:
    case 2:
      return ServiceDetailContentFrameInfo::initWithEntity(m)->frameHeight;
    case 3:
      return ip.row == 0 ? kListHeadRowPoints : kListBodyRowPoints;
    default:
      return 0;
  }
}

double ServiceDetailViewController::tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) {
  // isShowMsgTimeDatas is read by section number, so its entries must stay in step with the shown
  // messages. A section beyond its end gets no header.
  const auto* p = serviceContentDataProvider.get();
  if (!p || section < 0 || section >= static_cast<int>(p->isShowMsgTimeDatas.size())) return 0;
  return p->isShowMsgTimeDatas[static_cast<size_t>(section)] ? kHeaderHeightPoints : 0;
}

std::shared_ptr<platform::ui::View> ServiceDetailViewController::tableViewViewForHeaderInSection(
    platform::ui::TableView& table, int section) {
  auto header = std::make_shared<platform::ui::View>(Rect(0, 0, platform::ui::Screen::width(), 0));
  header->backgroundColor = platform::ui::Color::clear();
  // Asks the height method instead of testing again, so a section either has both height and label
  // or is an empty view of height 0.
  if (tableViewHeightForHeaderInSection(table, section) <= 0) return header;
  header->setFrame(Rect(0, 0, platform::ui::Screen::width(), kHeaderHeightPoints));
  const networks::ObjectPtr& m = shownMessages()[static_cast<size_t>(section)];
  const nlohmann::json time = m->valueForKey("datetime");
  auto label = std::make_shared<platform::ui::Label>();
  label->text = utils::timeString2WithInterval(time.is_number() ? time.get<double>() : 0);
  label->font = platform::ui::Font::systemFont(12);
  label->textColor = platform::ui::Color::white();
  label->textAlignment = platform::ui::TextAlignment::Center;
  const platform::ui::Color grey = platform::ui::Color::rgb255(201, 201, 201);
  label->backgroundColor = grey;
  label->cornerRadius = 5;
  label->clipsToBounds = true;
  label->borderWidth = 1;
  label->borderColor = grey;
  // The grey pill is 20 points wider than its text and centred: a text of 60 gives 80, which
  // starts at 120 on a screen 320 wide.
  const double w = platform::ui::TextMeasurer::current()->sizeOfLine(label->text, label->font).width + 20;
  label->setFrame(Rect((platform::ui::Screen::width() - w) / 2, 3, w, 20));
  header->addSubview(label);
  return header;
}

platform::ui::TableViewCellPtr ServiceDetailViewController::tableViewCellForRowAtIndexPath(
    platform::ui::TableView& table, platform::ui::IndexPath ip) {
  const auto& shown = shownMessages();
  // An index out of range gives a null message, whose type is 0, and so ends in the empty cell at
  // the bottom of the switch.
  const networks::ObjectPtr m =
      ip.section >= 0 && ip.section < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(ip.section)] : nullptr;
  switch (typeOf(m)) {
    case 1: {
      // The cast gives null when there is no cell to reuse or when it is of another class; a new
      // cell is made in both cases.
      auto cell = std::dynamic_pointer_cast<ServiceDetailTextCell>(table.dequeueReusableCellWithIdentifier("CELLTEXTID"));
      if (!cell) cell = ServiceDetailTextCell::loadFromXib();
      // Set on reused cells as well. It is a plain pointer to the page, which the cell does not
      // own.
      cell->delegate = this;
      cell->setContentEntityWithFrameInfo(m, ServiceDetailContentFrameInfo::initWithEntity(m));
      return cell;
    }
    case 2: {
      auto cell =
          std::dynamic_pointer_cast<ServiceDetailRichTextCell>(table.dequeueReusableCellWithIdentifier("CELLRTID"));
      if (!cell) cell = ServiceDetailRichTextCell::loadFromXib();
      cell->setContentEntityWithFrameInfo(m, ServiceDetailContentFrameInfo::initWithEntity(m));
      return cell;
    }
    case 3: {
      const auto articles = articlesOf(m);
      // A row beyond the parsed articles is drawn from a blank article, not read past the end.
      const auto article = ip.row >= 0 && ip.row < static_cast<int>(articles.size())
                               ? articles[static_cast<size_t>(ip.row)]
                               : std::make_shared<ServiceContentListInfo>();
      if (ip.row == 0) {
        auto cell = std::dynamic_pointer_cast<ServiceDetailListHeaderCell>(
            table.dequeueReusableCellWithIdentifier("CELLHEADID"));
        if (!cell) cell = ServiceDetailListHeaderCell::loadFromXib();
        cell->setContentInfoWithFrameInfo(article, nullptr);
        return cell;
      }
      auto cell =
          std::dynamic_pointer_cast<ServiceDetailListBodyCell>(table.dequeueReusableCellWithIdentifier("CELLBODYID"));
      if (!cell) cell = ServiceDetailListBodyCell::loadFromXib();
      // The last row gets the image that closes the card: of four articles, row 0 is the cover,
      // rows 1 and 2 take the middle image and row 3 the tail.
      const bool last = ip.row + 1 == static_cast<int>(articles.size());
      auto background = platform::ui::Image::pictureNamed(last ? "cell_bg_list_tail" : "cell_bg_list_mid");
      // Set on every pass, since a reused cell may have held another position. A placeholder
      // counts as no image, which leaves the cell's white background.
      cell->backgroundImageView->image = background && !background->isPlaceholder ? background : nullptr;
      cell->backgroundImageView->accessibilityLabel = last ? "cell_bg_list_tail" : "cell_bg_list_mid";
      cell->setContentInfoWithFrameInfo(article, nullptr);
      return cell;
    }
    default: {
      auto cell = table.dequeueReusableCellWithIdentifier("cellEmptyID");
      if (!cell) cell = std::make_shared<ServiceDetailContentCell>("cellEmptyID");
      return cell;
    }
  }
}

// An empty address ends here without a warning, so a card without a link does nothing when tapped.
// With withTitle the opened page is given this page's title; the policy test and the null
// navigator are left to openServerLink.
void ServiceDetailViewController::openLink(const std::string& url, bool withTitle) {
  if (url.empty()) return;
  shell::Query q = std::nullopt;
  if (withTitle) q = nlohmann::json{{"title", queryText("title")}};
  office::openServerLink(navigator().get(), url, q);
}

void ServiceDetailViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                   platform::ui::IndexPath ip) {
  // Done before the checks, so that the row does not stay highlighted when nothing opens.
  table.deselectRowAtIndexPath(ip, true);
  const auto& shown = shownMessages();
  if (ip.section < 0 || ip.section >= static_cast<int>(shown.size())) return;
  const networks::ObjectPtr m = shown[static_cast<size_t>(ip.section)];
  // Text messages have no branch here: their links arrive one by one through
  // serviceDetailTextCellDidSelectLinkWithURL.
  if (typeOf(m) == 2) {
    openLink(shell::textValue(*m, "url"), true);
  } else if (typeOf(m) == 3) {
    const auto articles = articlesOf(m);
    if (ip.row >= 0 && ip.row < static_cast<int>(articles.size())) {
      openLink(articles[static_cast<size_t>(ip.row)]->url.value_or(""), true);
    }
  }
}

void ServiceDetailViewController::serviceDetailTextCellDidSelectLinkWithURL(ServiceDetailTextCell&,
                                                                           const std::string& url) {
  openLink(url, false);
}

// Asks for the last screenful: with content 1000 high and a table of 400, the rectangle from 600
// to 1000. The size is read at the time of the call, so it has to follow the reload.
void ServiceDetailViewController::scrollToBottom() {
  if (!tableView) return;
  const double h = tableView->frame().height();
  tableView->scrollRectToVisible(Rect(0, tableView->contentSize().height - h, tableView->frame().width(), h), true);
}

// Pulling the control's refresh end asks the provider for more messages, which is why loadMore is
// called here and not refresh.
void ServiceDetailViewController::slimeRefreshStartRefresh(WaterRefreshLoadMoreView& control) {
  control.banFunctionOfStartLoadMoreRemind(false, std::nullopt);
  if (serviceContentDataProvider) serviceContentDataProvider->loadMore();
}

void ServiceDetailViewController::slimeRefreshEndRefresh(WaterRefreshLoadMoreView& control) {
  control.banFunctionOfStartLoadMoreRemind(false, std::nullopt);
}

// A refresh is shown with the control's load-more animation and any other request with its refresh
// animation. The variants without delegate are used because the request is already running and
// must not be started again by its own animation.
void ServiceDetailViewController::netRequestBegin(DataProvider* provider) {
  if (!provider || provider != serviceContentDataProvider.get()) return;
  if (serviceContentDataProvider->isRefresh) {
    refreshLoadMoreView->startLoadingMoreExpansionWithOutDelegate();
  } else {
    // Kept for querySuccessed, which compares it with the new count to choose between "loaded" and
    // "no more data".
    oldDataNum = static_cast<int>(shownMessages().size());
    // When the user's pull started the request the animation is already running and is not started
    // twice.
    if (!refreshLoadMoreView->isRefreshing()) {
      refreshLoadMoreView->banFunctionOfStartLoadMoreRemind(false, std::nullopt);
      refreshLoadMoreView->startRefreshWithExpansionWithoutDelegate();
    }
  }
}

void ServiceDetailViewController::querySuccessed(DataProvider* provider) {
  QZViewController::querySuccessed(provider);
  // Both providers report here, and the pointer tells them apart; the menu answer ends before the
  // message handling.
  if (provider && provider == serviceMenuDataProvider.get()) {
    showMenus();
    return;
  }
  if (!provider || provider != serviceContentDataProvider.get()) return;
  if (serviceContentDataProvider->isRefresh) {
    refreshLoadMoreView->endLoadingMoreWithRemind(std::string("加载完毕"));
  } else {
    // From 20 messages to 35 the remark says loaded; if there are still 20, that there are no
    // more.
    const bool grew = static_cast<int>(shownMessages().size()) > oldDataNum;
    refreshLoadMoreView->endRefreshWithRemindsWordsRemindImage(std::string(grew ? "加载完毕" : "没有更多数据"), nullptr);
    refreshLoadMoreView->banFunctionOfStartLoadMoreRemind(true, std::string());
  }
  const auto& window = serviceContentDataProvider->allDatas;
  if (!window.empty() && shownMessages().size() != window.size()) {
    // Older messages came in front: the reader keeps the place.
    const double before = tableView->contentSize().height;
    // The old height must be taken before this reload. If the content grows from 500 to 800, the
    // offset becomes 290, so what was at the top now lies 10 points below the table's upper edge.
    tableView->reloadData();
    tableView->setContentOffset({0, tableView->contentSize().height - before - 10}, false);
  } else {
    tableView->reloadData();
  }
  // Only the first answer scrolls to the newest message; later ones leave the reader's place
  // alone. The handle is kept in scroll_ so that the destructor can cancel the wait.
  if (isFirstScroll) {
    isFirstScroll = false;
    std::weak_ptr<ViewController> weak = weak_from_this();
    scroll_ = platform::RunLoop::main().performAfterDelay(office::millisOf(0.3), [weak] {
      if (auto self = std::static_pointer_cast<ServiceDetailViewController>(weak.lock())) self->scrollToBottom();
    });
  }
}

void ServiceDetailViewController::netRequestFailed(DataProvider* provider) {
  QZViewController::netRequestFailed(provider);
  if (!provider || provider != serviceContentDataProvider.get()) return;  // no menus: no bar
  if (serviceContentDataProvider->isRefresh) {
    refreshLoadMoreView->endLoadingMoreWithRemind(std::string("加载超时"));
  } else {
    refreshLoadMoreView->endRefreshWithRemindsWordsRemindImage(std::string("加载超时"), nullptr);
  }
}

// Runs for each menu answer, so the former bar is taken off first. The items keep the order of
// allDatas, because toolbarTappedAtIndex uses the tapped index on that same list.
void ServiceDetailViewController::showMenus() {
  std::vector<MenuItem> items;
  for (const auto& menu : serviceMenuDataProvider->allDatas) {
    items.push_back(MenuItem{shell::textValue(*menu, "name"), hasSubMenus(menu)});
  }
  if (toolbar) toolbar->removeFromSuperview();
  std::weak_ptr<ViewController> weak = weak_from_this();
  toolbar = std::make_shared<ServiceToolbar>(items, [weak](int index) {
    if (auto self = std::static_pointer_cast<ServiceDetailViewController>(weak.lock())) {
      self->toolbarTappedAtIndex(index);
    }
  });
  const Rect b = view()->bounds();
  Rect tf = tableView->frame();
  // With menus the table is shortened so that its last rows are not hidden behind the bar. Without
  // any, the bar is not added to the page and the table takes the full height, also when an
  // earlier answer had shortened it.
  if (!items.empty()) {
    tf.size.height = b.height() - ServiceToolbar::kHeightPoints;
    const Rect bar = toolbar->frame();
    toolbar->setFrame(Rect(0, b.height() - bar.height(), b.width(), bar.height()));
    view()->addSubview(toolbar);
  } else {
    tf.size.height = b.height();
  }
  tableView->setFrame(tf);
}

// Shared by menus and sub-menus. Type 2 opens the address and type 1 sends the code as a message;
// other types do nothing. The loading view started here is stopped by stopSending in each of the
// three answer handlers.
void ServiceDetailViewController::actOnMenu(int type, const std::string& url, const std::string& resId,
                                            const std::string& msgcode) {
  if (type == 2) {
    openLink(url, false);
  } else if (type == 1) {
    messageLoadingView->startLoading();
    sendMessageWithServiceResIdContent(resId, msgcode);
  }
}

void ServiceDetailViewController::toolbarTappedAtIndex(int index) {
  auto& pop = ServiceActionPopView::sharedInstance();
  // A second tap on the same button only closes its list. A tap on another button closes the open
  // list and goes on to its own menu.
  if (index == lastTapToolbarIndex && pop.isShow()) {
    pop.closePopView();
    return;
  }
  if (pop.isShow()) pop.closePopView();
  lastTapToolbarIndex = index;
  const auto& menus = serviceMenuDataProvider->allDatas;
  if (index < 0 || index >= static_cast<int>(menus.size())) return;
  const networks::ObjectPtr& menu = menus[static_cast<size_t>(index)];
  const nlohmann::json t = menu->valueForKey("type");
  const int type = t.is_number() ? platform::jsonInteger<int>(t, 0) : 0;
  if (type == 1 || type == 2) {
    actOnMenu(type, shell::textValue(*menu, "url"), serviceResId, shell::textValue(*menu, "msgcode"));
    return;
  }
  // Kept in the page, as the row tapped later comes back only as a number; the names below have
  // the same order.
  shownSubMenus_ = subMenusOf(menu);
  if (shownSubMenus_.empty()) return;
  std::vector<std::string> names;
  for (const auto& s : shownSubMenus_) names.push_back(s.name);
  // At least 1, as the index was checked against the same list. The anchor is the middle of the
  // button in whole numbers: for index 1 of 3, 320 / 3 = 106 and 320 / 6 = 53 give 159.
  const int n = static_cast<int>(menus.size());
  // The anchors follow a bar 320 points wide, in whole points.
  const double x = static_cast<double>((index * 320) / n + 320 / (2 * n));
  const double y = platform::ui::Screen::height() - ServiceToolbar::kHeightPoints - kNavigationAndStatusPoints;
  std::weak_ptr<ViewController> weak = weak_from_this();
  pop.showItemsInViewBelowViewAtPointActionBlock(names, view().get(), toolbar.get(), {x, y}, [weak](int row) {
    if (auto self = std::static_pointer_cast<ServiceDetailViewController>(weak.lock())) self->popMenuTappedAtIndex(row);
  });
}

void ServiceDetailViewController::popMenuTappedAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(shownSubMenus_.size())) return;
  // Copied, so the entry does not depend on shownSubMenus_ while the action runs. A sub-menu
  // without a resource id of its own uses the page's.
  const ServiceMenuInfo sub = shownSubMenus_[static_cast<size_t>(index)];
  actOnMenu(sub.type, sub.url, sub.serviceResId.empty() ? serviceResId : sub.serviceResId, sub.msgcode);
}

void ServiceDetailViewController::serviceIntroduce() {
  nlohmann::json q = nlohmann::json::object();
  for (const char* key : {"serviceResId", "title", "ServiceIconUrl", "ServiceDescription"}) {
    // Empty values are left out, so the opened page finds the key missing rather than blank.
    const std::string v = queryText(key);
    if (!v.empty()) q[key] = v;
  }
  if (auto nav = navigator()) nav->openURLWithQuery("vivuruza://ServiceIntroduceViewController", q);
}

void ServiceDetailViewController::sendMessageWithServiceResIdContent(const std::string& resId,
                                                                     const std::string& msgcode) {
  // One send at a time: the earlier one is cancelled, and the handlers below compare the api with
  // sendMessageApi, so a late answer to it is ignored.
  if (sendMessageApi) sendMessageApi->cancelRequest();
  std::weak_ptr<ServerApiDelegate> delegate = std::static_pointer_cast<ServiceDetailViewController>(shared_from_this());
  sendMessageApi = PortalApi::make("ServerSendMessageApi", delegate);
  const std::string employee = REZAAccountManager::sharedInstance().account()->userid.value_or("");
  // The values are in the order the names have in the string: employee id, resource id, content.
  // The menu's msgcode is sent as the content.
  sendMessageApi->setParamList("setParamListWithEmployeeid:serviceResId:content:", {employee, resId, msgcode});
  QZRestClient::execute(sendMessageApi);
}

void ServiceDetailViewController::stopSending() {
  if (messageLoadingView) messageLoadingView->stopLoading();
}

void ServiceDetailViewController::serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) {
  if (!sendMessageApi || api != sendMessageApi.get()) return;
  stopSending();
  const nlohmann::json dic = result.dic.value_or(nlohmann::json::object());
  const nlohmann::json data = dic.is_object() && dic.contains("data") ? dic["data"] : nlohmann::json();
  // Only the first element of the answer's data array is used. The loading view has been stopped
  // by then, so an answer without usable data still ends the wait.
  if (!data.is_array() || data.empty() || !serviceContentDataProvider) return;
  const size_t before = shownMessages().size();
  if (!serviceContentDataProvider->insertNewMessageWith(data[0])) return;
  if (shownMessages().size() > before) {
    // The provider already holds the new message, as the table needs when a section is inserted.
    // Growing from 5 to 6 messages inserts section 5.
    tableView->insertSections({static_cast<int>(shownMessages().size()) - 1}, platform::ui::TableViewRowAnimation::Bottom);
  } else {
    tableView->reloadData();  // a message already shown was refreshed in place
  }
  std::weak_ptr<ViewController> weak = weak_from_this();
  scroll_ = platform::RunLoop::main().performAfterDelay(office::millisOf(0.5), [weak] {
    if (auto self = std::static_pointer_cast<ServiceDetailViewController>(weak.lock())) self->scrollToBottom();
  });
}

// The server answered but refused the message, and the page shows its own warning. A request that
// got no proper answer goes to serverApi_RequestFailed, where the base class handles the error.
void ServiceDetailViewController::serverApi_FinishedFailed(ServerApi* api, const ServerResult&) {
  if (!sendMessageApi || api != sendMessageApi.get()) return;
  stopSending();
  shell::Hud::showWarningWithText("消息发送失败！");
}

void ServiceDetailViewController::serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) {
  if (!sendMessageApi || api != sendMessageApi.get()) return;
  QZViewController::serverApi_RequestFailed(api, error);
  stopSending();
}
