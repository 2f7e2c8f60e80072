/*
 * Shows the stored announcements as a table and opens one on a screen of its own. reloadList
 * copies the database rows as JSON into item_array_, and the cells, the tap and the deletion all
 * work from that copy. A tap pushes the second screen with the row's texts. That screen marks the
 * announcement read once it has appeared, and the list shows the change when its next
 * viewWillAppear reloads. A deletion takes two steps: the swipe stores the message id and asks,
 * and the alert's answer deletes.
 */
#include "Conv/list/broadcast_list_view_controller.h"

#include <algorithm>

#include "Conv/render/text_link_view.h"
#include "platform/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "store/records/session_records.h"
#include "util/StringUtil.h"
#include "util/ui/PSBackButtonUtil.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// Gives a column as text whether the row holds a string or an integer, so 42 and "42" both come
// out as "42". A missing column, null or any other JSON type gives "", which callers treat as no
// value.
std::string broadcastText(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return "";
}

// The value 1 means unread here, since configure shows the mark for 1 alone. The integer 1 and the
// string "1" both count; a missing or otherwise typed flag gives 0, so such a row looks read.
int broadcastReadFlag(const nlohmann::json& row) {
  auto it = row.find("read_flag");
  if (it == row.end()) return 0;
  if (it->is_number_integer()) return it->get<int>();
  if (it->is_string()) return it->get<std::string>() == "1" ? 1 : 0;
  return 0;
}

// Any type other than 0 gets the notice title, so the 2 used for IM notices needs no case of its
// own.
const char* broadcastTitleKey(int type) { return type == 0 ? "settings_broadcast_message" : "im_notice"; }

// The table takes its row height from tableViewHeightForRowAtIndexPath, which returns its own
// literal 64; the two must change together.
constexpr double kBroadcastRowHeight = 64;
constexpr double kBroadcastMargin = 10;
constexpr double kBroadcastTopMargin = 8;

// One row: the sender and the time on the first line, the title under them,
// and the unread mark at the right of the title.
class BroadcastCell : public TableViewCell {
 public:
  // Builds the fixed layout once per cell; configure fills it later. At width 320, inner is 300
  // and each line (64 - 16) / 2 = 24 high: the sender spans x 10 to 250, the time 250 to 310. The
  // title starts at y 32, just under the first line (8 + 24).
  explicit BroadcastCell(double width) : TableViewCell(TableViewCellStyle::Default, "broadcast") {
    setFrame(Rect(0, 0, width, kBroadcastRowHeight));
    backgroundColor = Color::white();
    const double inner = width - 2 * kBroadcastMargin;
    const double lineHeight = (kBroadcastRowHeight - 2 * kBroadcastTopMargin) / 2;
    sender_ = std::make_shared<Label>(Rect(kBroadcastMargin, kBroadcastTopMargin, inner * 0.8, lineHeight));
    sender_->tag = broadcastListViewController::kSenderTag;
    sender_->font = Font::boldSystemFont(17);
    sender_->textColor = Color::black();
    sender_->backgroundColor = Color::clear();
    time_ = std::make_shared<Label>(
        Rect(kBroadcastMargin + inner * 0.8, kBroadcastTopMargin, inner * 0.2, lineHeight));
    time_->tag = broadcastListViewController::kTimeTag;
    time_->font = Font::systemFont(11);
    time_->textColor = Color::gray();
    time_->backgroundColor = Color::clear();
    time_->textAlignment = TextAlignment::Right;
    // The time has just a fifth of the inner width, so a longer text shrinks instead of being cut
    // off.
    time_->adjustsFontSizeToFitWidth = true;
    title_ = std::make_shared<Label>(Rect(kBroadcastMargin, 32, width - 45, 24));
    title_->tag = broadcastListViewController::kTitleTag;
    title_->font = Font::systemFont(14);
    title_->textColor = Color::darkGray();
    title_->backgroundColor = Color::clear();
    mark_ = std::make_shared<ImageView>(Image::pictureNamed("broadcast_new", {10, 10}));
    mark_->tag = broadcastListViewController::kUnreadMarkTag;
    mark_->accessibilityLabel = "broadcast_new";
    // Centred on the title's line: 32 + (24 - 10) / 2 = 39. The title ends at width - 35, which
    // leaves 5 points before the mark.
    mark_->setFrame(Rect(width - 30, 32 + (24 - 10) / 2.0, 10, 10));
    for (auto& v : std::initializer_list<std::shared_ptr<View>>{sender_, time_, title_, mark_}) {
      contentView().addSubview(v);
    }
  }
  // Sets all three labels and the mark on each call, so a reused cell keeps nothing of the row it
  // showed before.
  void configure(const nlohmann::json& row, const std::string& sender) {
    sender_->text = sender;
    const std::string t = broadcastText(row, "sendtime");
    time_->text = t.empty() ? "" : StringUtil::getLastMessageDisplayTime(t);
    title_->text = broadcastText(row, "asz_titile");
    mark_->hidden = broadcastReadFlag(row) != 1;
  }

