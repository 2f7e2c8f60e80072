// The history screen's two layouts: a mass-message conversation shows one
// card per section under its time line, and every action on a card acts on
// the record of its section; in any conversation the pressed bubble is lit
// while the long-press menu shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Conv/chat/message_menu.h"
#include "Conv/history/chat_history_view.h"
#include "Conv/list/mass_cells.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "platform/atomic_file.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "support/demo_groups.h"
#include "support/history_fixture.h"
#include "util/StringUtil.h"

namespace {

using namespace platform::ui;
namespace fs = std::filesystem;

constexpr const char* kDevGroup = testsupport::kDemoDevGroup;
constexpr const char* kMass = "mass-layout";

class HistoryLayouts : public testsupport::HistoryScreenFixture {
 protected:
  HistoryLayouts() : HistoryScreenFixture(8300000) {}

  void SetUp() override {
    HistoryScreenFixture::SetUp();
    MassDAO::getDatabase()->addConversation({{"conv_id", kMass}, {"conv_title", "群发"}, {"conv_type", "7"},
                                             {"create_emp_id", std::to_string(userId())}, {"create_time", "0"}});
  }

  // An own record of the mass conversation, `after` seconds after the
  // previous one.
  int32_t storeMass(int msgType, const std::string& body, int64_t after, const std::string& fileName = "",
                    int sendFlag = 1) {
    next_time_ += after;
    auto stored = MassDAO::getDatabase()->addConvRecord({{"conv_id", kMass},
                                                         {"emp_id", std::to_string(userId())},
                                                         {"msg_type", std::to_string(msgType)},
                                                         {"msg_body", body},
                                                         {"msg_time", std::to_string(next_time_)},
                                                         {"msg_flag", "0"},
                                                         {"read_flag", "0"},
                                                         {"send_flag", std::to_string(sendFlag)},
                                                         {"file_name", fileName},
                                                         {"file_size", "2"}});
    if (!stored) return -1;
    const auto& id = (*stored)["msg_id"];
    return id.is_string() ? std::stoi(id.get<std::string>()) : id.get<int32_t>();
  }

  int32_t storeGroup(const std::string& body, int32_t sender) { return storeRow(recordRow(body, kDevGroup, sender)); }

