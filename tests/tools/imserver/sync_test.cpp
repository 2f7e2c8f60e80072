// The test server's offline messages, directory pages and groups, driven by
// the raw client and read back with the engine's own list parsers.
#include <gtest/gtest.h>

#include <set>

#include "engine/commands/directory_lists.h"
#include "engine/result_codes.h"
#include "imserver/commands.h"
#include "imserver/directory_sync.h"
#include "imserver/script_file.h"
#include "imserver/server_pair.h"
#include "support/test_support.h"
#include "tools/imserver/raw_client.h"

namespace {

using namespace rawclient;
using std::chrono::milliseconds;

// Upper limit for answers that must come. Checks that nothing comes use 100 or 300 ms instead.
constexpr milliseconds kSyncWait(3000);

// The 13-byte request shared by the three directory lists, with the stamp at offset 9. Stamp 0
// asks for the whole list, a later one only for what changed after it.
Bytes listRequest(uint32_t userId, uint32_t stamp) {
  Bytes b;
  put32(b, userId);
  put32(b, 1);
  b.push_back(2);
  put32(b, stamp);
  return b;
}

// Pads with zeros or cuts to the width. A text as long as the field leaves no zero at its end, so
// texts read back as C strings have to be shorter.
Bytes fixedText(const std::string& s, size_t width) {
  Bytes b(width, 0);
  std::copy_n(s.begin(), std::min(s.size(), width), b.begin());
  return b;
}

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// One page of a list answer. The continuation is the number of pages still to come, and the area
// is the part the engine's parsers read.
struct Page {
  uint16_t number = 0;
  uint16_t continuation = 0;
  uint16_t count = 0;
  Bytes area;
};

// Takes the page number at 0, the continuation at 7, the record count at 9 and the area from 11.
// The body must have at least those 11 bytes.
Page pageOf(const Answer& a) {
  Page p;
  p.number = get16(a.body, 0);
  p.continuation = get16(a.body, 7);
  p.count = get16(a.body, 9);
  p.area.assign(a.body.begin() + 11, a.body.end());
  // The parsers get a pointer without a length, so a short page is filled with zeros to the full
  // area size to keep their reads inside the buffer.
  p.area.resize(kListAreaBytes, 0);
  return p;
}

class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(servers.start()); }
  void TearDown() override { servers.stop(); }
  imserver::ImServer& im() { return servers.im(); }

  void login(RawClient& c, const std::string& account = "demo") {
    // ASSERT is possible because this login returns nothing. It also insists on command 22, but
    // not on the result inside the answer.
    ASSERT_TRUE(c.connect(im().port()));
    auto key = im().keyPair();
    ASSERT_TRUE(c.sendLogin(key.n, key.e, account, "demo"));
    auto a = c.readAnswer(kSyncWait);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->command, 22);
  }

  // Every page of one list answer, up to the one whose continuation is 0.
  std::vector<Page> pages(RawClient& c, uint16_t request, uint32_t stamp) {
    std::vector<Page> out;
    EXPECT_TRUE(c.sendRequest(request, listRequest(1001, stamp)));
    for (;;) {
      auto a = c.readAnswer(kSyncWait);
      // A list answer has the request's number plus one, such as 44 for 43. A missing or foreign
      // answer ends the loop with the pages so far, so a broken sequence can't hang the test.
      if (!a || a->command != request + 1) {
        ADD_FAILURE() << "no page " << out.size() + 1 << " of " << request;
        return out;
      }
      out.push_back(pageOf(*a));
      if (out.back().continuation == 0) return out;
    }
  }

  // The links of all pages as the engine's parser reads them.
  std::vector<engine::UserDeptItem> links(const std::vector<Page>& ps) {
    std::vector<engine::UserDeptItem> out;
    for (const Page& p : ps) {
      // The cursor starts again for each page, because each area is parsed by itself, and the
      // parser moves it from record to record.
      int cursor = 0;
      size_t read = 0;
      for (;;) {
        engine::UserDeptItem item{};
        int r = CLIENT_ParseUserDeptList(p.area.data(), &cursor, &item);
        if (r == engine::kListEnd) break;
        EXPECT_EQ(r, 0);
        // Any code other than 0 and the list end is a failure. Leaving the loop matters, since the
        // cursor may no longer move on.
        if (r != 0) break;
        out.push_back(item);
        ++read;
      }
      // The count in the page header has to agree with the records the engine really finds in the
      // area.
      EXPECT_EQ(read, p.count);
    }
    return out;
  }

  imserver::ServerPair servers;
};

