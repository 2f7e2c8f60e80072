// The member picker: the choosing rule (the user, permission, the limit),
// select all across a department within the limit, the strip and the
// confirm button, and creating a group of three end to end on the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Conv/talk_session_view_controller.h"
#include "imserver/commands.h"
#include "org/directory_tree.h"
#include "org/new_choose_member_view_controller.h"
#include "org/new_emp_select_cell.h"
#include "org/new_org_view_controller.h"
#include "org/picker_steps.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "session/session_manager_hooks.h"
#include "session/session_notifications.h"
#include "session/session_services.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "store/records/permission_model.h"
#include "store/records/shared_records.h"
#include "support/demo_groups.h"
#include "support/screen_fixture.h"
#include "util/LanUtil.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

class MemberPicker : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    talkSessionViewController::getTalkSession();  // the one chat screen outlives every test
    ImScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kBackToContactViewFromNewChoose, [this](const platform::Notification& n) {
      if (auto* chat = std::any_cast<std::shared_ptr<talkSessionViewController>>(&n.object)) handed = *chat;
    });
  }
  void TearDown() override {
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(0);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (picker && picker->navigationController() && picker->navigationController()->presentingViewController()) {
      picker->navigationController()->dismissViewControllerAnimated(false);
      settle();
    }
    picker.reset();
    handed.reset();
    ImScreenFixture::TearDown();
  }
  void openPicker(int maxMembers, int mode = 0,
                  const std::function<void(NewChooseMemberViewController&)>& configure = {}) {
    conn::getConn()->maxGroupMember = maxMembers;
    auto root = std::make_shared<ViewController>();
    showRoot(root);
    picker = std::make_shared<NewChooseMemberViewController>();
    picker->setTypeTag(mode);
    if (configure) configure(*picker);
    root->presentViewController(std::make_shared<NavigationController>(picker), false);
    settle();
  }
  // The one chat screen showing the conversation (as the details screen
  // that presents an add-members picker was opened from it).
  std::shared_ptr<talkSessionViewController> openChat(const std::string& convId, int32_t talkType,
                                                      const std::string& title,
                                                      const std::vector<std::shared_ptr<Emp>>& members) {
    auto chat = talkSessionViewController::getTalkSession();
    chat->setConvId(convId);
    chat->setTalkType(talkType);
    chat->setTitleStr(title);
    chat->setConvEmps(members);
    chat->setLast_msg_id(0);
    return chat;
  }
  int rowOf(const std::string& name) {
    const auto& items = picker->itemArray();
    for (size_t i = 0; i < items.size(); ++i) {
      if (org::entryName(items[i]) == name) return static_cast<int>(i);
    }
    return -1;
  }
  void tapName(const std::string& name) {
    const int row = rowOf(name);
    ASSERT_GE(row, 0) << name;
    ASSERT_TRUE(tapRow(picker->organizationalTable(), IndexPath{0, row}));
    settle();
  }
  void tapStrip(const std::string& name) {
    std::function<View*(View&)> find = [&](View& v) -> View* {
      if (v.accessibilityLabel == name) return &v;
      for (auto& sub : v.subviews()) {
        if (View* hit = find(*sub)) return hit;
      }
      return nullptr;
    };
    View* button = find(picker->bottomScrollview());
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(tap(*button));
    settle();
  }
  std::vector<std::string> chosen() { return orgtest::namesOf(picker->nowSelectedEmpArray()); }
  std::string alertMessage() { return orgtest::answerFrontAlert(); }

  std::shared_ptr<NewChooseMemberViewController> picker;
  std::shared_ptr<talkSessionViewController> handed;
};

TEST_F(MemberPicker, ChoosesWithinTheLimitOnEveryRoad) {
  openPicker(3);
  // The user himself is chosen from the start and cannot be removed.
  EXPECT_EQ(chosen(), std::vector<std::string>{"演示用户"});
  EXPECT_EQ(picker->addButton().currentTitle(), "确定(1)");
  tapName("演示科技有限公司");
  tapName("研发部");
  tapName("演示用户");
  EXPECT_EQ(chosen().size(), 1u);
  tapName("张丽");
  tapName("回声机器人");
  EXPECT_EQ(chosen(), (std::vector<std::string>{"演示用户", "张丽", "回声机器人"}));
  // A fourth would pass the limit of three.
  tapName("移动开发组");
  tapName("陈杰");
  EXPECT_EQ(alertMessage(), "群组成员不能超过3人");
  EXPECT_EQ(chosen().size(), 3u);
  // Select all in a department is refused as a whole beyond the limit.
  picker->selectAllBtnPressed();
  EXPECT_EQ(alertMessage(), "群组成员不能超过3人");
  EXPECT_EQ(chosen().size(), 3u);
  // A picture of the strip releases that person; two more still do not fit.
  tapStrip("回声机器人");
  EXPECT_EQ(chosen(), (std::vector<std::string>{"演示用户", "张丽"}));
  picker->selectAllBtnPressed();
  EXPECT_EQ(alertMessage(), "群组成员不能超过3人");
  tapStrip("演示用户");  // the user stays
  tapStrip("张丽");
  picker->selectAllBtnPressed();
  EXPECT_EQ(alertMessage(), "");
  EXPECT_EQ(chosen(), (std::vector<std::string>{"演示用户", "陈杰", "刘洋"}));
  EXPECT_EQ(picker->selectAllButton().accessibilityLabel, "deselectallBtn");
}