 private:
  std::shared_ptr<Label> sender_, time_, title_;
  std::shared_ptr<ImageView> mark_;
};

}  // namespace

broadcastListViewController::broadcastListViewController() = default;

// The observers capture a plain this and the alert may still be showing, so both are detached
// before the object goes. This also covers a screen destroyed without viewWillDisappear.
broadcastListViewController::~broadcastListViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (delete_alert_) delete_alert_->delegate = nullptr;
}

void broadcastListViewController::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  // The title starts empty; refreshBackButton fills it in through left_button_, which is why the
  // button is kept.
  left_button_ = UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] {
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
  });
  table_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
  table_->backgroundColor = Color::clear();
  table_->setDataSource(this);
  table_->setDelegate(this);
  UIAdapterUtil::setExtraCellLineHidden(*table_);
  UIAdapterUtil::alignHeadIconAndCellSeperateLine(*table_);
  view()->addSubview(table_);
}

// Reloads on each appearance, because the announcement screen may have marked a row read meanwhile
// and no observer is registered while this screen is away.
void broadcastListViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (navigationController()) navigationController()->setNavigationBarHidden(false, false);
  if (table_) table_->setFrame(view()->bounds());
  setTitle(util::ui::localized(broadcastTitleKey(broadcast_type_)));
  reloadList();
  refreshBackButton();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removed before adding, so that a second appearance without a disappearance between does not
  // handle each notification twice.
  center.removeObserver(this);
  for (const char* name : {"NEW_CONVERSATION_NOTIFICATION", "CONVERSATION_NOTIFICATION"}) {
    center.addObserver(this, name, [this](const platform::Notification& n) {
      // A notification whose object is not an IM notification is ignored.
      if (auto o = session::imNotificationOf(n.object)) handleCmd(o->cmdId);
    });
  }
  if (table_) table_->reloadData();
}

// Ends a half-open swipe and stops observing; the next viewWillAppear reads afresh whatever
// changed in between.
void broadcastListViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (table_) table_->setEditing(false, false);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void broadcastListViewController::handleCmd(int cmdId) {
  if (cmdId == 1) {
    reloadList();
    refreshBackButton();
  } else if (cmdId == 19) {
    refreshBackButton();
  }
}

// Does nothing until viewDidLoad has made the button, so it may be called at any time.
void broadcastListViewController::refreshBackButton() {
  if (left_button_) PSBackButtonUtil::showNoReadNumAndButtonAndBtnTitle(0, *left_button_, util::ui::localized("main_chats"));
}

// Replaces the whole copy, so row numbers taken before a reload may point to other announcements
// afterwards.
void broadcastListViewController::reloadList() {
  auto db = OrvixDAO::getDatabase();
  item_array_ = db ? db->getBroadcastList(broadcast_type_) : nlohmann::json::array();
  // The row count and the indexing rely on an array: size() of a JSON string is 1, and a numeric
  // index into an object throws.
  if (!item_array_.is_array()) item_array_ = nlohmann::json::array();
  if (table_) table_->reloadData();
}

int broadcastListViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(item_array_.size());
}

