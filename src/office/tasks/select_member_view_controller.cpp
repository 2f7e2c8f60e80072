#include "office/tasks/select_member_view_controller.h"

#include "Utils/custom_alert_view.h"
#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "platform/ui/table_view_cell.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
constexpr double kGridTop = 20;

std::string memberText(const networks::ManagedObject& row, const char* key) {
  const nlohmann::json v = row.valueForKey(key);
  return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : "";
}
}  // namespace

SelectMemberViewController::~SelectMemberViewController() {
  if (dataProvider) dataProvider->delegate = nullptr;
  if (userProvider) userProvider->delegate = nullptr;
  if (tableView) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
}

void SelectMemberViewController::setSelectMemberDelegate(std::weak_ptr<SelectMemberDelegate> delegate) {
  if (!opening) opening = std::make_shared<Opening>();
  opening->delegate = std::move(delegate);
}

std::string SelectMemberViewController::param(const std::string& key) const {
  auto it = params().find(key);
  return it == params().end() ? queryText(key) : it->second;
}

bool SelectMemberViewController::isUnit(const networks::ManagedObject& row) const {
  return !row.valueForKey("orgCode").is_null() && row.valueForKey("username").is_null();
}

void SelectMemberViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  // Each opening has its own chosen list; a nested level is handed its
  // root's before its view loads.
  if (!opening) opening = std::make_shared<Opening>();
  const std::string type = param("SelectType");
  selectType = type.empty() ? 1 : std::atoi(type.c_str());
  const std::string grid = queryText("grideType");
  if (!grid.empty()) opening->gridType = static_cast<unsigned>(std::atoi(grid.c_str()));
  const std::string shortName = param("shortName");
  isRoot_ = shortName.empty();
  // The root level starts with the people the opener has already chosen.
  if (isRoot_ && opening->chosen.empty()) {
    if (auto d = opening->delegate.lock()) {
      for (const auto& person : d->selectedMembersWithGridViewType(static_cast<int>(opening->gridType))) {
        if (!person.is_object()) continue;
        opening->chosen.push_back(
            {{"username", QZUtils::stringFromObject(QZUtils::member(person, "username")).value_or("")},
             {"employeeName", QZUtils::stringFromObject(QZUtils::member(person, "employeeName")).value_or("")}});
      }
    }
  }
  const std::string title = isRoot_ ? "成员" : shortName;
  QZViewController::setTitle(title);
  SDKViewController::setTitle(title);
  // Back goes up one unit, or closes the picker without a choice.
  navigationItem().setLeftBarButtonItem(platform::ui::BarButtonItem::withTitle(
      "返回", platform::ui::BarButtonItemStyle::Plain, [this](platform::ui::BarButtonItem&) { backAction(); }));
  if (selectType == 1) {
    confirmButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 40, 20));
    confirmButton->setTitle("完成");
    confirmButton->setTitleColor(Color::white());
    confirmButton->setTitleColor(Color::rgb255(160, 160, 160), platform::ui::kStateHighlighted);
    confirmButton->setTitleColor(Color::rgb255(160, 160, 160), platform::ui::kStateSelected);
    confirmButton->accessibilityLabel = "完成";
    confirmButton->addTarget([this](platform::ui::Control&) { finishSelectd(); }, platform::ui::kTouchUpInside, this);
    navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withCustomView(confirmButton));
  }
  const auto account = REZAAccountManager::sharedInstance().account();
  const std::string orgCode = param("orgCode").empty() && account ? account->unitCode.value_or("") : param("orgCode");
  const std::string orgId = param("orgID").empty() && account ? account->unitId.value_or("") : param("orgID");
  auto heading = std::make_shared<platform::ui::Label>(Rect(0, 0, 150, 20));
  heading->text = "已选择责任人";
  heading->font = platform::ui::Font::systemFont(16);
  heading->textColor = Color::rgb255(156, 162, 172);
  view()->addSubview(heading);
  gridView = std::make_shared<BJGridView>(Rect(0, kGridTop, w, 320));
  std::weak_ptr<ViewController> weak = weak_from_this();
  gridView->onDelete = [weak](size_t index) {
    auto self = std::static_pointer_cast<SelectMemberViewController>(weak.lock());
    if (!self || index >= self->opening->chosen.size()) return;
    self->opening->chosen.erase(self->opening->chosen.begin() + static_cast<std::ptrdiff_t>(index));
    self->reloadData();
    self->tableView->reloadData();
  };
  view()->addSubview(gridView);
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 0, w, h), platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  dataProvider = DataProvider::initWithDelegate<GetSubOrgsDataProvider>(this);
  dataProvider->setParamListWithOrgCodeMemberRequestType(orgCode, 3);
  userProvider = DataProvider::initWithDelegate<GetUserDataProvider>(this);
  setMyProvider(userProvider);
  userProvider->setParamListWithOrgIDUserNamePageIndexPageSizeMemberRequestType(orgId, "", 1, 200, 3);
  dataProvider->query();
  userProvider->query();
  reloadData();
}

void SelectMemberViewController::viewWillAppear(bool animated) {
  QZListViewController::viewWillAppear(animated);
  if (!tableView) return;
  reloadData();
  tableView->reloadData();
}

void SelectMemberViewController::rebuildRows() {
  rows = dataProvider ? dataProvider->allDatas : std::vector<networks::ObjectPtr>{};
  if (userProvider) {
    for (const auto& person : userProvider->allDatas) rows.insert(rows.begin(), person);
  }
}

void SelectMemberViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  rebuildRows();
  if (provider == userProvider.get() && dataProvider && !dataProvider->allDatas.empty() && userProvider->allDatas.empty()) {
    removeEmptyView();
  }
  tableView->reloadData();
}

void SelectMemberViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  tableView->reloadData();
}

bool SelectMemberViewController::isUserSelected(const nlohmann::json& person) const {
  const std::string name = person.is_object() && person.contains("username") && person["username"].is_string()
                               ? person["username"].get<std::string>()
                               : "";
  for (const auto& c : opening->chosen) {
    if (c.value("username", "") == name) return true;
  }
  return false;
}

void SelectMemberViewController::layoutTable() {
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  if (opening->chosen.empty()) {
    tableView->setFrame(Rect(0, 0, w, h));
    gridView->hidden = true;
    return;
  }
  gridView->hidden = false;
  const double content = gridView->contentHeight();
  const double used = content + kGridTop < gridView->frame().size.height ? content : gridView->frame().size.height;
  tableView->setFrame(Rect(0, used + kGridTop, w, std::max(0.0, h - used - kGridTop)));
}

void SelectMemberViewController::reloadData() {
  if (confirmButton) confirmButton->setSelected(opening->chosen.empty());
  std::vector<std::string> names;
  for (const auto& c : opening->chosen) names.push_back(c.value("employeeName", ""));
  gridView->setNames(names);
  layoutTable();
}

int SelectMemberViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(rows.size());
}

platform::ui::TableViewCellPtr SelectMemberViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                         platform::ui::IndexPath ip) {
  auto cell = table.dequeueReusableCellWithIdentifier("memberRow");
  if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default, "memberRow");
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return cell;
  const auto& row = *rows[static_cast<size_t>(ip.row)];
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  if (isUnit(row)) {
    cell->textLabel().text = memberText(row, "shortName");
    cell->textLabel().textColor = Color::rgb255(0x54, 0x5c, 0x69);
    cell->accessoryType = platform::ui::TableViewCellAccessoryType::DisclosureIndicator;
  } else {
    cell->textLabel().text = memberText(row, "employeeName");
    cell->textLabel().textColor = Color::rgb255(0x54, 0x5c, 0x69);
    cell->accessoryType = isUserSelected(row.values) ? platform::ui::TableViewCellAccessoryType::Checkmark
                                                     : platform::ui::TableViewCellAccessoryType::None;
  }
  return cell;
}

void SelectMemberViewController::pick(const nlohmann::json& person) {
  nlohmann::json record = {{"username", person.value("username", "")}, {"employeeName", person.value("employeeName", "")}};
  switch (selectType) {
    case 1:
      if (!isUserSelected(record)) opening->chosen.push_back(record);
      reloadData();
      tableView->reloadData();
      break;
    case 2: {
      // One person: the answer is exactly the person tapped.
      opening->chosen = {record};
      reloadData();
      question_ = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("提示", "是否转办？", "取消", "确定");
      std::weak_ptr<ViewController> weak = weak_from_this();
      std::static_pointer_cast<CustomAlertView>(question_)->buttonClick = [weak](int index) {
        auto self = std::static_pointer_cast<SelectMemberViewController>(weak.lock());
        if (!self) return;
        if (index == 1) {
          self->deliver();
        } else {
          self->opening->chosen.clear();
          self->reloadData();
          self->tableView->reloadData();
        }
      };
      question_->show();
      break;
    }
    case 3:
      opening->chosen = {record};
      deliver();
      break;
    default:
      break;
  }
}

void SelectMemberViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  // A one-person pick hands the choice over and closes the picker, which may
  // let go of the last reference to this screen before the tap is done.
  const auto keep = weak_from_this().lock();
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return;
  const auto row = rows[static_cast<size_t>(ip.row)];
  if (isUnit(*row)) {
    auto nav = navigator();
    if (!nav) return;
    const std::string url = "vivuruza://SelectMemberViewController?orgID=" +
                            utils::percentEncodeUnreserved(memberText(*row, "orgId")) +
                            "&orgCode=" + utils::percentEncodeUnreserved(memberText(*row, "orgCode")) +
                            "&shortName=" + utils::percentEncodeUnreserved(memberText(*row, "shortName")) +
                            "&SelectType=" + std::to_string(selectType);
    auto level = std::dynamic_pointer_cast<SelectMemberViewController>(nav->viewControllerForURLWithQuery(url, std::nullopt));
    if (!level) return;
    level->opening = opening;
    nav->pushViewController(level, true);
    return;
  }
  pick(row->values);
  if (confirmButton) confirmButton->setSelected(opening->chosen.empty());
}

void SelectMemberViewController::finishSelectd() {
  if (opening->chosen.empty()) return;
  deliver();
}

void SelectMemberViewController::deliver() {
  opening->delivered = true;
  const std::vector<nlohmann::json> chosen = opening->chosen;
  if (auto d = opening->delegate.lock()) d->selectMenbersGridViewType(chosen, static_cast<int>(opening->gridType));
  dismissViewControllerAnimated(true);
}

void SelectMemberViewController::backAction() {
  if (!isRoot_) {
    if (auto nav = navigator()) nav->popViewControllerAnimated(true);
    return;
  }
  if (!opening->delivered) {
    if (auto d = opening->delegate.lock()) d->selectMemberCancelled();
  }
  dismissViewControllerAnimated(true);
}
