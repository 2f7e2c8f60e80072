// Group answers and pushes against the test IM server: the server's
// records set the members, a chat message never does.
#include "session_fixture.h"

#include "engine/commands/group.h"
#include "imserver/byte_io.h"
#include "imserver/commands.h"
#include "imserver/message_codec.h"
#include "session/login_chain.h"
#include "store/conv/orvix_dao.h"
#include "util/background_tasks.h"

namespace sessiontest {
namespace {

constexpr uint32_t kCarol = 1004;

class GroupAnswers : public SessionE2E {
 protected:
  void SetUp() override {
    SessionE2E::SetUp();
    session::setLoginChainHooks(std::make_shared<NoAvatar>());
  }
  void TearDown() override {
    util::BackgroundTasks::shared().waitUntilIdle();  // logo drawings the pushes started
    SessionE2E::TearDown();
    session::setLoginChainHooks(nullptr);
    db()->closeSqliteDatabase();
    db()->setLastUserId("");
  }
  struct NoAvatar : session::LoginChainHooks {
    void downloadOwnAvatar() override {}
  };
  std::shared_ptr<OrvixDAO> db() { return OrvixDAO::getDatabase(); }

  // Current members, ascending (the directory of these tests is not synced,
  // so the member table is read as it stands).
  std::string members(const std::string& groupId) {
    std::string out;
    for (auto& r : db()->querySql({"select emp_id from conv_emp where conv_id = ? and ifnull(is_valid, 0) = 0 "
                                   "order by emp_id", {groupId}})) {
      out += (out.empty() ? "" : ",") + std::to_string(r["emp_id"].get<int>());
    }
    return out;
  }
  std::vector<std::string> noticeLines(const std::string& groupId) {
    std::vector<std::string> out;
    for (auto& r : db()->querySql({"select msg_body from conv_records where conv_id = ? and msg_type = 8 order by id",
                                   {groupId}})) {
      out.push_back(r["msg_body"]);
    }
    return out;
  }
  size_t countCmd(const std::string& name, int cmdId) {
    size_t n = 0;
    for (const Seen& s : seenNamed(name)) n += s.cmdId == cmdId ? 1 : 0;
    return n;
  }
  std::optional<Seen> lastCmd(const std::string& name, int cmdId) {
    std::optional<Seen> out;
    for (const Seen& s : seenNamed(name)) {
      if (s.cmdId == cmdId) out = s;
    }
    return out;
  }
  // Pushes a packet and waits until what it changes is there.
  void pushAndWait(uint16_t command, const imserver::Bytes& body, const std::function<bool()>& done) {
    ASSERT_TRUE(im().pushPacket(command, body));
    ASSERT_TRUE(pumpUntil(done));
  }
  static void ids(imserver::ByteWriter& w, const std::vector<uint32_t>& list) {
    w.u16(static_cast<uint16_t>(list.size()));
    for (uint32_t id : list) w.u32(id);
  }
  imserver::Bytes createNotice(uint32_t creator, const std::string& id, const std::string& name, uint32_t time,
                               const std::vector<uint32_t>& list) {
    imserver::ByteWriter w;
    w.u32(creator).fixed(id, 20).fixed(name, 51).u32(time);
    ids(w, list);
    return w.take();
  }
  imserver::Bytes memberNotice(uint32_t changer, const std::string& id, uint8_t op, uint32_t time,
                               const std::vector<uint32_t>& list) {
    imserver::ByteWriter w;
    w.u32(changer).fixed(id, 20).u8(op).u32(time);
    ids(w, list);
    return w.take();
  }
  int engineCall(const std::function<int(_ConnCB*)>& f) { return c->withContext(f); }
  static std::filesystem::path logoFile(const std::string& groupId) {
    return StringUtil::getMergedGroupLogoPathWithName(StringUtil::getDetailMergedGroupLogoName(groupId));
  }
};

TEST_F(GroupAnswers, PushesFromTheServerSetMembersNamesAndNoticeLines) {
  ASSERT_TRUE(loginToState4());
  const std::string alice = db()->getEmpNameByEmpId("1002");
  const std::string bob = db()->getEmpNameByEmpId("1003");
  const std::string carol = db()->getEmpNameByEmpId("1004");

  // Alice created a group with the user and Bob.
  pushAndWait(imserver::cmd::kCreateGroupNotice, createNotice(kAlice, "team1", "Team Room", 1700000500, {kAlice, kMe, kBob}),
              [&] { return countCmd("CONVERSATION_NOTIFICATION", 5) >= 1 && noticeLines("team1").size() == 1; });
  auto conv = db()->searchConversationBy("team1");
  ASSERT_TRUE(conv);
  EXPECT_EQ((*conv)["conv_title"], "Team Room");
  db()->addVirGroupEmp(nlohmann::json::array({{{"virgroup_id", "-2"}, {"virgroup_emp_id", "team1"},
                                               {"conv_title", "Team Room"}}}));
  EXPECT_EQ((*conv)["conv_type"], 1);
  EXPECT_EQ((*conv)["create_emp_id"], 1002);
  EXPECT_EQ((*conv)["display_flag"], 1);  // shown once a message comes
  EXPECT_EQ(members("team1"), "1001,1002,1003");
  ASSERT_EQ(noticeLines("team1").size(), 1u);
  EXPECT_NE(noticeLines("team1")[0].find(alice), std::string::npos);
  EXPECT_NE(noticeLines("team1")[0].find(bob), std::string::npos);
  ASSERT_TRUE(lastCmd("CONVERSATION_NOTIFICATION", 35));
  EXPECT_EQ(lastCmd("CONVERSATION_NOTIFICATION", 35)->userInfo["conv_id"], "team1");

  // Carol is added, Bob removed, Carol leaves, the group is renamed.
  pushAndWait(imserver::cmd::kModifyMemberNotice, memberNotice(kAlice, "team1", 0, 1700000600, {kCarol}),
              [&] { return members("team1") == "1001,1002,1003,1004" && noticeLines("team1").size() == 2; });
  EXPECT_NE(noticeLines("team1").back().find(carol), std::string::npos);
  pushAndWait(imserver::cmd::kModifyMemberNotice, memberNotice(kAlice, "team1", 1, 1700000700, {kBob}),
              [&] { return members("team1") == "1001,1002,1004"; });
  imserver::ByteWriter quit;
  quit.u32(kCarol).u32(1700000800).fixed("team1", 20);
  pushAndWait(imserver::cmd::kQuitGroupNotice, quit.take(), [&] { return members("team1") == "1001,1002"; });
  imserver::ByteWriter rename;
  rename.fixed("team1", 20).u8(0).fixed("New Name", 51).u32(kAlice).u32(1700000900);
  pushAndWait(imserver::cmd::kModifyGroupNotice, rename.take(),
              [&] { return noticeLines("team1").size() == 5; });
  EXPECT_EQ((*db()->searchConversationBy("team1"))["conv_title"], "New Name");
  // The common-groups entry shows the new name too.
  EXPECT_EQ(db()->querySql({"select conv_title from vir_group_emps where virgroup_id = '-2' and virgroup_emp_id = ?",
                            {"team1"}})[0]["conv_title"],
            "New Name");
  ASSERT_TRUE(lastCmd("CONVERSATION_NOTIFICATION", 36));
  EXPECT_EQ(lastCmd("CONVERSATION_NOTIFICATION", 36)->userInfo["group_name"], "New Name");

  // Notices about a group that is not stored change nothing.
  const size_t before35 = countCmd("CONVERSATION_NOTIFICATION", 35);
  pushAndWait(imserver::cmd::kModifyMemberNotice, memberNotice(kAlice, "nosuch", 0, 1700001000, {kCarol}),
              [&] { return true; });
  // A chat message from someone outside the group does not make them a member.
  imserver::MsgNotice n;
  n.senderId = 1005;
  n.receiverId = kMe;
  n.msgId = 9200000000001ULL;
  n.time = 1700001100;
  n.convKind = 1;
  n.groupId = "team1";
  n.content = imserver::textContent("hi all");
  ASSERT_NE(im().pushMessageTo(kMe, n), 0u);
  ASSERT_TRUE(pumpUntil([&] { return countCmd("CONVERSATION_NOTIFICATION", 19) >= 1; }));
  EXPECT_EQ(members("team1"), "1001,1002");
  EXPECT_FALSE(db()->searchConversationBy("nosuch"));
  EXPECT_EQ(countCmd("CONVERSATION_NOTIFICATION", 35), before35);
}

// The merged logo shows the members, so each change of them draws it again
// at once, not only when the group's details screen is next opened.
TEST_F(GroupAnswers, CreationMemberChangesAndQuittingDrawTheMergedLogoAgain) {
  ASSERT_TRUE(loginToState4());
  const std::filesystem::path logo = logoFile("team2");
  auto drawnAgain = [&](uint16_t command, const imserver::Bytes& body) {
    std::filesystem::remove(logo);
    EXPECT_TRUE(im().pushPacket(command, body));
    return pumpUntil([&] { return std::filesystem::exists(logo); });
  };
  EXPECT_TRUE(drawnAgain(imserver::cmd::kCreateGroupNotice,
                         createNotice(kAlice, "team2", "Team", 1700000500, {kAlice, kMe, kBob})))
      << "no logo after the creation push";
  EXPECT_TRUE(drawnAgain(imserver::cmd::kModifyMemberNotice, memberNotice(kAlice, "team2", 0, 1700000600, {kCarol})))
      << "no logo after a member was added";
  EXPECT_TRUE(drawnAgain(imserver::cmd::kModifyMemberNotice, memberNotice(kAlice, "team2", 1, 1700000700, {kBob})))
      << "no logo after a member was removed";
  imserver::ByteWriter quit;
  quit.u32(kCarol).u32(1700000800).fixed("team2", 20);
  EXPECT_TRUE(drawnAgain(imserver::cmd::kQuitGroupNotice, quit.take())) << "no logo after a member left";
  EXPECT_EQ(members("team2"), "1001,1002");
}

TEST_F(GroupAnswers, AnswersToOwnRequestsReportAndTheServersRecordWins) {
  ASSERT_TRUE(loginToState4());
  // A group the user started on this device: unknown to the server yet.
  db()->addConversation(nlohmann::json::array({{{"conv_id", "mine1"}, {"conv_type", "1"}, {"conv_title", "Mine"},
                                                {"recv_flag", "0"}, {"create_emp_id", "1001"},
                                                {"create_time", "1700000000"}, {"last_msg_id", -1}}}));
  const uint32_t list[] = {kMe, kAlice};
  ASSERT_EQ(engineCall([&](_ConnCB* ctx) { return CLIENT_CreateGroup(ctx, "mine1", "Mine", 4, list, 2, 1700000100); }), 0);
  ASSERT_TRUE(pumpUntil([&] { return countCmd("CONVERSATION_NOTIFICATION", 6) == 1; }));
  EXPECT_EQ(lastCmd("CONVERSATION_NOTIFICATION", 6)->info["CONV_ID"], "mine1");
  EXPECT_TRUE(db()->isGroupCreate("mine1"));

  const uint32_t add[] = {kBob};
  ASSERT_EQ(engineCall([&](_ConnCB* ctx) { return CLIENT_ModifyGroupMember(ctx, "mine1", add, 1, 0, 1700000200); }), 0);
  ASSERT_TRUE(pumpUntil([&] { return countCmd("MODIFYMEBER_NOTIFICATION", 9) == 1; }));
  ASSERT_EQ(engineCall([&](_ConnCB* ctx) { return CLIENT_ModifyGroup(ctx, "mine1", "Renamed", 0, 1700000300); }), 0);
  ASSERT_TRUE(pumpUntil([&] { return countCmd("MODIFYGROUPNAME_NOTIFICATION", 11) == 1; }));
  ASSERT_TRUE(pumpUntil([&] { return noticeLines("mine1").size() == 1; }));

  // The group data answer replaces the members with the server's list.
  ASSERT_EQ(engineCall([&](_ConnCB* ctx) { return CLIENT_GetGroupInfo(ctx, "mine1"); }), 0);
  ASSERT_TRUE(pumpUntil([&] { return members("mine1") == "1001,1002,1003"; }));
  EXPECT_EQ((*db()->searchConversationBy("mine1"))["conv_title"], "Renamed");

  // The server refuses changes to a group the user is not in.
  im().putGroup({"theirs", "Theirs", kAlice, 1700000000, {kAlice, kBob}});
  ASSERT_EQ(engineCall([&](_ConnCB* ctx) { return CLIENT_ModifyGroupMember(ctx, "theirs", add, 1, 0, 1700000400); }), 0);
  ASSERT_TRUE(pumpUntil([&] { return countCmd("MODIFYMEBER_NOTIFICATION", 10) == 1; }));
  ASSERT_EQ(engineCall([&](_ConnCB* ctx) { return CLIENT_QuitGroup(ctx, "theirs"); }), 0);
  ASSERT_TRUE(pumpUntil([&] { return countCmd("QUIT_GROUP_NOTIFICATION", 33) == 1; }));
  EXPECT_FALSE(db()->searchConversationBy("theirs"));

  ASSERT_EQ(engineCall([&](_ConnCB* ctx) { return CLIENT_QuitGroup(ctx, "mine1"); }), 0);
  ASSERT_TRUE(pumpUntil([&] { return countCmd("QUIT_GROUP_NOTIFICATION", 32) == 1; }));
}

TEST_F(GroupAnswers, TheInvitationLineFollowsTheCreatorTheMembersAndTheEarliestRecord) {
  ASSERT_TRUE(loginToState4());
  auto textOf = [&](const std::string& sql, const std::string& groupId) {
    auto rows = db()->querySql({sql, {groupId}});
    return rows.empty() || !rows[0].contains("t") ? std::string("-") : rows[0]["t"].get<std::string>();
  };
  const std::string bob = db()->getEmpNameByEmpId("1003");
  // Command 5 is posted last, once the group, its members and its line are stored.
  auto storedNotices = [&](const std::string& groupId) {
    size_t n = 0;
    for (const Seen& s : seenNamed("CONVERSATION_NOTIFICATION")) {
      n += s.cmdId == 5 && s.info.is_object() && s.info.value("conv_id", "") == groupId ? 1 : 0;
    }
    return n;
  };

  // A message of the group comes before its creation notice: the row made
  // for it has no creator and no time, so the notice invites once, just
  // before that message.
  imserver::MsgNotice early;
  early.senderId = kAlice;
  early.receiverId = kMe;
  early.msgId = 9200000000101ULL;
  early.time = 1000;
  early.convKind = 1;
  early.groupId = "early1";
  early.content = imserver::textContent("first");
  ASSERT_NE(im().pushMessageTo(kMe, early), 0u);
  ASSERT_TRUE(pumpUntil([&] {
    return textOf("select cast(count(*) as text) as t from conv_records where conv_id = ? and msg_type = 0",
                  "early1") == "1";
  }));
  pushAndWait(imserver::cmd::kCreateGroupNotice, createNotice(kAlice, "early1", "Early", 2000, {kAlice, kMe, kBob}),
              [&] { return noticeLines("early1").size() == 1; });
  EXPECT_EQ(textOf("select cast(msg_time as text) as t from conv_records where conv_id = ? and msg_type = 8",
                   "early1"),
            "999");
  EXPECT_EQ(textOf("select conv_title || '/' || create_emp_id || '/' || create_time as t from conversation "
                   "where conv_id = ?",
                   "early1"),
            "Early/1002/2000");
  // The same notice again: the row now has its creator, no second line.
  const size_t stored = storedNotices("early1");
  pushAndWait(imserver::cmd::kCreateGroupNotice, createNotice(kAlice, "early1", "Early", 2000, {kAlice, kMe, kBob}),
              [&] { return storedNotices("early1") > stored; });
  EXPECT_EQ(noticeLines("early1").size(), 1u);

  // Nobody but the creator and the user: stored, no line.
  pushAndWait(imserver::cmd::kCreateGroupNotice, createNotice(kAlice, "pair1", "Pair", 2000, {kAlice, kMe}),
              [&] { return storedNotices("pair1") == 1; });
  EXPECT_EQ(members("pair1"), "1001,1002");
  EXPECT_TRUE(noticeLines("pair1").empty());

  // A crew group ("g...") of another creator: its name loses its spaces and
  // the line names the user first.
  pushAndWait(imserver::cmd::kCreateGroupNotice,
              createNotice(kAlice, "gcrew1", "Flight 7 Crew", 2000, {kAlice, kMe, kBob}),
              [&] { return noticeLines("gcrew1").size() == 1; });
  EXPECT_EQ(textOf("select conv_title as t from conversation where conv_id = ?", "gcrew1"), "Flight7Crew");
  EXPECT_EQ(noticeLines("gcrew1")[0], c->userName.get() + "," + bob + "加入了Flight7Crew机组群");

  // A member notice without members stores nothing and writes no line, but
  // the members are still announced.
  auto memberNotices = [&] {
    size_t n = 0;
    for (const Seen& s : seenNamed("CONVERSATION_NOTIFICATION")) {
      n += s.cmdId == 35 && s.userInfo.is_object() && s.userInfo.value("conv_id", "") == "pair1" ? 1 : 0;
    }
    return n;
  };
  const size_t changed = memberNotices();
  pushAndWait(imserver::cmd::kModifyMemberNotice, memberNotice(kAlice, "pair1", 0, 2100, {}),
              [&] { return memberNotices() > changed; });
  EXPECT_EQ(members("pair1"), "1001,1002");
  EXPECT_TRUE(noticeLines("pair1").empty());
}

TEST_F(GroupAnswers, AProfileAnswerAnnouncesOthersAndRenewsTheOwnRecordSilently) {
  ASSERT_TRUE(loginToState4());
  ASSERT_TRUE(c->getUserInfo(1002));
  ASSERT_TRUE(pumpUntil([&] { return countCmd("GETUSERINFO_NOTIFICATION", 25) == 1; }));
  EXPECT_EQ(lastCmd("GETUSERINFO_NOTIFICATION", 25)->info["EMP_ID"], "1002");

  c->curUser = nullptr;
  ASSERT_TRUE(c->getUserInfo(1001));
  ASSERT_TRUE(pumpUntil([&] { return c->curUser.get() != nullptr; }));
  EXPECT_EQ(c->curUser.get()->emp_id(), 1001);
  pumpUntil([] { return false; }, 100ms);
  EXPECT_EQ(countNamed("GETUSERINFO_NOTIFICATION"), 1u);
}

}  // namespace
}  // namespace sessiontest
