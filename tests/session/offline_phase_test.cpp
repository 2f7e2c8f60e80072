// The offline phase against the test IM server: the batch, its notice and
// acknowledgements, and the server's faults.
#include "session_fixture.h"

#include <sqlite3.h>

#include <map>

#include "session/login_chain.h"
#include "store/conv/orvix_dao.h"

namespace sessiontest {
namespace {


// Drives the client's login against a test server that holds queued messages, then checks what
// reached the database, which notices went out and what the server saw acknowledged. A test queues
// messages or sets a fault on the server first and logs in afterwards, because the queue is
// delivered during login. The helpers pump the run loop with a manual clock, so deadlines of
// several seconds pass in clock steps. The database object is shared by the whole process, so each
// test has to leave it closed.
class OfflinePhase : public SessionE2E {
 protected:
  void SetUp() override {
    SessionE2E::SetUp();
    session::setLoginChainHooks(std::make_shared<NoAvatar>());
    // Every login here is the test's own: an automatic reconnection after a
    // dropped link would race the next one.
    manager->autoConnect = false;
  }
  // The base class shuts the session down first; the hooks and the database are released after it.
  // Closing the database and emptying the last user id keeps one test's rows and user from
  // reaching the next.
  void TearDown() override {
    SessionE2E::TearDown();
    session::setLoginChainHooks(nullptr);
    db()->closeSqliteDatabase();
    db()->setLastUserId("");
  }
  struct NoAvatar : session::LoginChainHooks {
    void downloadOwnAvatar() override {}
  };

