// The conversation details screen against the test IM server: the member
// grid's cells at its boundaries, and each action end to end (rename, add,
// remove, quit, set on top, the receive mode, emptying the records) with
// the server's answers, refusals and silence, and their effect on what
// the chats tab lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Conv/details/chat_message_view_controller.h"
#include "Conv/history/chat_history_search_view.h"
#include "Conv/modify_group_name_view_controller.h"
#include "imserver/commands.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"
#include "session/conn.h"
#include "session/presence/status_conn.h"
#include "session/session_notifications.h"
#include "session/session_tunables.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/query_dao.h"
#include "store/conv/search_index.h"
#include "store/records/emp.h"
#include "store/records/permission_model.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "store/side/user_data_dao.h"
#include "support/demo_groups.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/screen_services.h"

namespace {

using namespace platform::ui;
namespace cmd = imserver::cmd;

// Four members matter to the removal tests: one removal leaves three, and the next one must then
// be refused on the device.
constexpr const char* kGroup = testsupport::kDemoDevGroup;  // members 1001 (the user), 1002, 1006, 1007

// Stands in for the chat screen that opened the details. It does nothing with what it is told
// except keep it, so a test can check that the chat was asked to close, reload or change its
// title.
class DetailsOpener : public ChatMessageOpener {
 public:
  // Keeps the count alone, not the list of members.
  void setConvEmps(const std::vector<std::shared_ptr<Emp>>& emps) override { members = emps.size(); }
  // Latches: once a reload has been asked for, a later call with false does not take it back.
  void setNeedUpdateTag(bool need) override { reload = reload || need; }
  void setTitleStr(const std::string& t) override { title = t; }
  void closeConversation() override { closed = true; }
  size_t members = 0;
  bool reload = false;
  bool closed = false;
  std::string title;
};

// Gives the tests a real details screen pushed on the fixture's navigation stack, with helpers
// that act as a person's finger and others that read the store, so that the screen and the stored
// data can be compared after the same step.
class Details : public testsupport::ImScreenFixture {
 protected:
  // Order matters: panels are dismissed first, then the screens are popped, the loading indicator
  // is hidden by force, and the base fixture goes last because the steps before it still use its
  // navigation stack. Button 0 is also the confirming button in the quit and emptying alerts, so a
  // test should answer those itself rather than leave them for this loop.
  void TearDown() override {
    while (ModalPanel::frontPanel()) {
      ModalPanel::frontPanel()->tapButtonAtIndex(0);
      settle();
    }
    navigation().popToRootViewControllerAnimated(false);
    settle();
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    ImScreenFixture::TearDown();
  }

  // Fills the screen from the store as it stands and pushes it without animation, so its views can
  // be used on return. The conversation must already be stored, because the search result is
  // dereferenced unchecked. Fields set on the screen after this call do not reshape a grid that is
  // already built; see the removal tests, which rebuild it by hand.
  std::shared_ptr<chatMessageViewController> openGroup(const std::string& convId, int32_t lastMsgId = 0) {
    auto db = OrvixDAO::getDatabase();
    auto screen = std::make_shared<chatMessageViewController>();
    screen->talkType = 1;
    screen->convId = convId;
    screen->titleStr = (*db->searchConversationBy(convId)).value("conv_title", "");
    screen->dataArray = db->getAllConvEmpBy(convId);
    screen->create_emp_id = db->getConvCreateEmpIdByConvId(convId);
    screen->last_msg_id = lastMsgId;
    screen->predelegete = opener;
    navigation().pushViewController(screen, false);
    settle();
    return screen;
  }

  // Makes a person with an id and a name who is not written to the store, for tests that fill the
  // grid directly.
  std::shared_ptr<Emp> member(int32_t id, const std::string& name) {
    auto e = std::make_shared<Emp>();
    e->setEmp_id(id);
    e->setEmp_name(name);
    return e;
  }

  // A person scrolls the settings table until the row or view shows.
  void reveal(TableView& table, IndexPath ip) {
    table.scrollToRowAtIndexPath(ip, TableViewScrollPosition::Middle, false);
    settle();
  }
  void revealFooter(TableView& table) {
    // Scrolls as far down as the content allows: with content 900 high in a table 500 high the
    // offset is 400. Content shorter than the table would give a negative offset, so that is held
    // at 0.
    table.setContentOffset(Point{0, std::max(0.0, table.contentSize().height - table.bounds().height())});
    settle();
  }

  // Taps the remove cell into delete mode. The grid is rebuilt when the
  // group's information comes in (asked at login), which can take the cell
  // away under the finger: a person taps again.
  void enterDeleteMode(chatMessageViewController& screen) {
    // The remove cell is the last icon, which holds only while the user is the creator and the
    // grid still has the cell; once the bar below takes it over, the last icon is a member. A
    // failed ASSERT returns from this helper alone, and the calling test goes on.
    for (int i = 0; i < 5 && !screen.start_Delete; ++i) {
      ASSERT_TRUE(tap(*screen.iconButtons().back()));
      settle();
    }
    ASSERT_TRUE(screen.start_Delete);
  }