TEST_F(SyncTest, TheSyncModeRequestIsAnsweredRefusedOrLeftUnanswered) {
  // The request of a client whose departments changed since stamp 0.
  Bytes request;
  put32(request, 1001);
  put32(request, 1);
  for (uint8_t b : {2, 0, 1, 0, 0}) request.push_back(b);
  put32(request, 0);
  put32(request, 0);
  put32(request, 0);
  struct Case {
    const char* name;
    int32_t result;
    bool silent;
  };
  // The cases share one pair of servers. Result 7 shows that a refusal is still an answer, while
  // silence sends none.
  for (const Case& k : {Case{"accepted", 0, false}, Case{"refused", 7, false}, Case{"silent", 0, true}}) {
    SCOPED_TRACE(k.name);
    testsupport::TempDir dir;
    const auto script = dir.path() / "script.json";
    testsupport::writeFile(script, k.silent ? R"({"silent": [106]})" : "{}");
    std::string error;
    ASSERT_TRUE(imserver::applyScriptFile(script.string(), servers, error)) << error;
    im().setOrgSyncTypeResult(k.result);
    RawClient c;
    login(c);
    ASSERT_TRUE(c.sendRequest(imserver::cmd::kOrgSyncType, request));
    // The silent case waits only 300 ms, as it has to use up its whole wait to pass.
    auto a = c.readAnswer(milliseconds(k.silent ? 300 : 3000));
    if (k.silent) {
      EXPECT_FALSE(a);
      // Undoes the script's silence, which would otherwise stay on for any case run after this one
      // on the same server.
      im().silence(imserver::cmd::kOrgSyncType, false);
      continue;
    }
    ASSERT_TRUE(a);
    ASSERT_EQ(a->command, imserver::cmd::kOrgSyncTypeAck);
    EXPECT_EQ(static_cast<int32_t>(get32(a->body, 2)), k.result);
    EXPECT_EQ(a->body[9], 1);  // departments by packets (no file service offered)
  }
}

TEST_F(SyncTest, OfflineMessagesCountBatchesAndAcknowledgements) {
  struct Case {
    imserver::OfflineFault fault;
    uint32_t count;
    size_t sent;
    uint16_t total;
  };
  // The announced count is 3 in each case. One fault sends only two of the messages; the other
  // gives a total of 4, so the sequence numbers 1 to 3 don't reach it and no message looks like
  // the last.
  for (Case k : {Case{imserver::OfflineFault::kNone, 3, 3, 3},
                 Case{imserver::OfflineFault::kFewerThanAnnounced, 3, 2, 3},
                 Case{imserver::OfflineFault::kNoEnd, 3, 3, 4}}) {
    SCOPED_TRACE(static_cast<int>(k.fault));
    // Each case leaves two messages unacknowledged, so the store has to be emptied before the next
    // one counts.
    im().offline().clear();
    im().offline().setFault(k.fault);
    // Three messages in batches of two need a second batch, so the sequence has to go on across
    // the border between them.
    im().offline().setBatchSize(2);
    for (int i = 0; i < 3; ++i) im().offline().queueText(1001, 1002, "m" + std::to_string(i), 1700000000 + i);
    RawClient c;
    login(c);
    Bytes ask;
    put32(ask, 1001);
    ask.push_back(2);
    ASSERT_TRUE(c.sendRequest(85, ask));
    auto count = c.readAnswer(kSyncWait);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->command, 86);
    EXPECT_EQ(get32(count->body, 0), k.count);
    // The loop below waits long for each expected message and then 100 ms more, so it notices both
    // a missing message and one too many.
    std::vector<Answer> got;
    while (auto m = c.readAnswer(milliseconds(got.size() < k.sent ? 3000 : 100))) got.push_back(*m);
    ASSERT_EQ(got.size(), k.sent);
    for (size_t i = 0; i < got.size(); ++i) {
      const Bytes& b = got[i].body;
      EXPECT_EQ(got[i].command, 63);
      EXPECT_EQ(b[42], 1);                    // offline flag
      EXPECT_EQ(get16(b, 55), k.total);       // offline total
      EXPECT_EQ(get16(b, 57), i + 1);         // offline sequence
      EXPECT_EQ(get32(b, 0), 1002u);
    }
    // Acknowledge the first; the others come again at the next count.
    Bytes ack;
    put32(ack, 1001);
    put64(ack, get64(got[0].body, 28));
    put32(ack, get32(got[0].body, 65));
    ASSERT_TRUE(c.sendRequest(64, ack));
    // The acknowledgement gets no answer to read, so the test waits for the store to register it
    // before counting. Without this the count of 2 would depend on timing.
    ASSERT_TRUE(im().offline().waitForAcknowledged(1, kSyncWait));
    EXPECT_EQ(im().offline().pending(1001), 2u);
    ASSERT_TRUE(c.sendRequest(85, ask));
    auto again = c.readAnswer(kSyncWait);
    ASSERT_TRUE(again);
    EXPECT_EQ(get32(again->body, 0), 2u);
  }
}