TEST_F(MemberPicker, SomeoneWhoMayNotBeMessagedIsNotChosen) {
  openPicker(80);
  for (auto& r : session::directoryConn()->getEmpByEmpId(1003)) {
    r->permission = std::make_shared<PermissionModel>();
    r->permission->setPermission(8);
  }
  tapName("演示科技有限公司");
  tapName("市场部");
  tapName("王波");
  EXPECT_EQ(alertMessage(), "您没有权限给此人发消息");
  EXPECT_EQ(chosen().size(), 1u);
  picker->selectAllBtnPressed();
  const auto names = chosen();
  EXPECT_EQ(std::count(names.begin(), names.end(), "王波"), 0);
  for (auto& r : session::directoryConn()->getEmpByEmpId(1003)) r->permission = std::make_shared<PermissionModel>();
}

TEST_F(MemberPicker, OnePersonOpensASingleChatWithoutARequest) {
  openPicker(80);
  tapName("演示科技有限公司");
  tapName("何军");
  const size_t before = received(imserver::cmd::kCreateGroup).size();
  picker->addButtonPressed();
  settle();
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->talkType(), 0);
  EXPECT_EQ(handed->convId(), "1013");
  EXPECT_EQ(received(imserver::cmd::kCreateGroup).size(), before);
}

TEST_F(MemberPicker, ThreePeopleMakeAGroupOnTheServerAndItsChatOpens) {
  openPicker(80);
  tapName("演示科技有限公司");
  tapName("何军");
  tapName("市场部");
  tapName("王波");
  ASSERT_EQ(chosen().size(), 3u);
  picker->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return handed != nullptr; }));
  EXPECT_EQ(handed->talkType(), 1);
  const std::string convId = handed->convId();
  ASSERT_FALSE(convId.empty());
  auto requests = received(imserver::cmd::kCreateGroup);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().fields.value("groupId", std::string()), convId);
  auto group = im().group(convId);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->members.size(), 3u);
  // The group is stored here as created on the server.
  EXPECT_TRUE(OrvixDAO::getDatabase()->searchConversationBy(convId));
  EXPECT_TRUE(OrvixDAO::getDatabase()->isGroupCreate(convId));
  EXPECT_EQ(handed->convEmps().size(), 3u);
  EXPECT_LE(handed->titleStr().size(), 48u);
  EXPECT_EQ(group->name, handed->titleStr());
}

TEST_F(MemberPicker, ALongDefaultGroupNameIsCutToFitTheServersField) {
  // Long names make a default title well past the 48 bytes of a group name.
  for (int id : {1013, 1003}) {
    for (auto& r : session::directoryConn()->getEmpByEmpId(id)) r->setEmp_name("一个很长很长很长很长的名字" + std::to_string(id));
  }
  openPicker(80);
  tapName("演示科技有限公司");
  tapName("一个很长很长很长很长的名字1013");
  tapName("市场部");
  tapName("一个很长很长很长很长的名字1003");
  picker->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return handed != nullptr || ModalPanel::frontPanel() != nullptr; }));
  ASSERT_TRUE(handed) << alertMessage();
  const std::string title = handed->titleStr();
  EXPECT_LE(title.size(), 48u);
  EXPECT_EQ(im().group(handed->convId())->name, title);
  // Cut between characters, never inside one.
  EXPECT_NE(static_cast<unsigned char>(title.back()) & 0xC0, 0xC0);
}

TEST_F(MemberPicker, AGroupTheServerRefusesLeavesThePickerWithTheAlert) {
  imserver::LoginReply reply;
  reply.maxGroupMembers = 2;  // the server refuses a third member
  im().setLoginReply(reply);
  openPicker(80);  // the session's limit stays above the server's
  tapName("演示科技有限公司");
  tapName("何军");
  tapName("市场部");
  tapName("王波");
  picker->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return ModalPanel::frontPanel() != nullptr; }));
  EXPECT_EQ(alertMessage(), "创建群组失败");
  EXPECT_FALSE(handed);
  EXPECT_EQ(chosen().size(), 3u);
}

}  // namespace

