// The folder browser over the web files' folder: walking down and back up,
// the choice it hands back, and the folders it creates.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "hybrid/path_manager_view_controller.h"
#include "hybrid/plugins/home_path_plugin.h"
#include "hybrid_fixture.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using hybridtest::HybridFixture;

// The browser is pushed over the fixture's root screen, so a finished choice shows in two places:
// chosen_ receives the entry, and the root screen is on top again. Tests either call the browser's
// methods directly or tap rows through the window.
class FolderBrowser : public HybridFixture {
 protected:
  void SetUp() override {
    HybridFixture::SetUp();
    root_folder_ = HomePathPlugin::rootFolder();
    // The name has a space and characters outside ASCII, so labels and paths are checked with
    // both.
    fs::create_directories(root_folder_ + "/报告 2026");
    testsupport::writeFile(root_folder_ + "/报告 2026/周报.txt", "x");
    // The folder is filled before the browser is made, so its first listing already has the entry.
    // Tests that add items later load the folder again.
    browser_ = std::make_shared<PathManagerViewController>(root_folder_);
    browser_->onSelect = [this](const nlohmann::json& entry) { chosen_ = entry; };
    nav_->pushViewController(browser_, false);
    platform::RunLoop::main().runUntilIdle();
  }
  // isDir is the number 1 or 0, not a boolean; nlohmann::json treats 1 and true as unequal, so the
  // type matters in the comparisons.
  static nlohmann::json entry(const std::string& name, const std::string& path, int isDir) {
    return {{"name", name}, {"path", path}, {"isDir", isDir}};
  }

  // A finger on the middle of the row as the screen shows it.
  bool tapRow(int row) {
    platform::RunLoop::main().runUntilIdle();
    auto& table = *browser_->pathTable;
    table.scrollToRowAtIndexPath({0, row}, platform::ui::TableViewScrollPosition::None, false);
    // The layout has to follow the scroll before the cell is asked for, so that the row has a cell
    // at its new place.
    table.layoutIfNeeded();
    auto cell = table.cellForRowAtIndexPath({0, row});
    if (!cell) return false;
    // Both rectangles are converted to the window's coordinates, which are also the ones the tap
    // below takes.
    const auto r = cell->convertRectToView(cell->bounds(), nullptr);
    const auto shown = table.convertRectToView(table.bounds(), nullptr);
    // Only the middle of the row is checked, because that is where the finger lands; a row partly
    // cut off at an edge still passes.
    if (r.midY() < shown.minY() || r.midY() > shown.maxY()) {
      ADD_FAILURE() << "row " << row << " at " << r.midY() << " outside " << shown.minY() << ".." << shown.maxY();
      return false;
    }
    // A table can reach past the bottom of the window, so a row inside the table may still be out
    // of reach.
    if (r.midY() > router_.window->bounds().maxY()) {
      ADD_FAILURE() << "row " << row << " at " << r.midY() << " is below the screen";
      return false;
    }
    // The tap goes through the window and not straight to the table, so the row must really
    // receive the touch.
    const bool ok = router_.window->tap({r.midX(), r.midY()});
    platform::RunLoop::main().runUntilIdle();
    return ok;
  }

  std::string root_folder_;
  std::shared_ptr<PathManagerViewController> browser_;
  nlohmann::json chosen_;
};

TEST_F(FolderBrowser, WalksDownAndBackUpAndHandsBackTheChoice) {
  EXPECT_EQ(browser_->nowPathLabel->text, "Root");
  // At the root there is no "..." entry, so the listing offers no way above it.
  EXPECT_EQ(browser_->pathList, nlohmann::json::array({entry("报告 2026", root_folder_ + "/报告 2026", 1)}));
  browser_->loadPathWithPath(root_folder_ + "/报告 2026");
  EXPECT_EQ(browser_->nowPathLabel->text, "报告 2026");
  // Below the root "..." comes first and carries the parent's path, which is how the next step
  // walks back up.
  EXPECT_EQ(browser_->pathList, nlohmann::json::array({entry("...", root_folder_, 1),
                                                       entry("周报.txt", root_folder_ + "/报告 2026/周报.txt", 0)}));
  browser_->loadPathWithPath(browser_->pathList[0]["path"].get<std::string>());
  EXPECT_EQ(browser_->nowPathLabel->text, "Root");
  // Confirming without picking a row hands back the folder being shown, under its label "Root" and
  // not its name on disk.
  browser_->onClickSure();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(chosen_, entry("Root", root_folder_, 1));
  EXPECT_EQ(nav_->topViewController(), root_.get());
}

