// The receipts store: receiver rows, read reports, the tips under receipt
// messages, the reader lists and the receipt mode of a conversation.
#include "conv_fixture.h"

#include <mutex>

#include "platform/bundle.h"
#include "store/conv/receipt_dao.h"
#include "util/LanUtil.h"
#include "util/StringUtil.h"

using nlohmann::json;

namespace convtest {
namespace {

class ReceiptTest : public ConvTest {
 protected:
  void SetUp() override {
    ConvTest::SetUp();
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    LanUtil::initUserLanguage();
    ASSERT_FALSE(text("receipt_msg_read").empty());
    receipts_ = ReceiptDAO::getDataBase();
    ASSERT_EQ(receipts_->getDbHandle(), db_->getDbHandle());
  }
  void TearDown() override {
    receipts_->setOwnStatusSource(nullptr);
    ConvTest::TearDown();
  }
  static std::string text(const char* key) { return StringUtil::getLocalizableString(key); }
  // A sent receipt record with no receiver rows yet.
  ConvRecord sent(int32_t id) {
    ConvRecord r;
    r.msgId = id;
    r.msg_flag = 0;
    return r;
  }
  std::vector<int32_t> idsOf(const std::vector<std::shared_ptr<Emp>>& emps) {
    std::vector<int32_t> out;
    for (const auto& e : emps) out.push_back(e->emp_id());
    return out;
  }
  std::shared_ptr<ReceiptDAO> receipts_;
};

TEST_F(ReceiptTest, ReceiverRowsLeaveOutTheUserAndKeepOneRowPerReceiver) {
  EXPECT_TRUE(receipts_->addMsgReadStateAndUserList(7, {"2001", "1001", "2002", "2001", "bad"}));
  EXPECT_EQ(receipts_->getTotalUserCountOfMsg(7), 2);
  EXPECT_EQ(receipts_->getReadUserCountOfMsg(7), 0);
  EXPECT_EQ(scalar("select count(*) from msg_read_state where emp_id = 1001"), "0");
  EXPECT_TRUE(receipts_->addMsgReadStateAndUserList(8, {}));
  EXPECT_EQ(receipts_->getTotalUserCountOfMsg(8), 0);

  // A read report turns one row read with its time; an unknown receiver or
  // message changes nothing.
  receipts_->updateMsgReadStateAndEmpIdAndReadTime(7, 2001, 1700000500);
  receipts_->updateMsgReadStateAndEmpIdAndReadTime(7, 2003, 1700000500);
  receipts_->updateMsgReadStateAndEmpIdAndReadTime(9, 2001, 1700000500);
  EXPECT_EQ(receipts_->getReadUserCountOfMsg(7), 1);
  EXPECT_EQ(scalar("select read_time from msg_read_state where msg_id = 7 and emp_id = 2001"), "1700000500");
  EXPECT_EQ(scalar("select count(*) from msg_read_state"), "2");
  EXPECT_TRUE(receipts_->isReceiverOfMsg(7, 2002));
  EXPECT_FALSE(receipts_->isReceiverOfMsg(7, 2003));

  receipts_->deleteReadStateOfMsg(7);
  EXPECT_EQ(receipts_->getTotalUserCountOfMsg(7), 0);

  // A transaction that cannot begin stores nothing and says so.
  ASSERT_EQ(exec("pragma query_only = 1"), 0);
  EXPECT_FALSE(receipts_->addMsgReadStateAndUserList(10, {"2001"}));
  ASSERT_EQ(exec("pragma query_only = 0"), 0);
  EXPECT_EQ(receipts_->getTotalUserCountOfMsg(10), 0);
}

TEST_F(ReceiptTest, TipsFollowTheReadersOfSentAndTheNoticeOfReceivedMessages) {
  // One receiver: unread, then read.
  receipts_->addMsgReadStateAndUserList(1, {"2001"});
  EXPECT_EQ(receipts_->getReadStateOfMsg(sent(1)), text("receipt_msg_unread"));
  receipts_->updateMsgReadStateAndEmpIdAndReadTime(1, 2001, 5);
  EXPECT_EQ(receipts_->getReadStateOfMsg(sent(1)), text("receipt_msg_read"));

  // Five receivers, two read: the format with 3.
  receipts_->addMsgReadStateAndUserList(2, {"2001", "2002", "2003", "2004", "2005"});
  receipts_->updateMsgReadStateAndEmpIdAndReadTime(2, 2001, 5);
  receipts_->updateMsgReadStateAndEmpIdAndReadTime(2, 2004, 5);
  const std::string three = receipts_->getReadStateOfMsg(sent(2));
  EXPECT_NE(three.find('3'), std::string::npos);
  EXPECT_EQ(three.find("%d"), std::string::npos);

  // No receiver rows: read.
  EXPECT_EQ(receipts_->getReadStateOfMsg(sent(3)), text("receipt_msg_read"));

  // A received receipt message: send receipt until the notice went out.
  addEmployees();
  addSingle("2001");
  json r = record("2001", 2001, "please confirm", "1700000100");
  r["receipt_msg_flag"] = 1;
  const int32_t id = store(r);
  ASSERT_GT(id, 0);
  EXPECT_EQ(receipts_->getReadStateOfMsgId(id), text("receipt_msg_send_receipt"));
  EXPECT_EQ(db_->getConvRecordByMsgId(std::to_string(id))->receiptTips.get(), text("receipt_msg_send_receipt"));
  receipts_->updateMsgReadNoticeFlag({std::to_string(id), "x"});
  EXPECT_EQ(receipts_->getReadStateOfMsgId(id), text("receipt_msg_receipt_is_send"));
  EXPECT_EQ(receipts_->getReadStateOfMsgId(id + 100), "");
}

TEST_F(ReceiptTest, StoringASentReceiptMessageListsEveryOtherMember) {
  addEmployees();
  addGroup("g1", "team", {1001, 2001, 2002});
  json r = record("g1", 1001, "read this", "1700000100", 0);
  r["receipt_msg_flag"] = 1;
  const int32_t id = store(r);
  ASSERT_GT(id, 0);
  EXPECT_EQ(receipts_->getTotalUserCountOfMsg(id), 2);
  EXPECT_NE(receipts_->getReadStateOfMsgId(id).find('2'), std::string::npos);
}

TEST_F(ReceiptTest, ReadersListOnlineAndAwayBeforeOfflineWhileTheUserIsOnline) {
  // pinyin order: a < b < c < d; 2003 has status 3, which counts as offline.
  addEmp(2001, "张三", "zhangsan", 2);
  addEmp(2002, "李四", "lisi", 0);
  addEmp(2003, "王五", "wangwu", 3);
  addEmp(2004, "赵六", "zhaoliu", 1);
  exec("update employee set emp_pinyin = case emp_id when 2001 then 'a' when 2002 then 'd' when 2003 then 'b' "
       "else 'c' end");
  receipts_->addMsgReadStateAndUserList(5, {"2001", "2002", "2003", "2004", "2999"});
  for (int32_t id : {2001, 2002, 2003, 2004}) receipts_->updateMsgReadStateAndEmpIdAndReadTime(5, id, 1700000000 + id);

  receipts_->setOwnStatusSource([] { return 0; });
  auto online = receipts_->getReceiptUserAndReadFlag(5, 1);
  EXPECT_EQ(idsOf(online), (std::vector<int32_t>{2004, 2002, 2001, 2003}));
  ASSERT_FALSE(online.empty());
  EXPECT_EQ(online[0]->msgReadTime, 1700002004);
  EXPECT_EQ(online[0]->emp_status(), 1);

  receipts_->setOwnStatusSource([] { return 2; });
  EXPECT_EQ(idsOf(receipts_->getReceiptUserAndReadFlag(5, 1)), (std::vector<int32_t>{2001, 2003, 2004, 2002}));
  // 2999 has no directory row; unread receivers are their own list.
  EXPECT_TRUE(receipts_->getReceiptUserAndReadFlag(5, 0).empty());
}

// The session installs the source while it holds the connection's lock,
// and the source takes that lock: the store calls it outside its own, so
// the two locks are never taken in both orders (the ThreadSanitizer build
// reports the order that could deadlock).
TEST_F(ReceiptTest, OwnStatusSourceIsCalledOutsideTheStoresLock) {
  addEmp(2001, "张三", "zhangsan", 2);
  receipts_->addMsgReadStateAndUserList(5, {"2001"});
  receipts_->updateMsgReadStateAndEmpIdAndReadTime(5, 2001, 1700002001);
  std::mutex connLock;
  {
    std::lock_guard<std::mutex> lock(connLock);
    receipts_->setOwnStatusSource([&connLock] {
      std::lock_guard<std::mutex> held(connLock);
      return 0;
    });
  }
  EXPECT_EQ(idsOf(receipts_->getReceiptUserAndReadFlag(5, 1)), (std::vector<int32_t>{2001}));
}

TEST_F(ReceiptTest, ReceiptModeRowIsCreatedOffAndKeepsWhatIsSet) {
  EXPECT_EQ(receipts_->getConvStatus("g1"), 0);
  EXPECT_EQ(scalar("select count(*) from conv_status where conv_id = 'g1'"), "1");
  receipts_->setConvStatusAndStatus("g1", 1);
  EXPECT_EQ(receipts_->getConvStatus("g1"), 1);
  receipts_->setConvStatusAndStatus("g2", 1);
  EXPECT_EQ(receipts_->getConvStatus("g2"), 1);
  receipts_->setConvStatusAndStatus("g1", 0);
  EXPECT_EQ(receipts_->getConvStatus("g1"), 0);
}

}  // namespace
}  // namespace convtest
