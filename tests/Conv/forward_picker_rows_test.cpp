// The forward picker's rows: a group with its member count and its logo,
// a person with the name alone, the same rows in the search results, and
// the confirmation that still names the chosen group.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Conv/forwarding_recent_view_controller.h"
#include "Conv/list/new_group_cell.h"
#include "Conv/list/query_result_cell.h"
#include "Conv/chat_opener.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/search_display_controller.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "support/demo_groups.h"
#include "session/session_notifications.h"
#include "support/screen_fixture.h"
#include "util/ui/KRVLoadingView.h"
#include "util/StringUtil.h"

using namespace platform::ui;

namespace {

// Drives the forwarding picker on a live screen, with a text record waiting to be forwarded. The
// fixture presents the picker over a plain root controller, and the tests then read its rows, tap
// them or call the picker directly. Row numbers come from the picker's item array and are used in
// section 1 of its table, since section 0 holds the new-chat row. One logo check serves both the
// recent list and the search results. Teardown undoes whatever a test left open, from the front
// panel down to the root.
constexpr const char* kPickerGroup = testsupport::kDemoDevGroup;  // four members

class ForwardPickerRows : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    conv::chatOpener();  // the one chat screen outlives every test
    ImScreenFixture::SetUp();
    // A fatal failure in the base setup returns only from that function, so it has to be asked for
    // here. Leaving early keeps root and picker null, which TearDown allows for.
    if (HasFatalFailure()) return;
    root = std::make_shared<ViewController>();
    showRoot(root);
    auto record = std::make_shared<ConvRecord>();
    record->msg_type = 0;
    record->msg_body = std::string("转发的消息");
    picker = std::make_shared<ForwardingRecentViewController>(record);
    root->presentViewController(std::make_shared<NavigationController>(picker), false);
    settle();
  }
  // The order runs from the top of the screen down: panels, active search, presented picker. The
  // controllers are released only after that has settled, and before the base fixture tears down.
  void TearDown() override {
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(0);
    if (picker && picker->searchDisplay() && picker->searchDisplay()->isActive()) {
      picker->searchDisplay()->setActive(false);
    }
    if (root && root->presentedViewController()) root->dismissViewControllerAnimated(false);
    settle();
    picker.reset();
    root.reset();
    ImScreenFixture::TearDown();
  }
  // The index in the item array is also the row in section 1; -1 means the conversation is not
  // listed, so callers check it before indexing.
  int rowOf(const std::string& id) const {
    const auto& items = picker->itemArray();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i]->conv_id.get() == id) return static_cast<int>(i);
    }
    return -1;
  }
  // The recent chats can fill more than one screen, so the row is scrolled into view before its
  // cell is asked for. The result is null if the cell is of another kind.
  std::shared_ptr<NewGroupCell> recentRow(int row) {
    picker->personTable()->scrollToRowAtIndexPath(IndexPath{1, row}, TableViewScrollPosition::Middle, false);
    return std::dynamic_pointer_cast<NewGroupCell>(picker->personTable()->cellForRowAtIndexPath(IndexPath{1, row}));
  }
  // The group's logo: its stored merged picture, or the grid of its members.
  static void expectGroupLogo(NewGroupCell& cell, const Conversation& conv) {
    // The grid must exist in both cases; a stored picture only hides it.
    const View* grid = cell.logoView().viewWithTag(QueryResultCell::kGroupLogoGridTag);
    ASSERT_TRUE(grid);
    if (conv.displayMergeLogo) {
      ASSERT_TRUE(cell.logoView().image);
      EXPECT_FALSE(cell.logoView().image->isPlaceholder);
      EXPECT_TRUE(grid->hidden);
      return;
    }
    EXPECT_FALSE(grid->hidden);
    int shown = 0;
    // Hidden avatars add 0 and visible ones 1, so the group's four members must give exactly 4.
    for (const auto& avatar : grid->subviews()) shown += avatar->hidden ? 0 : 1;
    EXPECT_EQ(shown, 4);
  }

  std::shared_ptr<ViewController> root;
  std::shared_ptr<ForwardingRecentViewController> picker;
};