  // Null both when no panel is in front and when the front panel is not an alert. The pointer does
  // not own the alert, so fetch it again after each answer.
  AlertView* alert() { return dynamic_cast<AlertView*>(ModalPanel::frontPanel().get()); }
  // Presses a button of the alert in front and lets the consequences run. The tests use button 0
  // both to confirm an action and to dismiss a message.
  void answer(int button) {
    ASSERT_NE(alert(), nullptr);
    alert()->tapButtonAtIndex(button);
    settle();
  }
  std::vector<int32_t> storedMembers(const std::string& convId) {
    std::vector<int32_t> ids;
    for (const auto& e : OrvixDAO::getDatabase()->getAllConvEmpBy(convId)) ids.push_back(e->emp_id());
    // The group's details may be stored again meanwhile: the set counts,
    // not the row order.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Reads the recent conversations, which is what the chats tab lists. A conversation can also be
  // looked up by its id, so the quit test checks both.
  bool listed(const std::string& convId) {
    for (const auto& c : OrvixDAO::getDatabase()->getRecentConversation()) {
      if (c->conv_id.get() == convId) return true;
    }
    return false;
  }
  // The text of the row's label, as a person reads it.
  std::string rowText(TableView& table, IndexPath ip) {
    // Joins the labels standing directly in the content view with "|", so callers search for a
    // part of the text instead of comparing the whole. A row without a cell gives an empty string.
    auto cell = table.cellForRowAtIndexPath(ip);
    std::string out;
    if (!cell) return out;
    for (const auto& v : cell->contentView().subviews()) {
      if (auto* l = dynamic_cast<Label*>(v.get())) out += (out.empty() ? "" : "|") + l->text;
    }
    return out;
  }

  // googletest builds a new fixture for every test, so the flags start false each time, but
  // screens opened within one test share this opener.
  std::shared_ptr<DetailsOpener> opener = std::make_shared<DetailsOpener>();
};

TEST_F(Details, TheGridsCellsFollowTheMembersTheCreatorAndTheKind) {
  // The counts include the add and remove cells as well as the members, and the collapsed grid
  // holds at most 12 cells in three rows of four.
  struct Case {
    const char* what;
    int32_t talkType;
    int members;
    bool creator;
    bool system;
    size_t icons;     // cells standing in the grid
    bool bar;         // add (and remove) moved to the bar below
    bool expand;
    double header;    // the grid, the expand button (40) and the bar (80)
  };
  // A row is 95 high, so 3 cells need 95 and 9 to 12 cells need 285. Ten members plus add and
  // remove make exactly 12. An eleventh would make 13, so both actions move to the bar and 11
  // cells remain, giving 285 + 80 = 365. Twenty members need the expand button too: 285 + 40 + 80
  // = 405. The system group has neither action, so its 13 members bring the expand button without
  // the bar.
  const std::vector<Case> cases = {
      {"a single chat of two", 0, 2, false, false, 3, false, false, 95},
      {"10 members, the user created it", 1, 10, true, false, 12, false, false, 285},
      {"11 members, the user created it", 1, 11, true, false, 11, true, false, 285 + 80},
      {"10 members of another's group", 1, 10, false, false, 11, false, false, 285},
      {"20 members, collapsed", 1, 20, false, false, 12, true, true, 285 + 40 + 80},
      {"a system group of 13", 1, 13, false, true, 12, false, true, 285 + 40},
  };
  for (const auto& c : cases) {
    // The position in the table makes the id unique, so the system group stored for one case
    // cannot affect another. This needs the loop to take the cases by reference, since the address
    // gives the position.
    const std::string convId = std::string("g-grid-") + std::to_string(&c - &cases[0]);
    // Nothing set on the screen below tells it that the group is a system group. The store entry
    // is the difference, so it has to exist before the screen is pushed.
    if (c.system) {
      UserDataDAO::getDatabase()->addSystemGroupAndValues(
          {{"conv_id", convId}, {"conv_title", "系统群"}, {"create_emp_id", "1013"}, {"create_time", "0"}},
          nlohmann::json::array());
    }
    auto screen = std::make_shared<chatMessageViewController>();
    screen->talkType = c.talkType;
    // A single chat is identified by the other person's id, not by a group id.
    screen->convId = c.talkType == 0 ? "1002" : convId;
    screen->titleStr = "标题";
    // The user goes in first, so index 0 of the icons and badges is the user's own; the badge
    // checks below rely on it.
    screen->dataArray.push_back(member(static_cast<int32_t>(userId()), "演示用户"));
    for (int i = 1; i < c.members; ++i) screen->dataArray.push_back(member(2000 + i, "成员" + std::to_string(i)));
    // When the user is not the creator, the first of the other members is.
    screen->create_emp_id = c.creator ? static_cast<int32_t>(userId()) : 2001;
    screen->predelegete = opener;
    navigation().pushViewController(screen, false);
    settle();
    EXPECT_EQ(screen->iconButtons().size(), c.icons) << c.what;
    EXPECT_EQ(!screen->flagParentView()->hidden, c.bar) << c.what;
    EXPECT_EQ(!screen->expandButton()->hidden, c.expand) << c.what;
    if (c.bar) {
      EXPECT_EQ(!screen->delMemberButton()->hidden, c.creator) << c.what;
      // The bar takes the last 80 points of the header: it starts at 285 for 11 members, and at
      // 325 for 20, below the 40 points of the expand button.
      EXPECT_EQ(screen->flagParentView()->frame().minY(), c.header - 80) << c.what;
    }
    ASSERT_NE(screen->actionTable()->tableHeaderView(), nullptr);
    EXPECT_EQ(screen->actionTable()->tableHeaderView()->frame().height(), c.header) << c.what;
    // Four to a row, 70 points apart; the icon and the name under it.
    const auto& icons = screen->iconButtons();
    ASSERT_GE(icons.size(), 2u);
    // The icon's frame is relative to its cell: 45 wide in a cell of 60 leaves 7.5 on either side.
    // The second cell starts at 95, which with a step of 70 puts the first at 25.
    EXPECT_EQ(icons[0]->frame(), (Rect{7.5, 15, 45, 60})) << c.what;
    ASSERT_NE(icons[1]->superview(), nullptr);
    EXPECT_EQ(icons[1]->superview()->frame(), (Rect{95, 0, 60, 95})) << c.what;
    if (c.expand) {
      EXPECT_EQ(screen->expandButton()->frame().minY(), 285) << c.what;
      EXPECT_EQ(screen->expandButton()->frame().width(), 60) << c.what;
    }
    if (c.expand) {
      ASSERT_TRUE(tap(*screen->expandButton())) << c.what;
      advance(std::chrono::milliseconds(1100));
      settle();
      // Expanded, the grid shows the members and no action cells: 20 icons in one case and 13 in
      // the other.
      EXPECT_EQ(screen->iconButtons().size(), static_cast<size_t>(c.members)) << c.what;
      // Collapsing again shows the first rows, with the table at its top
      // under the bar.
      ASSERT_TRUE(tap(*screen->expandButton())) << c.what;
      settle();
      EXPECT_EQ(screen->iconButtons().size(), 12u) << c.what;
      EXPECT_EQ(screen->actionTable()->contentOffset(), (Point{0, -64})) << c.what;
    }
    // Delete mode: a badge on every member but the user.
    if (c.creator && !c.bar) {
      // Of the cases, only the group of 10 created by the user gets here: its remove cell is still
      // in the grid, where the helper looks for it.
      enterDeleteMode(*screen);
      size_t badges = 0;
      // The list can hold empty entries for cells without a badge, so the filled ones are counted:
      // 9 for 10 members.
      for (const auto& b : screen->deleteBadges()) badges += b ? 1 : 0;
      EXPECT_TRUE(screen->start_Delete) << c.what << " tag " << screen->iconButtons().back()->tag;
      EXPECT_EQ(badges, static_cast<size_t>(c.members - 1)) << c.what;
      EXPECT_TRUE(screen->deleteBadges().empty() || !screen->deleteBadges()[0]) << c.what;
    }
    // The screen leaves the stack before the next case, so that a single details screen is showing
    // at a time.
    navigation().popViewControllerAnimated(false);
    settle();
  }
}

// Each member's presence mark by the first rule that holds: the phone and
// computer marks only where the member's state is not hidden, leave and
// offline for everyone, nothing otherwise.
TEST_F(Details, EachMembersPresenceMarkFollowsTheFirstRuleThatHolds) {
  // In this table status 0 is online, 1 away and 2 offline, and login type 1 is a phone and 3 a
  // computer. The sixth permission digit hides the person's state and the eighth hides the person
  // in the directory, which has no effect on the mark.
  struct Case {
    const char* what;
    int status;
    int login;
    const char* permission;  // the eight binary digits
    const char* mark;        // "" for none
  };
  // The order of the rules shows in the pairs. Away on a phone gives the phone mark, because that
  // rule comes before the one for leave. With the state hidden the phone rule no longer holds, so
  // away falls through to the leave mark, while online finds no later rule and gets none.
  const std::vector<Case> cases = {
      {"online on a phone", 0, 1, "00000000", "cell_phone"},
      {"away on a phone", 1, 1, "00000000", "cell_phone"},
      {"online on a computer", 0, 3, "00000000", "pc_login"},
      {"away on a computer", 1, 3, "00000000", "status_leave"},
      {"offline", 2, 1, "00000000", "offline_icon"},
      {"online, state hidden", 0, 1, "00000100", ""},
      {"away, state hidden", 1, 1, "00000100", "status_leave"},
      {"offline, state hidden", 2, 1, "00000100", "offline_icon"},
      {"offline, hidden in the directory", 2, 1, "00000001", "offline_icon"},
      {"online on a phone, hidden in the directory", 0, 1, "00000001", "cell_phone"},
      {"another status", 3, 1, "00000000", ""},
  };
  auto screen = std::make_shared<chatMessageViewController>();
  screen->talkType = 1;
  screen->convId = "g-presence-marks";
  screen->titleStr = "标题";
  screen->dataArray.push_back(member(static_cast<int32_t>(userId()), "演示用户"));
  // The user already holds index 0, so case i becomes member i + 1, and the icons are read back
  // with the same shift.
  for (size_t i = 0; i < cases.size(); ++i) {
    auto permission = std::make_shared<PermissionModel>();
    permission->setPermissionStr(cases[i].permission);
    auto e = std::make_shared<Emp>(permission);
    e->setEmp_id(static_cast<int32_t>(3100 + i));
    e->setEmp_name(cases[i].what);
    e->setEmp_status(cases[i].status);
    e->setLoginType(cases[i].login);
    screen->dataArray.push_back(e);
  }
  screen->create_emp_id = 3100;
  screen->predelegete = opener;
  navigation().pushViewController(screen, false);
  settle();
  // The user and the 11 cases fill the 12 cells of a collapsed grid exactly. With more cases the
  // later members would have no icon until the grid is expanded, so this step lets the table grow.
  if (!screen->expandButton()->hidden) {
    ASSERT_TRUE(tap(*screen->expandButton()));
    advance(std::chrono::milliseconds(1100));
    settle();
  }
  const auto& icons = screen->iconButtons();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    ASSERT_LT(i + 1, icons.size());
    std::string shown;
    // The mark is an image view laid on the member's button. If there were several with an image,
    // the last would count.
    for (const auto& sub : icons[i + 1]->subviews()) {
      if (auto* mark = dynamic_cast<ImageView*>(sub.get()); mark && mark->image) shown = mark->image->name;
    }
    const std::string want = cases[i].mark;
    // An empty expectation is compared exactly, because searching for an empty string succeeds in
    // any name. The other marks need only be part of the image's name.
    if (want.empty()) {
      EXPECT_EQ(shown, "");
    } else {
      EXPECT_NE(shown.find(want), std::string::npos) << shown;
    }
  }
}

// A single chat's common-contact switch: the person becomes (or stops
// being) a common contact only on the server's acceptance, a refusal or a
// silence says so and leaves the switch as it was, and a default common
// contact cannot be removed on the device.
TEST_F(Details, TheCommonContactChangesOnlyOnTheServersAcceptance) {
  // Starts from a known state: a contact left over in the store would turn the switch on and fail
  // the check before the first case.
  auto userData = UserDataDAO::getDatabase();
  userData->removeCommonEmp(1002);
  auto screen = std::make_shared<chatMessageViewController>();
  screen->talkType = 0;
  screen->convId = "1002";
  screen->titleStr = "张丽";
  screen->emp = member(1002, "张丽");
  screen->dataArray.push_back(screen->emp);
  screen->predelegete = opener;
  navigation().pushViewController(screen, false);
  settle();
  // Index 1 is the common-contact switch in a single chat; in a group the same index is the
  // message reminder.
  Switch* common = screen->switchAt(1);
  ASSERT_NE(common, nullptr);
  ASSERT_FALSE(common->isOn());
  struct Case {
    const char* what;
    int32_t result;  // the server's answer; -1: none
    bool common;     // afterwards
    const char* text;
  };
  // The cases share one screen and one store, so their order counts. The two failures must leave
  // the person out, the third adds them, and the fourth can remove them only because the third
  // succeeded.
  const std::vector<Case> cases = {
      {"refused", 1, false, "personinfo_get_add_someone_as_common_emp_fail"},
      {"no answer", -1, false, "personinfo_get_add_someone_as_common_emp_timeout"},
      {"added", 0, true, ""},
      {"removed", 0, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    im().roaming().setModifyAnswer(c.result < 0 ? 0 : c.result, 0);
    im().silence(cmd::kModifyUserData, c.result < 0);
    // Received requests add up over the whole test, so each round waits for one more than it
    // started with.
    const size_t requests = received(cmd::kModifyUserData).size();
    // Fetched anew instead of kept from the round before, so the check reads the switch the table
    // shows now, even if its cell was replaced.
    common = screen->switchAt(1);
    ASSERT_NE(common, nullptr);
    const bool wasOn = common->isOn();
    ASSERT_TRUE(tap(*common));
    ASSERT_TRUE(pumpUntil([&] { return received(cmd::kModifyUserData).size() == requests + 1; }));
    // Moves the clock past this request's time-out, which is shorter than that of the group
    // requests below, where 31 seconds are needed.
    if (c.result < 0) advance(std::chrono::seconds(16));
    // An alert comes in all four cases, success included; its wording is checked for the failures
    // alone.
    ASSERT_TRUE(pumpUntil([&] { return alert() != nullptr; }));
    if (*c.text) {
      // Some alerts carry their text in the title and have no message.
      const std::string shown = alert()->message.empty() ? alert()->title : alert()->message;
      EXPECT_EQ(shown, StringUtil::getLocalizableString(c.text));
    }
    answer(0);
    settle();
    EXPECT_EQ(userData->isCommonEmp(1002), c.common);
    common = screen->switchAt(1);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->isOn(), c.common) << "was " << wasOn;
  }
  im().silence(cmd::kModifyUserData, false);
  // A default common contact stays: no request, the switch back on.
  userData->addCommonEmpAndIsDefault(nlohmann::json::array({1002}), true);
  // The store was changed behind the screen's back, so the row must be drawn again before the
  // switch shows it.
  screen->actionTable()->reloadData();
  settle();
  common = screen->switchAt(1);
  ASSERT_TRUE(common && common->isOn());
  const size_t requests = received(cmd::kModifyUserData).size();
  ASSERT_TRUE(tap(*common));
  settle();
  EXPECT_EQ(received(cmd::kModifyUserData).size(), requests);
  EXPECT_TRUE(screen->switchAt(1)->isOn());
  EXPECT_TRUE(userData->isCommonEmp(1002));
}

TEST_F(Details, AMemberLeavesTheGroupOnlyOnTheServersAnswer) {
  auto screen = openGroup(kGroup);
  // The remove cell is offered to the creator. The grid was built with the stored creator when the
  // screen opened, so it has to be rebuilt after this change.
  screen->create_emp_id = static_cast<int32_t>(userId());
  screen->showMemberScrollow();
  ASSERT_EQ(screen->dataArray.size(), 4u);
  const auto before = storedMembers(kGroup);
  // The remove cell, then the badge of a member who is not the user.
  enterDeleteMode(*screen);
  // The loop runs to the end, so the target is the last member who is not the user. Icons and
  // members share their indexes, which is why the same number picks the button to tap.
  int target = -1;
  for (size_t i = 0; i < screen->dataArray.size(); ++i) {
    if (screen->dataArray[i]->emp_id() != static_cast<int32_t>(userId())) target = static_cast<int>(i);
  }
  ASSERT_GE(target, 0);
  const int32_t removed = screen->dataArray[static_cast<size_t>(target)]->emp_id();

  // Silence: the request goes, nothing changes, and the timeout tells so.
  im().silence(cmd::kModifyMember);
  ASSERT_TRUE(tap(*screen->iconButtons()[static_cast<size_t>(target)]));
  ASSERT_TRUE(pumpUntil([&] { return received(cmd::kModifyMember).size() == 1; }));
  settle();
  // The count must stay at 4 while the request is out: the member may not vanish before the
  // answer.
  EXPECT_EQ(screen->dataArray.size(), 4u);
  EXPECT_EQ(storedMembers(kGroup), before);
  advance(std::chrono::seconds(31));  // past the request's 30 s time-out
  ASSERT_TRUE(pumpUntil([&] { return alert() != nullptr; }));
  EXPECT_EQ(alert()->message, StringUtil::getLocalizableString("chatmessage_delete_member_timeout"));
  answer(0);
  EXPECT_EQ(storedMembers(kGroup), before);

  // A refusal: the grid and the store stay.
  session::postImNotification("MODIFYMEBER_NOTIFICATION", 10);
  settle();
  EXPECT_EQ(alert(), nullptr) << "no removal of this screen was waiting";
  // The screen is still in delete mode after the time-out, so the second attempt can tap the badge
  // directly.
  im().silence(cmd::kModifyMember, false);

  // The server's answer removes the member from the grid and the store.
  ASSERT_TRUE(tap(*screen->iconButtons()[static_cast<size_t>(target)]));
  ASSERT_TRUE(pumpUntil([&] { return screen->dataArray.size() == 3u; }));
  const auto after = storedMembers(kGroup);
  EXPECT_EQ(after.size(), 3u);
  EXPECT_EQ(std::count(after.begin(), after.end(), removed), 0);
  // Two requests in all: the unanswered one and the one that was accepted. The second is checked
  // for the group it names.
  const auto sent = received(cmd::kModifyMember);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].fields.value("groupId", ""), kGroup);
  // Three members left: a further removal is refused on the device.
  ASSERT_TRUE(screen->start_Delete);
  // Picks the first member who is not the user: index 1 if the user stands first, otherwise 0.
  ASSERT_TRUE(tap(*screen->iconButtons()[screen->dataArray[0]->emp_id() == static_cast<int32_t>(userId()) ? 1 : 0]));
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message, StringUtil::getLocalizableString("chatmessage_no_less_than_three"));
  answer(0);
  // The count is still 2, so the refusal came without asking the server.
  EXPECT_EQ(received(cmd::kModifyMember).size(), 2u);
}