  std::shared_ptr<OrvixDAO> db() { return OrvixDAO::getDatabase(); }
  // The user's database before the first login, for rows a test sets up.
  void openOwnDatabase() {
    // SQLite creates a missing file but not a missing directory, so the user's folder has to exist
    // before the database is opened in it.
    std::filesystem::create_directories(std::filesystem::path(StringUtil::getHomeDir()) / "1001");
    db()->initDatabase("1001");
  }
  // A fatal assertion leaves only this helper: the test is marked failed, but its next line still
  // runs.
  void exec(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db()->getDbHandle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  nlohmann::json bodiesOf(const std::string& convId) {
    nlohmann::json out = nlohmann::json::array();
    // Ordered by row id, which is the order of insertion and not of msg_time. A record stored
    // early with a late time still comes first.
    for (auto& r : db()->querySql({"select msg_body from conv_records where conv_id = ? order by id", {convId}})) {
      out.push_back(r["msg_body"]);
    }
    return out;
  }
  std::vector<Seen> conversationNotices(int cmdId) {
    std::vector<Seen> out;
    for (const Seen& s : seenNamed("CONVERSATION_NOTIFICATION")) {
      if (s.cmdId == cmdId) out.push_back(s);
    }
    return out;
  }
  // Logs in and waits for the end of the offline phase; long clock steps
  // carry the watchdogs' seconds.
  bool loginThroughPhase() {
    // Counted before connecting, so that a second login in the same test waits for a new
    // notification and is not satisfied by the one from the first login.
    const size_t before = countNamed("RCV_OFFLINE_MSG_NOTIFICATION");
    if (!c->startConnectAttempt(false)) return false;
    return pumpUntil([&] {
      return countNamed("RCV_OFFLINE_MSG_NOTIFICATION") > before && c->connStatus() == 4 &&
             c->offlineCompletionDone.load();
    }, 8s, 100ms);
  }
  // The server drops the link; the client sees it and is offline.
  bool dropLink() {
    // Waiting for the client to notice matters: a login started while it still believes it is
    // connected would not start from the offline state.
    im().disconnectAll();
    return pumpUntil([&] { return c->userStatus.load() == 2 && c->connStatus() == 0; }, 5s, 100ms);
  }
  bool acknowledged(size_t n) {
    return pumpUntil([&] { return im().offline().acknowledgements().size() >= n; }, 3s);
  }
  // Serves the run loop for a while of clock time (nothing more may come).
  void settle(platform::Clock::Duration d) {
    // The end is fixed on the manual clock, which moves in 100 ms steps: settle(2s) takes about 20
    // of them.
    const auto until = clock->now() + d;
    ASSERT_TRUE(pumpUntil([&] { return clock->now() >= until; }, 3s, 100ms))
        << "the manual clock did not reach the end of the wait";
  }
};

TEST_F(OfflinePhase, TheBatchIsStoredAnnouncedOnceAndAcknowledgedAfterwards) {
  // Bob's conversation already ends with a later record than the batch's.
  openOwnDatabase();
  db()->addConversation(nlohmann::json::array({{{"conv_id", "1003"}, {"conv_type", "0"}, {"conv_title", "Bob"},
                                                {"recv_flag", "0"}, {"create_emp_id", "1001"},
                                                {"create_time", "1700000000"}}}));
  // Its time, 1800000000, is later than that of any message queued below, so the offline message
  // from Bob is newer by insertion but older by time.
  db()->addConvRecord(nlohmann::json::array({{{"conv_id", "1003"}, {"emp_id", "1001"}, {"msg_type", "0"},
                                              {"msg_body", "sent later"}, {"msg_time", "1800000000"},
                                              {"read_flag", "0"}, {"msg_flag", "0"}, {"send_flag", "1"},
                                              {"file_name", ""}, {"file_size", "0"}, {"origin_msg_id", "42"}}}));
  im().offline().queueText(kMe, kAlice, "first", 1700000001);
  im().offline().queueText(kMe, kAlice, "second", 1700000002);
  im().offline().queueText(kMe, kBob, "third", 1700000003);
  // Three messages with a batch size of 2 do not fit in one portion, so the single notice expected
  // below has to span portions.
  im().offline().setBatchSize(2);

  ASSERT_TRUE(loginThroughPhase());
  EXPECT_EQ(bodiesOf("1002"), nlohmann::json({"first", "second"}));
  // Row order follows insertion, while the conversation's last message, checked below, follows
  // message time: "third" is the last row, yet "sent later" stays the preview.
  EXPECT_EQ(bodiesOf("1003"), nlohmann::json({"sent later", "third"}));
  EXPECT_EQ((*db()->searchConversationBy("1002"))["last_msg_body"], "second");
  EXPECT_EQ((*db()->searchConversationBy("1003"))["last_msg_body"], "sent later");

  // One notice for the whole batch, none per message.
  EXPECT_TRUE(conversationNotices(19).empty());
  auto batch = conversationNotices(20);
  ASSERT_EQ(batch.size(), 1u);
  // One entry per message, not per conversation: two from 1002 and one from 1003.
  ASSERT_EQ(batch[0].userInfo["offline_msgs"].size(), 3u);
  EXPECT_EQ(batch[0].userInfo["offline_msgs"][0]["conv_id"], "1002");
  EXPECT_EQ(countNamed("com_tormi_orvix_im_unread"), 1u);
  EXPECT_TRUE(c->isOfflineMsgFinish.load());

  ASSERT_TRUE(acknowledged(3));
  EXPECT_EQ(im().offline().pending(kMe), 0u);
  // Command 85 is the request for the offline message count; one login sends it once.
  EXPECT_EQ(im().requests().count(85), 1u);
}

TEST_F(OfflinePhase, TheSessionIsReadyBeforeTheCompletionAnnouncesItAndSendsAgain) {
  std::vector<int> statesAtNotice;
  // The status is recorded inside the callback because loginThroughPhase returns only once it is
  // 4, so a check made afterwards could not tell which came first. The vector's address serves as
  // the observer's key for the removal.
  platform::NotificationCenter::defaultCenter().addObserver(
      &statesAtNotice, "RCV_OFFLINE_MSG_NOTIFICATION",
      [&](const platform::Notification&) { statesAtNotice.push_back(c->connStatus()); });
  im().offline().queueText(kMe, kAlice, "one", 1700000001);
  ASSERT_TRUE(loginThroughPhase());
  platform::NotificationCenter::defaultCenter().removeObserver(&statesAtNotice);
  ASSERT_EQ(statesAtNotice.size(), 1u);
  EXPECT_EQ(statesAtNotice[0], 4);
}

TEST_F(OfflinePhase, TwoThousandMessagesAreAcknowledgedOnceBeforeTheLogoutAndARedeliveryAddsNothing) {
  constexpr size_t kCount = 2000;
  std::vector<imserver::MsgNotice> batch;
  for (size_t i = 0; i < kCount; ++i) {
    imserver::MsgNotice n;
    // Spreads the messages over three senders: i = 0, 1, 2, 3 gives 1002, 1003, 1004, 1002.
    n.senderId = kAlice + static_cast<uint32_t>(i % 3);
    n.receiverId = kMe;
    // The ids are fixed here once, so queuing the batch a second time repeats the same ids, which
    // is what makes it a redelivery.
    n.msgId = 7100000000000ULL + i;
    n.time = 1700000000 + static_cast<uint32_t>(i);
    n.content = imserver::textContent("offline " + std::to_string(i));
    batch.push_back(n);
  }
  auto queueAll = [&] {
    for (const auto& n : batch) im().offline().queue(kMe, n);
  };
  auto rows = [&] { return db()->querySql({"select count(*) as n from conv_records", {}})[0]["n"].get<size_t>(); };
  // Each message id acknowledged how many times.
  auto ackCounts = [&] {
    std::map<uint64_t, size_t> counts;
    for (const auto& [msgId, netId] : im().receiveAcks()) ++counts[msgId];
    return counts;
  };
  auto acksDone = [&] { return pumpUntil([&] { return !c->offlineAckProgress().running; }, 20s); };

  queueAll();
  ASSERT_TRUE(c->startConnectAttempt(false));
  // Waits for the completion alone, since the next checks need the acknowledgements still under
  // way.
  ASSERT_TRUE(pumpUntil([&] { return c->offlineCompletionDone.load(); }, 30s, 100ms));
  EXPECT_EQ(rows(), kCount);
  // Not reconnecting on its own while acknowledgements wait.
  EXPECT_GT(c->offlineMsgArrayCount(), 0u);
  ASSERT_TRUE(acksDone());
  EXPECT_EQ(c->offlineAckProgress().sent, kCount);
  c->logout(0);
  ASSERT_TRUE(pumpUntil([&] { return im().requests().count(23) == 1; }));
  auto counts = ackCounts();
  ASSERT_EQ(counts.size(), kCount);
  for (const auto& [msgId, n] : counts) ASSERT_EQ(n, 1u) << msgId;
  // The logout came after the last acknowledgement.
  const auto log = im().requests().all();
  // Each index ends at the last match in the log. If neither command were found both would stay 0,
  // and the strict comparison would fail.
  size_t lastAck = 0, logout = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].command == 64) lastAck = i;
    if (log[i].command == 23) logout = i;
  }
  EXPECT_GT(logout, lastAck);
  EXPECT_EQ(im().offline().pending(kMe), 0u);
  const int32_t unread = db()->getAllNumNotReadedMessge();
  EXPECT_EQ(unread, static_cast<int32_t>(kCount));