  void openAt(int32_t hit, const std::string& convId, int32_t talkType) {
    HistoryScreenFixture::openAt(hit, convId, talkType, talkType == 7 ? "群发" : "研发讨论组");
  }
};

TEST_F(HistoryLayouts, AMassConversationShowsACardPerSectionWithTheTimeLineOnlyWhereATimeShows) {
  struct Row {
    int msgType;
    int64_t after;  // seconds after the record before
    const std::type_info& card;
    const char* reuseId;
    double header;
    bool timeLine;
  };
  // The notice line takes no time, so the first text starts the time
  // lines; one a minute later shares it.
  const std::vector<Row> rows = {
      {8, 0, typeid(GroupInfoCell), "group_info_cell_id", 0, false},
      {0, 60, typeid(MassTextCell), "mass_text_cell_id", 30, true},
      {0, 60, typeid(MassTextCell), "mass_text_cell_id", 30, false},
      {1, 600, typeid(MassPicCell), "mass_pic_cell_id", 30, true},
      {2, 60, typeid(MassRecordCell), "mass_record_msg_id", 30, false},
      {7, 600, typeid(LongMsgCell), "long_msg_cell_id", 30, true},
  };
  std::vector<int32_t> ids;
  for (size_t k = 0; k < rows.size(); ++k) {
    ids.push_back(storeMass(rows[k].msgType, "第" + std::to_string(k) + "条", rows[k].after,
                            rows[k].msgType == 2 ? "mass-clip.wav" : ""));
  }
  openAt(ids[1], kMass, 7);
  ASSERT_EQ(shownIds(), ids);
  ASSERT_EQ(table().numberOfSections(), static_cast<int>(rows.size()) + 1);
  EXPECT_EQ(table().numberOfRowsInSection(0), 1);
  EXPECT_EQ(table().rectForHeaderInSection(0).height(), 0);
  EXPECT_EQ(table().rectForRowAtIndexPath({0, 0}).height(), 40);
  for (size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE("record " + std::to_string(k));
    const int section = static_cast<int>(k) + 1;
    EXPECT_EQ(history->getIndexPathByIndex(static_cast<int>(k)), (IndexPath{section, 0}));
    EXPECT_EQ(table().numberOfRowsInSection(section), 1);
    EXPECT_EQ(table().rectForHeaderInSection(section).height(), rows[k].header);
    // Each card stands apart from the one above it, as in the chat.
    EXPECT_GT(table().rectForSection(section).minY(), table().rectForRowAtIndexPath({section - 1, 0}).maxY());
    auto cell = cellOf(ids[k]);
    ASSERT_TRUE(cell);
    const auto& shown = *cell;
    EXPECT_EQ(typeid(shown), rows[k].card);
    EXPECT_EQ(cell->reuseIdentifier(), rows[k].reuseId);
    // The section's top in view, its header with it.
    table().setContentOffset(Point{0, table().rectForSection(section).minY()});
    settle();
    EXPECT_EQ(table().headerViewForSection(section) != nullptr, rows[k].timeLine);
  }
}

TEST_F(HistoryLayouts, ActionsOnAMassCardActOnTheRecordOfItsSection) {
  // One second of 8 kHz silence as a WAV file.
  std::string wav = "RIFF";
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  le(36 + 16000, 4);
  wav += "WAVEfmt ";
  le(16, 4), le(1, 2), le(1, 2), le(8000, 4), le(16000, 4), le(2, 2), le(16, 2);
  wav += "data";
  le(16000, 4);
  wav += std::string(16000, '\0');
  fs::create_directories(StringUtil::newRcvFilePath());
  ASSERT_TRUE(platform::writeFileAtomically(fs::path(StringUtil::newRcvFilePath()) / "mass-tap.wav", wav));
  const int32_t first = storeMass(0, "第一条", 0);
  const int32_t second = storeMass(0, "第二条", 600);
  const int32_t clip = storeMass(2, "clip-key", 600, "mass-tap.wav");
  const int32_t last = storeMass(0, "最后一条", 600);
  openAt(first, kMass, 7);
  ASSERT_EQ(shownIds(), (std::vector<int32_t>{first, second, clip, last}));

  // A long press on the second card offers copy and delete, and copies
  // that card's text.
  auto cell = cellOf(second);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(longPress(*cell));
  settle();
  ASSERT_TRUE(MenuController::shared().isMenuVisible());
  ASSERT_EQ(MenuController::shared().visibleMenuItems().size(), 2u);
  EXPECT_EQ(MenuController::shared().targetRect().minX(), 160);
  Pasteboard::generalPasteboard().setString("");
  ASSERT_TRUE(choose("copy"));
  EXPECT_EQ(Pasteboard::generalPasteboard().string().value_or(""), "第二条");

  // A tap on the voice card plays its clip.
  cell = cellOf(clip);
  ASSERT_TRUE(cell);
  View* button = cell->contentView().viewWithTag(500);
  ASSERT_TRUE(button);
  ASSERT_TRUE(tap(*button));
  const auto& clipRecord = history->convRecordArray()[static_cast<size_t>(history->getArrayIndexByMsgId(clip))];
  EXPECT_EQ(history->curRecordPath(), conv::talkSessionUtil::getAudioPath(*clipRecord));
  history->stopPlayAudio();

  // The reply counter looks up the record of its section.
  EXPECT_EQ(history->viewReply(IndexPath{4, 0})->msgId.get(), last);
  EXPECT_EQ(history->viewReply(IndexPath{0, 0}), nullptr);
  EXPECT_EQ(history->viewReply(IndexPath{5, 0}), nullptr);

  // Deleting the first card removes that record, from the list and the
  // mass store, and the next one moves into its section.
  cell = cellOf(first);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(longPress(*cell));
  settle();
  ASSERT_TRUE(choose("delete"));
  EXPECT_EQ(shownIds(), (std::vector<int32_t>{second, clip, last}));
  EXPECT_FALSE(MassDAO::getDatabase()->getConvRecordByMsgId(std::to_string(first)));
  EXPECT_TRUE(MassDAO::getDatabase()->getConvRecordByMsgId(std::to_string(second)));
  EXPECT_EQ(table().numberOfSections(), 4);
  // The loading section has no menu.
  history->prepareToShowCopyMenu(Point{10, 5});
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
}

TEST_F(HistoryLayouts, PagingAMassConversationKeepsThePlaceOfTheCardsInView) {
  std::vector<int32_t> ids;
  for (int i = 0; i < 35; ++i) ids.push_back(storeMass(0, "群发 " + std::to_string(i), 600));
  // The 30th is the hit: nineteen older ones wait in the store.
  openAt(ids[29], kMass, 7);
  ASSERT_EQ(history->hitIndex(), 10);
  ASSERT_EQ(history->convRecordArray().front()->msgId.get(), ids[19]);
  // The hit's card is the one at the top.
  const IndexPath hitPath{history->hitIndex() + 1, 0};
  EXPECT_EQ(table().contentOffset().y,
            std::max(0.0, std::min(table().rectForRowAtIndexPath(hitPath).minY(),
                                   table().contentSize().height - table().bounds().height())));

  const double firstTop = table().rectForSection(1).minY();
  table().setContentOffset(Point{0, -60});
  advance(std::chrono::milliseconds(600));
  settle();
  ASSERT_EQ(history->convRecordArray().size(), 26u);
  EXPECT_EQ(history->convRecordArray().front()->msgId.get(), ids[9]);
  // The card that was first now sits 20 points lower in view, under the
  // ten older ones; the hit moved with it.
  const int oldFirst = history->getArrayIndexByMsgId(ids[19]);
  ASSERT_EQ(oldFirst, 10);
  EXPECT_EQ(table().rectForSection(oldFirst + 1).minY() - table().contentOffset().y, firstTop + 20);
  ASSERT_EQ(history->hitIndex(), 20);
  EXPECT_EQ(history->convRecordArray()[static_cast<size_t>(history->hitIndex())]->msgId.get(), ids[29]);
  auto hitCell = cellOf(ids[29]);
  ASSERT_TRUE(hitCell);
  EXPECT_EQ(hitCell, table().cellForRowAtIndexPath(IndexPath{21, 0}));
  auto* text = dynamic_cast<Label*>(hitCell->contentView().viewWithTag(conv::tags::kText));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "群发 29");
}