TEST_F(SyncTest, NoOfflineMessagesAnswersZeroAndSendsNothing) {
  RawClient c;
  login(c);
  Bytes ask;
  put32(ask, 1001);
  ask.push_back(2);
  ASSERT_TRUE(c.sendRequest(85, ask));
  auto count = c.readAnswer(kSyncWait);
  ASSERT_TRUE(count);
  EXPECT_EQ(get32(count->body, 0), 0u);
  EXPECT_FALSE(c.readAnswer(milliseconds(100)));
}

TEST_F(SyncTest, LargeDirectoryPagesContinueAndASecondSyncSeesOnlyTheChanges) {
  im().setDirectory(imserver::generatedDirectory(3000));
  im().setDirectoryPageRecords(20);
  // A copy from before the changes. It supplies the stamp and the ids that the second sync is
  // compared with.
  const imserver::Directory dir = im().directory();
  RawClient c;
  login(c);

  std::vector<Page> first = pages(c, 43, 0);
  // Rounds up to whole pages: 41 records would give (41 + 19) / 20 = 3. The continuation then
  // counts down to 0, here 2, 1, 0.
  ASSERT_EQ(first.size(), (dir.emps.size() + 19) / 20);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].number, i + 1);
    EXPECT_EQ(first[i].continuation, first.size() - i - 1);
  }
  auto all = links(first);
  ASSERT_EQ(all.size(), dir.emps.size());
  std::set<uint32_t> ids;
  for (const auto& l : all) ids.insert(uint32_t{l.userId});  // packed: copy, never bind
  // The 3000 generated people and the five demo people. There are more links than this, since a
  // person in two departments has two.
  EXPECT_EQ(ids.size(), 3005u);

  std::vector<Page> depts = pages(c, 37, 0);
  size_t deptRecords = 0;
  for (const Page& p : depts) deptRecords += p.count;
  EXPECT_EQ(deptRecords, dir.depts.size());

  // Up to date: one empty last page.
  std::vector<Page> none = pages(c, 43, dir.linkStamp);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].count, 0);

  // One employee changed, one added, one gone; a department renamed.
  uint32_t stamp = dir.linkStamp;
  im().changeDirectory([](imserver::Directory& d) {
    imserver::EmpEntry changed = d.emps[10];
    changed.name = "改名";
    // putLink replaces an entry that is already there and otherwise adds one, so the same call
    // makes both the change and the addition below.
    imserver::putLink(d, changed);
    imserver::EmpEntry added = d.emps[10];
    added.id = 200001;
    added.account = "new";
    imserver::putLink(d, added);
    imserver::deleteEmployee(d, 100500);
    imserver::DeptEntry dept = d.depts[5];
    dept.name = "新部门名";
    imserver::putDept(d, dept);
  });
  auto changes = links(pages(c, 43, stamp));
  std::map<uint32_t, int> kinds;
  for (const auto& l : changes) kinds[uint32_t{l.userId}] = l.updateType;
  uint32_t changedId = dir.emps[10].id;
  // Update types are 1 for added, 2 for changed and 3 for deleted. The deleted person still has to
  // be listed, or a client would keep the old entry.
  EXPECT_EQ(kinds, (std::map<uint32_t, int>{{changedId, 2}, {200001, 1}, {100500, 3}}));

  std::vector<Page> userList = pages(c, 41, stamp);
  std::map<uint32_t, int> users;
  for (const Page& p : userList) {
    int cursor = 0;
    engine::UserListItem item{};
    while (CLIENT_ParseUserList(p.area.data(), &cursor, &item) == 0) users[uint32_t{item.userId}] = item.mark;
  }
  // The list of people has to report the same three changes as the list of links, with its mark in
  // place of the update type.
  EXPECT_EQ(users, kinds);

  // The link stamp serves for departments as well. One record on one page shows that the rename
  // didn't cause the whole list to be sent again.
  std::vector<Page> deptChanges = pages(c, 37, stamp);
  ASSERT_EQ(deptChanges.size(), 1u);
  int cursor = 0;
  engine::DeptListItem d{};
  ASSERT_EQ(CLIENT_ParseDeptList(deptChanges[0].area.data(), &cursor, &d), 0);
  EXPECT_STREQ(d.name, "新部门名");
  EXPECT_EQ(int{d.updateType}, 2);
  EXPECT_EQ(CLIENT_ParseDeptList(deptChanges[0].area.data(), &cursor, &d), engine::kListEnd);
}

