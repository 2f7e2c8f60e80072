// The fixture of history-screen tests: the app's one history screen over
// the logged-in session of ImScreenFixture, records stored a minute apart,
// the step that opens the history on a record as a search hit does, and
// the steps that find a record's row and choose from its long-press menu.
// Suites add their own set-up and tear-down around these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Conv/history/chat_history_view.h"
#include "Conv/chat_opener.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"

namespace testsupport {

class HistoryScreenFixture : public ImScreenFixture {
 protected:
  // `firstOrigin`: the server id before the first stored record's; with
  // `withChat` the chat screen is made before the screens are counted too
  // (the history hands its forwarded copies to it).
  explicit HistoryScreenFixture(int64_t firstOrigin, bool withChat = true)
      : next_origin_(firstOrigin), with_chat_(withChat) {}

  void SetUp() override {
    // The screens live as long as the process: made before the fixture
    // counts the screens, they are not screens a test left behind.
    history = ChatHistoryView::getTalkSession();
    if (with_chat_) conv::chatOpener();
    ImScreenFixture::SetUp();
    next_time_ = conn::getConn()->getCurrentTime() - 400 * 60;
  }
  void TearDown() override {
    closeHistory();
    ImScreenFixture::TearDown();
  }

  // The menu hidden, back to the first screen, and the history's hit and
  // forwarded copy let go.
  void closeHistory() {
    platform::ui::MenuController::shared().setMenuVisible(false);
    navigation().popToRootViewControllerAnimated(false);
    settle();
    history->fromConv.reset();
    history->forwardRecord.reset();
  }

  // The fields of a text record of the conversation from the sender, a
  // minute after the record stored before; received unless the sender is
  // the user.
  nlohmann::json recordRow(const std::string& body, const std::string& convId, int32_t sender, int msgType = 0) {
    return {{"conv_id", convId},
            {"emp_id", std::to_string(sender)},
            {"msg_type", std::to_string(msgType)},
            {"msg_body", body},
            {"msg_time", std::to_string(next_time_ += 60)},
            {"msg_flag", sender == static_cast<int32_t>(userId()) ? "0" : "1"},
            {"read_flag", "0"},
            {"send_flag", "1"},
            {"origin_msg_id", std::to_string(++next_origin_)}};
  }
  // The row stored in the conversation store; its message id, -1 when it
  // was not stored.
  static int32_t storeRow(const nlohmann::json& row) {
    auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array({row}));
    return stored ? (*stored)["msg_id"].get<int32_t>() : -1;
  }

  // Opens the history of the conversation on the record, as a search hit
  // does.
  void openAt(int32_t hit, const std::string& convId, int32_t talkType, const std::string& convName) {
    auto conv = std::make_shared<Conversation>();
    conv->conv_id = convId;
    auto record = std::make_shared<ConvRecord>();
    record->msgId = hit;
    conv->last_record = record;
    history->convId = convId;
    history->convName = convName;
    history->talkType = talkType;
    history->fromType = 5;
    history->fromConv = conv;
    history->needUpdateTag = 1;
    navigation().pushViewController(history, false);
    settle();
    ASSERT_EQ(topScreen(), history.get());
  }

  platform::ui::TableView& table() { return *history->chatTableView(); }

  // The row of the record, scrolled to the top; none when the record is
  // not shown.
  platform::ui::TableViewCellPtr cellOf(int32_t msgId) {
    const int i = history->getArrayIndexByMsgId(msgId);
    if (i < 0) return nullptr;
    table().scrollToRowAtIndexPath(history->getIndexPathByIndex(i), platform::ui::TableViewScrollPosition::Top,
                                   false);
    settle();
    return table().cellForRowAtIndexPath(history->getIndexPathByIndex(i));
  }

  // A tap on the shown menu's item of the key's text; false when none shows.
  bool choose(const char* key) {
    auto& menu = platform::ui::MenuController::shared();
    const std::string label = StringUtil::getLocalizableString(key);
    for (size_t i = 0; i < menu.visibleMenuItems().size(); ++i) {
      if (menu.visibleMenuItems()[i].title == label) {
        menu.tapItemAtIndex(static_cast<int>(i));
        settle();
        return true;
      }
    }
    return false;
  }

  static std::vector<int32_t> idsOf(const std::vector<std::shared_ptr<ConvRecord>>& records) {
    std::vector<int32_t> ids;
    for (const auto& r : records) ids.push_back(r->msgId.get());
    return ids;
  }
  // The ids of the records the history shows, in order.
  std::vector<int32_t> shownIds() const { return idsOf(history->convRecordArray()); }

  std::shared_ptr<ChatHistoryView> history;
  int64_t next_time_ = 0;
  int64_t next_origin_;

 private:
  bool with_chat_;
};

}  // namespace testsupport
