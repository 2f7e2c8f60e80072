// The chats tab's rows and search results as table rows: their cells,
// headers and colours, and what a tap, a delete or a top mark does.
#include "Conv/list/contact_view_controller.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Conv/chat_opener.h"
#include "Conv/list/broadcast_list_view_controller.h"
#include "Conv/list/query_result_cell.h"
#include "platform/console_log.h"
#include "platform/ui/navigation_controller.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

int contactViewController::numberOfSectionsInTableView(TableView& t) { return isResults(t) ? 2 : 1; }

double contactViewController::tableViewHeightForHeaderInSection(TableView& t, int section) {
  if (!isResults(t)) return 0;
  return (section == 0 ? conv_search_results_ : search_results_).empty() ? 0 : 40;
}

std::shared_ptr<View> contactViewController::tableViewViewForHeaderInSection(TableView& t, int section) {
  if (!isResults(t) || (section == 0 ? conv_search_results_ : search_results_).empty()) return nullptr;
  auto header = std::make_shared<QueryResultHeaderCell>();
  header->setFrame(Rect(0, 0, t.bounds().width(), 40));
  header->configCell(util::ui::localized(section == 0 ? "main_chats" : "conv_records"));
  return header;
}

int contactViewController::tableViewNumberOfRowsInSection(TableView& t, int section) {
  if (isResults(t)) {
    return static_cast<int>((section == 0 ? conv_search_results_ : search_results_).size());
  }
  return static_cast<int>(item_array_.size());
}

TableViewCellPtr contactViewController::tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<QueryResultCell>(t.dequeueReusableCellWithIdentifier("Cell1"));
  if (!cell) cell = std::make_shared<QueryResultCell>("Cell1");
  cell->setFrame(Rect(0, 0, t.bounds().width(), 64));
  if (isResults(t)) {
    const auto& list = ip.section == 0 ? conv_search_results_ : search_results_;
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < list.size()) {
      auto& conv = *list[static_cast<size_t>(ip.row)];
      conv.displayTime = false;
      conv.displayRcvMsgFlag = false;
      if (ip.section == 1) conv.specialStr = search_str_;
      cell->configSearchResultCell(conv);
    }
    return cell;
  }
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < item_array_.size()) {
    auto& conv = *item_array_[static_cast<size_t>(ip.row)];
    conv.displayTime = true;
    conv.displayRcvMsgFlag = true;
    cell->configCell(conv);
  }
  cell->delegate = this;
  return cell;
}

void contactViewController::tableViewWillDisplayCellForRowAtIndexPath(TableView& t, TableViewCell& cell, IndexPath ip) {
  // The separator runs from edge to edge on both tables.
  cell.layoutMargins = {};
  cell.separatorInset = {};
  if (isResults(t)) return;
  auto* row = dynamic_cast<QueryResultCell*>(&cell);
  if (!row || ip.row < 0 || static_cast<size_t>(ip.row) >= item_array_.size()) return;
  const Color c = item_array_[static_cast<size_t>(ip.row)]->isSetTop ? Color::rgb255(246, 245, 250) : Color::white();
  row->cellView().backgroundColor = c;
  row->backgroundColor = c;
}

void contactViewController::tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) {
  if (search_bar_) search_bar_->textField().resignFirstResponder();
  if (navigationController() &&
      conv::asChat(navigationController()->topViewController())) {
    platform::Console::log("top view controller is talkSession");
    return;
  }
  t.deselectRowAtIndexPath(ip, true);
  if (isResults(t)) {
    openSearchResult(ip);
    return;
  }
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < item_array_.size()) {
    openConversation(item_array_[static_cast<size_t>(ip.row)]);
  }
}

void contactViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle style,
                                                                        IndexPath ip) {
  if (style == TableViewCellEditingStyle::Delete && ip.row >= 0) deleteConversationAtIndex(static_cast<size_t>(ip.row));
}

void contactViewController::openConversation(const std::shared_ptr<Conversation>& conv) {
  if (!conv || !navigationController()) return;
  const int type = conv->conv_type.get();
  if (type == 5 || type == 6) {
    auto list = std::make_shared<broadcastListViewController>();
    list->setConvId(conv->conv_id.get());
    list->setBroadcastType(type == 5 ? 0 : 2);
    navigationController()->pushViewController(list, true);
    return;
  }
  if (conv->recordType != 0) return;
  auto talk = conv::chatOpener();
  talk->setConvId(conv->conv_id.get());
  talk->setNeedUpdateTag(true);
  if (type == 0) {
    auto emp = conv->emp.get();
    talk->setTalkType(0);
    talk->setTitleStr(emp ? emp->getEmpName() : conv->getConvTitle());
    talk->setConvEmps(emp ? std::vector<std::shared_ptr<Emp>>{emp} : std::vector<std::shared_ptr<Emp>>{});
  } else {
    talk->setTalkType(1);
    const std::string remark = conv->conv_remark.get();
    talk->setTitleStr(remark.empty() ? conv->conv_title.get() : remark);
    auto db = store();
    talk->setConvEmps(db ? db->getAllConvEmpBy(conv->conv_id.get()) : store::MemberList{});
    talk->setLast_msg_id(conv->last_msg_id.get());
  }
  navigationController()->pushViewController(talk->page(), true);
}

void contactViewController::deleteConversationAtIndex(size_t index) {
  noteListChange();
  if (index >= item_array_.size()) return;
  auto conv = item_array_[index];
  const std::string id = conv->conv_id.get();
  if (auto db = store()) {
    if (conv->conv_type.get() == 5) {
      db->setAllBroadcastToRead(0);
    } else if (conv->conv_type.get() == 6) {
      db->setAllBroadcastToRead(2);
    } else {
      db->updateMsgReadFlag(nlohmann::json::array({{{"conv_id", id}, {"msg_timestamp", INT32_MAX}}}));
    }
    db->updateDisplayFlagAndFlag(id, 1);
  }
  item_array_.erase(item_array_.begin() + static_cast<std::ptrdiff_t>(index));
  item_dic_.erase(id);
  showNoReadNum();
  reloadData();
}

void contactViewController::toggleTopAtIndex(size_t index) {
  noteListChange();
  if (index >= item_array_.size()) return;
  auto conv = item_array_[index];
  auto db = store();
  if (!db) return;
  if (conv->isSetTop) {
    db->SetTopFlagAndConv(0, conv->conv_id.get());
  } else {
    conv->setTopTime = db->SetTopFlagAndConv(1, conv->conv_id.get());
  }
}