namespace {

// The conversation details screen as the picker sees it.
class DetailsScreen : public ChooseMemberDelegate {
 public:
  std::string id;
  std::vector<std::shared_ptr<Emp>> members;
  std::string changedId;
  std::vector<std::shared_ptr<Emp>> changedMembers;
  std::string convId() const override { return id; }
  int32_t talkType() const override { return 1; }
  std::vector<std::shared_ptr<Emp>> dataArray() const override { return members; }
  void membersChanged(const std::string& convId, const std::string&, int32_t,
                      const std::vector<std::shared_ptr<Emp>>& m) override {
    changedId = convId;
    changedMembers = m;
  }
};

TEST_F(MemberPicker, AddsMembersToAGroupOnTheServerWithinTheLimit) {
  const std::string group = testsupport::kDemoDevGroup;
  auto db = OrvixDAO::getDatabase();
  ASSERT_TRUE(db->searchConversationBy(group)) << "the demo messages bring the group";
  auto details = std::make_shared<DetailsScreen>();
  details->id = group;
  details->members = db->getAllConvEmpBy(group);
  ASSERT_EQ(details->members.size(), 4u);
  db->setGroupCreateFlag(group);

  conn::getConn()->maxGroupMember = 5;
  auto root = std::make_shared<ViewController>();
  showRoot(root);
  picker = std::make_shared<NewChooseMemberViewController>();
  picker->setTypeTag(1);
  picker->setDelegete(details);
  root->presentViewController(std::make_shared<NavigationController>(picker), false);
  settle();
  EXPECT_TRUE(chosen().empty());
  EXPECT_FALSE(picker->addButton().enabled());
  tapName("演示科技有限公司");
  tapName("研发部");
  tapName("张丽");  // already a member: nothing
  EXPECT_TRUE(chosen().empty());
  tapName("回声机器人");
  ASSERT_TRUE(tap(*picker->pathBar().viewWithTag(org::PathBar::kFirstButtonTag + 1)));
  tapName("市场部");
  tapName("王波");  // a sixth member would pass the limit of five
  EXPECT_EQ(alertMessage(), "群组成员不能超过5人");
  EXPECT_EQ(chosen(), std::vector<std::string>{"回声机器人"});

  picker->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return !details->changedId.empty(); }));
  EXPECT_EQ(details->changedId, group);
  EXPECT_EQ(details->changedMembers.size(), 5u);
  auto requests = received(imserver::cmd::kModifyMember);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().fields.value("groupId", std::string()), group);
  EXPECT_EQ(im().group(group)->members.size(), 5u);
  EXPECT_EQ(db->getAllConvEmpBy(group).size(), 5u);
}

// The picker stays upright, and so does the navigation container that
// presents it.
TEST_F(MemberPicker, StaysInPortrait) {
  openPicker(80);
  EXPECT_FALSE(picker->shouldAutorotate());
  EXPECT_EQ(picker->supportedInterfaceOrientations(), unsigned{kOrientationMaskPortrait});
  ASSERT_NE(picker->navigationController(), nullptr);
  EXPECT_EQ(picker->navigationController()->supportedInterfaceOrientations(), unsigned{kOrientationMaskPortrait});
}

// Neither the tree nor the search results draw separators below their last
// row.
TEST_F(MemberPicker, NeitherTableDrawsSeparatorsOfEmptyRows) {
  openPicker(80);
  EXPECT_NE(picker->organizationalTable().tableFooterView(), nullptr);
  EXPECT_NE(picker->searchDisplay().searchResultsTableView().tableFooterView(), nullptr);
}

// The group's own chat, open behind its details screen, takes the new
// members and shows the notice line that names them.
TEST_F(MemberPicker, AddedMembersReachTheGroupsChatWithTheirNotice) {
  const std::string group = testsupport::kDemoDevGroup;
  auto db = OrvixDAO::getDatabase();
  ASSERT_TRUE(db->searchConversationBy(group));
  db->setGroupCreateFlag(group);
  auto details = std::make_shared<DetailsScreen>();
  details->id = group;
  details->members = db->getAllConvEmpBy(group);
  ASSERT_EQ(details->members.size(), 4u);
  auto chat = openChat(group, 1, "研发部", details->members);
  openPicker(80, 1, [&](NewChooseMemberViewController& p) { p.setDelegete(details); });
  tapName("演示科技有限公司");
  tapName("研发部");
  tapName("回声机器人");
  ASSERT_EQ(chosen(), std::vector<std::string>{"回声机器人"});
  picker->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return !details->changedId.empty(); }));
  EXPECT_EQ(chat->convId(), group);
  EXPECT_EQ(chat->convEmps().size(), 5u);
  const std::string notice = StringUtil::fillFormat(util::ui::localized("specialChoose_invitedMember_toGroup"),
                                                    {std::string("回声机器人")});
  EXPECT_TRUE(pumpUntil([&] {
    const auto& records = chat->convRecordArray();
    return std::any_of(records.begin(), records.end(),
                       [&](const std::shared_ptr<ConvRecord>& r) { return r && r->msg_body.get() == notice; });
  })) << notice;
}

