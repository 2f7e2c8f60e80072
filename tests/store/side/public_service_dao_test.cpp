/*
 * Tests service accounts with their messages and articles, and the flight group conversations kept
 * by the same object. The account type decides where a message shows up: type 0 shares one entry
 * conversation of type 3, type 1 has a conversation of its own, and type 2 appears in none. A
 * message with articles becomes one message row plus numbered detail rows, written or dropped
 * together. The flight tests mostly insert conversations and records by SQL, then check the common
 * entry of type 9, the unread count, the sender's name and the expiry.
 */
#include "platform/clock.h"
#include "platform/date_format.h"
#include "store/side/public_service_dao.h"
#include "side_fixture.h"
#include "support/test_support.h"

using nlohmann::json;

namespace sidetest {
namespace {

std::shared_ptr<ServiceModel> account(int32_t id, int32_t type, const std::string& name, int32_t status = 0) {
  auto s = std::make_shared<ServiceModel>();
  s->serviceId = id;
  s->serviceType = type;
  s->serviceName = name;
  s->serviceStatus = status;
  return s;
}

// Flag 1 marks an incoming message and 0 an outgoing one, and readFlag 1 means unread, so a fresh
// message counts as unread. Giving article titles switches msgType to 1. The articles get no row
// number or id here, as the store assigns both.
ServiceMessage message(int32_t service, int32_t time, const std::string& body, int32_t flag = 1,
                       std::vector<std::string> articles = {}) {
  ServiceMessage m;
  m.serviceId = service;
  m.msgTime = time;
  m.msgBody = body;
  m.msgFlag = flag;
  m.readFlag = 1;
  m.msgType = articles.empty() ? 0 : 1;
  for (const auto& title : articles) {
    auto d = std::make_shared<ServiceMessageDetail>();
    d->msgBody = title;
    m.detail.push_back(d);
  }
  return m;
}

class PublicServiceTest : public SideTest {
 protected:
  void SetUp() override {
    SideTest::SetUp();
    ps_ = make<PublicServiceDAO>();
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without these
    // accounts. They cover the three types, and 40 differs from 12 and 15 by its status.
    ASSERT_TRUE(ps_->savePublicService(
        {account(12, 0, "新闻中心"), account(15, 0, "食堂"), account(20, 1, "人事服务"), account(30, 2, "其他"),
         account(40, 0, "停用", 1)}));
  }
  std::unique_ptr<PublicServiceDAO> ps_;
};

TEST_F(PublicServiceTest, AccountsOfTypeOneGetTheirConversationAndResavingEmptiesTheDraft) {
  EXPECT_EQ(scalar("select conv_type || ',' || conv_title from conversation where conv_id = '20'"), "2,人事服务");
  EXPECT_EQ(scalar("select count(*) from conversation"), "1");
  EXPECT_EQ(ps_->getServiceCount(), 3);
  std::vector<int32_t> listed;
  for (const auto& s : ps_->getAllService()) listed.push_back(s->serviceId);
  // Types 1 and 2 are left out, and so is 40, whose status is 1.
  EXPECT_EQ(listed, (std::vector<int32_t>{12, 15}));
  EXPECT_EQ(ps_->getServiceIdByName("食"), 15);
  EXPECT_EQ(ps_->getServiceIdByName("%"), -1);  // matched as itself, not as any name
  // An unknown account is answered with an object whose id is -1, not with a null pointer.
  EXPECT_EQ(ps_->getServiceByServiceId(99)->serviceId, -1);

  ps_->saveLastInputMsgOfServiceAndLastInputMsg(12, "草稿");
  EXPECT_EQ(ps_->getServiceByServiceId(12)->lastInputMsg, "草稿");
  ASSERT_TRUE(ps_->savePublicService({account(12, 0, "新闻中心")}));
  EXPECT_EQ(ps_->getServiceByServiceId(12)->lastInputMsg, "");
}

TEST_F(PublicServiceTest, ArticlesAreNumberedInSaveOrderAndTheFirstLeadsTheConversation) {
  ServiceMessage first = message(12, 100, "text");
  ASSERT_TRUE(ps_->saveServiceMessage(first));
  EXPECT_EQ(first.msgId, 1);
  // No entry conversation yet: the first type-0 account names it.
  EXPECT_EQ(scalar("select conv_id || ',' || conv_title || ',' || last_msg_body from conversation where conv_type = 3"),
            "12,text:public_service,text");

  ServiceMessage news = message(15, 200, "news", 1, {"A", "B", "C"});
  ASSERT_TRUE(ps_->saveServiceMessage(news));
  EXPECT_EQ(news.msgId, 2);
  // Articles have a counter of their own. The message is number 2, but its articles are numbers 1
  // to 3, because the text message before it had none.
  EXPECT_EQ(news.detail[2]->msgId, 3);
  // For a message with articles the conversation shows the first title, A, and not the message's
  // own body.
  EXPECT_EQ(scalar("select last_msg_id || ',' || last_msg_body from conversation where conv_type = 3"), "2,A");

  auto details = ps_->getDetailMsgByMessage(*ps_->getMessageByServiceMsgId(2));
  ASSERT_EQ(details.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(details[i]->row, i);
    EXPECT_EQ(details[i]->msgBody, std::string(1, char('A' + i)));
    EXPECT_EQ(details[i]->serviceId, 15);
  }
  auto last = ps_->getLastPSMsg(15);
  // The last message carries just its first article, although three are stored;
  // getDetailMsgByMessage is the way to get them all.
  ASSERT_EQ(last->detail.size(), 1u);
  EXPECT_EQ(last->detail[0]->msgBody, "A");
  EXPECT_EQ(ps_->getLastPSMsg(99)->msgId, -1);

  auto list = ps_->getAllPSMsgList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->last_record.get()->msg_body.get(), "A");
  // Three articles still count as one unread message.
  EXPECT_EQ(list[1]->unread.get(), 1);
}

TEST_F(PublicServiceTest, MessagesChooseTheirConversationByAccountType) {
  // An incoming message from an unknown account is refused and asks for an account sync instead.
  // An outgoing one to the same id is stored, and the entry conversation then carries that id, 77.
  ServiceMessage unknown_in = message(77, 1, "from nowhere");
  EXPECT_FALSE(ps_->saveServiceMessage(unknown_in));
  EXPECT_EQ(services_->ps_syncs, 1);
  EXPECT_EQ(scalar("select count(*) from public_service_message"), "0");

  ServiceMessage unknown_out = message(77, 2, "to nowhere", 0);
  ASSERT_TRUE(ps_->saveServiceMessage(unknown_out));
  EXPECT_EQ(scalar("select conv_id from conversation where conv_type = 3"), "77");

  ServiceMessage own = message(20, 3, "hr");
  ASSERT_TRUE(ps_->saveServiceMessage(own));
  EXPECT_EQ(scalar("select last_msg_body from conversation where conv_id = '20'"), "hr");

  // An account of type 2 takes the message, but no conversation shows it.
  ServiceMessage other = message(30, 4, "other");
  ASSERT_TRUE(ps_->saveServiceMessage(other));
  EXPECT_EQ(scalar("select count(*) from conversation where last_msg_body = 'other'"), "0");
}

TEST_F(PublicServiceTest, AFailedInsertStoresNothingAndAnswersNo) {
  // The failure sits on the article table, so the message row itself can still be inserted.
  // Finding none afterwards shows that message and articles share one transaction. The message
  // needs articles here, or that table would not be touched.
  failOn("public_service_message_detail");
  ServiceMessage m = message(12, 100, "news", 1, {"A", "B"});
  EXPECT_FALSE(ps_->saveServiceMessage(m));
  EXPECT_EQ(m.msgId, 0);
  EXPECT_EQ(scalar("select count(*) from public_service_message"), "0");
  EXPECT_EQ(scalar("select count(*) from conversation where conv_type = 3"), "0");
  EXPECT_TRUE(sqlite3_get_autocommit(db()));
}

TEST_F(PublicServiceTest, UnreadCountsPagingAndReadMarks) {
  // The article rows are saved inside this open transaction, so saveDetailMessage has to work when
  // the caller has already begun one.
  ASSERT_EQ(exec("begin"), SQLITE_OK);
  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(ps_->saveDetailMessage(*std::make_shared<ServiceMessageDetail>()));  // ids keep counting
    ASSERT_EQ(exec("insert into public_service_message(msg_id, service_id, msg_time, msg_body, msg_type, read_flag) "
                   "values (" + std::to_string(i + 1) + ", 12, " + std::to_string(1000 + i) + ", 'm" +
                   std::to_string(i) + "', 0, 1)"),
              SQLITE_OK);
  }
  ASSERT_EQ(exec("commit"), SQLITE_OK);
  ServiceMessage hr = message(20, 5, "hr");
  ServiceMessage gone = message(30, 6, "x");
  ASSERT_TRUE(ps_->saveServiceMessage(hr));
  ASSERT_TRUE(ps_->saveServiceMessage(gone));
  // The 25 messages above were numbered by SQL, not by the store. Getting 26 shows that new ids
  // continue from what the table holds.
  EXPECT_EQ(hr.msgId, 26);
  EXPECT_EQ(ps_->getMaxMsgIdOfDetail(), 25);

