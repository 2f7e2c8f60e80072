// The group rows of the directory's groups section and of the member
// picker: a custom group listed with its member count and its logo, its
// chat opened from the contacts tab, and the group handed to the forward
// picker from the member picker.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "Conv/list/new_group_cell.h"
#include "Conv/list/query_result_cell.h"
#include "Conv/chat_opener.h"
#include "org/directory_tree.h"
#include "org/new_choose_member_view_controller.h"
#include "org/new_org_view_controller.h"
#include "org/org_view_controller.h"
#include "platform/notification_center.h"
#include "platform/ui/navigation_controller.h"
#include "store/records/conversation.h"
#include "store/side/user_data_dao.h"
#include "support/demo_groups.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

constexpr const char* kGroup = testsupport::kDemoDevGroup;  // four members
const IndexPath kCustomGroups{2, 1};

class DirectoryGroupRows : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    conv::chatOpener();  // the one chat screen outlives every test
    ImScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    UserDataDAO::getDatabase()->addOneCommonGroup(kGroup);
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    ImScreenFixture::TearDown();
  }
  // The group's row on the level in front: it shows the name with the
  // member count, the disclosure mark and a logo.
  void expectGroupRow(TableView& table, const std::vector<org::DirItem>& items) {
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(org::asConversation(items[0]));
    auto cell = std::dynamic_pointer_cast<NewGroupCell>(table.cellForRowAtIndexPath(IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel().text, "研发讨论组(4)");
    EXPECT_EQ(cell->accessoryType, TableViewCellAccessoryType::DisclosureIndicator);
    const View* grid = cell->logoView().viewWithTag(QueryResultCell::kGroupLogoGridTag);
    EXPECT_TRUE(cell->logoView().image || (grid && !grid->hidden)) << "no logo on the group's row";
  }
};

// The directory screens stay upright when the device turns.
TEST_F(DirectoryGroupRows, TheDirectoryScreensStayInPortrait) {
  std::vector<std::shared_ptr<ViewController>> screens = {std::make_shared<NewOrgViewController>(),
                                                          std::make_shared<OrgViewController>()};
  for (const auto& screen : screens) {
    EXPECT_FALSE(screen->shouldAutorotate());
    EXPECT_EQ(screen->supportedInterfaceOrientations(), kOrientationMaskPortrait);
    EXPECT_EQ(screen->preferredInterfaceOrientationForPresentation(), InterfaceOrientation::Portrait);
  }
}

TEST_F(DirectoryGroupRows, TheContactsTabListsAndOpensACustomGroup) {
  auto tab = std::make_shared<NewOrgViewController>();
  showRoot(tab);
  settle();
  ASSERT_TRUE(tapRow(tab->orgTable(), kCustomGroups));
  settle();
  expectGroupRow(tab->orgTable(), tab->itemArray());
  // The chats tab shows the chat screen it is handed.
  std::string opened;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, kBackToContactViewFromNewChoose, [&](const platform::Notification& n) {
        if (auto* chat = conv::asChat(conv::handedOverChat(n).get())) opened = chat->convId();
      });
  ASSERT_TRUE(tapRow(tab->orgTable(), IndexPath{0, 0}));
  settle();
  EXPECT_EQ(opened, kGroup);
}

TEST_F(DirectoryGroupRows, TheForwardingMemberPickerHandsTheGroupOver) {
  std::string handedOver;
  platform::NotificationCenter::defaultCenter().addObserver(this, "FORWARD_TO_EXIST_GROUP",
                                                            [&](const platform::Notification& n) {
    if (auto* c = std::any_cast<std::shared_ptr<Conversation>>(&n.object)) handedOver = (*c)->conv_id.get();
  });
  auto root = std::make_shared<ViewController>();
  showRoot(root);
  auto picker = std::make_shared<NewChooseMemberViewController>();
  picker->setTypeTag(7);
  navigation().pushViewController(picker, false);
  settle();
  ASSERT_TRUE(tapRow(picker->organizationalTable(), kCustomGroups));
  settle();
  expectGroupRow(picker->organizationalTable(), picker->itemArray());
  ASSERT_TRUE(tapRow(picker->organizationalTable(), IndexPath{0, 0}));
  settle();
  EXPECT_EQ(handedOver, kGroup);
  EXPECT_EQ(topScreen(), root.get()) << "the picker steps back to the forward picker";
}

}  // namespace