// A single chat's details screen: adding a colleague makes a group of the
// peer, the user and the colleague, which the chat itself turns into.
class SingleChatDetails : public DetailsScreen {
 public:
  int32_t talkType() const override { return 0; }
};

class SingleChatToGroup : public MemberPicker {
 protected:
  void SetUp() override {
    MemberPicker::SetUp();
    if (HasFatalFailure()) return;
    auto db = OrvixDAO::getDatabase();
    details = std::make_shared<SingleChatDetails>();
    details->id = "1013";
    details->members = {db->getEmpInfo(std::to_string(userId())), db->getEmpInfo("1013")};
    ASSERT_TRUE(details->members[0] && details->members[1]);
    openChat("1013", 0, "何军", details->members);
    openPicker(80, 1, [&](NewChooseMemberViewController& p) { p.setDelegete(details); });
  }
  void chooseWangBo() {
    tapName("演示科技有限公司");
    tapName("市场部");
    tapName("王波");
    ASSERT_EQ(chosen(), std::vector<std::string>{"王波"});
  }
  std::shared_ptr<SingleChatDetails> details;
};

TEST_F(SingleChatToGroup, TheChatBecomesTheNewGroup) {
  chooseWangBo();
  picker->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return !details->changedId.empty(); }));
  const std::string group = details->changedId;
  ASSERT_NE(group, "1013");
  ASSERT_TRUE(im().group(group));
  EXPECT_EQ(im().group(group)->members.size(), 3u);
  EXPECT_EQ(details->changedMembers.size(), 3u);
  // What the user types next goes to the group, not to the single chat.
  auto chat = talkSessionViewController::getTalkSession();
  EXPECT_EQ(chat->convId(), group);
  EXPECT_EQ(chat->talkType(), 1);
  EXPECT_EQ(chat->titleStr(), im().group(group)->name);
  EXPECT_EQ(chat->convEmps().size(), 3u);
  EXPECT_TRUE(OrvixDAO::getDatabase()->isGroupCreate(group));
}

// The group that a single chat became takes further members on the server.
TEST_F(SingleChatToGroup, TheNewGroupTakesFurtherMembers) {
  chooseWangBo();
  picker->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return !details->changedId.empty(); }));
  const std::string group = details->changedId;
  settle();
  auto groupDetails = std::make_shared<DetailsScreen>();
  groupDetails->id = group;
  groupDetails->members = details->changedMembers;
  auto root = std::make_shared<ViewController>();
  showRoot(root);
  picker = std::make_shared<NewChooseMemberViewController>();
  picker->setTypeTag(1);
  picker->setDelegete(groupDetails);
  root->presentViewController(std::make_shared<NavigationController>(picker), false);
  settle();
  tapName("演示科技有限公司");
  tapName("市场部");
  tapName("张丽");
  ASSERT_EQ(chosen(), std::vector<std::string>{"张丽"});
  picker->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return !groupDetails->changedId.empty() || ModalPanel::frontPanel(); }));
  EXPECT_EQ(alertMessage(), "");
  EXPECT_EQ(groupDetails->changedId, group);
  ASSERT_TRUE(im().group(group));
  EXPECT_EQ(im().group(group)->members.size(), 4u);
}

// A group creation that cannot go out keeps the chat's members where they
// were: they stay off the strip, and the retry makes the group with them.
TEST_F(SingleChatToGroup, ARefusedNetworkCheckKeepsTheExistingMembersForTheRetry) {
  chooseWangBo();
  auto c = conn::getConn();
  const int32_t status = c->userStatus.load();
  c->userStatus = 2;  // not online: the request is not sent
  picker->addButtonPressed();
  c->userStatus = status;
  EXPECT_FALSE(alertMessage().empty());
  EXPECT_EQ(chosen(), std::vector<std::string>{"王波"});
  EXPECT_TRUE(received(imserver::cmd::kCreateGroup).empty());
  picker->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return !details->changedId.empty(); }));
  auto group = im().group(details->changedId);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->members.size(), 3u);
}