  // -1 counts every account: 25 + 1 + 1 = 27. -2 keeps to accounts of type 0 and drops 20 and 30,
  // which leaves 25. A real id counts that account alone.
  EXPECT_EQ(ps_->getUnreadMsgCountOfPS(-1), 27);
  EXPECT_EQ(ps_->getUnreadMsgCountOfPS(-2), 25);
  EXPECT_EQ(ps_->getUnreadMsgCountOfPS(20), 1);
  EXPECT_TRUE(ps_->hasPSMsg());

  // The limit comes before the offset: skipping 20 of 25 messages leaves five, starting with m20,
  // so the oldest comes first.
  auto page = ps_->getServiceMessageByServiceIdAndLimitAndOffset(12, 10, 20);
  ASSERT_EQ(page.size(), 5u);
  auto first = std::get<std::shared_ptr<ConvRecord>>(page[0]);
  EXPECT_EQ(first->msg_body.get(), "m20");
  EXPECT_EQ(first->conv_id.get(), "12");
  EXPECT_EQ(first->recordType.get(), 1);

  ps_->updateReadFlagOfPSMsg(12);
  // The messages of accounts 20 and 30 are still unread, as the call marks one account at a time.
  EXPECT_EQ(ps_->getUnreadMsgCountOfPS(-1), 2);
  ps_->setAllPSMsgToRead();
  EXPECT_EQ(ps_->getUnreadMsgCountOfPS(-1), 0);
}

