// Batches on the shared connection: a write of another thread never runs
// inside a batch's transaction (a rollback would undo it after it was
// acknowledged), and a read never waits for a whole batch. Each test holds
// a batch open at a pause between its statements.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "conv_fixture.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "store/side/app_platform_doa.h"
#include "store/screen_reads.h"
#include "store/transaction_gate.h"

using nlohmann::json;

namespace convtest {
namespace {

// Holds the batch named `batch` at its statement `at` until released.
class BatchHold {
 public:
  BatchHold(std::string batch, size_t at) : batch_(std::move(batch)), at_(at) {
    store::setBatchPauseForTesting([this](const char* name, size_t done) {
      if (batch_ != name || done != at_) return;
      std::unique_lock<std::mutex> lock(mutex_);
      held_ = true;
      changed_.notify_all();
      changed_.wait_for(lock, testsupport::kWaitLimit, [this] { return released_; });
    });
  }
  ~BatchHold() {
    release();
    store::setBatchPauseForTesting(nullptr);
  }
  bool waitHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, testsupport::kWaitLimit, [this] { return held_; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::string batch_;
  size_t at_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
};

json dept(int32_t id, const std::string& name) {
  return {{"dept_id", id},    {"dept_name", name}, {"dept_name_eng", name}, {"dept_parent", 0},
          {"dept_sort", 1},   {"dept_tel", ""},    {"sub_dept", ""},        {"update_type", 1}};
}

TEST_F(ConvTest, AMessageStoredDuringAFailingDirectoryBatchSurvivesItsRollback) {
  addEmployees();
  addSingle("2001");
  ASSERT_EQ(exec("create trigger refuse_dept before insert on department when new.dept_id = 99 "
                 "begin select raise(abort, 'refused'); end"),
            SQLITE_OK);
  BatchHold hold("-[OrgDAO addDept:]", 1);  // after the first department, before the refused one
  std::atomic<bool> batch_answer{true};
  testsupport::TestThread batch("runs the directory batch",
                                [&] { batch_answer = db_->addDept(json::array({dept(7, "新部门"), dept(99, "坏")})); });
  batch.unblockWith([&] { hold.release(); });
  ASSERT_TRUE(hold.waitHeld());

  std::atomic<bool> stored{false};
  testsupport::TestThread message("stores an incoming message", [&] {
    json rec = record("2001", 2001, "arrived meanwhile", "5000");
    rec["rcv_msg_id"] = 42;
    rec["rcv_net_id"] = 1;
    stored = store(rec) > 0;
  });
  // The message either went in already (inside the batch) or waits for
  // the batch's end.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    platform::RunLoop::main().runUntilIdle();
    return stored || store::writeTurnWaiters(db_->getDbHandle()) > 0;
  }));
  hold.release();
  batch.join();
  // The stored message's notices are posted on the main loop.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    platform::RunLoop::main().runUntilIdle();
    return stored.load();
  }));
  message.join();

  EXPECT_FALSE(batch_answer);
  EXPECT_EQ(scalar("select count(*) from department where dept_id = 7"), "0");  // rolled back
  EXPECT_TRUE(stored);
  EXPECT_EQ(scalar("select count(*) from conv_records where msg_body = 'arrived meanwhile'"), "1");
  ASSERT_EQ(conn_->acks.size(), 1u);
  EXPECT_EQ(conn_->acks[0].first, 42);
}

TEST_F(ConvTest, AScreenReadDuringALargeOfflineBatchAnswersWithoutWaitingForIt) {
  addEmployees();
  addSingle("2001");
  json batch = json::array();
  for (int i = 0; i < 2000; ++i) {
    json r = record("2001", 2001, "offline " + std::to_string(i), std::to_string(3000 + i));
    r["origin_msg_id"] = std::to_string(70000 + i);
    batch.push_back(r);
  }
  BatchHold hold("saveOfflineMsgs", 1000);
  std::atomic<bool> saved{false};
  testsupport::TestThread saver("stores the offline batch", [&] { saved = db_->saveOfflineMsgs(batch); });
  saver.unblockWith([&] { hold.release(); });
  ASSERT_TRUE(hold.waitHeld());

  // A screen's reads while the batch is open: the conversation list's and
  // a chat's. The batch stays held until they answer or the limit passes.
  std::atomic<bool> answered{false};
  testsupport::TestThread screen("reads for a screen", [&] {
    db_->searchConversationBy("2001");
    db_->querySql({"select * from conv_records where conv_id = ? order by id desc limit 20", {"2001"}});
    answered = true;
  });
  EXPECT_TRUE(testsupport::spinUntil([&] { return answered.load(); })) << "the read waited for the batch";
  hold.release();
  saver.join();
  screen.join();
  EXPECT_TRUE(saved);
  EXPECT_EQ(scalar("select count(*) from conv_records where msg_body like 'offline %'"), "2000");
}

