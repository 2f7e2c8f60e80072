/*
 * Runs a keyword search for people and lets the user pick one from the results.
 * searchContactWithKeyWord starts the request through provider, and the outcome arrives in
 * querySuccessed or netRequestFailed, which both hide the progress overlay and reload the table.
 * The table methods read provider->allDatas directly, so rows and taps share the same objects.
 * Whether a person is already chosen is asked of isUserSelectedBlock, and a tap passes the row's
 * values out through selectedUserBlock. viewDidLoad has to run before a search, because it creates
 * the provider and the overlay.
 */
#include "office/tasks/search_member_view_controller.h"

#include "Utils/controls/rt_label.h"
#include "Utils/qz_utils.h"
#include "office/tasks/select_user_info_cell.h"
#include "platform/notification_center.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "shell/rez_account.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

// Strings come back unquoted and numbers as their JSON text, so 42 gives "42"; null, booleans and
// containers give empty text.
std::string searchMemberText(const networks::ManagedObject& row, const char* key) {
  const nlohmann::json v = row.valueForKey(key);
  return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : "";
}
}  // namespace

SearchMemberViewController::~SearchMemberViewController() {
  // The keyboard callbacks capture a bare this, so they must be gone before the object is.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (provider) provider->delegate = nullptr;
}

void SearchMemberViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  provider = DataProvider::initWithDelegate<SearchContactDataProvider>(this);
  setMyProvider(provider);
  veil = addVeilAndResultsTable("关闭搜索", platform::ui::Screen::bounds().height() - 324);
  tableView->separatorColor = Color::rgb255(206, 214, 213);
  progressHUD = std::make_shared<shell::ProgressOverlay>(*view(), "正在获取");
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {platform::ui::kKeyboardWillShowNotification, platform::ui::kKeyboardWillHideNotification}) {
    center.addObserver(this, name, [this](const platform::Notification& n) { keyboardMoved(n.userInfo); });
  }
}

// Fits the table above the keyboard, taking element 3 of the frame array as the height. With a
// 667-point screen and a 216-point keyboard the table gets 667 - 64 - 216 = 387; a negative result
// is clamped to 0.
void SearchMemberViewController::keyboardMoved(const nlohmann::json& info) {
  auto it = info.find(platform::ui::kKeyboardFrameEndUserInfoKey);
  if (!tableView || it == info.end() || !it->is_array() || it->size() != 4 || !(*it)[3].is_number()) return;
  Rect f = tableView->frame();
  f.size.height = std::max(0.0, platform::ui::Screen::bounds().height() - 64 - (*it)[3].get<double>());
  tableView->setFrame(f);
}

void SearchMemberViewController::searchContactWithKeyWord(const std::string& text) {
  // Empty text leaves the previous keyword and results untouched.
  if (text.empty() || !provider) return;
  // Kept past the request because each cell is built later with this keyword to mark the match in
  // the name.
  keyWord = text;
  // The search always covers the signed-in user's own unit.
  const auto account = REZAAccountManager::sharedInstance().account();
  provider->setParamListWithOrgIDUserNamePageIndexPageSize(account ? account->unitId.value_or("") : "", text, 1,
                                                           kSearchPageSize);
  provider->updateAllDatas();
  provider->refresh();
  progressHUD->setYOffset(-100);
  progressHUD->show();
}

void SearchMemberViewController::querySuccessed(DataProvider* p) {
  QZListViewController::querySuccessed(p);
  view()->backgroundColor = Color::white();
  tableView->hidden = false;
  tableView->reloadData();
  progressHUD->hide();
}

void SearchMemberViewController::netRequestFailed(DataProvider* p) {
  // The results stay hidden under the veil.
  QZListViewController::netRequestFailed(p);
  progressHUD->hide();
  tableView->reloadData();
}

int SearchMemberViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return provider ? static_cast<int>(provider->allDatas.size()) : 0;
}

platform::ui::TableViewCellPtr SearchMemberViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                         platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<SelectUserInfoCell>(
      table.dequeueReusableCellWithIdentifier(SelectUserInfoCell::kReuseIdentifier));
  if (!cell) cell = SelectUserInfoCell::loadFromXib();
  if (!provider || ip.row < 0 || static_cast<size_t>(ip.row) >= provider->allDatas.size()) return cell;
  const auto& person = *provider->allDatas[static_cast<size_t>(ip.row)];
  cell->setUserName(QZRTLabel::getAttributedStringWithStrKeyWord(searchMemberText(person, "employeeName"), keyWord));
  cell->setAvatarUrl(QZUtils::getUserIconUrlWithRtxName(searchMemberText(person, "username")));
  // Without the block, nobody is shown as selected.
  cell->setSelectedUser(isUserSelectedBlock && isUserSelectedBlock(person.values));
  return cell;
}

void SearchMemberViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                  platform::ui::IndexPath ip) {
  // Handing the person over may close the whole picker.
  const auto keep = weak_from_this().lock();
  table.deselectRowAtIndexPath(ip, true);
  if (!provider || ip.row < 0 || static_cast<size_t>(ip.row) >= provider->allDatas.size()) return;
  const networks::ObjectPtr person = provider->allDatas[static_cast<size_t>(ip.row)];
  // Tapping someone already chosen does not deselect them: neither block below runs.
  if (isUserSelectedBlock && isUserSelectedBlock(person->values)) return;
  if (selectType == 1) {
    if (auto cell = std::dynamic_pointer_cast<SelectUserInfoCell>(table.cellForRowAtIndexPath(ip))) {
      cell->setSelectedUser(true);
    }
  }
  // Set before the handover so the receiver sees the flag. It is written into the provider's own
  // row, not a copy.
  person->values["isSelect"] = true;
  if (selectedUserBlock) selectedUserBlock(person->values);
  // Comes after selectedUserBlock, so the person has been delivered before the end event fires.
  if (touchViewEndEventBlock) touchViewEndEventBlock();
}