// While an add-members request waits, a group answer is not the picker's:
// nothing is stored under an empty id and the picker stays.
TEST_F(MemberPicker, AGroupAnswerWhileMembersAreAddedStoresNothing) {
  const std::string group = testsupport::kDemoDevGroup;
  auto db = OrvixDAO::getDatabase();
  ASSERT_TRUE(db->searchConversationBy(group));
  db->setGroupCreateFlag(group);
  auto details = std::make_shared<DetailsScreen>();
  details->id = group;
  details->members = db->getAllConvEmpBy(group);
  conn::getConn()->maxGroupMember = 80;
  auto root = std::make_shared<ViewController>();
  showRoot(root);
  picker = std::make_shared<NewChooseMemberViewController>();
  picker->setTypeTag(1);
  picker->setDelegete(details);
  root->presentViewController(std::make_shared<NavigationController>(picker), false);
  settle();
  tapName("演示科技有限公司");
  tapName("市场部");
  tapName("王波");
  im().silence(imserver::cmd::kModifyMember);
  picker->addButtonPressed();
  session::postImNotification("CONVERSATION_NOTIFICATION", 6);
  settle();
  EXPECT_FALSE(db->searchConversationBy(""));
  EXPECT_TRUE(details->changedId.empty());
  EXPECT_EQ(picker->navigationController()->topViewController(), picker.get());
  im().silence(imserver::cmd::kModifyMember, false);
}

}  // namespace

namespace {

// A picker closed after the directory was cleared (a logout) finds nothing
// to unmark, and clearing its marks starts no directory load.
TEST_F(MemberPicker, APickerClosedAfterTheDirectoryWasClearedEndsQuietly) {
  openPicker(80);
  picker->navigationController()->dismissViewControllerAnimated(false);
  settle();
  auto dir = session::connDirectory();
  dir->reset();
  picker.reset();
  ASSERT_TRUE(dir->waitForLoadsFor(std::chrono::seconds(20))) << "the directory loads did not end";
  settle();
  // Still only the placeholder a reset leaves: no load was started.
  ASSERT_TRUE(dir->allEmpArray());
  EXPECT_EQ(dir->allEmpArray()->size(), 1u);
}

}  // namespace

namespace {

// The session on mobile data.
struct PickerMobileData : session::SessionManagerHooks {
  bool needAutoConnect() override { return false; }
  int netType() const override { return 1; }
};

std::shared_ptr<ConvRecord> pickerFileRecord(const std::string& size, int32_t sendFlag) {
  auto r = std::make_shared<ConvRecord>();
  r->msg_type = 4;
  r->file_size = size;
  r->send_flag = sendFlag;
  return r;
}

// The forward alert names the one person, and on mobile data a file's size
// comes first: of the record, or of the file assistant's files that have
// not expired on the server.
TEST_F(MemberPicker, TheForwardAlertNamesTheTargetAndOnMobileDataTheSize) {
  struct Case {
    const char* what;
    bool mobile;
    bool fileAssistant;
    std::shared_ptr<ConvRecord> record;
    std::string title;
    std::string message;
  };
  auto text = std::make_shared<ConvRecord>();
  const std::string sure = util::ui::localized("group_sure_sendTo");
  auto tips = [](const std::string& size) {
    return StringUtil::fillFormat(util::ui::localized("forward_gprs_tips"), {size});
  };
  const std::vector<Case> cases = {
      {"text on Wi-Fi", false, false, text, sure, "何军"},
      {"file on Wi-Fi", false, false, pickerFileRecord("2048", 0), sure, "何军"},
      {"text on mobile data", true, false, text, sure, "何军"},
      {"file on mobile data", true, false, pickerFileRecord("2048", 0), sure + "何军",
       tips(StringUtil::getDisplayFileSize(2048))},
      {"file assistant on mobile data", true, true, std::make_shared<ConvRecord>(), sure + "何军",
       tips(StringUtil::getDisplayFileSize(3072))},
  };
  const auto quiet = session::sessionManager();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    session::setSessionManager(c.mobile ? std::make_shared<PickerMobileData>() : quiet);
    std::vector<std::shared_ptr<ConvRecord>> files = {pickerFileRecord("1024", 0), pickerFileRecord("4096", 5),
                                                      pickerFileRecord("2048", 1)};
    std::string forwardedTo;
    openPicker(80, 7, [&](NewChooseMemberViewController& p) {
      p.setForwardRecord(c.record);
      p.isComeFromFileAssistant = c.fileAssistant;
      if (c.fileAssistant) p.setForwardRecordsArray(files);
      p.onForwardTarget = [&](const ConvRecord& r) { forwardedTo = r.conv_id.get(); };
    });
    tapName("演示科技有限公司");
    tapName("何军");
    picker->addButtonPressed();
    settle();
    auto panel = ModalPanel::frontPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->title, c.title);
    EXPECT_EQ(panel->message, c.message);
    ASSERT_TRUE(panel->tapButtonAtIndex(1));
    settle();
    EXPECT_EQ(forwardedTo, "1013");
    EXPECT_EQ(c.record->conv_id.get(), "1013");
    EXPECT_EQ(c.record->conv_type.get(), 0);
    if (c.fileAssistant) {
      for (const auto& f : files) EXPECT_EQ(f->conv_id.get(), "1013");
    }
    picker.reset();
    settle();
  }
  session::setSessionManager(quiet);
}