// The removal answer takes away the member whose badge was tapped, even when
// the group's information changed the grid's order while it was waited for.
TEST_F(Details, TheRemovalAnswerTakesTheTappedMemberAfterTheGridChanged) {
  auto screen = openGroup(kGroup);
  screen->create_emp_id = static_cast<int32_t>(userId());
  screen->showMemberScrollow();
  ASSERT_EQ(screen->dataArray.size(), 4u);
  enterDeleteMode(*screen);
  // Finds the last two members who are not the user. With the user at index 0, the target moves
  // through 1, 2 and 3 while the earlier one follows one step behind and ends at 2.
  int target = -1;
  int earlier = -1;
  for (size_t i = 0; i < screen->dataArray.size(); ++i) {
    if (screen->dataArray[i]->emp_id() == static_cast<int32_t>(userId())) continue;
    if (target >= 0) earlier = target;
    target = static_cast<int>(i);
  }
  ASSERT_GE(earlier, 0);
  const int32_t removed = screen->dataArray[static_cast<size_t>(target)]->emp_id();
  const int32_t gone = screen->dataArray[static_cast<size_t>(earlier)]->emp_id();
  // Unlike silence, holding keeps the server's answer back so that it can be delivered later,
  // after the grid has changed.
  im().hold(cmd::kModifyMember);
  ASSERT_TRUE(tap(*screen->iconButtons()[static_cast<size_t>(target)]));
  ASSERT_TRUE(pumpUntil([&] { return received(cmd::kModifyMember).size() == 1; }));
  // Meanwhile the group's information says an earlier member left.
  OrvixDAO::getDatabase()->deleteGroupMemberEmpid(kGroup, gone);
  // The screen reads its members again from the store on this notification, so the store has to be
  // changed first. The target then moves from index 3 to 2, and an index remembered from the tap
  // would no longer point at it.
  session::postImNotification("CONVERSATION_NOTIFICATION", 5, {{"conv_id", kGroup}});
  settle();
  ASSERT_EQ(screen->dataArray.size(), 3u);
  ASSERT_EQ(im().releaseHeld(cmd::kModifyMember), 1u);
  im().hold(cmd::kModifyMember, false);
  // Four members less the one who left and the one removed leave two: the user and the one nobody
  // touched.
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return storedMembers(kGroup).size() == 2u;
  }));
  const auto after = storedMembers(kGroup);
  EXPECT_EQ(std::count(after.begin(), after.end(), removed), 0) << "another member was removed";
  EXPECT_EQ(std::count(after.begin(), after.end(), static_cast<int32_t>(userId())), 1);
}