// A row outside the array still returns a cell, left unconfigured, because the table needs one.
// The sender's name is looked up in the database each time a row is drawn.
TableViewCellPtr broadcastListViewController::tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<BroadcastCell>(t.dequeueReusableCellWithIdentifier("broadcast"));
  if (!cell) cell = std::make_shared<BroadcastCell>(t.bounds().width());
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < item_array_.size()) {
    const auto& row = item_array_[static_cast<size_t>(ip.row)];
    // A sender the directory does not know leaves the name empty.
    std::string sender;
    if (auto db = OrvixDAO::getDatabase()) {
      if (auto emp = db->getEmployeeById(broadcastText(row, "sender_id"))) sender = emp->getEmpName();
    }
    cell->configure(row, sender);
  }
  return cell;
}

void broadcastListViewController::tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) {
  t.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= item_array_.size() || !navigationController()) return;
  // A copy, so the texts handed on do not depend on item_array_, which a reload replaces.
  const nlohmann::json row = item_array_[static_cast<size_t>(ip.row)];
  navigationController()->pushViewController(
      std::make_shared<broadcastContentViewController>(broadcastText(row, "asz_titile"),
                                                       broadcastText(row, "asz_message"), broadcastText(row, "msg_id"),
                                                       conv_id_, broadcast_type_),
      true);
}

// Deletes nothing itself: it notes which announcement is meant and asks. The id is kept because
// the row number may be out of date by the time the answer comes.
void broadcastListViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView&,
                                                                              TableViewCellEditingStyle style,
                                                                              IndexPath ip) {
  if (style != TableViewCellEditingStyle::Delete || ip.row < 0 || static_cast<size_t>(ip.row) >= item_array_.size()) {
    return;
  }
  const nlohmann::json& row = item_array_[static_cast<size_t>(ip.row)];
  delete_conv_id_ = broadcastText(row, "msg_id");
  delete_row_ = ip.row;
  // An earlier alert carries the same tag, so it is detached first; a late answer to it would
  // otherwise act on the id just stored.
  if (delete_alert_) delete_alert_->delegate = nullptr;
  delete_alert_ = AlertView::make("提示", "确定删除标题为'" + broadcastText(row, "asz_titile") + "'的广播消息？", this,
                                  "确定", {"取消"});
  delete_alert_->tag = kDeleteAlertTag;
  delete_alert_->show();
}

void broadcastListViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
  if (alert.tag != kDeleteAlertTag) return;
  // The pending id is taken and cleared before the button is looked at. Cancelling therefore
  // forgets it too, and a second callback finds it empty and stops.
  const std::string msgId = std::move(delete_conv_id_);
  delete_conv_id_.clear();
  delete_row_ = -1;
  // Index 0 is the confirming button; any other button leaves the announcement alone.
  if (index != 0 || msgId.empty()) return;
  if (auto db = OrvixDAO::getDatabase()) {
    // Read first, so that the conversation's and the IM's unread counts
    // drop with the row.
    if (db->needUpdateBroadcastReadFlag(msgId)) {
      db->updateBroadcastReadFlagToReadAndUpdateConvIdAndBroadcastType(msgId, conv_id_, broadcast_type_);
      refreshBackButton();
    }
    db->deleteBroadcastByOneAndConvId(msgId, conv_id_);
  }
  // The list may have been reloaded while the alert showed: the row that
  // holds the id goes, wherever it is now.
  auto& rows = item_array_;
  // Suppose row 3 was swiped and a reload then put a new announcement on top: the id is now at row
  // 4, and row 4 goes. If a reload has already dropped the id, nothing matches and the array stays
  // as it is.
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    if (broadcastText(*it, "msg_id") == msgId) {
      // Erasing invalidates the iterator, so the loop must end here.
      rows.erase(it);
      break;
    }
  }
  if (table_) table_->reloadData();
}

// --- one announcement ---

namespace {
constexpr double kBroadcastTitleFont = 18;
// Tied to the 18-point title font: a measured height up to 22 is one line, while two lines come to
// at least 36. Change both together.
constexpr double kBroadcastOneLineTitle = 22;
}  // namespace