TEST_F(PublicServiceTest, DeletingAMessageRemovesItsArticlesAndPictures) {
  ServiceMessage m = message(12, 100, "news", 1, {"A", "B"});
  ASSERT_TRUE(ps_->saveServiceMessage(m));
  auto stored = ps_->getMessageByServiceMsgId(m.msgId);
  // The paths are collected while the articles exist, because each is worked out from an article;
  // after the delete they are needed to look for files left behind.
  std::vector<std::filesystem::path> pictures;
  for (const auto& d : stored->detail) {
    auto path = PublicServiceDAO::getDtlImgPath(*d);
    std::filesystem::create_directories(path.parent_path());
    testsupport::writeFile(path, "png");
    pictures.push_back(path);
  }
  EXPECT_EQ(pictures[0].filename(), "1_1.png");
  EXPECT_EQ(pictures[0].parent_path().filename(), "ps_12");
  ps_->deleteServiceMessage(*stored);
  EXPECT_EQ(scalar("select count(*) from public_service_message_detail"), "0");
  for (const auto& p : pictures) EXPECT_FALSE(std::filesystem::exists(p));
}

class FlightGroupTest : public PublicServiceTest {
 protected:
  // An ASSERT in a helper leaves the helper alone, not the calling test, which then goes on
  // without the group.
  void addGroup(const std::string& id, const std::string& title, const std::string& created) {
    ASSERT_EQ(exec("insert into conversation(conv_id, conv_type, conv_title, create_time) values ('" + id + "', 1, '" +
                   title + "', '" + created + "')"),
              SQLITE_OK);
  }
  std::string groups() {
    return scalar("select group_concat(conv_id) from (select conv_id from conversation where conv_type = 1 "
                  "order by create_time)");
  }
};

TEST_F(FlightGroupTest, TheEntryGathersEveryFlightGroup) {
  // All three messages end up in one row. It stands under 123, the id from the first message,
  // while the last message fields move on to the newest, number 8.
  ps_->processFltGroupMsgAndId({{"conv_id", "123"}, {"msg_body", "x"}, {"msg_time", "1"}, {"msg_type", 0}}, 1);
  EXPECT_FALSE(ps_->createConvOfFltGroupType(std::nullopt));
  ps_->processFltGroupMsgAndId({{"conv_id", "g123"}, {"msg_body", "起飞"}, {"msg_time", "10"}, {"msg_type", 0}}, 7);
  ps_->processFltGroupMsgAndId({{"conv_id", "g456"}, {"msg_body", "落地"}, {"msg_time", "20"}, {"msg_type", 1}}, 8);
  EXPECT_EQ(scalar("select conv_id || ',' || conv_title || ',' || last_msg_id || ',' || last_msg_body || ',' || "
                   "last_msg_type from conversation where conv_type = 9"),
            "123,text:flt_group,8,落地,1");
  EXPECT_EQ(scalar("select count(*) from conversation where conv_type = 9"), "1");
}