TEST_F(Details, LeavingTheGroupWaitsForTheServerAndThenClosesTheChat) {
  ASSERT_TRUE(listed(kGroup));
  auto screen = openGroup(kGroup);
  ASSERT_NE(screen->exitButton(), nullptr);
  im().silence(cmd::kQuitGroup);
  // The exit button stands in the table's footer, below the settings rows, so it is scrolled into
  // view before the tap.
  revealFooter(*screen->actionTable());
  ASSERT_TRUE(tap(*screen->exitButton()));
  // Confirms the question; the request goes out after this, not on the tap itself.
  answer(0);
  ASSERT_TRUE(pumpUntil([&] { return received(cmd::kQuitGroup).size() == 1; }));
  settle();
  EXPECT_EQ(topScreen(), screen.get());
  EXPECT_TRUE(listed(kGroup)) << "nothing is deleted before the answer";
  advance(std::chrono::seconds(31));  // past the quit request's 30 s time-out
  ASSERT_TRUE(pumpUntil([&] { return alert() != nullptr; }));
  EXPECT_EQ(alert()->message, StringUtil::getLocalizableString("chatmessage_exit_timeout"));
  answer(0);
  EXPECT_TRUE(listed(kGroup));
  EXPECT_FALSE(opener->closed);

  im().silence(cmd::kQuitGroup, false);
  ASSERT_TRUE(tap(*screen->exitButton()));
  answer(0);
  // The opener is told to close once the server has accepted. The check that the details have left
  // the stack waits for the following settle.
  ASSERT_TRUE(pumpUntil([&] { return opener->closed; }));
  settle();
  EXPECT_NE(topScreen(), screen.get());
  EXPECT_FALSE(listed(kGroup));
  EXPECT_FALSE(OrvixDAO::getDatabase()->searchConversationBy(kGroup).has_value());
}