TEST_F(MemberPicker, AForwardToSeveralPeopleAsksWithTheirCountAndCancelKeepsTheChoice) {
  auto record = std::make_shared<ConvRecord>();
  bool forwarded = false;
  openPicker(80, 7, [&](NewChooseMemberViewController& p) {
    p.setForwardRecord(record);
    p.onForwardTarget = [&](const ConvRecord&) { forwarded = true; };
  });
  tapName("演示科技有限公司");
  tapName("何军");
  tapName("市场部");
  tapName("王波");
  picker->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return ModalPanel::frontPanel() != nullptr; }));
  auto panel = ModalPanel::frontPanel();
  EXPECT_EQ(panel->title, util::ui::localized("group_sure_sendTo"));
  EXPECT_EQ(panel->message, "3人的群聊");
  ASSERT_TRUE(panel->tapButtonAtIndex(0));
  settle();
  EXPECT_FALSE(forwarded);
  EXPECT_EQ(chosen().size(), 3u);
  EXPECT_TRUE(picker->navigationController());
}

// The groups section's tip shows only where a group of the lists is taken
// as it is: a new chat and a forward.
TEST_F(MemberPicker, TheGroupsTipShowsForANewChatAndAForwardOnly) {
  for (int mode : {0, 1, 7, 8}) {
    SCOPED_TRACE(mode);
    openPicker(80, mode);
    TableView& table = picker->organizationalTable();
    ASSERT_EQ(picker->numberOfSectionsInTableView(table), 3);
    const bool tip = mode == 0 || mode == 7;
    EXPECT_EQ(picker->tableViewHeightForHeaderInSection(table, 1), 20);
    EXPECT_EQ(picker->tableViewHeightForHeaderInSection(table, 2), tip ? 40 : 20);
    auto header = std::dynamic_pointer_cast<Label>(picker->tableViewViewForHeaderInSection(table, 2));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text.find(util::ui::localized("select_custom_groups_tip")) != std::string::npos, tip);
    picker->navigationController()->dismissViewControllerAnimated(false);
    settle();
    picker.reset();
  }
}

TEST_F(MemberPicker, TheBackgroundButtonTakesTheKeyboardAwayWhileTheSearchIsEdited) {
  openPicker(80);
  EXPECT_TRUE(picker->backgroudButton().hidden);
  ASSERT_TRUE(picker->searchBarShouldBeginEditing(picker->searchBar()));
  EXPECT_FALSE(picker->backgroudButton().hidden);
  ASSERT_TRUE(tap(picker->backgroudButton()));
  EXPECT_TRUE(picker->backgroudButton().hidden);
}

// Chosen in the results, a person joins the strip, which stays in sight
// over the results: the choice can be confirmed without leaving the search.
TEST_F(MemberPicker, TheStripStaysInSightOverTheSearchResults) {
  openPicker(80);
  ASSERT_TRUE(tap(picker->searchBar().textField()));
  ASSERT_TRUE(type("何军"));
  ASSERT_TRUE(pressReturn());
  ASSERT_TRUE(pumpUntil([&] { return !picker->searchResults().empty(); }));
  settle();
  ASSERT_TRUE(tapRow(picker->searchDisplay().searchResultsTableView(), IndexPath{0, 0}));
  EXPECT_EQ(chosen(), (std::vector<std::string>{"演示用户", "何军"}));
  ASSERT_TRUE(tap(picker->addButton()));
  settle();
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->convId(), "1013");
}

