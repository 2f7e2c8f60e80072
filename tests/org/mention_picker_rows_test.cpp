// The rows of a group chat's @-mention picker as the app draws them: each
// member's own avatar with the one badge of that member's presence, and a
// reused row that takes the next member's badge, not the last one's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Conv/choose_tip_view_controller.h"
#include "org/user_display_util.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "store/records/emp.h"
#include "store/records/permission_model.h"
#include "support/screen_fixture.h"
#include "util/ui/ImageUtil.h"

using namespace platform::ui;

namespace {

class MentionPickerRows : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    UserDisplayUtil::installConversationLogos();
  }
  void TearDown() override {
    navigation().popToRootViewControllerAnimated(false);
    settle();
    ScreenFixture::TearDown();
  }

  static std::vector<std::string> shownBadges(View& avatar) {
    std::vector<std::string> names;
    for (int tag = UserDisplayUtil::kPhoneBadgeTag; tag <= UserDisplayUtil::kOfflineBadgeTag; ++tag) {
      if (View* badge = avatar.viewWithTag(tag); badge && !badge->hidden) names.push_back(badge->accessibilityLabel);
    }
    return names;
  }
};

struct Member {
  const char* name;
  int status;
  int loginType;
  bool hidesState;
  std::vector<std::string> badges;
};

TEST_F(MentionPickerRows, EachRowShowsTheMembersAvatarAndPresence) {
  const std::vector<Member> members = {
      {"在线手机", 0, 1, false, {"cell_phone"}},
      {"在线电脑", 0, 3, false, {"pc_login"}},
      {"离开", 1, 1, false, {"status_leave"}},
      {"离线", 2, 1, false, {"offline_icon"}},
      {"隐藏状态", 0, 3, true, {}},
  };
  auto picker = std::make_shared<chooseTipViewController>();
  for (size_t i = 0; i < members.size(); ++i) {
    auto e = std::make_shared<Emp>();
    e->setEmpId(static_cast<int32_t>(30001 + i));
    e->setEmp_name(members[i].name);
    e->setEmp_status(members[i].status);
    e->setLoginType(members[i].loginType);
    e->emp_sex = static_cast<int>(i % 2);
    if (members[i].hidesState) {
      e->permission = std::make_shared<PermissionModel>();
      e->permission->setPermission(0b00000100);  // the state-hidden digit
    }
    picker->dataArray.push_back(e);
  }
  navigation().pushViewController(picker, false);
  settle();
  TableView& table = *picker->personGroupTable();
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass draws the rows again into reused cells.
    for (size_t i = 0; i < members.size(); ++i) {
      const IndexPath at{0, static_cast<int>(i)};
      table.scrollToRowAtIndexPath(at, TableViewScrollPosition::Top, false);
      settle();
      auto cell = table.cellForRowAtIndexPath(at);
      ASSERT_TRUE(cell) << members[i].name;
      auto* avatar = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(1));
      auto* name = dynamic_cast<Label*>(cell->contentView().viewWithTag(2));
      ASSERT_NE(avatar, nullptr);
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->text, members[i].name);
      EXPECT_EQ(shownBadges(*avatar), members[i].badges) << members[i].name << " pass " << pass;
      EXPECT_FALSE(avatar->userInteractionEnabled);
      // The member's own portrait, as every person row draws it.
      AvatarEmp own;
      own.emp_id = picker->dataArray[i]->emp_id();
      own.emp_sex = picker->dataArray[i]->emp_sex;
      own.hideState = members[i].hidesState;
      auto expected = ImageUtil::getEmpLogo(own);
      ASSERT_TRUE(avatar->image && expected);
      EXPECT_EQ(avatar->image->pngData(), expected->pngData()) << members[i].name;
      // The avatar stands left of the name.
      EXPECT_LE(avatar->frame().maxX(), name->frame().minX());
    }
  }
}

}  // namespace