// The last message id of -1, both in the stored row and on the screen, sets this group apart from
// the demo group. Leaving it closes the chat and deletes the conversation without the server
// taking part.
TEST_F(Details, ALocalGroupIsLeftOnTheDeviceWithoutARequest) {
  OrvixDAO::getDatabase()->addConversation(nlohmann::json::array(
      {{{"conv_id", "g-local"}, {"conv_type", "1"}, {"conv_title", "本地组"}, {"recv_flag", "0"},
        {"create_emp_id", std::to_string(userId())}, {"create_time", "0"}, {"last_msg_id", "-1"}}}));
  auto screen = openGroup("g-local", -1);
  revealFooter(*screen->actionTable());
  ASSERT_TRUE(tap(*screen->exitButton()));
  answer(0);
  settle();
  EXPECT_TRUE(opener->closed);
  EXPECT_TRUE(received(cmd::kQuitGroup).empty());
  EXPECT_FALSE(OrvixDAO::getDatabase()->searchConversationBy("g-local").has_value());
}

TEST_F(Details, TheReceiveModeIsStoredOnlyWhenTheServerAccepts) {
  auto db = OrvixDAO::getDatabase();
  auto screen = openGroup(kGroup);
  // The switch is the reverse of the stored flag: on means flag 0, normal reminders, and off means
  // flag 1, which also shows the mark in the receive-flag view.
  Switch* remind = screen->switchAt(1);
  ASSERT_NE(remind, nullptr);
  ASSERT_TRUE(remind->isOn());
  ASSERT_TRUE(screen->rcvFlagView()->hidden);
  struct Case {
    const char* what;
    int32_t result;   // the server's answer
    bool silent;
    bool stored;
  };
  // The accepted case must come last. The first two leave the switch on, so every tap in the table
  // asks for flag 1, as the check on the sent request expects.
  const std::vector<Case> cases = {
      {"refused", 5, false, false},
      {"no answer", 0, true, false},
      {"accepted", 0, false, true},
  };
  size_t requests = 0;
  for (const auto& c : cases) {
    im().setConvRecvFlagResult(c.result);
    im().silence(cmd::kConvRecvFlag, c.silent);
    ASSERT_TRUE(tap(*remind)) << c.what;
    ASSERT_TRUE(pumpUntil([&] { return received(cmd::kConvRecvFlag).size() == requests + 1; })) << c.what;
    ++requests;
    if (c.silent) {
      settle();
      // Checked for the silent case alone, because an answering server may already have ended the
      // wait by now.
      EXPECT_TRUE(screen->isWaitingRcvFlag()) << c.what;
      advance(std::chrono::seconds(31));
    }
    ASSERT_TRUE(pumpUntil([&] { return !screen->isWaitingRcvFlag(); })) << c.what;
    settle();
    EXPECT_EQ(received(cmd::kConvRecvFlag).back().fields.value("flag", -1), 1) << c.what;
    EXPECT_EQ(db->getRcvMsgFlagOfConvByConvId(kGroup), c.stored) << c.what;
    // After a failure the switch must be back on, although the tap had turned it off.
    EXPECT_EQ(remind->isOn(), !c.stored) << c.what;
    EXPECT_EQ(!screen->rcvFlagView()->hidden, c.stored) << c.what;
    if (!c.stored) {
      ASSERT_NE(alert(), nullptr) << c.what;
      answer(0);
    }
  }
  im().silence(cmd::kConvRecvFlag, false);
}

