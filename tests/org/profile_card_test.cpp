// The profile card: what it shows by the employee's permission, its
// actions (chat, office phone, mobile call or text, mail, the common
// contact star), and the chat it hands over.
#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>

#include "Conv/talk_session_view_controller.h"
#include "util/StringUtil.h"
#include "platform/ui/image.h"
#include "FileAssistant/trevik_view_controller.h"
#include "imserver/commands.h"
#include "org/new_org_view_controller.h"
#include "org/user_info_view_controller.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "session/session_services.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/directory/directory_conn.h"
#include "store/records/emp.h"
#include "store/side/user_data_dao.h"
#include "support/screen_fixture.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;

namespace {

class ProfileCard : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    talkSessionViewController::getTalkSession();  // the one chat screen outlives every test
    ImScreenFixture::SetUp();
  }
  void TearDown() override {
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(panel->numberOfButtons() - 1);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    ImScreenFixture::TearDown();
  }
  // A card for 张丽 with the contact details the test gives.
  std::shared_ptr<UserInfoViewController> openCard(int permission) {
    auto emp = OrvixDAO::getDatabase()->getEmpInfo("1002");
    emp->emp_mobile = "13800000002";
    emp->emp_mail = "alice@example.com";
    emp->emp_tel = "021 5550;6000";
    emp->titleName = "技术经理";
    emp->info_flag = true;  // no server round trip in these cases
    emp->permission = std::make_shared<PermissionModel>();
    emp->permission->setPermission(permission);
    auto card = std::make_shared<UserInfoViewController>();
    card->setEmp(emp);
    showRoot(card);
    settle();
    return card;
  }
  std::string valueOfRow(UserInfoViewController& card, int row) {
    auto cell = card.personTable().cellForRowAtIndexPath(IndexPath{1, row});
    return cell ? static_cast<Label*>(cell->contentView().viewWithTag(2))->text : "?";
  }
};

TEST_F(ProfileCard, ShowsWhatThePermissionAllows) {
  struct Case {
    int permission;
    bool details;
  } cases[] = {{0, true}, {2 /* part of the profile hidden */, false}};
  for (const auto& c : cases) {
    auto card = openCard(c.permission);
    EXPECT_EQ(valueOfRow(*card, 1).find("研发部") != std::string::npos, true) << "the department always shows";
    EXPECT_EQ(valueOfRow(*card, 3), c.details ? "13800000002" : "") << c.permission;
    EXPECT_EQ(valueOfRow(*card, 5), c.details ? "alice@example.com" : "") << c.permission;
    EXPECT_EQ(valueOfRow(*card, 0), c.details ? "技术经理" : "") << c.permission;
    // The card blanks its own copy only.
    EXPECT_FALSE(OrvixDAO::getDatabase()->getEmpInfo("1002")->emp_name().empty());
  }
}

TEST_F(ProfileCard, PhoneMobileAndMailRowsActOnTheirValues) {
  auto card = openCard(0);
  Application::shared().reset();
  // Two office numbers: a sheet offers both.
  ASSERT_TRUE(tapRow(card->personTable(), IndexPath{1, 2}));
  auto sheet = ModalPanel::frontPanel();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"021", "5550", "取消"}));
  sheet->tapButtonAtIndex(1);
  ASSERT_TRUE(tapRow(card->personTable(), IndexPath{1, 3}));
  sheet = ModalPanel::frontPanel();
  ASSERT_TRUE(sheet);
  sheet->tapButtonAtIndex(1);  // a text message
  ASSERT_TRUE(tapRow(card->personTable(), IndexPath{1, 5}));
  EXPECT_EQ(Application::shared().openedURLs(),
            (std::vector<std::string>{"tel:5550", "sms://13800000002", "mailto:alice@example.com"}));

  struct Split {
    const char* tel;
    const char* first;
    const char* second;
  } splits[] = {{"021 5550;6000", "021", "5550"}, {"021-5550", "021-5550", ""}, {"x123", "", ""},
                {"+86 10，8888", "+86", "10"}};
  for (const auto& s : splits) {
    auto [a, b] = UserInfoViewController::splitHomeNumbers(s.tel);
    EXPECT_EQ(a, s.first) << s.tel;
    EXPECT_EQ(b, s.second) << s.tel;
  }
}

TEST_F(ProfileCard, TheStarAddsAndRemovesACommonContactOnTheServersWord) {
  auto card = openCard(0);
  auto user = UserDataDAO::getDatabase();
  ASSERT_FALSE(user->isCommonEmp(1002));
  const size_t before = received(imserver::cmd::kModifyUserData).size();
  card->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return user->isCommonEmp(1002); }));
  EXPECT_EQ(received(imserver::cmd::kModifyUserData).size(), before + 1);
  settle();
  EXPECT_EQ(card->starView().accessibilityLabel, "addContact_click");
  if (auto alert = ModalPanel::frontPanel()) alert->tapButtonAtIndex(0);
  card->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return !user->isCommonEmp(1002); }));
  settle();
  EXPECT_EQ(card->starView().accessibilityLabel, "addContact");
}