TEST_F(ConvTest, AnOfflineBatchGivesWayWhileAScreensReadOfManyStatementsRuns) {
  addEmployees();
  addSingle("2001");
  json batch = json::array();
  for (int i = 0; i < 20; ++i) {
    json r = record("2001", 2001, "offline " + std::to_string(i), std::to_string(3000 + i));
    r["origin_msg_id"] = std::to_string(70000 + i);
    batch.push_back(r);
  }
  BatchHold hold("saveOfflineMsgs", 10);
  std::atomic<bool> saved{false};
  testsupport::TestThread saver("stores the offline batch", [&] { saved = db_->saveOfflineMsgs(batch); });
  saver.unblockWith([&] { hold.release(); });
  ASSERT_TRUE(hold.waitHeld());
  {
    store::ScreenRead read;  // the list's rows being read
    hold.release();
    ASSERT_TRUE(testsupport::spinUntil([] { return store::batchesGivingWay() == 1; }));
    // Nothing of the batch ran after its pause: the read sees the rows the
    // batch had stored before it.
    EXPECT_EQ(scalar("select count(*) from conv_records where msg_body like 'offline %'"), "10");
  }
  saver.join();
  EXPECT_TRUE(saved);
  EXPECT_EQ(store::batchesGivingWay(), 0u);
  EXPECT_EQ(scalar("select count(*) from conv_records where msg_body like 'offline %'"), "20");
}

std::shared_ptr<APPListModel> app(const std::string& id, int32_t sync, int32_t showflag) {
  auto a = std::make_shared<APPListModel>();
  a->appid = id;
  a->synctype = sync;
  a->showflag = showflag;
  a->appname = "应用";
  return a;
}

// A list push that hides or removes an app is stored on the receive thread,
// and the conversation's removal is announced on the main thread, which
// may be writing to the store right then (a chat marked read): announced
// while the list's transaction keeps the main thread's writes out, both
// threads would wait for each other for good.
TEST_F(ConvTest, AnAppRemovedByAListPushIsAnnouncedOnlyOnceTheMainThreadCanWrite) {
  auto apps = APPPlatformDOA::getDatabase();
  ASSERT_EQ(apps->getDbHandle(), db_->getDbHandle());
  for (const auto& c : {std::pair{"hidden", app("a1", 1, 0)}, std::pair{"removed", app("a1", 3, 0)}}) {
    SCOPED_TRACE(c.first);
    const auto change = c.second;  // a lambda below takes it (not a structured binding)
    ASSERT_TRUE(apps->saveAPPListInfo({app("a1", 2, 1)}));
    ASSERT_EQ(scalar("select count(*) from conversation where conv_id = 'a1'"), "1");
    platform::RunLoop::main().runUntilIdle();
    const size_t removals = changesOf(6).size();

    std::atomic<int> blocked{0};
    auto& center = platform::NotificationCenter::defaultCenter();
    uint64_t token = center.addObserver(&blocked, "NEW_CONVERSATION_NOTIFICATION", [&](const auto&) {
      // What a main-thread write would have to wait for.
      if (!store::tryEnterWriteTurn(db_->getDbHandle())) {
        ++blocked;
        return;
      }
      store::leaveWriteTurn(db_->getDbHandle());
    });
    std::atomic<bool> done{false};
    std::atomic<bool> stored{false};
    testsupport::TestThread receive("stores the list push", [&] {
      stored = apps->saveAPPListInfo({change});
      done = true;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] {
      platform::RunLoop::main().runUntilIdle();
      return done.load();
    }));
    receive.join();
    center.removeObserverToken(token);
    EXPECT_TRUE(stored);
    EXPECT_EQ(changesOf(6).size(), removals + 1);
    EXPECT_EQ(blocked, 0) << "the removal was announced while the main thread could not write";
    EXPECT_EQ(scalar("select count(*) from conversation where conv_id = 'a1'"), "0");
  }
}

}  // namespace
}  // namespace convtest