TEST_F(Details, SetOnTopRenameAndEmptyingTheRecordsReachTheChatsTab) {
  auto db = OrvixDAO::getDatabase();
  auto screen = openGroup(kGroup);
  // Set on top: stored at once, first in the conversation list.
  Switch* top = screen->switchAt(0);
  ASSERT_NE(top, nullptr);
  ASSERT_FALSE(top->isOn());
  ASSERT_TRUE(tap(*top));
  // Read straight after the tap, with no wait: setting on top does not depend on the server.
  EXPECT_TRUE(db->isSetTopWithConvId(kGroup));
  auto list = db->getRecentConversation();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front()->conv_id.get(), kGroup);

  // Rename through the rename screen and the server's answer.
  TableView& table = *screen->actionTable();
  ASSERT_TRUE(tapRow(table, {0, 0}));
  auto* rename = dynamic_cast<modifyGroupNameViewController*>(topScreen());
  ASSERT_NE(rename, nullptr);
  rename->inputField()->setText("评审小组");
  rename->addButtonPressed();
  // The rename screen closes by itself when the answer comes, so the return of the details screen
  // is the sign of success.
  ASSERT_TRUE(pumpUntil([&] { return topScreen() == screen.get(); }));
  settle();
  // The row holds more than the name, so the new title is searched for within its text.
  EXPECT_NE(rowText(table, {0, 0}).find("评审小组"), std::string::npos);
  EXPECT_EQ(opener->title, "评审小组");
  EXPECT_EQ((*db->searchConversationBy(kGroup)).value("conv_title", ""), "评审小组");

  // Emptying the records: they leave the store and the message index.
  pushMessageFrom(1002, "needle in the group", kGroup);
  auto query = QueryDAO::getDatabase();
  // Makes sure the message can be found first; otherwise the empty result after the deletion would
  // prove nothing.
  ASSERT_FALSE(query->searchConvRecordsInConvWithSearchStrWithConvType(kGroup, "needle", 1).empty());
  reveal(table, {2, 2});
  ASSERT_TRUE(tapRow(table, {2, 2}));
  answer(0);
  EXPECT_EQ(db->getConvRecordCountBy(kGroup), 0);
  EXPECT_TRUE(query->searchConvRecordsInConvWithSearchStrWithConvType(kGroup, "needle", 1).empty());
  const auto hits = store::textMessageHitsByConversation(db->getDbHandle(), "needle");
  // The index lookup can come back without a result, and then there is nothing to check here; the
  // record count and the search above still cover the deletion.
  if (hits) {
    for (const auto& h : *hits) EXPECT_NE(h.conv_id, kGroup);
  }
  EXPECT_TRUE(opener->reload);
  EXPECT_NE(topScreen(), screen.get());
}