// The loading indicator is shared by every screen: a card leaves it to the
// screen it belongs to, whatever user-info or user-data answer passes by.
TEST_F(ProfileCard, AnswersMeantForAnotherScreenLeaveTheLoadingIndicatorUp) {
  auto card = openCard(0);
  auto& indicator = KRVLoadingView::currentIndicator();
  struct Notice {
    const char* name;
    int cmdId;
    int empId;
  } notices[] = {
      {"GETUSERINFO_NOTIFICATION", 25, 1003},  // another employee's details
      {"GETUSERINFO_NOTIFICATION", 26, 0},     // a request this card did not send
      {"UPDATE_USER_DATA_NOTIFICATION", 200, 0},
      {"UPDATE_USER_DATA_NOTIFICATION", 202, 0},
  };
  for (const auto& n : notices) {
    SCOPED_TRACE(std::string(n.name) + " " + std::to_string(n.cmdId));
    UserTipsUtil::showLoadingView("another screen waits");
    session::postImNotification(n.name, n.cmdId, {{"EMP_ID", n.empId}});
    settle();
    EXPECT_TRUE(indicator.isShowing());
    indicator.hiddenForcibly(true);
  }
  // The card's own star answer takes it away.
  card->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return UserDataDAO::getDatabase()->isCommonEmp(1002); }));
  settle();
  EXPECT_FALSE(indicator.isShowing());
  if (auto alert = ModalPanel::frontPanel()) alert->tapButtonAtIndex(0);
  card->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return !UserDataDAO::getDatabase()->isCommonEmp(1002); }));
  settle();
}

// The head picture opens the big one in the viewer; a head picture never
// stored opens nothing.
TEST_F(ProfileCard, TheHeadPictureOpensTheBigOneInTheViewer) {
  auto emp = OrvixDAO::getDatabase()->getEmpInfo("1002");
  emp->info_flag = true;
  emp->permission = std::make_shared<PermissionModel>();
  auto root = std::make_shared<ViewController>();
  showRoot(root);
  struct Case {
    const char* name;
    bool big;
    bool opens;
  } cases[] = {{"no picture stored", false, false}, {"the big picture stored", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string big = StringUtil::getBigLogoFilePathByAndLogo("1002", emp->emp_logo());
    std::filesystem::create_directories(std::filesystem::path(big).parent_path());
    if (c.big) {
      std::ofstream(big, std::ios::binary) << *Image::filled(Color::rgb255(1, 2, 3), Size{90, 120})->pngData();
    } else {
      std::filesystem::remove(big);
      std::filesystem::remove(StringUtil::getLogoFilePathByAndLogo("1002", emp->emp_logo()));
    }
    auto card = std::make_shared<UserInfoViewController>();
    card->setEmp(emp);
    navigation().pushViewController(card, false);
    settle();
    auto cell = card->personTable().cellForRowAtIndexPath(IndexPath{0, 0});
    ASSERT_TRUE(cell);
    View* portrait = nullptr;
    for (auto& sub : cell->contentView().subviews()) {
      if (sub->accessibilityLabel == "portrait") portrait = sub.get();
    }
    ASSERT_TRUE(portrait);
    ASSERT_TRUE(tap(*portrait));
    settle();
    auto* viewer = dynamic_cast<fileassistant::TrevikViewController*>(topScreen());
    EXPECT_EQ(viewer != nullptr, c.opens);
    if (viewer) {
      EXPECT_EQ(card->preImageFullPath(), big);
      EXPECT_EQ(viewer->numberOfPhotos(), 1);
    }
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(ProfileCard, SendFromTheContactsTabHandsTheChatOver) {
  auto tab = std::make_shared<NewOrgViewController>();
  showRoot(tab);
  settle();
  std::shared_ptr<talkSessionViewController> handed;
  int leftSearch = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, kBackToContactViewFromNewChoose, [&](const platform::Notification& n) {
    if (auto* chat = std::any_cast<std::shared_ptr<talkSessionViewController>>(&n.object)) handed = *chat;
  });
  center.addObserver(this, kBackToContactViewFromNewOrg, [&](const platform::Notification&) { ++leftSearch; });
  NewOrgViewController::openUserInfoByIdAndCurController("1006", *tab);
  settle();
  auto* card = dynamic_cast<UserInfoViewController*>(topScreen());
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->isComeFromContactView);
  card->sendButtonPressed();
  settle();
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->convId(), "1006");
  EXPECT_EQ(handed->talkType(), 0);
  EXPECT_EQ(handed->titleStr(), "陈杰");
  EXPECT_EQ(leftSearch, 1);
  EXPECT_EQ(topScreen(), tab.get());
}

TEST_F(ProfileCard, AHiddenEmployeeShowsTheAlertOnEveryRoad) {
  auto screen = std::make_shared<ViewController>();
  showRoot(screen);
  auto records = session::directoryConn()->getEmpByEmpId(1004);  // 李芳
  ASSERT_FALSE(records.empty());
  for (auto& r : records) {
    r->permission = std::make_shared<PermissionModel>();
    r->permission->setPermission(1);
  }
  NewOrgViewController::openUserInfoByIdAndCurController("1004", *screen);
  settle();
  EXPECT_EQ(topScreen(), screen.get());
  auto alert = ModalPanel::frontPanel();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "您没有权限查看李芳的资料");
  alert->tapButtonAtIndex(0);
  for (auto& r : records) r->permission = std::make_shared<PermissionModel>();
}

TEST_F(ProfileCard, TheOwnIdOpensTheOwnProfile) {
  auto tab = std::make_shared<NewOrgViewController>();
  showRoot(tab);
  NewOrgViewController::openUserInfoByIdAndCurController(std::to_string(userId()), *tab);
  settle();
  auto* own = dynamic_cast<CurrentUserInfoViewController*>(topScreen());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->tagType(), 1);
  ASSERT_TRUE(own->emp());
  EXPECT_EQ(own->emp()->emp_name(), "演示用户");
  EXPECT_EQ(own->title(), "个人资料");
  auto row = own->personTable().cellForRowAtIndexPath(IndexPath{1, 0});
  ASSERT_TRUE(row);
  EXPECT_EQ(static_cast<Label*>(row->contentView().viewWithTag(2))->text, "工程师");
}

}  // namespace