TEST_F(FolderBrowser, ALongFolderScrollsToItsLastRowAndRowsAreTapped) {
  fs::create_directories(root_folder_ + "/多/子");
  // Counting from 100 to 129 keeps the numbers equally long, so their order as text is also their
  // order as numbers.
  for (int i = 0; i < 30; ++i) testsupport::writeFile(root_folder_ + "/多/文件" + std::to_string(100 + i) + ".txt", "x");
  browser_->loadPathWithPath(root_folder_);
  int many = -1;
  // The row is looked up by name, so the test does not depend on where the listing puts the
  // folder.
  for (size_t i = 0; i < browser_->pathList.size(); ++i) {
    if (browser_->pathList[i]["name"] == "多") many = static_cast<int>(i);
  }
  ASSERT_GE(many, 0);
  ASSERT_TRUE(tapRow(many));
  EXPECT_EQ(browser_->nowPathLabel->text, "多");
  ASSERT_EQ(browser_->pathList.size(), 32u);  // "...", the folder and 30 files
  auto& table = *browser_->pathTable;
  EXPECT_GT(table.contentSize().height, table.bounds().height());  // more rows than the page holds
  int last_file = -1, folder = -1;
  // Starting at 1 leaves out "...", which is marked as a folder too. The conditional chooses which
  // variable is assigned, so each ends with the last index of its kind.
  for (size_t i = 1; i < browser_->pathList.size(); ++i) {
    (browser_->pathList[i]["isDir"] == 1 ? folder : last_file) = static_cast<int>(i);
  }
  ASSERT_GE(folder, 0);
  ASSERT_GE(last_file, 0);
  // Folders (and "...") show the way on; files don't.
  table.scrollToRowAtIndexPath({0, 0}, platform::ui::TableViewScrollPosition::None, false);
  table.layoutIfNeeded();
  auto up = table.cellForRowAtIndexPath({0, 0});
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->reuseIdentifier(), "pathIdentifer");
  EXPECT_EQ(up->textLabel().text, "...");
  EXPECT_EQ(up->accessoryType, platform::ui::TableViewCellAccessoryType::DisclosureIndicator);
  EXPECT_FALSE(up->isSelected());  // the folder's row touched before is not marked here
  table.scrollToRowAtIndexPath({0, last_file}, platform::ui::TableViewScrollPosition::None, false);
  table.layoutIfNeeded();
  auto file = table.cellForRowAtIndexPath({0, last_file});
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->accessoryType, platform::ui::TableViewCellAccessoryType::None);
  EXPECT_EQ(file->textLabel().text, browser_->pathList[last_file]["name"].get<std::string>());
  // The row furthest down is reached and picks its file.
  const nlohmann::json picked = browser_->pathList[last_file];
  ASSERT_TRUE(tapRow(last_file));
  EXPECT_EQ(chosen_, picked);
  EXPECT_EQ(nav_->topViewController(), root_.get());
}

TEST_F(FolderBrowser, CreatesFoldersInsideItsRootOnly) {
  struct Case {
    const char* name;
    const char* message;  // "" when the folder is made
  };
  // The order counts: "新建" already exists because the case before it created it as a parent
  // folder.
  const Case cases[] = {
      {"", "请输入文件夹名称"},
      {"a//b", "您输入的文件夹名称错误"},
      {"/tmp/outside", "您输入的文件夹名称错误"},
      {"../../outside", "您输入的文件夹名称错误"},
      {"新建/子目录", ""},
      {"新建", ""},  // already there: still a success
      {"占用/子目录", "创建失败，原因（"},  // a file stands where a folder should be
  };
  testsupport::writeFile(root_folder_ + "/占用", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An alert left by the previous case would otherwise be taken for the answer to this one.
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    // The same method opens the name panel at tag 0 and submits the name at tag 1. After a refused
    // name the panel is still open, so another call here would submit the old text.
    if (browser_->createBtn->tag == 0) browser_->createDirectory();  // opens the name panel
    EXPECT_EQ(browser_->createBtn->currentTitle(), "完成");
    browser_->nameField->setText(c.name);
    browser_->createDirectory();
    auto alert = platform::ui::ModalPanel::frontPanel();
    if (*c.message) {
      ASSERT_NE(alert, nullptr);
      // Only the start of the message is compared, since the failure case goes on with a reason
      // that this test does not fix.
      EXPECT_EQ(alert->message.rfind(c.message, 0), 0u) << alert->message;
      EXPECT_EQ(browser_->createBtn->tag, 1);  // the panel stays open
    } else {
      EXPECT_EQ(alert, nullptr);
      EXPECT_EQ(browser_->createBtn->currentTitle(), "编辑");
    }
  }
  EXPECT_TRUE(fs::is_directory(root_folder_ + "/新建/子目录"));
  // Two steps up from the root folder is where "../../outside" would have landed.
  EXPECT_FALSE(fs::exists(fs::path(root_folder_).parent_path().parent_path() / "outside"));
  // The last case ends with an alert on screen, which must not remain for the next test.
  platform::ui::ModalPanel::dismissAllWithoutCalls();
}

TEST_F(FolderBrowser, AnItemThatCannotBeLookedAtDoesNotEndTheListing) {
  const std::string folder = root_folder_ + "/链接";
  fs::create_directories(folder);
  // A link to itself: asking whether it is a folder fails.
  fs::create_symlink(folder + "/a 环", folder + "/a 环");
  // In name order one link comes before the ordinary items and one after them, so a failure at
  // either end of the listing would show.
  fs::create_symlink(folder + "/d 环", folder + "/d 环");
  testsupport::writeFile(folder + "/b.txt", "x");
  fs::create_directories(folder + "/c");
  browser_->loadPathWithPath(folder);
  std::set<std::string> names;
  for (const auto& e : browser_->pathList) names.insert(e["name"].get<std::string>());
  // Comparing as a set leaves the order open; what counts is that both links and the items beside
  // them are listed.
  EXPECT_EQ(names, (std::set<std::string>{"...", "a 环", "b.txt", "c", "d 环"}));
  for (const auto& e : browser_->pathList) {
    // The folder next to the links is still recognised as one, so a failed look at one item does
    // not affect the others.
    if (e["name"] == "c") {
      EXPECT_EQ(e["isDir"], 1);
    }
  }
}

}  // namespace
