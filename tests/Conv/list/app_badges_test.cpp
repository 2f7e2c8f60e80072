// The app platform's small parts: the permission flags decoded from the
// permission value, the badge of a new app or pending notices on an app
// icon and on a tab item, and the "New" pill.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Conv/list/app_records.h"
#include "Conv/list/new_app_tag_util.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

class AppBadges : public testsupport::ScreenFixture {
 protected:
  static double extra(const std::string& text, double size) {
    auto m = TextMeasurer::current();
    return m.width(toUtf16(text), Font::boldSystemFont(size)) - m.width(u"9", Font::boldSystemFont(size));
  }
  static View* badge(View& host) { return host.viewWithTag(NewAPPTagUtil::kBadgeTag); }
  static Label* label(View& host) {
    return dynamic_cast<Label*>(badge(host)->viewWithTag(NewAPPTagUtil::kLabelTag));
  }
};

TEST_F(AppBadges, PermissionFlagsFollowTheFiveLowestBits) {
  struct Case {
    int value;
    const char* flags;  // contact list, invite, contact, status, share
  };
  const Case cases[] = {{5, "10100"}, {31, "11111"}, {32, "00000"}, {16, "00001"}, {65536 + 2, "01000"}};
  for (const Case& c : cases) {
    APPPermissionModel m;
    m.setPermission(c.value);
    EXPECT_EQ(m.permissionStr().size(), 16u) << c.value;
    const std::string got = std::string(m.canOpenContactList() ? "1" : "0") + (m.canInviteChat() ? "1" : "0") +
                            (m.canOpenContact() ? "1" : "0") + (m.canGetUserStatus() ? "1" : "0") +
                            (m.canShare2quendal() ? "1" : "0");
    EXPECT_EQ(got, c.flags) << c.value;
  }
  APPPermissionModel fresh;
  EXPECT_FALSE(fresh.canOpenContactList() || fresh.canInviteChat() || fresh.canOpenContact() ||
               fresh.canGetUserStatus() || fresh.canShare2quendal());
  EXPECT_EQ(fresh.getStringByLocation(3), "");
  APPPermissionModel five;
  five.setPermission(5);
  EXPECT_EQ(five.permissionStr(), "0000000000000101");
}

TEST_F(AppBadges, AppIconBadgeShowsThePillADotOrNothing) {
  View icon(Rect(0, 0, 50, 50));
  NewAPPTagUtil::addAppTagView(icon);
  NewAPPTagUtil::addAppTagView(icon);
  EXPECT_EQ(icon.subviews().size(), 1u);
  EXPECT_TRUE(badge(icon)->hidden);
  auto* picture = dynamic_cast<ImageView*>(badge(icon));
  ASSERT_TRUE(picture && picture->image);
  // The pill stretches between its round ends.
  EXPECT_TRUE(picture->image->isResizable());
  EXPECT_EQ(picture->image->capInsets(), (EdgeInsets{8, 8, 8, 8}));

  NewAPPTagUtil::displayaddAppTagViewWithText(icon, "new");
  const double e = extra("new", 10);
  EXPECT_FALSE(badge(icon)->hidden);
  EXPECT_EQ(label(icon)->text, "new");
  EXPECT_DOUBLE_EQ(badge(icon)->frame().minX(), 37 - e / 2);
  EXPECT_EQ(badge(icon)->frame().minY(), -5);
  EXPECT_DOUBLE_EQ(badge(icon)->frame().width(), 18 + e);

  NewAPPTagUtil::displayaddAppTagViewWithText(icon, "3");
  EXPECT_EQ(badge(icon)->frame(), Rect(43, -5, 12, 12));
  EXPECT_EQ(label(icon)->text, "new");  // the dot keeps the last text
  EXPECT_FALSE(picture->image->isResizable()) << "a dot shows the picture as it is";
  NewAPPTagUtil::displayaddAppTagViewWithText(icon, "new");
  EXPECT_FALSE(picture->image->isResizable()) << "and keeps it once a dot form has set it";
  NewAPPTagUtil::displayaddAppTagViewWithText(icon, "");
  EXPECT_TRUE(badge(icon)->hidden);
  EXPECT_TRUE(label(icon)->hidden);
}

TEST_F(AppBadges, TabItemBadgeCountsUpTo999Plus) {
  View tab(Rect(0, 0, 64, 49));
  NewAPPTagUtil::addAppTagView(tab);
  NewAPPTagUtil::displayaddTagViewOnTabarWithText(tab, std::string("7"));
  EXPECT_EQ(badge(tab)->frame(), Rect(29, 1, 20, 20));
  EXPECT_EQ(label(tab)->text, "7");

  NewAPPTagUtil::displayaddTagViewOnTabarWithText(tab, std::string("25"));
  const double e25 = extra("25", 12);
  EXPECT_DOUBLE_EQ(badge(tab)->frame().minX(), 31 - e25 / 2);
  EXPECT_DOUBLE_EQ(badge(tab)->frame().width(), 20 + e25);

  NewAPPTagUtil::displayaddTagViewOnTabarWithText(tab, std::string("1000"));
  EXPECT_EQ(label(tab)->text, "999+");
  EXPECT_EQ(badge(tab)->frame().minY(), 4);
  EXPECT_DOUBLE_EQ(badge(tab)->frame().width(), label(tab)->frame().width() - 2);

  NewAPPTagUtil::displayaddTagViewOnTabarWithText(tab, std::string("-3"));
  EXPECT_FALSE(badge(tab)->hidden);
  EXPECT_EQ(label(tab)->text, "999+");

  NewAPPTagUtil::displayaddTagViewOnTabarWithText(tab, std::string("Push"));
  EXPECT_EQ(badge(tab)->frame(), Rect(33, -1, 12, 12));

  for (const std::optional<std::string>& hides :
       {std::optional<std::string>("0"), std::optional<std::string>(""), std::optional<std::string>("abc"),
        std::optional<std::string>()}) {
    NewAPPTagUtil::displayaddTagViewOnTabarWithText(tab, std::string("4"));
    NewAPPTagUtil::displayaddTagViewOnTabarWithText(tab, hides);
    EXPECT_TRUE(badge(tab)->hidden) << hides.value_or("(none)");
  }
}

TEST_F(AppBadges, NewPillIsCentredTwoPointsFromTheLeft) {
  NewAppTagView pill(Rect(0, 0, 80, 40));
  ASSERT_EQ(pill.subviews().size(), 1u);
  EXPECT_EQ(pill.subviews()[0]->frame().minX(), 2);
  EXPECT_EQ(pill.subviews()[0]->frame().minY(), 10);
  auto* picture = dynamic_cast<ImageView*>(pill.subviews()[0].get());
  ASSERT_TRUE(picture && picture->image);
  EXPECT_EQ(picture->image->capInsets(), (EdgeInsets{4, 9, 4, 9}));
  ASSERT_EQ(pill.subviews()[0]->subviews().size(), 1u);
  auto* text = dynamic_cast<Label*>(pill.subviews()[0]->subviews()[0].get());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "New");
}

}  // namespace