// While the details show, the presence object asks for the group's other
// members; leaving them, it has no screen.
TEST_F(Details, TheDetailsAreThePresenceScreenWhileTheyShow) {
  auto screen = openGroup(kGroup);
  auto sc = StatusConn::getConn();
  // The cast turns the screen's pointer into one to its presence interface, so that both sides of
  // the comparison have the same type.
  ASSERT_EQ(sc->curViewController().get(), static_cast<StatusViewSource*>(screen.get()));
  const StatusView view = sc->curViewController()->statusView();
  EXPECT_EQ(view.kind, StatusView::Kind::ChatMessage);
  EXPECT_EQ(view.convId, kGroup);
  EXPECT_EQ(view.talkType, 1);
  std::vector<int32_t> asked = view.convEmps;
  std::sort(asked.begin(), asked.end());
  std::vector<int32_t> others;
  for (int32_t id : storedMembers(kGroup)) {
    // The user is left out of the expected list, because the screen asks for the presence of the
    // others.
    if (std::to_string(id) != conn::getConn()->userId.get()) others.push_back(id);
  }
  EXPECT_EQ(asked, others);
  navigation().popToRootViewControllerAnimated(false);
  settle();
  EXPECT_EQ(sc->curViewController(), nullptr);
}

TEST_F(Details, TheRecordsRowOpensTheHistorySearch) {
  auto screen = openGroup(kGroup);
  // Section 2 holds the background row, the records row and the row that empties the records, in
  // that order.
  reveal(*screen->actionTable(), {2, 1});
  ASSERT_TRUE(tapRow(*screen->actionTable(), {2, 1}));
  auto* search = dynamic_cast<ChatHistorySearchView*>(topScreen());
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->convId, kGroup);
  EXPECT_EQ(search->talkType, 1);
  // The search must be ready for typing as soon as it opens.
  EXPECT_TRUE(search->searchDisplay().isActive());
}