// Deleting a shown card does not make the later pages pass a card over:
// scrolled past the end again and again, every later card shows once.
TEST_F(HistoryLayouts, AfterADeletedCardTheLaterPagesMissNoCard) {
  std::vector<int32_t> ids;
  for (int i = 0; i < 100; ++i) ids.push_back(storeMass(0, "页 " + std::to_string(i), 60));
  openAt(ids[20], kMass, 7);
  ASSERT_EQ(history->convRecordArray().front()->msgId.get(), ids[10]);
  auto cell = cellOf(ids[21]);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(longPress(*cell));
  settle();
  ASSERT_TRUE(choose("delete"));
  TableView& t = table();
  for (int round = 0; round < 10; ++round) {
    t.setContentOffset(Point{0, t.contentSize().height - t.bounds().height() + 40});
    settle();
  }
  std::vector<int32_t> expected(ids.begin() + 10, ids.end());
  expected.erase(std::find(expected.begin(), expected.end(), ids[21]));
  EXPECT_EQ(shownIds(), expected);
}

TEST_F(HistoryLayouts, AMassCardShowsItsSendState) {
  struct Case {
    int msgType, sendFlag;
    bool spinner, failureMark;
  };
  // Own cards: the spinner turns for a text or picture on its way
  // (sending or uploading); the mark shows on a card that failed.
  const std::vector<Case> cases = {
      {0, 0, true, false}, {0, 2, true, false},  {1, 2, true, false}, {0, 1, false, false},
      {0, 3, false, true}, {0, -1, false, true}, {2, 0, false, false},
  };
  std::vector<int32_t> ids;
  for (const Case& k : cases) ids.push_back(storeMass(k.msgType, "卡片", 600, "", k.sendFlag));
  openAt(ids.front(), kMass, 7);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    auto cell = cellOf(ids[i]);
    ASSERT_TRUE(cell);
    View* spinner = cell->contentView().viewWithTag(MassTextCell::kSpinnerTag);
    View* mark = cell->contentView().viewWithTag(301);
    ASSERT_TRUE(spinner);
    ASSERT_TRUE(mark);
    EXPECT_EQ(!spinner->hidden, cases[i].spinner);
    EXPECT_EQ(!mark->hidden, cases[i].failureMark);
  }
}

TEST_F(HistoryLayouts, ThePressedBubbleIsLitWhileTheMenuShows) {
  const uint32_t other = userId() == 1002 ? 1003 : 1002;
  const int32_t a = storeGroup("第一条", static_cast<int32_t>(other));
  const int32_t b = storeGroup("我的一条", static_cast<int32_t>(userId()));
  const int32_t c = storeGroup("第三条", static_cast<int32_t>(other));
  openAt(a, kDevGroup, 1);
  auto lit = [&](int32_t msgId) {
    auto cell = cellOf(msgId);
    auto* bubble = cell ? conv::bubbleOfCell(*cell) : nullptr;
    return bubble && bubble->highlighted;
  };
  auto anyLit = [&] {
    for (const auto& cell : table().visibleCells()) {
      for (int tag : {204, 205}) {
        auto* bubble = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(tag));
        if (bubble && bubble->highlighted) return true;
      }
    }
    return false;
  };
  struct Case {
    int32_t msgId;
    int bubbleTag;     // the own bubble, or the received one
    const char* ends;  // how the menu goes: hidden, or an item chosen
  };
  // Deleting the first record last: the next one moves into its row.
  for (const Case& k : std::vector<Case>{{b, 204, ""}, {c, 205, "copy"}, {a, 205, "delete"}}) {
    SCOPED_TRACE(std::to_string(k.msgId) + " " + k.ends);
    auto cell = cellOf(k.msgId);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(anyLit());
    ASSERT_TRUE(longPress(*cell));
    settle();
    ASSERT_TRUE(MenuController::shared().isMenuVisible());
    auto* bubble = conv::bubbleOfCell(*cell);
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->tag, k.bubbleTag);
    EXPECT_TRUE(lit(k.msgId));
    if (std::string(k.ends).empty()) {
      MenuController::shared().setMenuVisible(false);
    } else {
      ASSERT_TRUE(choose(k.ends));
    }
    EXPECT_FALSE(MenuController::shared().isMenuVisible());
    EXPECT_FALSE(anyLit());
    EXPECT_EQ(history->editRecord(), nullptr);
  }
  EXPECT_LT(history->getArrayIndexByMsgId(a), 0);
  EXPECT_FALSE(lit(b));
}

}  // namespace