TEST_F(SyncTest, GroupChangesAreAnsweredAndPushedToTheOtherMembers) {
  // Three clients stay logged in together, so each notice can be checked on the link of the member
  // who should get it.
  RawClient demo, alice, bob;
  login(demo, "demo");
  login(alice, "alice");
  login(bob, "bob");
  const Bytes gid = fixedText("g1375100001", 20);

  Bytes create;
  put32(create, 1001);
  append(create, gid);
  append(create, fixedText("team", 51));
  put32(create, 1375100001);
  put16(create, 3);
  for (uint32_t id : {1001u, 1002u, 1003u}) put32(create, id);
  ASSERT_TRUE(demo.sendRequest(47, create));
  auto created = demo.readAnswer(kSyncWait);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->command, 48);
  EXPECT_EQ(get32(created->body, 0), 0u);
  // The creator learns the outcome from the answer alone. The other members get notice 49, with
  // the name at 24 and the member count at 79, the offsets of the request.
  for (RawClient* other : {&alice, &bob}) {
    auto notice = other->readAnswer(kSyncWait);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->command, 49);
    EXPECT_EQ(get32(notice->body, 0), 1001u);  // creator
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(notice->body.data() + 24)), "team");
    EXPECT_EQ(get16(notice->body, 79), 3);
  }

  // Alice renames it: Demo and Bob are told, with Alice as the changer.
  Bytes rename;
  put32(rename, 1002);
  append(rename, gid);
  rename.push_back(0);
  append(rename, fixedText("new name", 51));
  put32(rename, 1375100100);
  ASSERT_TRUE(alice.sendRequest(51, rename));
  auto renamed = alice.readAnswer(kSyncWait);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->command, 52);
  EXPECT_EQ(get32(renamed->body, 0), 0u);
  for (RawClient* other : {&demo, &bob}) {
    auto notice = other->readAnswer(kSyncWait);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->command, 53);
    // The changer's id tells members who renamed the group; here it is Alice, not the creator.
    EXPECT_EQ(get32(notice->body, 72), 1002u);
  }

  // Demo removes Bob: Alice and Bob both hear of it.
  Bytes remove;
  put32(remove, 1001);
  append(remove, gid);
  // This byte tells removing from adding and comes back at offset 24 of the notice. The removed id
  // is at 4 + 20 + 1 + 4 + 2 = 31.
  remove.push_back(1);
  put32(remove, 1375100200);
  put16(remove, 1);
  put32(remove, 1003);
  ASSERT_TRUE(demo.sendRequest(57, remove));
  auto removed = demo.readAnswer(kSyncWait);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->command, 58);
  // Bob is no longer a member but still gets this notice, which is how his client learns that he
  // was removed.
  for (RawClient* other : {&alice, &bob}) {
    auto notice = other->readAnswer(kSyncWait);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->command, 59);
    EXPECT_EQ(notice->body[24], 1);
    EXPECT_EQ(get32(notice->body, 31), 1003u);
  }

  // Bob is no member any more: his rename and his quit fail, nobody is told.
  Bytes bobRename = rename;
  // Only the low byte of the sender changes: 0x03ea is 1002 and 0x03eb is 1003. Everything else
  // stays as in Alice's valid request, so membership alone decides.
  bobRename[3] = 0xeb;  // user 1003
  ASSERT_TRUE(bob.sendRequest(51, bobRename));
  auto refused = bob.readAnswer(kSyncWait);
  ASSERT_TRUE(refused);
  EXPECT_EQ(get32(refused->body, 0), 1u);
  Bytes quit;
  put32(quit, 1003);
  append(quit, gid);
  ASSERT_TRUE(bob.sendRequest(89, quit));
  auto quitRefused = bob.readAnswer(kSyncWait);
  ASSERT_TRUE(quitRefused);
  EXPECT_EQ(quitRefused->command, 90);
  // The quit answer has a 16-bit result, unlike the 32-bit one of the rename answer.
  EXPECT_EQ(get16(quitRefused->body, 0), 1u);

  // Alice leaves: Demo gets the notice; the group info lists Demo alone.
  quit.clear();
  put32(quit, 1002);
  append(quit, gid);
  ASSERT_TRUE(alice.sendRequest(89, quit));
  auto left = alice.readAnswer(kSyncWait);
  ASSERT_TRUE(left);
  EXPECT_EQ(get16(left->body, 0), 0u);
  auto quitNotice = demo.readAnswer(kSyncWait);
  ASSERT_TRUE(quitNotice);
  // This is also the check that Bob's refused requests were kept from Demo: a notice about them
  // would have been read here first.
  EXPECT_EQ(quitNotice->command, 91);
  EXPECT_EQ(get32(quitNotice->body, 0), 1002u);
  EXPECT_FALSE(bob.readAnswer(milliseconds(100)));

  Bytes info;
  put32(info, 1001);
  append(info, gid);
  ASSERT_TRUE(demo.sendRequest(55, info));
  auto got = demo.readAnswer(kSyncWait);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->command, 56);
  EXPECT_EQ(get32(got->body, 0), 0u);
  EXPECT_EQ(get32(got->body, 4), 1001u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->body.data() + 28)), "new name");
  // The count at 134 is down to one and the only id, at 136, is Demo's. The info therefore
  // reflects both the removal and the quit, along with Alice's new name.
  EXPECT_EQ(get16(got->body, 134), 1);
  EXPECT_EQ(get32(got->body, 136), 1001u);
}

}  // namespace