// The application's chat background chooser, as the screen asks for it.
class BackgroundServices : public util::ui::ScreenServices {
 public:
  // Reports the request as handled and keeps the picture's name, without opening anything.
  bool openChatBackground(const std::string& imageName, platform::ui::ViewController&) override {
    opened.push_back(imageName);
    return true;
  }
  std::vector<std::string> opened;
};

TEST_F(Details, TheBackgroundRowOpensTheChooserForThisConversationsOwnPicture) {
  // The services are shared by the whole program, so the earlier ones are kept and put back.
  auto before = util::ui::screenServices();
  auto services = std::make_shared<BackgroundServices>();
  util::ui::setScreenServices(services);
  auto screen = openGroup(kGroup);
  reveal(*screen->actionTable(), {2, 0});
  // EXPECT rather than ASSERT: a failed ASSERT would return here and leave the recording services
  // installed for later tests.
  EXPECT_TRUE(tapRow(*screen->actionTable(), {2, 0}));
  util::ui::setScreenServices(before);
  // Comparing the whole list also proves that the chooser was asked for exactly once.
  EXPECT_EQ(services->opened, std::vector<std::string>{std::string(kGroup) + ".jpg"});
}

TEST_F(Details, TheGroupsNewInformationKeepsItsCountInTheTitle) {
  auto screen = openGroup(kGroup);
  session::postImNotification("CONVERSATION_NOTIFICATION", 5, {{"conv_id", kGroup}});
  settle();
  // The count comes from the members the screen holds after reading them again, so the title and
  // the grid must agree.
  EXPECT_EQ(screen->title(), StringUtil::fillFormat(StringUtil::getLocalizableString("chatmessage_chat_messages_d"),
                                                    {std::to_string(screen->dataArray.size())}));
}

TEST_F(Details, AMembersNewAvatarRebuildsTheGridAndTheOpenerReloads) {
  auto screen = openGroup(kGroup);
  // Both checks guard the test itself: the flag must start false for its later change to mean
  // anything, and the grid needs a first icon to compare.
  ASSERT_FALSE(screen->isFresh());
  ASSERT_FALSE(screen->iconButtons().empty());
  // Held, so that a rebuilt grid's first button cannot be made where this
  // one was and compare equal.
  const auto firstIcon = screen->iconButtons().front();
  // Someone who is not a member: nothing changes.
  session::postImNotification("NEW_CONVERSATION_NOTIFICATION", 16, {{"emp_id", "99999"}, {"emp_logo", "0"}});
  settle();
  EXPECT_FALSE(screen->isFresh());
  EXPECT_EQ(screen->iconButtons().front(), firstIcon);
  session::postImNotification("NEW_CONVERSATION_NOTIFICATION", 16, {{"emp_id", "1002"}, {"emp_logo", "0"}});
  settle();
  // The flag records that something changed for the opener to reload. The first icon stands for
  // the whole grid, which is rebuilt and not patched at the one member.
  EXPECT_TRUE(screen->isFresh());
  EXPECT_NE(screen->iconButtons().front(), firstIcon);
}

}  // namespace
