// Forwarding from the file assistant: the edit mode's forward button hands
// the chosen files that have not expired to the forward picker, in chosen
// order; only expired ones give the notice; the picker's refresh ends edit
// mode. The long-press menu forwards one file.
#include "FileAssistant/file_assistant_view_controller.h"
#include "FileAssistant/forward_opener.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "store/conv/orvix_dao.h"
#include "support/screen_fixture.h"
#include "util/ui/screen_services.h"

namespace {

using namespace platform::ui;

// The fixture stands in for the picker: it records every hand-over from the file assistant as one
// list of file names in forwarded_, so a test can check both how often the picker would have
// opened and with what. The four stored records and the screen are ready before a test body
// starts.
class FileAssistantForwardTest : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    ImScreenFixture::SetUp();
    // The callback captures this, so it must not outlive the fixture; TearDown clears it for that
    // reason.
    fileassistant::setForwardOpener([this](ViewController&, const std::vector<std::shared_ptr<ConvRecord>>& records) {
      std::vector<std::string> names;
      for (const auto& r : records) names.push_back(r->file_name.get());
      forwarded_.push_back(names);
    });
    ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
    auto db = OrvixDAO::getDatabase();
    // The colleague must differ from the signed-in user: user 1002 gets 1003, any other user gets
    // 1002.
    const std::string peer = std::to_string(userId() == 1002 ? 1003 : 1002);
    db->addConversation(nlohmann::json::array({{{"conv_id", peer}, {"conv_type", "0"}, {"conv_title", "peer"},
                                                {"recv_flag", "0"}, {"create_emp_id", std::to_string(userId())},
                                                {"create_time", "1700000000"}}}));
    // Newest first: f0 (expired), f1, f2 (expired), f3.
    for (int i = 0; i < 4; ++i) {
      // Times fall as i rises, from 1900000000 for f0 to 1899999997 for f3, so row i shows file i.
      // Even numbers get send_flag "5", the mark of an expired file.
      db->addConvRecord(nlohmann::json::array(
          {{{"conv_id", peer}, {"emp_id", peer}, {"msg_type", "4"}, {"msg_body", "fk" + std::to_string(i)},
            {"msg_time", std::to_string(1900000000 - i)}, {"read_flag", "0"}, {"msg_flag", "1"},
            {"send_flag", i % 2 == 0 ? "5" : "1"}, {"file_name", "f" + std::to_string(i) + ".bin"},
            {"file_size", "10"}}}));
    }
    screen_ = std::make_shared<FileAssistantViewController>();
    showRoot(screen_);
    settle();
  }
  void TearDown() override {
    screen_.reset();
    fileassistant::setForwardOpener(nullptr);
    ImScreenFixture::TearDown();
  }
  // Looks at the direct subviews only and throws when no table is among them, since callers need a
  // reference and could not test for null.
  TableView& table() {
    for (auto& v : screen_->view()->subviews()) {
      if (auto* t = dynamic_cast<TableView*>(v.get())) return *t;
    }
    throw std::runtime_error("no table");
  }
  // A failed ASSERT in here leaves just this helper; the calling test still runs on.
  void edit() {
    screen_->navigationItem().rightBarButtonItems.back()->press();
    settle();
    ASSERT_TRUE(screen_->isEditing());
  }
  bool tapBar(int tag) { return tap(*screen_->bottomBar()->viewWithTag(tag)); }

  std::vector<std::vector<std::string>> forwarded_;
  std::shared_ptr<FileAssistantViewController> screen_;
};

TEST_F(FileAssistantForwardTest, TheBarForwardsTheChosenFilesThatHaveNotExpiredInChosenOrder) {
  edit();
  // Tapped as f3, f0, f1, f2. Dropping the expired f0 and f2 leaves f3, f1, which differs from the
  // list's own order f1, f3 and so shows that the order of choosing counts.
  for (int row : {3, 0, 1, 2}) ASSERT_TRUE(tapRow(table(), IndexPath{0, row}));
  ASSERT_TRUE(tapBar(FileAssistantViewController::kBarForwardTag));
  settle();
  ASSERT_EQ(forwarded_.size(), 1u);
  EXPECT_EQ(forwarded_[0], (std::vector<std::string>{"f3.bin", "f1.bin"}));
  // Edit mode lasts until the picker has stored the copies.
  EXPECT_TRUE(screen_->isEditing());
  // The recorder stores no copies and sends nothing back, so the test posts the refresh that ends
  // edit mode.
  platform::NotificationCenter::defaultCenter().post(FileAssistantViewController::kRefreshNotification);
  settle();
  EXPECT_FALSE(screen_->isEditing());
  EXPECT_TRUE(screen_->chooseResults().empty());
  EXPECT_TRUE(screen_->itemArray().empty());
}

TEST_F(FileAssistantForwardTest, OnlyExpiredFilesChosenGiveTheNoticeAndOpenNothing) {
  edit();
  for (int row : {0, 2}) ASSERT_TRUE(tapRow(table(), IndexPath{0, row}));
  ASSERT_TRUE(tapBar(FileAssistantViewController::kBarForwardTag));
  settle();
  EXPECT_TRUE(forwarded_.empty());
  ASSERT_TRUE(ModalPanel::frontPanel());
  // Both chosen files, f0 and f2, are expired; the notice must name at least the first.
  EXPECT_NE(screenText().find("f0.bin"), std::string::npos) << screenText();
  ASSERT_TRUE(ModalPanel::frontPanel()->tapButtonAtIndex(0));
  settle();
}

TEST_F(FileAssistantForwardTest, TheMenuForwardsOneFileButNotAnExpiredOne) {
  struct Case {
    int row;
    bool offered;
  } cases[] = {{1, true}, {0, false}};
  // Row 1 is f1, which can be forwarded, and row 0 is the expired f0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    auto cell = table().cellForRowAtIndexPath(IndexPath{0, c.row});
    ASSERT_TRUE(cell && longPress(*cell));
    settle();
    // The item is found by its title, so its place in the menu does not matter; -1 means it is not
    // offered.
    int forward = -1;
    const auto items = MenuController::shared().visibleMenuItems();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].title == util::ui::localized("forward")) forward = static_cast<int>(i);
    }
    EXPECT_EQ(forward >= 0, c.offered);
    if (forward >= 0) {
      ASSERT_TRUE(MenuController::shared().tapItemAtIndex(forward));
    } else {
      // The menu is shared, so it is closed here rather than left showing after the case.
      MenuController::shared().setMenuVisible(false, false);
    }
    settle();
  }
  ASSERT_EQ(forwarded_.size(), 1u);
  EXPECT_EQ(forwarded_[0], (std::vector<std::string>{"f1.bin"}));
}

}  // namespace