broadcastContentViewController::broadcastContentViewController(std::string title, std::string message,
                                                               std::string msgId, std::string convId, int broadcastType)
    : title_(std::move(title)),
      message_(std::move(message)),
      msg_id_(std::move(msgId)),
      conv_id_(std::move(convId)),
      broadcast_type_(broadcastType) {}

broadcastContentViewController::~broadcastContentViewController() = default;

// The announcement is a single tall row of a table, which gives a long body its scrolling.
void broadcastContentViewController::viewDidLoad() {
  table_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
  table_->backgroundView = nullptr;
  table_->backgroundColor = Color::clear();
  table_->showsVerticalScrollIndicator = false;
  table_->showsHorizontalScrollIndicator = false;
  table_->separatorStyle = TableViewCellSeparatorStyle::None;
  table_->setDataSource(this);
  table_->setDelegate(this);
  view()->addSubview(table_);
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(util::ui::localized("back"), *this, [this] {
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
  });
}

// Measures before reloadData, because the row height and the cell both read title_height_ and
// cell_height_, which are 0 until this has run.
void broadcastContentViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  const double width = view()->bounds().width();
  if (table_) table_->setFrame(view()->bounds());
  // The width must equal that of the title label in the cell (20 points free on each side), or the
  // lines would break differently from the measurement. 4000 is the greatest height measured.
  Label measure(Rect(0, 0, width - 40, 4000));
  measure.font = Font::boldSystemFont(kBroadcastTitleFont);
  measure.numberOfLines = 0;
  measure.text = title_;
  title_height_ = measure.textRectForBoundsLimitedToNumberOfLines(Rect(0, 0, width - 40, 4000), 0).size.height;
  const double bodyHeight = conv::TextLinkView::sizeOfText(message_, width - 10).height;
  // The 50 is 20 added to the title label and 30 left under the body. With a title of 22 and a
  // body of 100 the cell is 172: title 0 to 42, body 42 to 142.
  cell_height_ = bodyHeight + 50 + title_height_;
  setTitle(util::ui::localized(broadcastTitleKey(broadcast_type_)));
  // Runs while the screen is shown; viewDidDisappear stops it.
  web_link_opener_.start(*this);
  if (table_) table_->reloadData();
}

// Done after the appearance, so an announcement that did not reach the screen stays unread. The
// check first avoids a second write when the screen appears again or the row was read already.
void broadcastContentViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  auto db = OrvixDAO::getDatabase();
  if (db && !msg_id_.empty() && db->needUpdateBroadcastReadFlag(msg_id_)) {
    db->updateBroadcastReadFlagToReadAndUpdateConvIdAndBroadcastType(msg_id_, conv_id_, broadcast_type_);
  }
}

void broadcastContentViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  web_link_opener_.stop();
}

// Makes a new cell each time instead of reusing one, from the heights that viewWillAppear
// measured.
TableViewCellPtr broadcastContentViewController::tableViewCellForRowAtIndexPath(TableView& t, IndexPath) {
  const double width = view()->bounds().width();
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
  cell->setFrame(Rect(0, 0, t.bounds().width(), cell_height_));
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  cell->backgroundColor = Color::clear();
  auto title = std::make_shared<Label>(Rect(20, 0, width - 40, title_height_ + 20));
  title->font = Font::boldSystemFont(kBroadcastTitleFont);
  title->numberOfLines = 0;
  title->backgroundColor = Color::clear();
  title->text = title_;
  // One line stands centred; a longer title reads from the left.
  title->textAlignment = title_height_ <= kBroadcastOneLineTitle ? TextAlignment::Center : TextAlignment::Left;
  cell->contentView().addSubview(title);
  // The height of 0 is provisional: updateShowContent lays out the text at the width set here, and
  // the resulting frame is read back below.
  auto body = std::make_shared<conv::TextLinkView>(Rect(5, title_height_ + 20, width - 10, 0));
  body->setTextWidth(width - 10);
  body->setTextstr(message_);
  body->updateShowContent();
  // It keeps its computed size, under the title.
  const Rect laid = body->frame();
  body->setFrame(Rect(5, title_height_ + 20, laid.size.width, laid.size.height));
  cell->contentView().addSubview(body);
  return cell;
}