namespace {

TEST(SyncScript, OfflineDirectoryAndFileKeysApplyAndUnknownNamesAreRefused) {
  testsupport::TempDir dir;
  imserver::ServerPair servers;
  auto path = dir.path() / "script.json";
  testsupport::writeFile(path, R"({"offline": {"fault": "no end", "batchSize": 2,
      "messages": [{"to": 1001, "from": 1002, "text": "hi"}, {"to": 1001, "from": 1003, "text": "yo"}]},
    "directory": {"generated": {"employees": 30, "departments": 3}, "pageRecords": 5, "files": ["links"]},
    "files": {"requireSignature": false, "prefix": "im"}})");
  std::string error;
  // The script is applied to servers that were not started, so its effects are read from their
  // settings and not over a connection.
  ASSERT_TRUE(imserver::applyScriptFile(path.string(), servers, error)) << error;
  EXPECT_EQ(servers.im().offline().fault(), imserver::OfflineFault::kNoEnd);
  auto delivery = servers.im().offline().deliveryFor(1001);
  EXPECT_EQ(delivery.count, 2u);
  ASSERT_EQ(delivery.batches.size(), 1u);
  // With the "no end" fault the total is one more than the two queued messages. Both fit into a
  // single batch of two.
  EXPECT_EQ(delivery.batches[0][1].offlineTotal, 3);
  EXPECT_EQ(servers.im().directory().emps.size(), 6u + 30 + 3);
  // The prefix "im" comes back with a slash on each side, so a script may leave the slashes out.
  EXPECT_EQ(servers.files().pathPrefix(), "/im/");

  // A misspelt fault or list name has to be refused with a message, or a test would run with
  // settings it didn't ask for.
  for (const char* bad : {R"({"offline": {"fault": "sometimes"}})", R"({"directory": {"files": ["ranks"]}})"}) {
    testsupport::writeFile(path, bad);
    EXPECT_FALSE(imserver::applyScriptFile(path.string(), servers, error)) << bad;
    EXPECT_NE(error.find("unknown"), std::string::npos) << error;
  }
}

}  // namespace
