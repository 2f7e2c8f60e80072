// One icon button of an app grid: what it shows for a platform app and for
// a fixed entry, the delete badge in delete mode, and the taps that reach
// its holder (or nobody).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Conv/list/app_list_image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

class Holder : public AppListImageViewParent {
 public:
  void iconbuttonAction(AppListImageView& button) override { taps.push_back("icon:" + button.nameLabel().text); }
  void deleteGroupMemberAction(AppListImageView& button) override {
    taps.push_back("delete:" + button.nameLabel().text);
  }
  std::vector<std::string> taps;
};

// Takes the icon taps only.
class IconOnlyHolder : public AppListImageViewParent {
 public:
  void iconbuttonAction(AppListImageView&) override { ++icons; }
  int icons = 0;
};

class AppListButton : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    grid = std::make_shared<ViewController>();
    showRoot(grid);
    button = std::make_shared<AppListImageView>(Rect(10, 80, 107, 100));
    grid->view()->addSubview(button);
    settle();
  }
  void TearDown() override {
    button.reset();
    grid.reset();
    ScreenFixture::TearDown();
  }
  static std::shared_ptr<AppListBtnModel> platformApp(const std::string& name, bool deleting) {
    auto m = std::make_shared<AppListBtnModel>();
    m->appname = name;
    m->apptype = AppListBtnModel::kPlatformAppType;
    m->start_Delete = deleting;
    m->appModel = std::make_shared<APPListModel>();
    m->appModel->appid = "7";
    m->appModel->appname = name;
    return m;
  }
  std::shared_ptr<ViewController> grid;
  std::shared_ptr<AppListImageView> button;
};

TEST_F(AppListButton, TheBadgeFollowsDeleteModeForPlatformAppsOnly) {
  EXPECT_TRUE(button->deletebutton().hidden);
  button->setAppBtnModel(platformApp("审批", true));
  button->configureListImageView();
  EXPECT_EQ(button->nameLabel().text, "审批");
  EXPECT_FALSE(button->deletebutton().hidden);
  EXPECT_FALSE(button->iconbutton().currentImage()) << "an app without an icon URL has no icon";
  button->appBtnModel()->start_Delete = false;
  button->configureListImageView();
  EXPECT_TRUE(button->deletebutton().hidden);

  // A fixed entry shows its resource picture and leaves the badge alone.
  for (bool badgeShown : {false, true}) {
    button->deletebutton().hidden = !badgeShown;
    auto fixed = std::make_shared<AppListBtnModel>();
    fixed->appname = "添加";
    fixed->appicon = "addmember";
    fixed->start_Delete = !badgeShown;
    button->setAppBtnModel(fixed);
    button->configureListImageView();
    EXPECT_EQ(button->nameLabel().text, "添加");
    ASSERT_TRUE(button->iconbutton().currentImage());
    EXPECT_EQ(button->iconbutton().currentImage()->name, "addmember");
    EXPECT_EQ(button->deletebutton().hidden, !badgeShown);
  }

  button->hideAllBtn();
  EXPECT_TRUE(button->iconbutton().hidden && button->nameLabel().hidden && button->deletebutton().hidden);
}

TEST_F(AppListButton, TapsReachTheHolderThatTakesThem) {
  button->setAppBtnModel(platformApp("考勤", true));
  button->configureListImageView();
  settle();

  // Nobody holds the button: a tap does nothing.
  ASSERT_TRUE(tap(button->iconbutton()));

  Holder holder;
  button->setParent(&holder);
  ASSERT_TRUE(tap(button->iconbutton()));
  ASSERT_TRUE(tap(button->deletebutton()));
  EXPECT_EQ(holder.taps, (std::vector<std::string>{"icon:考勤", "delete:考勤"}));

  // A holder that takes only icon taps ignores the badge.
  IconOnlyHolder iconsOnly;
  button->setParent(&iconsOnly);
  ASSERT_TRUE(tap(button->deletebutton()));
  ASSERT_TRUE(tap(button->iconbutton()));
  EXPECT_EQ(iconsOnly.icons, 1);
  button->setParent(nullptr);
}

}  // namespace
