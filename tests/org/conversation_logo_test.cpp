// The logo a conversation row shows by the conversation's kind: the peer's
// portrait with one presence badge for single chats, the pictures of the
// other kinds, a kept image where nothing is found, and a reused chats-tab
// row that drops the badge of the chat it showed before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Conv/history/chat_record_cell.h"
#include "Conv/list/app_util.h"
#include "Conv/list/last_record_view.h"
#include "Conv/list/query_result_cell.h"
#include "org/user_display_util.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "store/records/conversation.h"
#include "store/records/permission_model.h"
#include "store/side/side_records.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

class ConversationLogos : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    UserDisplayUtil::installConversationLogos();
  }

  // The names of the shown presence badges of the view.
  static std::vector<std::string> shownBadges(View& view) {
    std::vector<std::string> names;
    for (int tag = UserDisplayUtil::kPhoneBadgeTag; tag <= UserDisplayUtil::kOfflineBadgeTag; ++tag) {
      if (View* badge = view.viewWithTag(tag); badge && !badge->hidden) names.push_back(badge->accessibilityLabel);
    }
    return names;
  }
};

constexpr Color kBlue{0, 0, 1, 1};
constexpr const char* kStored = "(the stored file)";

struct Kind {
  const char* what;
  int recordType;
  int convType;
  std::shared_ptr<Conversation> (*make)(int recordType, int convType);
  const char* picture;  // "" keeps the image the view had
  std::vector<std::string> badges;
};

std::shared_ptr<Conversation> plain(int recordType, int convType) {
  auto c = std::make_shared<Conversation>();
  c->conv_id = std::string("100");
  c->recordType = recordType;
  c->conv_type = convType;
  return c;
}

std::shared_ptr<Conversation> withPeer(int convType, int status, int loginType, int sex, int permission) {
  auto c = plain(0, convType);
  auto e = std::make_shared<Emp>();
  e->setEmpId(10077);
  e->setEmp_status(status);
  e->setLoginType(loginType);
  e->emp_sex = sex;
  if (permission) {
    e->permission = std::make_shared<PermissionModel>();
    e->permission->setPermission(permission);
  }
  c->emp = e;
  return c;
}

TEST_F(ConversationLogos, ThePictureAndBadgeFollowTheConversationsKind) {
  const std::vector<Kind> kinds = {
      {"single chat, online on a phone", 0, 0, [](int, int) { return withPeer(0, 0, 1, 1, 0); }, "male", {"cell_phone"}},
      {"single chat, online on a PC", 0, 0, [](int, int) { return withPeer(0, 0, 3, 0, 0); }, "female", {"pc_login"}},
      {"single-chat-like, away", 0, 8, [](int, int) { return withPeer(8, 1, 1, 1, 0); }, "male", {"status_leave"}},
      {"single chat, offline", 0, 0, [](int, int) { return withPeer(0, 2, 1, 1, 0); }, "male", {"offline_icon"}},
      {"single chat, state hidden", 0, 0, [](int, int) { return withPeer(0, 0, 1, 1, 4); }, "offline", {}},
      {"single chat without a directory record", 0, 0, plain, "female", {"cell_phone"}},
      {"group without a merged logo", 0, 1, plain, "Group_ios", {}},
      {"flight group", 0, 9, plain, "flt_group_logo", {}},
      {"flight record", 1, 0, plain, "flt_group_logo", {}},
      {"public-service entry", 0, 3, plain, "gongzonghao", {}},
      {"broadcasts", 0, 5, plain, "broadcast", {}},
      {"IM notices", 0, 6, plain, "imNotice", {}},
      {"mass message", 0, 7, plain, "Group_ios", {}},
      {"public-service account without a stored logo", 0, 2,
       [](int r, int t) {
         auto c = plain(r, t);
         auto account = std::make_shared<ServiceModel>();
         account->serviceId = 100;
         account->serviceName = "差旅服务";
         c->serviceModel = account;
         return c;
       },
       "ps_logo", {}},
      {"app with its stored icon", 0, 4,
       [](int r, int t) {
         auto c = plain(r, t);
         auto app = std::make_shared<APPListModel>();
         app->appid = "app1";
         app->appicon = "http://127.0.0.1:1/icon.png";
         const std::filesystem::path file = APPUtil::getAPPLogoPathWithURLStrWithAppid(app->appicon, app->appid);
         std::filesystem::create_directories(file.parent_path());
         std::ofstream(file, std::ios::binary) << *Image::filled(kBlue, Size{48, 48})->pngData();
         c->appModel = app;
         return c;
       },
       kStored, {}},
      {"app without an icon", 0, 4,
       [](int r, int t) {
         auto c = plain(r, t);
         c->appModel = std::make_shared<APPListModel>();
         return c;
       },
       "", {}},
      {"group whose merged logo file is missing", 0, 1,
       [](int r, int t) {
         auto c = plain(r, t);
         c->displayMergeLogo = true;
         return c;
       },
       "", {}},
      {"unknown record type", 2, 0, plain, "", {}},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    auto view = UserDisplayUtil::getUserLogoView();
    // A badge and an image left from what the view showed before.
    view->viewWithTag(UserDisplayUtil::kOfflineBadgeTag)->hidden = false;
    auto before = Image::filled(Color{1, 0, 0, 1}, Size{48, 48});
    view->image = before;
    UserDisplayUtil::setUserLogoViewAndConversation(*view, *k.make(k.recordType, k.convType));
    ASSERT_TRUE(view->image);
    if (k.picture == kStored) {
      EXPECT_EQ(view->image->pixelAt(view->image->pixelWidth() / 2, view->image->pixelHeight() / 2), kBlue);
    } else if (*k.picture) {
      EXPECT_EQ(view->image->name, k.picture);
    } else {
      EXPECT_EQ(view->image, before);
    }
    EXPECT_EQ(shownBadges(*view), k.badges);
  }
}