TEST_F(FlightGroupTest, UnreadCountAndLastRecordOfAllFlightGroups) {
  EXPECT_FALSE(ps_->hasFLTGroup());
  // Without any flight group the record is still an object, with an empty body, and not null.
  EXPECT_EQ(ps_->getLastConvRecordOfFLT()->msg_body.get(), "");
  addGroup("g1", "A [2014-05-01]", "1");
  // The x1 record is the newest and unread, but it belongs to no flight group, so it counts
  // neither as unread nor as the last record.
  ASSERT_EQ(exec("insert into conv_records(conv_id, emp_id, msg_type, msg_body, msg_time, read_flag) values "
                 "('g1', 2001, 0, 'old', '100', 1), ('g1', 4242, 0, 'new', '200', 1), ('x1', 2001, 0, 'o', '300', 1)"),
            SQLITE_OK);
  EXPECT_TRUE(ps_->hasFLTGroup());
  EXPECT_EQ(ps_->getUnreadMsgCountOfFLT(), 2);
  auto last = ps_->getLastConvRecordOfFLT();
  EXPECT_EQ(last->msg_body.get(), "new");
  EXPECT_EQ(last->emp_name(), "4242");
}

TEST_F(FlightGroupTest, TheLastRecordNamesItsSenderInTheImLanguage) {
  addGroup("g1", "A [2014-05-01]", "1");
  ASSERT_EQ(exec("update employee set emp_name_eng = 'Zhang San' where emp_id = 2001"), SQLITE_OK);
  ASSERT_EQ(exec("update employee set emp_name = '' where emp_id = 2003"), SQLITE_OK);
  struct Case {
    int32_t sender;
    bool chinese;
    const char* name;
  };
  // The name in the session's language comes first, then the account, then the id. A missing
  // English name leads to the account and not to the Chinese name.
  const Case cases[] = {
      {2001, true, "张三"},      {2001, false, "Zhang San"},
      {2002, false, "lisi"},     // no English name: the account
      {2003, true, "wangwu"},    // no stored name: the account
      {4242, false, "4242"},     // not in the directory: the id
  };
  // Each record is one later than the one before, 101 to 105, so it is the last record when its
  // case is checked. Equal length keeps the order right even if times are compared as text.
  int32_t time = 100;
  for (const Case& c : cases) {
    session_->chinese = c.chinese;
    ASSERT_EQ(exec("insert into conv_records(conv_id, emp_id, msg_type, msg_body, msg_time, read_flag) values ('g1', " +
                   std::to_string(c.sender) + ", 0, 'm', '" + std::to_string(++time) + "', 1)"),
              SQLITE_OK);
    EXPECT_EQ(ps_->getLastConvRecordOfFLT()->emp_name(), c.name) << c.sender << (c.chinese ? " zh" : " en");
  }
}

TEST_F(FlightGroupTest, ExpiryRemovesOldAndMalformedGroupsUpToTheFirstValidOne) {
  int64_t day = *platform::parseDate("2014-05-09", "yyyy-MM-dd");
  // Sets the time to noon on 9 May 2014, in milliseconds. The flight of 7 May is then still valid
  // and the one of 1 May is not.
  platform::ScopedManualClock clock(day + 12 * 3600 * 1000LL);
  addGroup("g1", "Crew ]2014-05-08[", "1");
  addGroup("g2", "Crew 2014-05-08", "2");
  addGroup("g3", "Crew [2014-05-01]", "3");
  addGroup("g4", "Crew [2014-05-07]", "4");
  addGroup("g5", "Crew [2014-04-01]", "5");  // younger group, older flight: not examined
  addGroup("x1", "Crew [2014-01-01]", "0");
  // Goes through the flight groups by create time. g1 has its brackets reversed, g2 has none and
  // g3 is too old, so all three go. g4 is valid and ends the pass, which is why g5 stays despite
  // its older date. x1 is not a flight group and is passed over.
  ps_->deleteNotValidFltGroup();
  EXPECT_EQ(groups(), "x1,g4,g5");

  // Create time "01" falls between "0" and "4", so this group is examined before g4. It has proper
  // brackets but no date inside them, and such a group is kept.
  addGroup("g0", "Crew [someday]", "01");
  ps_->deleteNotValidFltGroup();
  EXPECT_EQ(groups(), "x1,g0,g4,g5");
}

}  // namespace
}  // namespace sidetest
