#include "Conv/list/broadcast_list_view_controller.h"

#include "platform/notification_center.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_measurer.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {
std::string rowTextOf(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return "";
}
const char* titleKey(int type) { return type == 0 ? "settings_broadcast_message" : "im_notice"; }

class BroadcastCell : public TableViewCell {
 public:
  BroadcastCell() : TableViewCell(TableViewCellStyle::Default, "broadcast") {
    title_ = std::make_shared<Label>(Rect(10, 8, 220, 24));
    time_ = std::make_shared<Label>(Rect(230, 8, 80, 24));
    time_->font = Font::systemFont(11);
    time_->textColor = Color::rgb255(178, 178, 178);
    time_->textAlignment = TextAlignment::Right;
    sender_ = std::make_shared<Label>(Rect(10, 34, 300, 22));
    sender_->font = Font::systemFont(13);
    sender_->textColor = Color::rgb255(155, 155, 155);
    for (auto& l : {title_, time_, sender_}) contentView().addSubview(l);
  }
  void configure(const nlohmann::json& row, const std::string& sender) {
    const bool unread = row.value("read_flag", 0) == 1;
    title_->text = rowTextOf(row, "asz_titile");
    title_->font = unread ? Font::boldSystemFont(16) : Font::systemFont(16);
    const std::string t = rowTextOf(row, "sendtime");
    time_->text = t.empty() ? "" : StringUtil::getLastMessageDisplayTime(t);
    sender_->text = sender;
  }

 private:
  std::shared_ptr<Label> title_, time_, sender_;
};
}  // namespace

broadcastListViewController::broadcastListViewController() = default;

broadcastListViewController::~broadcastListViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void broadcastListViewController::viewDidLoad() {
  setTitle(util::ui::localized(titleKey(broadcast_type_)));
  UIAdapterUtil::setBackGroundColorOfController(*this);
  table_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
  table_->setDataSource(this);
  table_->setDelegate(this);
  UIAdapterUtil::setExtraCellLineHidden(*table_);
  view()->addSubview(table_);
  reloadList();
}

void broadcastListViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (navigationController()) navigationController()->setNavigationBarHidden(false, false);
  reloadList();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this);
  // A new announcement of this kind moves its conversation (kind 1).
  center.addObserver(this, "NEW_CONVERSATION_NOTIFICATION", [this](const platform::Notification&) { reloadList(); });
}

void broadcastListViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void broadcastListViewController::reloadList() {
  auto db = OrvixDAO::getDatabase();
  item_array_ = db ? db->getBroadcastList(broadcast_type_) : nlohmann::json::array();
  if (!item_array_.is_array()) item_array_ = nlohmann::json::array();
  if (table_) table_->reloadData();
}

int broadcastListViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(item_array_.size());
}

TableViewCellPtr broadcastListViewController::tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<BroadcastCell>(t.dequeueReusableCellWithIdentifier("broadcast"));
  if (!cell) cell = std::make_shared<BroadcastCell>();
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < item_array_.size()) {
    const auto& row = item_array_[static_cast<size_t>(ip.row)];
    std::string sender;
    if (auto db = OrvixDAO::getDatabase()) {
      if (auto emp = db->getEmployeeById(rowTextOf(row, "sender_id"))) sender = emp->getEmpName();
    }
    cell->configure(row, sender);
  }
  return cell;
}

void broadcastListViewController::tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) {
  t.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= item_array_.size() || !navigationController()) return;
  const nlohmann::json row = item_array_[static_cast<size_t>(ip.row)];
  const std::string msgId = rowTextOf(row, "msg_id");
  if (auto db = OrvixDAO::getDatabase(); db && db->needUpdateBroadcastReadFlag(msgId)) {
    db->updateBroadcastReadFlagToReadAndUpdateConvIdAndBroadcastType(msgId, conv_id_, broadcast_type_);
  }
  navigationController()->pushViewController(
      std::make_shared<broadcastContentViewController>(rowTextOf(row, "asz_titile"), rowTextOf(row, "asz_message"),
                                                       broadcast_type_),
      true);
}

void broadcastListViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView&,
                                                                              TableViewCellEditingStyle style,
                                                                              IndexPath ip) {
  if (style != TableViewCellEditingStyle::Delete || ip.row < 0 || static_cast<size_t>(ip.row) >= item_array_.size()) {
    return;
  }
  const std::string msgId = rowTextOf(item_array_[static_cast<size_t>(ip.row)], "msg_id");
  if (auto db = OrvixDAO::getDatabase()) db->deleteBroadcastByOneAndConvId(msgId, conv_id_);
  reloadList();
}

broadcastContentViewController::broadcastContentViewController(std::string title, std::string message,
                                                               int broadcastType)
    : title_(std::move(title)), message_(std::move(message)), broadcast_type_(broadcastType) {}

void broadcastContentViewController::viewDidLoad() {
  setTitle(util::ui::localized(titleKey(broadcast_type_)));
  UIAdapterUtil::setBackGroundColorOfController(*this);
  auto scroll = std::make_shared<ScrollView>(view()->bounds());
  view()->addSubview(scroll);
  auto title = std::make_shared<Label>(Rect(10, 10, 300, 0));
  title->font = Font::boldSystemFont(17);
  title->numberOfLines = 0;
  title->text = title_;
  title->setFrame(Rect(10, 10, 300, title->textRectForBoundsLimitedToNumberOfLines(Rect(0, 0, 300, 10000), 0).size.height));
  auto body = std::make_shared<Label>(Rect(10, title->frame().maxY() + 10, 300, 0));
  body->font = Font::systemFont(15);
  body->numberOfLines = 0;
  body->text = message_;
  body->setFrame(Rect(10, title->frame().maxY() + 10, 300,
                      body->textRectForBoundsLimitedToNumberOfLines(Rect(0, 0, 300, 100000), 0).size.height));
  scroll->addSubview(title);
  scroll->addSubview(body);
  scroll->setContentSize(Size{view()->bounds().width(), body->frame().maxY() + 10});
}