  // The server delivers the same batch again: no second row, no second
  // unread count, and every message acknowledged again.
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 0 && c->getOnLineState() != 0; }, 5s, 100ms));
  queueAll();
  ASSERT_TRUE(c->startConnectAttempt(false));
  ASSERT_TRUE(pumpUntil([&] { return c->offlineCompletionDone.load() && c->connStatus() == 4; }, 30s, 100ms));
  ASSERT_TRUE(acksDone());
  EXPECT_EQ(rows(), kCount);
  EXPECT_EQ(db()->getAllNumNotReadedMessge(), unread);
  // Sent is not yet received: the last acknowledgements may still be on
  // their way to the server.
  ASSERT_TRUE(pumpUntil([&] { return im().receiveAcks().size() >= 2 * kCount; }, 20s));
  // The server's list runs across both logins: 2000 ids acknowledged twice make 4000 entries, but
  // still 2000 keys in the map.
  counts = ackCounts();
  ASSERT_EQ(counts.size(), kCount);
  for (const auto& [msgId, n] : counts) ASSERT_EQ(n, 2u) << msgId;
  EXPECT_EQ(im().offline().pending(kMe), 0u);
}

TEST_F(OfflinePhase, TheAcknowledgementsStopWhenTheUserLogsOutAndTheRestComesAgain) {
  for (int i = 0; i < 300; ++i) im().offline().queueText(kMe, kAlice, "m" + std::to_string(i), 1700000000 + i);
  ASSERT_TRUE(c->startConnectAttempt(false));
  // Stops partway on purpose: at least 50 of the 300 are sent, and the check below that fewer than
  // 300 went out proves the logout interrupted the run.
  ASSERT_TRUE(pumpUntil([&] { return c->offlineAckProgress().sent >= 50; }, 20s));
  c->logout(1);  // the user's own logout: the rest is not sent
  const auto sent = c->offlineAckProgress().sent;
  EXPECT_FALSE(c->offlineAckProgress().running);
  EXPECT_LT(sent, 300u);
  settle(10s);  // nothing runs on
  EXPECT_EQ(c->offlineAckProgress().sent, sent);
  // An acknowledgement sent just before the logout may not have arrived, hence inequalities. With
  // 60 sent, the server has at most 60 and still holds at least 240.
  EXPECT_LE(im().receiveAcks().size(), sent);
  EXPECT_GE(im().offline().pending(kMe), 300 - sent);
}