TEST_F(ForwardPickerRows, AGroupShowsItsMemberCountAndLogoAndAPersonTheName) {
  const int group = rowOf(kPickerGroup);
  ASSERT_GE(group, 0) << "the demo messages bring the group";
  auto cell = recentRow(group);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameLabel().text, "研发讨论组(4)");
  expectGroupLogo(*cell, *picker->itemArray()[group]);
  EXPECT_LT(cell->logoView().frame().minX(), 10) << "the forward picker's logo stands at the left";

  int person = -1;
  for (size_t i = 0; i < picker->itemArray().size(); ++i) {
    // There is no break, so the last single chat in the list is the one checked.
    if (picker->itemArray()[i]->conv_type.get() == 0) person = static_cast<int>(i);
  }
  ASSERT_GE(person, 0);
  auto personRow = recentRow(person);
  ASSERT_TRUE(personRow);
  // The bare title, with no count in brackets after it.
  EXPECT_EQ(personRow->nameLabel().text, picker->itemArray()[person]->conv_title.get());

  // Choosing the group still asks, naming it.
  ASSERT_TRUE(tapRow(*picker->personTable(), IndexPath{1, group}));
  auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(alert);
  // The alert uses the plain title, without the "(4)" that the row adds.
  EXPECT_EQ(alert->message, "研发讨论组");
  alert->tapButtonAtIndex(0);
  settle();
}

// A refusal of the picker's own group creation ends the wait, whatever
// id it carries: with none, an empty one or the group's own, the
// indicator that holds the touches goes and another target can be chosen.
TEST_F(ForwardPickerRows, AnyRefusalOfItsGroupCreationEndsTheWait) {
  const int group = rowOf(kPickerGroup);
  ASSERT_GE(group, 0);
  // A shared pointer of its own keeps the conversation alive through all three rounds, even if the
  // picker's list changes.
  const std::shared_ptr<Conversation> conv = picker->itemArray()[group];
  const nlohmann::json refusals[] = {{{"CONV_ID", ""}}, nlohmann::json::object(), {{"CONV_ID", kPickerGroup}}};
  for (const nlohmann::json& info : refusals) {
    SCOPED_TRACE(info.dump());
    conv->last_msg_id = -1;  // never written to: the server makes the group first
    picker->chooseConversation(conv);
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    ASSERT_TRUE(alert);
    alert->tapButtonAtIndex(1);
    // Both signs of the wait must be up first, otherwise the checks after the refusal would pass
    // without proving anything.
    ASSERT_TRUE(picker->isCreatingGroup());
    ASSERT_TRUE(KRVLoadingView::currentIndicator().isShowing());
    // Nothing is settled between this post and the checks, so the wait has to end within the post
    // itself.
    session::postImNotification("CONVERSATION_NOTIFICATION", 7, info);
    EXPECT_FALSE(picker->isCreatingGroup());
    EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
    settle();
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(0);
  }
}

TEST_F(ForwardPickerRows, OpenedOverAScreenItHasABlackBarStaysUprightAndLeadsWithTheNewChatRow) {
  // The picker from SetUp goes first, so that root is free to present another.
  root->dismissViewControllerAnimated(false);
  settle();
  auto record = std::make_shared<ConvRecord>();
  record->msg_type = 0;
  record->msg_body = std::string("再转发");
  // Kept in the fixture's member, so rowOf, recentRow and TearDown work on the new picker.
  picker = std::make_shared<ForwardingRecentViewController>(record);
  ForwardingRecentViewController::presentOver(*root, picker);
  settle();
  auto* nav = dynamic_cast<NavigationController*>(root->presentedViewController());
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->navigationBar().barTintColor, Color::black());
  EXPECT_EQ(picker->supportedInterfaceOrientations(), kOrientationMaskPortrait);
  auto cell = picker->personTable()->cellForRowAtIndexPath(IndexPath{0, 0});
  ASSERT_TRUE(cell);
  // Borrowed from the cell's subviews, so it is valid only while the cell is held.
  const Label* label = nullptr;
  for (const auto& v : cell->contentView().subviews()) {
    if (auto* l = dynamic_cast<const Label*>(v.get())) label = l;
  }
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, StringUtil::getLocalizableString("chats_new_chat"));
  EXPECT_EQ(label->frame(), Rect(10, 0, 250, 60));
  EXPECT_EQ(cell->accessoryType, TableViewCellAccessoryType::DisclosureIndicator);
}

TEST_F(ForwardPickerRows, SearchResultsUseTheSameRow) {
  picker->searchDisplay()->setActive(true);
  picker->searchBar()->type("研发讨论");
  picker->searchBar()->pressSearch();
  ASSERT_TRUE(pumpUntil([&] { return !picker->searchResults().empty(); }));
  // Results can be in while touches are still ignored, so both are waited for before the table is
  // read.
  ASSERT_TRUE(pumpUntil([&] { return !Application::shared().isIgnoringInteractionEvents(); }));
  settle();
  TableView& results = picker->searchDisplay()->searchResultsTableView();
  ASSERT_EQ(picker->searchResults().front()->conv_id.get(), kPickerGroup);
  // Results start at section 0, unlike the recent chats in section 1.
  auto cell = std::dynamic_pointer_cast<NewGroupCell>(results.cellForRowAtIndexPath(IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameLabel().text, "研发讨论组(4)");
  expectGroupLogo(*cell, *picker->searchResults().front());
}

}  // namespace
