// The folder browser over the web files' folder: walking down and back up,
// the choice it hands back, and the folders it creates.
#include <gtest/gtest.h>

#include <filesystem>

#include "hybrid/path_manager_view_controller.h"
#include "hybrid/plugins/home_path_plugin.h"
#include "hybrid_fixture.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/text_field.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using hybridtest::HybridFixture;

class FolderBrowser : public HybridFixture {
 protected:
  void SetUp() override {
    HybridFixture::SetUp();
    root_folder_ = HomePathPlugin::rootFolder();
    fs::create_directories(root_folder_ + "/报告 2026");
    testsupport::writeFile(root_folder_ + "/报告 2026/周报.txt", "x");
    browser_ = std::make_shared<PathManagerViewController>(root_folder_);
    browser_->onSelect = [this](const nlohmann::json& entry) { chosen_ = entry; };
    nav_->pushViewController(browser_, false);
    platform::RunLoop::main().runUntilIdle();
  }
  static nlohmann::json entry(const std::string& name, const std::string& path, int isDir) {
    return {{"name", name}, {"path", path}, {"isDir", isDir}};
  }

  std::string root_folder_;
  std::shared_ptr<PathManagerViewController> browser_;
  nlohmann::json chosen_;
};

TEST_F(FolderBrowser, WalksDownAndBackUpAndHandsBackTheChoice) {
  EXPECT_EQ(browser_->nowPathLabel->text, "Root");
  EXPECT_EQ(browser_->pathList, nlohmann::json::array({entry("报告 2026", root_folder_ + "/报告 2026", 1)}));
  browser_->loadPathWithPath(root_folder_ + "/报告 2026");
  EXPECT_EQ(browser_->nowPathLabel->text, "报告 2026");
  EXPECT_EQ(browser_->pathList, nlohmann::json::array({entry("...", root_folder_, 1),
                                                       entry("周报.txt", root_folder_ + "/报告 2026/周报.txt", 0)}));
  browser_->loadPathWithPath(browser_->pathList[0]["path"].get<std::string>());
  EXPECT_EQ(browser_->nowPathLabel->text, "Root");
  browser_->onClickSure();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(chosen_, entry("Root", root_folder_, 1));
  EXPECT_EQ(nav_->topViewController(), root_.get());
}

TEST_F(FolderBrowser, CreatesFoldersInsideItsRootOnly) {
  struct Case {
    const char* name;
    const char* message;  // "" when the folder is made
  };
  const Case cases[] = {
      {"", "请输入文件夹名称"},
      {"a//b", "您输入的文件夹名称错误"},
      {"/tmp/outside", "您输入的文件夹名称错误"},
      {"../../outside", "您输入的文件夹名称错误"},
      {"新建/子目录", ""},
      {"新建", ""},  // already there: still a success
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    if (browser_->createBtn->tag == 0) browser_->createDirectory();  // opens the name panel
    EXPECT_EQ(browser_->createBtn->currentTitle(), "完成");
    browser_->nameField->setText(c.name);
    browser_->createDirectory();
    auto alert = platform::ui::ModalPanel::frontPanel();
    if (*c.message) {
      ASSERT_NE(alert, nullptr);
      EXPECT_EQ(alert->message, c.message);
      EXPECT_EQ(browser_->createBtn->tag, 1);  // the panel stays open
    } else {
      EXPECT_EQ(alert, nullptr);
      EXPECT_EQ(browser_->createBtn->currentTitle(), "编辑");
    }
  }
  EXPECT_TRUE(fs::is_directory(root_folder_ + "/新建/子目录"));
  EXPECT_FALSE(fs::exists(fs::path(root_folder_).parent_path().parent_path() / "outside"));
  platform::ui::ModalPanel::dismissAllWithoutCalls();
}

}  // namespace