// A single chat whose peer is unknown: the default portrait with the phone
// badge, or, with the hidden flag, no presence at all.
TEST_F(ConversationLogos, AnUnknownPeersLogoHidesItsStateByTheFlag) {
  struct Case {
    int hidden;
    const char* picture;
    std::vector<std::string> badges;
  } cases[] = {{0, "female", {"cell_phone"}}, {1, "offline", {}}, {7, "offline", {}}};
  for (const auto& c : cases) {
    auto view = UserDisplayUtil::getUserLogoView();
    view->viewWithTag(UserDisplayUtil::kOfflineBadgeTag)->hidden = false;
    UserDisplayUtil::setUserLogoViewAndEmpPermission(*view, c.hidden);
    ASSERT_TRUE(view->image) << c.hidden;
    EXPECT_EQ(view->image->name, c.picture) << c.hidden;
    EXPECT_EQ(shownBadges(*view), c.badges) << c.hidden;
  }
}

TEST_F(ConversationLogos, AChatsTabRowShowsThePeersPresenceAndDropsItWhenReused) {
  QueryResultCell row("conv");
  auto chat = withPeer(0, 1, 1, 1, 0);
  chat->unread = 3;
  row.configCell(*chat);
  EXPECT_EQ(row.logoView().image->name, "male");
  EXPECT_EQ(shownBadges(row.logoView()), std::vector<std::string>{"status_leave"});

  // The same row for broadcasts, then for a peer who hides the state.
  row.configCell(*plain(0, 5));
  EXPECT_EQ(row.logoView().image->name, "broadcast");
  EXPECT_TRUE(shownBadges(row.logoView()).empty());
  row.configCell(*withPeer(0, 0, 3, 1, 4));
  EXPECT_TRUE(shownBadges(row.logoView()).empty());

  // Kinds whose logo is not found never keep the previous chat's portrait.
  auto app = plain(0, 4);
  app->appModel = std::make_shared<APPListModel>();
  row.configCell(*app);
  EXPECT_EQ(row.logoView().image->name, "app_default_icon");
  auto merged = plain(0, 1);
  merged->displayMergeLogo = true;
  row.configCell(*merged);
  EXPECT_EQ(row.logoView().image->name, "Group_ios");

  // A group row shows its member grid, and no presence.
  auto group = plain(0, 1);
  group->groupLogoEmpArray = std::make_shared<std::vector<std::shared_ptr<Emp>>>(
      std::vector<std::shared_ptr<Emp>>{withPeer(0, 0, 1, 1, 0)->emp.get(), withPeer(0, 0, 1, 1, 0)->emp.get()});
  row.configCell(*withPeer(0, 2, 1, 1, 0));
  row.configCell(*group);
  EXPECT_TRUE(shownBadges(row.logoView()).empty());
  EXPECT_FALSE(row.logoView().viewWithTag(QueryResultCell::kGroupLogoGridTag)->hidden);
}

}  // namespace

namespace {

TEST_F(ConversationLogos, AHistorySearchHitShowsItsSendersPresenceAndEveryOccurrenceOfTheText) {
  struct Case {
    const char* what;
    int status;
    int loginType;
    std::vector<std::string> badges;
  };
  const std::vector<Case> cases = {{"online on a phone", 0, 1, {"cell_phone"}},
                                   {"online on a PC", 0, 3, {"pc_login"}},
                                   {"offline", 2, 1, {"offline_icon"}}};
  chatRecordCell cell(TableViewCellStyle::Default, "searchDeptCellID");
  for (const auto& c : cases) {
    cell.bodyView().specialStr = "plan";
    cell.configCellWithConvRecord({{"emp_id", "10077"},
                                   {"emp_status", std::to_string(c.status)},
                                   {"emp_login_type", std::to_string(c.loginType)},
                                   {"emp_sex", "1"},
                                   {"emp_name", "张丽"},
                                   {"msg_body", "Plan the PLAN"},
                                   {"msg_time", "1700000000"}});
    View* avatar = cell.contentView().viewWithTag(chatRecordCell::kAvatarTag);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(shownBadges(*avatar), c.badges) << c.what;
  }
  LastRecordView& body = cell.bodyView();
  EXPECT_EQ(body.specialColor, (Color{63 / 255.0, 180.8 / 255.0, 8 / 255.0, 1}));
  std::string marks;
  for (const auto& m : body.getColorArray(body.msgBody)) marks += m;
  EXPECT_EQ(marks, "1111000001111");
}

}  // namespace