// The search runs on the search key only, for two characters or more; a
// person of two departments chosen in the results is chosen in both, and
// clearing the text empties the results at once.
TEST_F(MemberPicker, TheSearchButtonSearchesTwoCharactersOrMoreAndAChoiceHoldsEverywhere) {
  openPicker(80);
  ASSERT_TRUE(tap(picker->searchBar().textField()));
  ASSERT_TRUE(picker->searchBar().cancelButton());
  EXPECT_EQ(picker->searchBar().cancelButton()->currentTitle(), util::ui::localized("cancel"));
  for (const char* text : {"张", "   "}) {
    if (!picker->searchBar().textField().text().empty()) {
      ASSERT_TRUE(picker->searchBar().textField().clearText());
    }
    ASSERT_TRUE(type(text));
    ASSERT_TRUE(pressReturn());
    settle();
    auto tip = ModalPanel::frontPanel();
    ASSERT_TRUE(tip) << text;
    EXPECT_EQ(tip->title, util::ui::localized("search_tip")) << text;
    tip->tapButtonAtIndex(0);
    EXPECT_TRUE(picker->searchResults().empty()) << text;
  }
  ASSERT_TRUE(picker->searchBar().textField().clearText());
  ASSERT_TRUE(type("无此人员"));
  ASSERT_TRUE(pressReturn());
  ASSERT_TRUE(pumpUntil([&] {
    return picker->searchDisplay().searchResultsTitle() == util::ui::localized("no_search_result");
  }));
  EXPECT_TRUE(picker->searchResults().empty());

  ASSERT_TRUE(tap(picker->searchBar().textField()));  // the search took the keyboard away
  ASSERT_TRUE(picker->searchBar().textField().clearText());
  ASSERT_TRUE(type("张丽"));
  ASSERT_TRUE(pressReturn());
  ASSERT_TRUE(pumpUntil([&] { return !picker->searchResults().empty(); }));
  settle();
  EXPECT_EQ(picker->searchDisplay().searchResultsTitle(), "");
  ASSERT_EQ(picker->searchResults().front()->emp_name(), "张丽");
  ASSERT_TRUE(tapRow(picker->searchDisplay().searchResultsTableView(), IndexPath{0, 0}));
  EXPECT_EQ(chosen(), (std::vector<std::string>{"演示用户", "张丽"}));
  for (const auto& record : session::directoryConn()->getEmpByEmpId(1002)) EXPECT_TRUE(record->isSelected);
  ASSERT_TRUE(picker->searchBar().textField().clearText());
  settle();
  EXPECT_TRUE(picker->searchResults().empty());
  EXPECT_EQ(chosen(), (std::vector<std::string>{"演示用户", "张丽"}));
}

// While a person types, the results table's empty label holds the picker's
// text in the user's language, never the platform's English one: nothing
// until a search found no one, then "no_search_result".
TEST_F(MemberPicker, TheEmptyResultsLabelSpeaksTheUsersLanguage) {
  struct Case {
    const char* language;
    const char* noResult;
  };
  for (Case c : {Case{"zh-Hans", "无搜索结果"}, Case{"en", "No results"}}) {
    LanUtil::setUserlanguage(c.language);
    openPicker(80);
    ASSERT_TRUE(tap(picker->searchBar().textField()));
    ASSERT_TRUE(type("张"));
    settle();
    const Label& empty = picker->searchDisplay().noResultsLabel();
    EXPECT_TRUE(empty.text.empty()) << c.language << ": " << empty.text;
    EXPECT_FALSE(empty.isVisibleInTree() && !empty.text.empty()) << c.language;
    ASSERT_TRUE(type("无忌"));
    ASSERT_TRUE(pressReturn());
    ASSERT_TRUE(pumpUntil([&] { return !picker->searchDisplay().searchResultsTitle().empty(); })) << c.language;
    settle();
    EXPECT_EQ(empty.text, c.noResult);
    EXPECT_TRUE(empty.isVisibleInTree()) << c.language;
    picker->searchDisplay().setActive(false);
    picker->navigationController()->dismissViewControllerAnimated(false);
    settle();
    picker.reset();
  }
  LanUtil::setUserlanguage("zh-Hans");
}

// Requests of other screens time out or end on their own: the picker, which
// sent none, says nothing and keeps its choice.
TEST_F(MemberPicker, AnotherScreensRequestEndingLeavesThePickerAsItIs) {
  openPicker(80);
  tapName("演示科技有限公司");
  tapName("何军");
  for (const auto& [name, cmd] : std::vector<std::pair<std::string, int>>{
           {"CONVERSATION_NOTIFICATION", 6}, {"CONVERSATION_NOTIFICATION", 7}, {"MODIFYMEBER_NOTIFICATION", 9},
           {"MODIFYMEBER_NOTIFICATION", 3}}) {
    UserTipsUtil::showLoadingView("please wait");
    session::postImNotification(name, cmd);
    settle();
    EXPECT_FALSE(ModalPanel::frontPanel()) << name << " " << cmd;
    // Whatever the answer, an overlay on show goes away.
    EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing()) << name << " " << cmd;
  }
  // A time-out tells of a request without an answer, whoever sent it.
  session::postImNotification("TIMEOUT_NOTIFICATION", 0);
  settle();
  EXPECT_EQ(alertMessage(), "通讯超时");
  EXPECT_EQ(picker->navigationController()->topViewController(), picker.get());
  EXPECT_EQ(chosen(), (std::vector<std::string>{"演示用户", "何军"}));
}