TEST_F(OfflinePhase, AStalledDeliveryIsEndedByItsDeadlines) {
  struct Case {
    const char* name;
    imserver::OfflineFault fault;
    bool silenceCount;
    // How many of the round's three messages should reach the database; the other 3 - stored must
    // stay pending on the server.
    size_t stored;
  };
  const Case cases[] = {
      {"fewer than announced", imserver::OfflineFault::kFewerThanAnnounced, false, 2},
      {"no end", imserver::OfflineFault::kNoEnd, false, 3},
      {"no count answer", imserver::OfflineFault::kNone, true, 0},
  };
  size_t acks = 0;
  size_t round = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Drops what the previous round left behind, such as the one message undelivered in the first
    // case, so that the pending count below covers this round alone.
    im().offline().clear();
    acks = 0;
    im().offline().setFault(k.fault);
    im().silence(85, k.silenceCount);
    // A different sender per round, 1002, 1003 and 1004, keeps the rows of earlier rounds out of
    // the count, since the database stays in use throughout.
    const std::string sender = std::to_string(kAlice + round);
    for (int i = 0; i < 3; ++i) {
      im().offline().queueText(kMe, kAlice + static_cast<uint32_t>(round), sender + "-" + std::to_string(i),
                               1700000010 + i);
    }
    const auto started = clock->now();
    ASSERT_TRUE(loginThroughPhase());
    // Not before the deadline that ends it: 5 s after the last message or
    // after the count request.
    EXPECT_GE(clock->now() - started, std::chrono::seconds(5));
    EXPECT_EQ(bodiesOf(sender).size(), k.stored);
    acks += k.stored;
    if (k.stored > 0) {
      ASSERT_TRUE(acknowledged(acks));
    }
    EXPECT_EQ(im().offline().pending(kMe), 3 - k.stored);
    ASSERT_TRUE(dropLink());
    ++round;
  }
}

TEST_F(OfflinePhase, AFailedBatchIsNotAcknowledgedAndComesAgainAtTheNextLogin) {
  // The trigger needs the conv_records table, so the database is opened before the login that
  // would otherwise be the first to do it.
  openOwnDatabase();
  // Makes the insert of one particular body fail, which stands for a storage error in the middle
  // of a batch: "fine" goes in first and must disappear again with "poison".
  exec("create trigger poison before insert on conv_records when new.msg_body = 'poison' "
       "begin select raise(abort, 'poisoned'); end");
  im().offline().queueText(kMe, kAlice, "fine", 1700000001);
  im().offline().queueText(kMe, kAlice, "poison", 1700000002);

  ASSERT_TRUE(loginThroughPhase());
  // Gives a wrongly sent acknowledgement time to arrive; without the wait, the empty list below
  // would prove little.
  settle(2s);
  EXPECT_EQ(bodiesOf("1002").size(), 0u);  // rolled back whole
  EXPECT_TRUE(im().offline().acknowledgements().empty());
  EXPECT_EQ(im().offline().pending(kMe), 2u);

  exec("drop trigger poison");
  ASSERT_TRUE(dropLink());
  ASSERT_TRUE(loginThroughPhase());
  EXPECT_EQ(bodiesOf("1002"), nlohmann::json({"fine", "poison"}));
  ASSERT_TRUE(acknowledged(2));
  EXPECT_EQ(im().offline().pending(kMe), 0u);
}

TEST_F(OfflinePhase, ALiveMessageDuringThePhaseIsKeptAndAnnouncedWithTheBatch) {
  im().offline().setFault(imserver::OfflineFault::kNoEnd);  // the phase waits for its watchdog
  im().offline().queueText(kMe, kAlice, "offline one", 1700000001);
  im().offline().queueText(kMe, kAlice, "offline two", 1700000002);
  ASSERT_TRUE(c->startConnectAttempt(false));
  // Both queued messages have arrived, but without the end the phase stays open, so the status is
  // still 3 and the live message is sure to fall inside it.
  ASSERT_TRUE(pumpUntil([&] { return c->curRcvOfflineMsgCount.load() == 2 && c->offlineMsgCurCount.load() == 2; }));
  ASSERT_EQ(c->connStatus(), 3);

  imserver::MsgNotice live;
  live.senderId = kBob;
  live.receiverId = kMe;
  live.msgId = 9100000000001ULL;
  live.time = 1700000050;
  live.content = imserver::textContent("live words");
  ASSERT_NE(im().pushMessageTo(kMe, live), 0u);
  ASSERT_TRUE(pumpUntil([&] { return bodiesOf("1003").size() == 1; }));  // stored at once
  EXPECT_TRUE(conversationNotices(19).empty());                           // its notice waits

  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 4; }, 8s, 100ms));
  EXPECT_EQ(bodiesOf("1002"), nlohmann::json({"offline one", "offline two"}));
  EXPECT_EQ(bodiesOf("1003"), nlohmann::json({"live words"}));
  auto batch = conversationNotices(20);
  ASSERT_EQ(batch.size(), 1u);
  nlohmann::json convs = nlohmann::json::array();
  for (const auto& row : batch[0].userInfo["offline_msgs"]) convs.push_back(row["conv_id"]);
  // Two offline messages and the live one share the single notice. The live one is looked up by
  // conversation, so its position in the list is left open.
  EXPECT_EQ(convs.size(), 3u);
  EXPECT_NE(std::find(convs.begin(), convs.end(), "1003"), convs.end());
  EXPECT_TRUE(conversationNotices(19).empty());
  // The live message is acknowledged too: two from the batch and one pushed make three.
  ASSERT_TRUE(pumpUntil([&] { return im().receiveAcks().size() >= 3; }));
}

}  // namespace
}  // namespace sessiontest
