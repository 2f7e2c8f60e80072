// Crash safety and I/O faults of the enciphered store.
//
// A forked writer stores messages in transactions and is killed with
// SIGKILL at varying moments; every time, the database must open under its
// key, pass the integrity check and hold every transaction whose commit the
// writer had reported, each one whole. Then the file layer fails the Nth
// read or write: the store operation reports failure, and once the fault is
// lifted the file is consistent and holds exactly the committed data.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "platform/paths.h"
#include "store/codec/io_faults.h"
#include "store/orvix.h"
#include "store/store_env.h"
#include "store/store_test_util.h"
#include "support/bounded_wait.h"
#include "support/test_support.h"

using nlohmann::json;
using storetest::scalar;

namespace {

constexpr int kRowsPerTransaction = 10;
const std::string kBody(250, 'm');  // several rows per page: transactions span pages

// A store on a connection of its own (the singletons are left alone).
class LocalStore : public Orvix {
 public:
  explicit LocalStore(const std::filesystem::path& path) {
    takeOwnedHandle(openSqliteDatabaseAtPath(path.string()));
    if (_handle) sqlite3_exec(_handle, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  }
  bool storeTransaction(int txn) {
    if (!beginTransaction()) return false;
    bool ok = true;
    for (int i = 0; i < kRowsPerTransaction && ok; ++i) {
      ok = operateSqlDatabaseToResult(
          {"insert into conv_records(conv_id, emp_id, msg_body, origin_msg_id) values (?, ?, ?, ?)",
           {"c", txn, kBody, std::to_string(txn * 1000 + i)}},
          _handle, nullptr);
    }
    if (!ok) {
      rollbackTransaction();
      return false;
    }
    return commitTransaction();
  }
};

[[noreturn]] void runWriter(const std::filesystem::path& path, int ack_fd) {
  LocalStore store(path);
  if (!store.getDbHandle()) _exit(2);
  std::string last = scalar(store.getDbHandle(), "select coalesce(max(emp_id), 0) from conv_records");
  for (int txn = std::stoi(last) + 1;; ++txn) {
    if (!store.storeTransaction(txn)) _exit(3);
    if (write(ack_fd, &txn, sizeof txn) != sizeof txn) _exit(4);
  }
}

// Every stored transaction is whole; answers the highest one.
int checkDatabase(const std::filesystem::path& path) {
  LocalStore store(path);
  EXPECT_TRUE(store.getDbHandle());
  if (!store.getDbHandle()) return -1;
  EXPECT_EQ(scalar(store.getDbHandle(), "PRAGMA integrity_check"), "ok");
  json partial = store.querySql({"select emp_id, count(*) as n from conv_records group by emp_id having n != ?",
                                 {kRowsPerTransaction}});
  EXPECT_TRUE(partial.empty()) << partial.dump();
  std::string max = scalar(store.getDbHandle(), "select coalesce(max(emp_id), 0) from conv_records");
  std::string count = scalar(store.getDbHandle(), "select count(distinct emp_id) from conv_records");
  EXPECT_EQ(max, count);  // no committed transaction is missing
  return std::stoi(max);
}

class CrashSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.path();
    // On a memory file system when there is one: the test is about process
    // crashes, not the disk's flushes, and runs many opens.
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) {
      std::string pattern = "/dev/shm/orvix-crash-XXXXXX";
      if (mkdtemp(pattern.data())) home_ = pattern;
    }
    platform::Paths::setHomeFolder(home_);
    store::setSessionContext(nullptr);
    path_ = store::imDatabasePath("3001");
    std::filesystem::create_directories(store::userFolder("3001"));
    Orvix schema;
    schema.initDatabase("3001");
    ASSERT_TRUE(schema.getDbHandle());
    schema.closeSqliteDatabase();
  }
  void TearDown() override {
    store::faults::clear();
    std::error_code ec;
    if (home_ != dir_.path()) std::filesystem::remove_all(home_, ec);
  }
  testsupport::TempDir dir_;
  std::filesystem::path home_;
  std::filesystem::path path_;
};

TEST_F(CrashSafetyTest, KilledWriterNeverLosesACommittedTransaction) {
  std::mt19937 random(20261215);
  int acknowledged = 0;
  for (int kill_round = 0; kill_round < 50; ++kill_round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      runWriter(path_, fds[1]);
    }
    close(fds[1]);
    // Let one to three transactions commit, then kill at a varying moment.
    int wanted = 1 + static_cast<int>(random() % 3);
    for (int got = 0; got < wanted;) {
      int txn = 0;
      pollfd readable{fds[0], POLLIN, 0};
      const ssize_t n = poll(&readable, 1, 20000) == 1 ? read(fds[0], &txn, sizeof txn) : -1;
      if (n != static_cast<ssize_t>(sizeof txn)) {
        kill(pid, SIGKILL);
        testsupport::waitForChild(pid, nullptr);
        close(fds[0]);
      }
      ASSERT_EQ(n, static_cast<ssize_t>(sizeof txn)) << "writer stopped, or sent nothing for 20 s, in round " << kill_round;
      acknowledged = txn;
      ++got;
    }
    auto spin_until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 3000);
    while (std::chrono::steady_clock::now() < spin_until) {
    }
    kill(pid, SIGKILL);
    int status = 0;
    const bool reaped = testsupport::waitForChild(pid, &status);
    int txn = 0;
    while (read(fds[0], &txn, sizeof txn) == static_cast<ssize_t>(sizeof txn)) acknowledged = txn;
    close(fds[0]);
    ASSERT_TRUE(reaped) << "the killed writer was not reaped in round " << kill_round;
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
    int stored = checkDatabase(path_);
    ASSERT_GE(stored, acknowledged) << "round " << kill_round;
    ASSERT_LE(stored, acknowledged + 1) << "round " << kill_round;
  }
}

TEST_F(CrashSafetyTest, EveryIoFaultFailsTheOperationAndLosesNothingCommitted) {
  {
    LocalStore seed(path_);
    ASSERT_TRUE(seed.storeTransaction(1));
  }
  std::string base = testsupport::readFile(path_);
  struct Kind {
    store::faults::Op op;
    store::faults::Error error;
  };
  for (Kind kind : {Kind{store::faults::Op::Write, store::faults::Error::Eio},
                    Kind{store::faults::Op::Write, store::faults::Error::Enospc},
                    Kind{store::faults::Op::Read, store::faults::Error::Eio}}) {
    bool fired = true;
    long nth = 1;
    for (; fired; ++nth) {
      SCOPED_TRACE("call " + std::to_string(nth));
      ASSERT_LT(nth, 500);
      testsupport::writeFile(path_, base);
      std::filesystem::remove(path_.string() + "-journal");
      bool ok;
      {
        LocalStore store(path_);
        ASSERT_TRUE(store.getDbHandle());
        store::faults::failAt(kind.op, nth, kind.error);
        ok = store.storeTransaction(2);
        fired = store::faults::triggered();
        store::faults::clear();
      }
      if (fired) {
        EXPECT_FALSE(ok);
      }
      int stored = checkDatabase(path_);
      EXPECT_EQ(stored, ok ? 2 : 1);
    }
    EXPECT_GT(nth, 5);  // the operation made several calls, each one failed in turn
  }
}

}  // namespace