// A profile opened from a row and closed again brings the strip back to its
// newest pictures, however the user had scrolled it.
TEST_F(MemberPicker, TheStripReturnsToItsNewestPicturesAroundAProfile) {
  openPicker(80);
  tapName("演示科技有限公司");
  tapName("研发部");
  tapName("张丽");
  tapName("回声机器人");
  ASSERT_EQ(chosen().size(), 3u);
  const Point newest{45.0 * 3 - 260, 0};
  EXPECT_EQ(picker->bottomScrollview().contentOffset(), newest);
  picker->bottomScrollview().setContentOffset(Point{0, 0});  // scrolled back by hand
  const int row = rowOf("张丽");
  ASSERT_GE(row, 0);
  auto cell = std::dynamic_pointer_cast<NewEmpSelectCell>(
      picker->organizationalTable().cellForRowAtIndexPath(IndexPath{0, row}));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(tap(cell->infoView()));
  settle();
  ASSERT_NE(picker->navigationController()->topViewController(), picker.get());
  EXPECT_EQ(picker->bottomScrollview().contentOffset(), newest);
  picker->bottomScrollview().setContentOffset(Point{0, 0});
  picker->navigationController()->popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(picker->navigationController()->topViewController(), picker.get());
  EXPECT_EQ(picker->bottomScrollview().contentOffset(), newest);
  EXPECT_EQ(chosen().size(), 3u);
}

// A profile that does not open (the person became hidden while his row
// showed) leaves nothing to keep: the next appearance starts afresh.
TEST_F(MemberPicker, AProfileThatDoesNotOpenKeepsNothingForTheNextAppearance) {
  openPicker(80);
  tapName("演示科技有限公司");
  tapName("研发部");
  tapName("回声机器人");
  ASSERT_EQ(chosen(), (std::vector<std::string>{"演示用户", "回声机器人"}));
  const int row = rowOf("张丽");
  ASSERT_GE(row, 0);
  auto cell = std::dynamic_pointer_cast<NewEmpSelectCell>(
      picker->organizationalTable().cellForRowAtIndexPath(IndexPath{0, row}));
  ASSERT_TRUE(cell);
  auto records = session::directoryConn()->getEmpByEmpId(1002);
  ASSERT_FALSE(records.empty());
  for (auto& r : records) {
    r->permission = std::make_shared<PermissionModel>();
    r->permission->setPermission(1);
  }
  ASSERT_TRUE(tap(cell->infoView()));
  settle();
  for (auto& r : records) r->permission = std::make_shared<PermissionModel>();
  EXPECT_EQ(picker->navigationController()->topViewController(), picker.get());
  EXPECT_FALSE(alertMessage().empty());
  // Another screen covers the picker and goes again.
  picker->navigationController()->pushViewController(std::make_shared<ViewController>(), false);
  settle();
  picker->navigationController()->popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(chosen(), std::vector<std::string>{"演示用户"});
}

// The portal's picker: the chat it hands over returns to the portal, and a
// message the portal brought is stored in the chosen person's chat.
class PortalPicker : public MemberPicker {
 protected:
  void TearDown() override {
    auto chat = talkSessionViewController::getTalkSession();
    chat->setLauchChatParm(nullptr);
    chat->setFromType(0);
    portal.reset();
    parm.reset();
    MemberPicker::TearDown();
  }
  void openFor(const std::string& message) {
    conn::getConn()->maxGroupMember = 80;
    portal = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(portal);
    showRoot(nav);
    parm = std::make_shared<LaunchChatParm>();
    parm->isSelect = true;
    parm->openType = 2;
    parm->hasMessage = !message.empty();
    parm->messageStr = message;
    parm->viewController = portal->weak_from_this();
    picker = std::make_shared<NewChooseMemberViewController>();
    picker->setTypeTag(8);
    picker->setLanchChatParm(parm);
    nav->pushViewController(picker, false);
    settle();
  }
  std::shared_ptr<ViewController> portal;
  std::shared_ptr<LaunchChatParm> parm;
};

TEST_F(PortalPicker, TheHandedChatReturnsToThePortal) {
  openFor("");
  tapName("演示科技有限公司");
  tapName("何军");
  picker->addButtonPressed();
  settle();
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->convId(), "1013");
  EXPECT_EQ(handed->fromType(), 11);
  EXPECT_EQ(handed->lauchChatParm(), parm);
  // The picker left the portal's stack, and the portal stays.
  EXPECT_EQ(portal->navigationController()->viewControllers().size(), 1u);
}

TEST_F(PortalPicker, ThePortalsMessageGoesToTheChosenPerson) {
  openFor("来自门户的问候");
  tapName("演示科技有限公司");
  tapName("何军");
  picker->addButtonPressed();
  settle();
  auto chat = talkSessionViewController::getTalkSession();
  ASSERT_TRUE(chat->lauchChatParm());
  ASSERT_TRUE(chat->lauchChatParm()->convRecord);
  EXPECT_EQ(chat->lauchChatParm()->convRecord->conv_id.get(), "1013");
  EXPECT_EQ(chat->lauchChatParm()->convRecord->msg_body.get(), "来自门户的问候");
  EXPECT_EQ(chat->convId(), "1013");
  // The chat took the picker's place on the portal's stack.
  auto& stack = portal->navigationController()->viewControllers();
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack.back(), chat);
}

}  // namespace
