// Sharing from a page: the share address, the sheet by what is installed,
// the input view's 140-character text, each service's limits, the recorded
// WeChat request and its one answer; and the sign-ins kept in the keychain.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>

#include "hybrid/share/share_js_bridge.h"
#include "hybrid/share/share_limits.h"
#include "hybrid/share/sorvane_oauth_entity.h"
#include "hybrid/share/sorvane_oauth_utils.h"
#include "hybrid/share/sorvane_share_utils.h"
#include "hybrid/web_view_controller.h"
#include "hybrid_fixture.h"
#include "platform/deployment_settings.h"
#include "platform/installed_applications.h"
#include "platform/keychain.h"
#include "platform/paths.h"
#include "platform/share_sdks.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image.h"
#include "platform/ui/progress_hud.h"
#include "platform/user_defaults.h"

namespace {

using hybridtest::HybridFixture;
using namespace hybrid::share;
using platform::ui::View;

// SetUp gives these to initAllKeys, and the sign-in tests give them again after each
// resetForTesting, to stand for a new run of the program. The limits test registers "wxdemo" by
// hand after its own reset, so that id has to stay the same in both places.
const std::map<std::string, std::string> kKeys = {{"APP_WEICHAT_KEY", "wxdemo"},   {"APP_WEIBO_KEY", "wbkey"},
                                                   {"APP_WEIBO_SECRET", "wbsecret"}, {"APP_WEIBO_REDURL", "http://r/"},
                                                   {"APP_QQ_KEY", "qqkey"},          {"APP_QQ_REDURL", "http://q/"}};

// Here n counts units, not bytes: repeat("标", 10) is 10 characters but 30 bytes of UTF-8. The
// limits under test are counted in UTF-16 units, and each character repeated here takes one, so n
// can be compared with utf16Length directly.
std::string repeat(const std::string& unit, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += unit;
  return s;
}

// A picture whose PNG encoding is large: noise does not compress.
platform::ui::ImagePtr noisyPicture(int side) {
  // The cast comes first so that the whole product is worked out in size_t. A side of 200 gives
  // 200 * 200 * 4 = 160,000 bytes.
  std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
  // The seed is fixed, so a given side yields the same pixels in each run. The thumbnail tests
  // rely on this, as they compare the PNG's size with a byte limit.
  std::mt19937 rng(7);
  for (auto& b : rgba) b = static_cast<uint8_t>(rng());
  // Each pixel's fourth byte is its alpha. Setting it to 255 keeps the picture opaque, so the
  // noise is in the colours alone.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return std::make_shared<platform::ui::Image>(side, side, 1, std::move(rgba));
}

class Sharing : public HybridFixture {
 protected:
  void SetUp() override {
    HybridFixture::SetUp();
    // Taken before any derived SetUp changes the settings: SignIn calls Sharing::SetUp first and
    // only then points Weibo at the test server. TearDown can therefore put back the untouched
    // values.
    saved_ = platform::DeploymentSettings::current();
    platform::InstalledApplications::shared().reset();
    platform::WXApi::shared().reset();
    platform::QQApiInterface::shared().reset();
    SorvaneOAuthUtils::resetForTesting();
    SorvaneShareUtils::sharedInstance().reset();
    // Last, because the resets above would otherwise come after the keys were handed out. Tests
    // that call resetForTesting themselves follow the same order: reset first, then the keys.
    SorvaneOAuthUtils::shared().initAllKeys(kKeys);
  }
  void TearDown() override {
    SorvaneShareUtils::sharedInstance().reset();
    SorvaneOAuthUtils::resetForTesting();
    platform::InstalledApplications::shared().reset();
    platform::WXApi::shared().reset();
    platform::DeploymentSettings::setCurrent(saved_);
    HybridFixture::TearDown();
  }
  // Taps the middle of the view by way of the window: the point is converted to window coordinates
  // (no target view) and the window looks for what lies there. A passing tap thus also shows that
  // the view can be reached on screen, which calling its handler would not.
  bool tap(View& v) {
    auto p = v.convertPointToView({v.bounds().midX(), v.bounds().midY()}, nullptr);
    return router_.window->tap(p);
  }
  // Read anew on each call, since a later share may put another sheet in its place; it is null
  // after SorvaneShareUtils is reset. Tests assert it before they look inside.
  std::shared_ptr<SorvaneIconShareActionSheet> sheet() { return SorvaneShareUtils::sharedInstance().sheet; }
  // Gives "" when the window has no HUD, so a check against "" means that no message is being
  // shown.
  std::string toast() {
    auto hud = platform::ui::ProgressHUD::HUDForView(*router_.window);
    return hud ? hud->labelText : "";
  }
  // A page that navigates to the address when it loads.
  std::shared_ptr<HybridRootViewController> pageGoingTo(const std::string& address) {
    // dump() turns the address into a quoted and escaped JSON string, which serves as a script
    // literal, so quotes or backslashes in an address cannot break the page.
    server_.setFile("/t/share.html", "<html><head><title>s</title></head><body><script>location.href = " +
                                         nlohmann::json(address).dump() + ";</script></body></html>");
    auto p = open(page("/t/share.html"));
    // The script's navigation is handled through the run loop, so the loop is drained before the
    // caller looks for a sheet.
    platform::RunLoop::main().runUntilIdle();
    return p;
  }
  // Opens the input view for the record through the sheet's first icon.
  std::shared_ptr<ShareInputView> inputFor(std::shared_ptr<SorvaneShareData> record, int contentType = 0,
                                           int item = 0) {
    // Without WeChat installed, tapping an icon brings up an alert and no input view, so this has
    // to come before the tap.
    platform::InstalledApplications::shared().install("wechat");
    SorvaneShareUtils& u = SorvaneShareUtils::sharedInstance();
    u.setViewController(root_);
    u.setShareContentType(contentType);
    u.shareWithShareDataInViewShareCompleteBlock(std::move(record), root_->view().get(), nullptr);
    // Item 0 is the WeChat chat and item 1 the timeline. This is an EXPECT because gtest's ASSERT
    // macros need a function that returns void; callers assert the returned view instead, which is
    // null when the tap led nowhere.
    EXPECT_TRUE(tap(*sheet()->items.at(item)->iconBtn));
    return u.shareView;
  }
  platform::DeploymentSettings saved_;
};

TEST_F(Sharing, AShareAddressOpensTheSheetAndLosesValuesHoldingEquals) {
  auto p = pageGoingTo("share://sharelink?title=%E6%A0%87%E9%A2%98&description=a%3Db%3Dc&linkurl=http://x/p?q=1&picurl=");
  ASSERT_TRUE(sheet());
  EXPECT_TRUE(sheet()->isDescendantOfView(p->view().get()));
  ASSERT_EQ(sheet()->items.size(), 2u);
  EXPECT_EQ(sheet()->items[0]->titleLabel->text, "微信");
  EXPECT_EQ(sheet()->items[1]->titleLabel->text, "朋友圈");
  EXPECT_EQ(sheet()->captionLabel->text, "分享到");
  EXPECT_EQ(sheet()->titleBlank, std::string(6, '\n'));
  // Two icons fill one row: 96 points for the row and 50 more make 146. The grid test further down
  // has two rows and the same 50, which gives 242.
  EXPECT_EQ(sheet()->contentView->frame().size.height, 146);
  auto record = SorvaneShareUtils::sharedInstance().shareData;
  ASSERT_TRUE(record);
  EXPECT_EQ(record->title, "标题");
  EXPECT_EQ(record->des, "a=b=c");  // escaped, the "=" are kept
  EXPECT_EQ(record->url, "");        // a bare "=" in the value loses the link
  EXPECT_EQ(SorvaneShareUtils::sharedInstance().shareContentType, 0);
  // rfind(..., 0) == 0 asks whether the address starts with "share:". The share address must not
  // be kept as the page's last request; a page with no last request at all passes too.
  EXPECT_FALSE(p->lastRequest() && p->lastRequest()->rfind("share:", 0) == 0);

  // The cancel button closes the sheet.
  ASSERT_TRUE(tap(*sheet()->cancelButton));
  EXPECT_FALSE(sheet()->superview());
}

// The parameters of a share address: pieces of exactly one key and one value.
TEST(ShareParameters, OnlyPiecesOfOneKeyAndOneValueCount) {
  using Params = std::map<std::string, std::string>;
  struct Case {
    const char* url;
    Params want;
  };
  // Each address is cut at its first "?", then at "&", then at "=", and the values are unescaped
  // at the end. Empty pieces, as after "p&&", have no "=" and fall away, whereas "title=" does
  // count and gives an empty value.
  const Case cases[] = {
      {"share://sharepic", {}},
      {"share://sharepic?", {}},
      {"share://sharepic?title=a&picurl=http%3A%2F%2Fx%2Fp.png", {{"title", "a"}, {"picurl", "http://x/p.png"}}},
      {"share://sharepic?title=a=b&picurl=p", {{"picurl", "p"}}},  // a second "=" loses the piece
      {"share://sharepic?title&picurl=p&&", {{"picurl", "p"}}},    // no "=" at all
      {"share://sharepic?title=&x=1", {{"title", ""}, {"x", "1"}}},
      {"share://sharepic?title=%E6%A0%87?more", {{"title", "标?more"}}},  // only the first "?" starts the query
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(hybrid::share::shareParameters(c.url), c.want);
  }
}

// The same addresses through WebViewController, built directly and pushed on the navigation stack.
// The link here has no "=" of its own, so unlike in the first test it reaches the record.
TEST_F(Sharing, ThePlainWebPageScreenTakesShareAddressesToo) {
  server_.setFile("/t/share.html",
                  "<html><head><title>s</title></head><body><script>location.href = "
                  "'share://sharelink?title=%E6%A0%87%E9%A2%98&linkurl=http://x/p';</script></body></html>");
  auto p = std::make_shared<WebViewController>(page("/t/share.html"), std::nullopt);
  nav_->pushViewController(p, false);
  // The view and its web view may not exist until the loop has run, so the condition checks
  // p->webView before using it. It also waits for loading to end, as the sheet is opened from the
  // page's own navigation.
  ASSERT_TRUE(pumpUntil([&] { return p->webView && !p->webView->isLoading() && sheet(); }));
  EXPECT_TRUE(sheet()->isDescendantOfView(p->view().get()));
  auto record = SorvaneShareUtils::sharedInstance().shareData;
  ASSERT_TRUE(record);
  EXPECT_EQ(record->title, "标题");
  EXPECT_EQ(record->url, "http://x/p");
  ASSERT_TRUE(tap(*sheet()->cancelButton));
}

TEST_F(Sharing, OtherHostsOpenAnEmptySheetAndOtherSchemesPassOn) {
  pageGoingTo("share://elsewhere?title=t");
  ASSERT_TRUE(sheet());
  EXPECT_FALSE(SorvaneShareUtils::sharedInstance().shareData);
  // Clears the first sheet, so that the check at the end speaks for the second address and not for
  // what the first one left behind.
  SorvaneShareUtils::sharedInstance().reset();
  pageGoingTo("Share://sharelink?title=t");
  EXPECT_FALSE(sheet());
}

// SetUp has emptied the list of installed applications. The sheet opens regardless; whether WeChat
// is there is looked at when the icon is tapped, and the result is the alert in place of the input
// view.
TEST_F(Sharing, WeChatMissingShowsTheAlertAndNoInputView) {
  SorvaneShareUtils& u = SorvaneShareUtils::sharedInstance();
  u.setViewController(root_);
  u.shareWithShareDataInViewShareCompleteBlock(SorvaneShareData::shareDataWithImageUrlImageTitleUrl("", nullptr, "t", "u"),
                                               root_->view().get(), nullptr);
  ASSERT_TRUE(tap(*sheet()->items[0]->iconBtn));
  auto alert = platform::ui::ModalPanel::frontPanel();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "提示");
  EXPECT_EQ(alert->message, "您还没有安装微信");
  EXPECT_FALSE(u.shareView);
  alert->tapButtonAtIndex(0);
}

// From system 8 the grid is lent to an action-sheet alert over the page,
// which stays in view; its cancel and its icons close the alert.
TEST_F(Sharing, FromSystemEightTheGridIsShownInAnActionSheetAlert) {
  using platform::ui::AlertController;
  // The device object is shared by the whole process, and its version decides between the plain
  // sheet and the alert. It is put back at the end of the test.
  auto& device = platform::ui::Device::current();
  const std::string saved = device.systemVersion;
  device.systemVersion = "8.0";
  // Counts how often the delegate is told to show the views of the page again. The count goes to 1
  // when the alert is cancelled and stays at 1 when an icon is chosen, because then the input view
  // comes next.
  struct Told : SorvaneShareUtilsDelegate {
    int shown = 0;
    void showViewsOfSuperview() override { ++shown; }
  };
  auto told = std::make_shared<Told>();
  platform::InstalledApplications::shared().install("wechat");
  SorvaneShareUtils& u = SorvaneShareUtils::sharedInstance();
  u.setViewController(root_);
  u.setShareUtilsDelegate(told);
  // Starts a share and returns the alert the page now presents, or null when it presents nothing
  // or something else. Each closing of the alert ends that share, so the test calls this again for
  // the icon's turn.
  auto share = [&] {
    u.shareWithShareDataInViewShareCompleteBlock(SorvaneShareData::shareDataWithImageUrlImageTitleUrl("", nullptr, "t", "u"),
                                                 root_->view().get(), nullptr);
    return dynamic_cast<AlertController*>(root_->presentedViewController());
  };
  AlertController* a = share();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->alertTitle(), "分享到");
  EXPECT_EQ(a->message(), std::string(6, '\n'));  // one row of icons
  EXPECT_EQ(a->preferredStyle(), platform::ui::AlertControllerStyle::ActionSheet);
  ASSERT_EQ(a->actions().size(), 1u);
  EXPECT_EQ(a->actions()[0].title, "取消");
  EXPECT_EQ(a->actions()[0].style, platform::ui::AlertActionStyle::Cancel);
  EXPECT_TRUE(sheet()->contentView->isDescendantOfView(&a->alertView()));
  EXPECT_EQ(sheet()->items.size(), 2u);
  EXPECT_TRUE(root_->isAppeared());  // the page stays in view under the alert
  EXPECT_FALSE(sheet()->superview());  // the sheet itself is not shown

  // The alert has a single action, the cancel, so button 0 is that one. Cancelling closes the
  // alert, tells the delegate and opens no input view.
  ASSERT_TRUE(tap(*a->actionButtons()[0]));
  EXPECT_EQ(root_->presentedViewController(), nullptr);
  EXPECT_EQ(told->shown, 1);
  EXPECT_FALSE(u.shareView);

  a = share();
  ASSERT_NE(a, nullptr);
  // The icon sits in the grid lent to the alert, yet it is reached through the sheet, which still
  // owns the items. sheet() is read afresh because the second share may have made a new one.
  ASSERT_TRUE(tap(*sheet()->items.at(0)->iconBtn));
  EXPECT_EQ(root_->presentedViewController(), nullptr);  // the alert went first
  ASSERT_TRUE(u.shareView);
  EXPECT_EQ(u.shareView->titleLabel->text, "分享至微信");
  EXPECT_EQ(told->shown, 1);
  device.systemVersion = saved;
}

// Follows one link all the way: record, sheet, input view, recorded request, answer. The text
// changes on the way: "Desc" fills the input view, and sending writes it back to the record with a
// comma, so the request carries "Desc,".
TEST_F(Sharing, ALinkGoesToWeChatChatWithTitleDescriptionAndThumbnailAndIsAnsweredOnce) {
  auto record = SorvaneShareData::shareDataWithImageUrlImageTitleUrl("", platform::ui::Image::filled(
                                                                              platform::ui::Color::white(), {20, 20}),
                                                                     "Title", "http://x/a");
  record->des = "Desc";
  int entryCalls = 0;
  platform::InstalledApplications::shared().install("wechat");
  SorvaneShareUtils& u = SorvaneShareUtils::sharedInstance();
  u.setViewController(root_);
  u.setShareContentType(0);
  // This block counts its calls and is expected to stay at 0: on this road the result reaches the
  // user as a message on the window, not through the block given at the start.
  u.shareWithShareDataInViewShareCompleteBlock(record, root_->view().get(), [&](bool, const std::string&) { ++entryCalls; });
  ASSERT_TRUE(tap(*sheet()->items[0]->iconBtn));
  auto input = u.shareView;
  ASSERT_TRUE(input && input->superview());
  EXPECT_EQ(input->titleLabel->text, "分享至微信");
  EXPECT_EQ(input->inputTextView->text(), "Desc");  // the record's description replaces the built text
  EXPECT_EQ(input->numberCntLabel->text, "4/140");
  ASSERT_TRUE(tap(*input->sendButton));
  EXPECT_FALSE(input->superview());

  const auto& sent = platform::WXApi::shared().sentRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].scene, 0);
  EXPECT_FALSE(sent[0].bText);
  EXPECT_EQ(sent[0].message.title, "Title");
  EXPECT_EQ(sent[0].message.description, "Desc,");
  EXPECT_EQ(sent[0].message.webpageUrl, "http://x/a");
  EXPECT_FALSE(sent[0].message.thumbData.empty());
  EXPECT_EQ(record->url, "http://x/a-tweixin");  // the record keeps the channel tag

  const std::string answer = platform::WXApi::shared().answerUrl(0, "");
  EXPECT_TRUE(SorvaneOAuthUtils::shared().handleOpenURL(answer));
  EXPECT_EQ(toast(), "分享成功");
  // Takes down the first message. Without this, toast() below would still return "分享成功" and could
  // not show that the second answer was silent. The address itself is still accepted, with true,
  // both times.
  platform::ui::ProgressHUD::hideHUDForView(*router_.window, false);
  EXPECT_TRUE(SorvaneOAuthUtils::shared().handleOpenURL(answer));  // a second answer reaches no one
  EXPECT_EQ(toast(), "");
  EXPECT_EQ(entryCalls, 0);
}

TEST_F(Sharing, APictureGoesToTheTimelineAsAnImageObject) {
  auto picture = platform::ui::Image::filled(platform::ui::Color::black(), {10, 10});
  // Content type 1 is a picture and item 1 the timeline. The record's title "p" is left out of the
  // request, which carries the picture's whole PNG as its image data.
  auto input = inputFor(SorvaneShareData::shareDataWithImageUrlImageTitleUrl("", picture, "p", ""), 1, 1);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->titleLabel->text, "分享至朋友圈");
  input->setInputText("x");
  ASSERT_TRUE(tap(*input->sendButton));
  const auto& sent = platform::WXApi::shared().sentRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].scene, 1);
  EXPECT_EQ(sent[0].message.object, platform::WXMediaMessage::Object::Image);
  EXPECT_TRUE(sent[0].message.title.empty());
  EXPECT_EQ(sent[0].message.imageData, *picture->pngData());
  platform::WXApi::shared().reset();
}

// Around a description stand "//", " <" and ">", 5 units in all. With a title of 10 this leaves
// 140 - 15 = 125: a description of 125 goes in whole, and one of 200 is cut to 122 plus "...",
// again 140 together. With a title of 139 the room is 140 - 144 = -4, taken as none, so just the
// dots remain. Without a title the description stands alone and uncut.
TEST_F(Sharing, TheInputTextKeepsTo140Characters) {
  struct Case {
    std::string title, des, expected;
  } cases[] = {
      {repeat("t", 10), repeat("d", 200), "//" + repeat("d", 122) + "... <" + repeat("t", 10) + ">"},
      {repeat("t", 10), repeat("d", 125), "//" + repeat("d", 125) + " <" + repeat("t", 10) + ">"},  // 140 whole
      {"", repeat("d", 150), repeat("d", 150)},
      {"T", "", "//分享内容 <T>"},
      // A title that leaves no room gives no description, never a negative cut.
      {repeat("t", 139), repeat("d", 5), "//... <" + repeat("t", 139) + ">"},
      {repeat("标", 10), repeat("述", 200), "//" + repeat("述", 122) + "... <" + repeat("标", 10) + ">"},
  };
  for (const auto& c : cases) {
    SorvaneShareData d;
    d.title = c.title;
    d.des = c.des;
    EXPECT_EQ(ShareInputView::initialTextForRecord(d), c.expected) << c.title.size() << "/" << c.des.size();
  }
  // A record with neither title nor description gives an empty text, not the "分享内容" filler that a
  // title alone brings.
  EXPECT_EQ(platform::ui::utf16Length(ShareInputView::initialTextForRecord({})), 0u);

  // The text is trimmed for the check: the last case has 142 characters as typed but 140 without
  // its outer line breaks, and passes. A line break inside the text does no harm. No message
  // (nullopt) means that the text may be sent.
  struct Check {
    std::string text;
    std::optional<std::string> message;
  } checks[] = {{"\n \n", "输入内容不可为空或全为空格"}, {"\t ", "输入内容不可为空或全为空格"},
                {"a\nb", std::nullopt}, {repeat("x", 140), std::nullopt},
                {repeat("x", 141), "输入的评论内容不能超过140个字"}, {"\n" + repeat("x", 140) + "\n", std::nullopt}};
  for (const auto& c : checks) EXPECT_EQ(ShareInputView::validateCommentContent(c.text), c.message) << c.text;
}

TEST_F(Sharing, TheInputViewRefusesTypingPast140AndItsButtonsWork) {
  auto input = inputFor(SorvaneShareData::shareDataWithImageUrlImageTitleUrl("", nullptr, "t", "u"));
  ASSERT_TRUE(input);
  input->setInputText(repeat("x", 140));
  // Puts the caret behind the last character with nothing selected, so that "y" would be a true
  // addition and not replace anything.
  input->inputTextView->selectedRange = {140, 0};
  EXPECT_FALSE(input->inputTextView->insertText("y"));
  EXPECT_EQ(platform::ui::utf16Length(input->inputTextView->text()), 140u);
  // Deleting must still work at the limit, or a full text could not be shortened. The counter
  // follows each change, here to 139.
  EXPECT_TRUE(input->inputTextView->deleteBackward());
  EXPECT_EQ(input->numberCntLabel->text, "139/140");
  // The delete button empties the whole text, unlike the single step above, and the placeholder
  // comes back with the empty text.
  ASSERT_TRUE(tap(*input->deleteButton));
  EXPECT_EQ(input->inputTextView->text(), "");
  EXPECT_EQ(input->numberCntLabel->text, "0/140");
  EXPECT_FALSE(input->placeholderLabel->hidden);
  ASSERT_TRUE(tap(*input->sendButton));  // empty: refused, the view stays
  EXPECT_EQ(toast(), "输入内容不可为空或全为空格");
  EXPECT_TRUE(input->superview());
  EXPECT_TRUE(platform::WXApi::shared().sentRequests().empty());
  ASSERT_TRUE(tap(*input->cancelButton));
  EXPECT_FALSE(input->superview());
}

// A text at its limit goes out whole; one that is a unit over is cut to one below the limit, not
// to the limit itself. So 257 becomes 255 for a WeChat title (limit 256) and 31 becomes 29 for a
// QQ title (limit 30).
TEST_F(Sharing, EachServiceCutsItsTextsToItsLimits) {
  platform::InstalledApplications::shared().install("wechat");
  platform::InstalledApplications::shared().install("qq");
  SorvaneOAuthUtils& o = SorvaneOAuthUtils::shared();
  struct Case {
    const char* what;
    size_t length, sent;
  } cases[] = {{"wechat title", 256, 256}, {"wechat title", 257, 255}, {"wechat des", 512, 512},
               {"wechat des", 513, 511},   {"qq title", 30, 30},       {"qq title", 31, 29},
               {"qq des", 40, 40},         {"qq des", 41, 39}};
  for (const auto& c : cases) {
    // Clears the request of the case before, so that each case can expect exactly one. The
    // registration follows the reset, with the same id as in kKeys.
    platform::WXApi::shared().reset();
    platform::WXApi::shared().registerApp("wxdemo");
    platform::QQApiInterface::shared().reset();
    const std::string what = c.what;
    // This character is three bytes in UTF-8 but one UTF-16 unit, so a limit counted in bytes
    // would cut far too early and fail here.
    const std::string text = repeat("字", c.length);
    size_t got = 0;
    if (what == "wechat title" || what == "wechat des") {
      // Just one of the two texts is long in each case; the other stays at one letter, so that the
      // cut measured below belongs to the limit being tested.
      const bool title = what == "wechat title";
      o.shareToWeChat(0, title ? text : "t", title ? "d" : text, nullptr, "u", 0, nullptr);
      ASSERT_EQ(platform::WXApi::shared().sentRequests().size(), 1u);
      const auto& m = platform::WXApi::shared().sentRequests()[0].message;
      got = platform::ui::utf16Length(title ? m.title : m.description);
    } else {
      const bool title = what == "qq title";
      o.shareToQQFriend(title ? text : "t", title ? "d" : text, "http://p/1.png", "http://x", nullptr);
      ASSERT_EQ(platform::QQApiInterface::shared().sentRequests().size(), 1u);
      const auto& m = platform::QQApiInterface::shared().sentRequests()[0];
      got = platform::ui::utf16Length(title ? m.title : m.description);
    }
    EXPECT_EQ(got, c.sent) << c.what << " of " << c.length;
  }
  // A text of pairs is cut between pairs, never inside one.
  EXPECT_EQ(utf16Prefix("a😀😀", 2), "a");

  // QQ gets the link and the picture as addresses: what may not stand in
  // one escaped as UTF-8, the reserved characters and escapes as they were.
  platform::QQApiInterface::shared().reset();
  // The address mixes all kinds: characters that need escaping, a space, the reserved "?", "=",
  // "&" and "#", and an escape, "%E5", that must not turn into "%25E5".
  o.shareToQQFriend("t", "d", "http://p/图 1.png", "http://x/新闻?id=1&q=%E5#top", nullptr);
  ASSERT_EQ(platform::QQApiInterface::shared().sentRequests().size(), 1u);
  const auto& m = platform::QQApiInterface::shared().sentRequests()[0];
  EXPECT_EQ(m.url, "http://x/%E6%96%B0%E9%97%BB?id=1&q=%E5#top");
  EXPECT_EQ(m.previewImageUrl, "http://p/%E5%9B%BE%201.png");
}

TEST_F(Sharing, LargeThumbnailsAreRedrawnAt100Points) {
  platform::InstalledApplications::shared().install("wechat");
  SorvaneOAuthUtils& o = SorvaneOAuthUtils::shared();
  auto small = noisyPicture(40);   // well under 31,744 bytes
  auto large = noisyPicture(200);  // far over
  // These two checks make sure that the pictures really lie on either side of the limit. If the
  // PNG encoder changed enough to move one across, the test would stop here and not pass for the
  // wrong reason.
  ASSERT_LE(small->pngData()->size(), ShareLimits::kWeChatThumbMaxBytes);
  ASSERT_GT(large->pngData()->size(), ShareLimits::kWeChatThumbMaxBytes);
  o.shareToWeChat(0, "t", "d", small.get(), "u", 0, nullptr);
  o.shareToWeChat(0, "t", "d", large.get(), "u", 0, nullptr);
  // A reference to the live list, not a copy, so the size check at the end of the test also sees
  // what the third call adds, which is nothing.
  const auto& sent = platform::WXApi::shared().sentRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].message.thumbData, *small->pngData());
  auto thumb = platform::ui::Image::decode(sent[1].message.thumbData);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->size().width, 100);
  EXPECT_LT(sent[1].message.thumbData.size(), large->pngData()->size());
  // Another content type sends nothing.
  o.shareToWeChat(0, "t", "d", nullptr, "u", 2, nullptr);
  EXPECT_EQ(sent.size(), 2u);
}

// The thumbnail rule at its edge: PNG bytes up to 31,744 go as they are,
// one byte more and the picture is redrawn at 100 points.
TEST_F(Sharing, TheThumbnailLimitIsInclusive) {
  auto picture = noisyPicture(200);
  struct Case {
    size_t bytes;
    bool kept;
  } cases[] = {{31743, true}, {31744, true}, {31745, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Just the length of this string matters for the choice. When kept it is returned byte for
    // byte; when it is too long, the new thumbnail is drawn from the picture and not from these
    // bytes, which is why the result can be decoded though the filler is no PNG.
    const std::string png(c.bytes, '\x5a');  // stands for the picture's PNG of that length
    const std::string thumb = weChatThumbData(*picture, png);
    if (c.kept) {
      EXPECT_EQ(thumb, png);
    } else {
      auto redrawn = platform::ui::Image::decode(thumb);
      ASSERT_TRUE(redrawn);
      EXPECT_EQ(redrawn->size().width, 100);
    }
  }
}

// The comma is added to a text that is not empty: "a" gives "a,", but "" gives "" and no lone
// comma.
TEST_F(Sharing, RecordsKeepTheUsersTextWithAComma) {
  auto r = SorvaneShareData::shareDataWithImageUrlImageTitleUrl("i", nullptr, "t", "u");
  EXPECT_EQ(r->des, "");
  EXPECT_EQ(r->weiboStatus, "");
  r->modifyInfoWithMsgImage("a", nullptr);
  EXPECT_EQ(r->des, "a,");
  EXPECT_EQ(r->weiboStatus, "a,");
  r->modifyInfoWithMsgImage("", nullptr);
  EXPECT_EQ(r->des, "");
  r->updateURLWithShareType(1);
  // A second tag takes the place of the first and is not added to it: "u" ends as "u-tpengyouquan"
  // and not as "u-tweixin-tpengyouquan". A record shared again to another place therefore keeps
  // one tag.
  r->updateURLWithShareType(2);
  EXPECT_EQ(r->url, "u-tpengyouquan");
}

// ---- sign-in ----

class SignIn : public Sharing {
 protected:
  void SetUp() override {
    Sharing::SetUp();
    auto s = platform::DeploymentSettings::current();
    // Points the Weibo interface at the local test server, where the requests can be read back.
    // The final slash is needed: names such as "statuses/upload.json" are put behind it, and the
    // behaviours are set for "/weibo/2/statuses/upload.json".
    s.raw["weibo_api_base_url"] = server_.baseUrl() + "/weibo/2/";
    platform::DeploymentSettings::setCurrent(s);
  }
  // Looks up the current client on each call and expects one to exist, which initAllKeys in the
  // base SetUp sees to. A test that resets the shared object must give the keys again before it
  // calls this.
  platform::SinaWeibo& weibo() { return *platform::SinaWeibo::current(); }
  // Expiry dates are given in seconds of this clock, so now() + 3600 is a token that is good for
  // an hour and now() - 1 one that has just run out.
  static double now() { return platform::wallSecondsNow(); }
};

TEST_F(SignIn, AWeiboSignInIsKeptWithItsTokenOnlyInTheKeychain) {
  SorvaneOAuthUtils& o = SorvaneOAuthUtils::shared();
  std::vector<bool> answers;
  // In these calls 1 stands for Weibo and 2 for QQ, and the completion gets the same number back.
  o.loginComplete(1, [&](bool ok, const std::string&, int type) {
    answers.push_back(ok);
    EXPECT_EQ(type, 1);
  });
  EXPECT_EQ(weibo().logInCount, 1);
  weibo().finishSignIn("u1", "secret-token-1", now() + 3600);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(o.isLogin(1));
  EXPECT_TRUE(o.isAuthorized(1));

  EXPECT_EQ(platform::Keychain::shared().password("keychainUlvaneOAuth", "kOAuthSinaToken"), "secret-token-1");
  // Reads the whole defaults file as raw text. That "u1" is found shows that the sign-in was
  // written there, so the missing token is a real result and not the sign of an empty file.
  std::ifstream file(platform::UserDefaults::standard().file());
  const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(stored.find("secret-token-1"), std::string::npos);
  EXPECT_NE(stored.find("u1"), std::string::npos);

  // A new run restores it.
  SorvaneOAuthUtils::resetForTesting();
  SorvaneOAuthUtils::shared().initAllKeys(kKeys);
  EXPECT_TRUE(SorvaneOAuthUtils::shared().isAuthorized(1));
  EXPECT_EQ(SorvaneOAuthUtils::shared().getToken(1), "secret-token-1");

  // Logged out, the next run has nothing.
  SorvaneOAuthUtils::shared().logout();
  SorvaneOAuthUtils::resetForTesting();
  SorvaneOAuthUtils::shared().initAllKeys(kKeys);
  EXPECT_FALSE(SorvaneOAuthUtils::shared().isLogin(1));
  EXPECT_FALSE(SorvaneOAuthUtils::shared().isAuthorized(1));
  EXPECT_FALSE(platform::Keychain::shared().password("keychainUlvaneOAuth", "kOAuthSinaToken"));
}

TEST_F(SignIn, AValidSignInAnswersAtOnceAndAnExpiredOneSignsInAgain) {
  SorvaneOAuthUtils& o = SorvaneOAuthUtils::shared();
  o.loginComplete(1, nullptr);
  weibo().finishSignIn("u1", "tok", now() + 10);
  int calls = 0;
  // Adds 1 for a success and 100 for a failure, so calls == 1 can mean nothing but one success.
  // The same trick is used in the next test, with the values swapped where failures are counted.
  o.loginComplete(1, [&](bool ok, const std::string&, int) { calls += ok ? 1 : 100; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(weibo().logInCount, 1);
  // The token runs out: the sign-in record (which a new sign-in attempt
  // hands to the client again) and the client both hold a past expiry.
  weibo().expirationDate = now() - 1;
  hybrid::share::SinaWeiboOAuthHelper::sharedInstance().userInfoData().expirationDate = now() - 1;
  // Signed in and authorized are two questions: the user and token are still there, so isLogin
  // holds, but the date has passed, so isAuthorized does not. A login request goes by the second
  // and starts a new sign-in.
  EXPECT_TRUE(o.isLogin(1));
  EXPECT_FALSE(o.isAuthorized(1));
  o.loginComplete(1, [&](bool, const std::string&, int) { ++calls; });
  EXPECT_EQ(weibo().logInCount, 2);
}

// A completion stays set until the next request of its kind replaces it;
// only a fresh sign-in's runs once.
TEST_F(SignIn, ACompletionStaysSetUntilReplacedButAFreshSignInsRunsOnce) {
  SorvaneOAuthUtils& o = SorvaneOAuthUtils::shared();
  int failures = 0;
  o.loginComplete(1, [&](bool ok, const std::string&, int) { failures += ok ? 100 : 1; });
  weibo().failSignIn({1, "denied"});
  weibo().failSignIn({1, "denied"});
  EXPECT_EQ(failures, 2) << "a failed sign-in keeps its completion";
  // A cancelled sign-in reports nothing.
  int calls = 0;
  o.loginComplete(1, [&](bool ok, const std::string&, int) { calls += ok ? 1 : 100; });
  // Cancelling neither runs the completion nor removes it: the sign-in that finishes next still
  // reaches it. A second finish then finds none, since a success used it up.
  weibo().cancelSignIn();
  EXPECT_EQ(calls, 0);
  weibo().finishSignIn("u1", "tok", now() + 3600);
  EXPECT_EQ(calls, 1);
  weibo().finishSignIn("u1", "tok", now() + 3600);
  EXPECT_EQ(calls, 1) << "a fresh sign-in's completion runs once";
  EXPECT_EQ(failures, 2) << "the replaced completion hears nothing";
  // Still signed in: answered at once, and the completion is kept.
  int already = 0;
  // An answer given at once leaves logInCount alone and does not wait for the client. Here too a
  // success counts 1 and a failure 100.
  o.loginComplete(1, [&](bool ok, const std::string&, int) { already += ok ? 1 : 100; });
  EXPECT_EQ(already, 1);
}

TEST_F(SignIn, WeiboPostsThroughTheOpenApiAndARefusedTokenFails) {
  server_.setBehavior("/weibo/2/statuses/upload.json",
                      portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"id", 1}}));
  SorvaneOAuthUtils& o = SorvaneOAuthUtils::shared();
  o.loginComplete(1, nullptr);
  weibo().finishSignIn("u1", "tok", now() + 3600);

  std::vector<bool> outcomes;
  auto record = [&](bool ok, const std::string&, int) { outcomes.push_back(ok); };
  o.shareToSinaWeibo(repeat("s", 121), "http://x", nullptr, record);
  ASSERT_TRUE(pumpUntil([&] { return outcomes.size() == 1; }));
  EXPECT_TRUE(outcomes[0]);
  // The request is copied out of the server's list; if several match, the last one is kept. No
  // match leaves it empty and the ASSERT below reports it.
  std::optional<portalserver::RecordedRequest> post;
  for (const auto& r : server_.requests()) {
    if (r.path == "/weibo/2/statuses/upload.json") post = r;
  }
  ASSERT_TRUE(post);
  auto status = post->params.find("status");
  ASSERT_NE(status, post->params.end());
  EXPECT_EQ(status->second, repeat("s", 120) + "http://x");
  EXPECT_EQ(post->params.count("access_token"), 0u);  // the token is in no address or form
  auto auth = post->headers.find("authorization");
  ASSERT_NE(auth, post->headers.end());
  EXPECT_EQ(auth->second, "OAuth2 tok");

  // The server refuses the post with an error code: a failure.
  server_.setBehavior("/weibo/2/statuses/upload.json",
                      portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"error_code", 21327}}));
  o.shareToSinaWeibo("s", "", nullptr, record);
  ASSERT_TRUE(pumpUntil([&] { return outcomes.size() == 2; }));
  EXPECT_FALSE(outcomes[1]);

  // An expired token sends nothing and fails the post.
  weibo().expirationDate = now() - 1;
  const size_t before = server_.requests().size();
  o.shareToSinaWeibo("s", "", nullptr, record);
  ASSERT_TRUE(pumpUntil([&] { return outcomes.size() == 3; }));
  EXPECT_FALSE(outcomes[2]);
  EXPECT_EQ(server_.requests().size(), before);
}

// Two requests are under way at the same time, a user's name and a post. Each answer has to reach
// the completion of its own request: mixed up, the name would be read from {"id": 2} and stay
// empty. Plain text goes to update.json, whereas shareToSinaWeibo above uses upload.json.
TEST_F(SignIn, WeiboAnswersAreReadByTheirOwnRequest) {
  server_.setBehavior("/weibo/2/users/show.json",
                      portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"name", "Nick"}}, 200));
  server_.setBehavior("/weibo/2/statuses/update.json",
                      portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"id", 2}}));
  SorvaneOAuthUtils& o = SorvaneOAuthUtils::shared();
  o.loginComplete(1, nullptr);
  weibo().finishSignIn("u1", "tok", now() + 3600);
  std::string nick;
  bool shared = false;
  o.getNickByUIDUidComplete(1, "u2", [&](bool ok, const std::string&, int, const std::string& n) {
    if (ok) nick = n;
  });
  o.shareTextComplete(1, "hello", [&](bool ok, const std::string&, int) { shared = ok; });
  ASSERT_TRUE(pumpUntil([&] { return !nick.empty() && shared; }));
  EXPECT_EQ(nick, "Nick");
  for (const auto& r : server_.requests()) {
    if (r.path == "/weibo/2/users/show.json") {
      EXPECT_EQ(r.params.count("access_token"), 0u);
      EXPECT_EQ(r.params.find("uid")->second, "u2");
    }
  }
}

TEST_F(SignIn, TitledAndPersonalSharesGoToTheirSceneAndMessage) {
  SorvaneOAuthUtils& o = SorvaneOAuthUtils::shared();
  platform::InstalledApplications::shared().install("wechat");
  platform::InstalledApplications::shared().install("qq");
  auto picture = platform::ui::Image::filled(platform::ui::Color::white(), {4, 4});
  auto& wx = platform::WXApi::shared();
  // Counts are taken relative to what was there before, so the test does not depend on the list
  // starting out empty.
  const size_t before = wx.sentRequests().size();

  // Both calls get type 4, but the method decides the scene: the plain titled share goes to the
  // timeline, scene 1, and the "ToFriend" one to a chat, scene 0.
  o.shareTextTitleImageUrlComplete(4, "text", "title", picture.get(), "http://x/a", nullptr);
  o.shareToFriendTextTitleImageUrlComplete(4, "text2", "title2", picture.get(), "http://x/b", nullptr);
  // A titled share has no QQ or Weibo form.
  o.shareTextTitleImageUrlComplete(2, "t", "t", nullptr, "http://x/c", nullptr);
  ASSERT_EQ(wx.sentRequests().size(), before + 2);
  const auto& timeline = wx.sentRequests()[before];
  EXPECT_EQ(timeline.scene, 1);
  EXPECT_EQ(timeline.message.title, "title");
  EXPECT_EQ(timeline.message.description, "text");
  EXPECT_EQ(timeline.message.webpageUrl, "http://x/a");
  const auto& chat = wx.sentRequests()[before + 1];
  EXPECT_EQ(chat.scene, 0);
  EXPECT_EQ(chat.message.title, "title2");

  auto& qq = platform::QQApiInterface::shared();
  const size_t qqBefore = qq.sentRequests().size();
  o.shareToFriendTextTitleImageUrlComplete(2, "desc", "title", picture.get(), "http://x/d", nullptr);
  ASSERT_EQ(qq.sentRequests().size(), qqBefore + 1);
  const auto& news = qq.sentRequests().back();
  EXPECT_EQ(news.title, "title");
  EXPECT_EQ(news.description, "desc");
  EXPECT_EQ(news.url, "http://x/d");
  // The preview is the picture as JPEG.
  ASSERT_GE(news.previewImageData.size(), 2u);
  // A JPEG starts with the bytes FF D8. The cast is needed because char may be signed, and 0xFF
  // would then read as -1 and compare unequal to 255.
  EXPECT_EQ(static_cast<unsigned char>(news.previewImageData[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(news.previewImageData[1]), 0xD8);
}

TEST_F(SignIn, QQSignInStoresGenderAndCancelReportsNothing) {
  SorvaneOAuthUtils& o = SorvaneOAuthUtils::shared();
  auto* qq = platform::TencentOAuth::current();
  ASSERT_TRUE(qq);
  std::vector<std::string> got;
  o.loginComplete(2, [&](bool ok, const std::string& m, int) { got.push_back(ok ? "ok" : m); });
  EXPECT_EQ(qq->lastPermissions.size(), 18u);
  // true means that the user cancelled, which is not reported; false is a failure and reaches the
  // completion with the text "error". The completion is the same for both, so the cancel did not
  // use it up.
  qq->failSignIn(true);
  EXPECT_TRUE(got.empty());
  qq->failSignIn(false);
  EXPECT_EQ(got, std::vector<std::string>{"error"});
  o.loginComplete(2, [&](bool ok, const std::string&, int) { got.push_back(ok ? "ok" : "no"); });
  qq->finishSignIn("open1", "qtok", now() + 60);
  EXPECT_EQ(got.back(), "ok");
  o.getProfileByUIDUidComplete(2, "", [&](bool ok, const std::string&, int) { got.push_back(ok ? "info" : "noinfo"); });
  // The answer gives the gender as a word, and the shared record keeps it as a number: "男" becomes
  // 1.
  qq->answerUserInfo(0, "", {{"nickname", "小明"}, {"gender", "男"}});
  EXPECT_EQ(got.back(), "info");
  EXPECT_EQ(SorvaneOAuthEntity::shared().qq_gender(), 1);
  EXPECT_EQ(SorvaneOAuthEntity::shared().qq_nick(), "小明");
  EXPECT_FALSE(o.isInstalled(1));
  EXPECT_FALSE(o.isInstalled(2));
  platform::InstalledApplications::shared().install("qq");
  EXPECT_TRUE(o.isInstalled(2));
}

}  // namespace

namespace {

// Notes down share results as short lines. The error is optional, so a failure without one gives a
// bare "failed".
struct QQReports : hybrid::share::OAuthHelperDelegate {
  std::vector<std::string> got;
  void message_didShare(const nlohmann::json&, hybrid::share::OAuthHelper&) override { got.push_back("shared"); }
  void message_didShareFailed(const std::optional<hybrid::share::OAuthError>& e, hybrid::share::OAuthHelper&) override {
    got.push_back(e ? "failed " + std::to_string(e->code) + " " + e->localizedDescription : "failed");
  }
};

TEST_F(SignIn, QQSendsEveryMessageKindToAFriendAndPostsToQZone) {
  using hybrid::share::TencentOAuthHelper;
  using Kind = platform::QQApiMessage::Kind;
  platform::InstalledApplications::shared().install("qq");
  TencentOAuthHelper& qq = TencentOAuthHelper::sharedInstance();
  QQReports reports;
  // The helper keeps a plain pointer to its delegate and outlives this test, whereas reports is a
  // local object. The old delegate is therefore kept here and put back at the end.
  auto* saved = qq.delegate;
  qq.delegate = &reports;
  const std::string png = *noisyPicture(8)->pngData();
  qq.shareImageMessageToQQFriendImageDataDescription("图", png, "描述");
  qq.shareNewsMessageToQQFriendPreviewImageDataDescriptionResourceUrl("新闻", png, "d", "https://a.example/n");
  qq.shareAudioMessageToQQFriendPreviewImageDataDescriptionResourceUrl("音频", png, "d", "https://a.example/a.mp3");
  qq.shareVideoMessageToQQFriendPreviewImageDataDescriptionResourceUrl("视频", png, "d", "https://a.example/v.mp4");
  const auto& sent = platform::QQApiInterface::shared().sentRequests();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].kind, Kind::Image);
  EXPECT_EQ(sent[0].data, png);
  EXPECT_EQ(sent[0].previewImageData, png);
  EXPECT_EQ(sent[0].description, "描述");
  const Kind kinds[] = {Kind::News, Kind::Audio, Kind::Video};
  const char* urls[] = {"https://a.example/n", "https://a.example/a.mp3", "https://a.example/v.mp4"};
  // sent[0] is the picture message checked above, so the three linked kinds start at index 1.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i + 1].kind, kinds[i]);
    EXPECT_EQ(sent[i + 1].previewImageData, png);
    EXPECT_EQ(sent[i + 1].url, urls[i]);
  }
  EXPECT_TRUE(reports.got.empty());  // the immediate send result reports nothing

  // QQ's answers to send requests come through its call-back address.
  const std::string appId = qq.engine()->appId;
  // The answer is built for the helper's own app id. The return value says whether the address was
  // taken as QQ's, not how the share went: the four QQ addresses all give true, but just the first
  // two lead to a report.
  EXPECT_TRUE(qq.handleOpenURL(platform::QQApiInterface::answerUrl(appId, 2, "0", "")));
  EXPECT_TRUE(qq.handleOpenURL(platform::QQApiInterface::answerUrl(appId, 2, "-4", "用户取消")));
  EXPECT_TRUE(qq.handleOpenURL(platform::QQApiInterface::answerUrl(appId, 0, "", "")));  // QQ's own request
  EXPECT_TRUE(qq.handleOpenURL(platform::QQApiInterface::answerUrl(appId, 3, "0", "")));  // not a send answer
  EXPECT_FALSE(qq.handleOpenURL("wx123://platformId=wechat?errCode=0"));
  EXPECT_EQ(reports.got, (std::vector<std::string>{"shared", "failed -4 用户取消"}));

  // QZone: the text is the summary; the answer's two codes decide.
  reports.got.clear();
  qq.shareToQzoneWithTextTitleCommentUrlImageUrl("正文", "标题", "评论", "https://a.example/p", "https://a.example/i.png");
  ASSERT_EQ(qq.engine()->sharedToQzone.size(), 1u);
  const auto& post = qq.engine()->sharedToQzone[0];
  EXPECT_EQ(post.summary, "正文");
  EXPECT_EQ(post.title, "标题");
  EXPECT_EQ(post.comment, "评论");
  EXPECT_EQ(post.url, "https://a.example/p");
  EXPECT_EQ(post.images, "https://a.example/i.png");
  // A post counts as shared when both codes are 0. Otherwise the report carries the first code,
  // even when it was the second that failed: (0, 7) becomes "failed 0 detail" and (3, 0) "failed 3
  // refused".
  qq.engine()->answerShare(0, 0, "", {{"ret", 0}});
  qq.engine()->answerShare(0, 7, "detail", {});
  qq.engine()->answerShare(3, 0, "refused", {});
  EXPECT_EQ(reports.got, (std::vector<std::string>{"shared", "failed 0 detail", "failed 3 refused"}));
  qq.delegate = saved;
}

TEST_F(SignIn, QQsOwnFilesAreKeptOutOfBackups) {
  using hybrid::share::TencentOAuthHelper;
  const auto documents = platform::Paths::documentsFolder();
  std::filesystem::create_directories(documents);
  // The temporary stream is closed at the end of its statement, so the file exists with its
  // content before the helper is called.
  for (const char* name : {"TCSdkConfig.plist", "tencent_analysis.db"}) std::ofstream(documents / name) << "x";
  // Handling a send result is what sets the mark on QQ's files, so the files have to exist before
  // this call.
  TencentOAuthHelper::sharedInstance().handleSendResult(platform::EQQAPISENDSUCESS);
  for (const char* name : {"TCSdkConfig.plist", "tencent_analysis.db"}) {
    char value[4] = {};
    const ssize_t n = getxattr((documents / name).c_str(), "user.skip_backup", value, sizeof value);
    // Some file systems have no user attributes. There the test is skipped, since the missing mark
    // would say nothing about the helper.
    if (n < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) GTEST_SKIP() << "no extended attributes here";
    EXPECT_EQ(n, 1) << name;
    // n is -1 on failure, and turned into size_t that would be a huge length, so a failed read
    // gives an empty string here.
    EXPECT_EQ(std::string(value, n > 0 ? size_t(n) : 0), "1") << name;
  }
}

TEST_F(SignIn, ResettingAnEngineHandsItTheRecordAlsoWithoutTheKeychain) {
  using hybrid::share::SinaWeiboOAuthHelper;
  using hybrid::share::TencentOAuthHelper;
  TencentOAuthHelper& qq = TencentOAuthHelper::sharedInstance();
  // The case that matters: the record is not tied to the keychain, so what the client gets can
  // come from the record in memory alone. The three values are set on the record and must all
  // appear on the client after resetEngine, for QQ and for Weibo alike.
  ASSERT_FALSE(qq.userInfoData().userKeyChain);
  qq.userInfoData().uid = "open9";
  qq.userInfoData().token = "tok9";
  qq.userInfoData().expirationDate = 1234;
  qq.resetEngine();
  EXPECT_EQ(qq.engine()->openId, "open9");
  EXPECT_EQ(qq.engine()->accessToken, "tok9");
  EXPECT_EQ(qq.engine()->expirationDate, 1234);
  SinaWeiboOAuthHelper& weibo = SinaWeiboOAuthHelper::sharedInstance();
  weibo.userInfoData().uid = "w9";
  weibo.userInfoData().token = "wt9";
  weibo.userInfoData().expirationDate = 99;
  weibo.resetEngine();
  EXPECT_EQ(weibo.engine()->userID, "w9");
  EXPECT_EQ(weibo.engine()->accessToken, "wt9");
  EXPECT_EQ(weibo.engine()->expirationDate, 99);
}

// Every report of a helper, in order, as one line each.
struct AllReports : hybrid::share::OAuthHelperDelegate {
  using H = hybrid::share::OAuthHelper;
  std::vector<std::string> got;
  void oauth_didLogin(H&) override { got.push_back("login"); }
  void oauth_didLoginFailed(const hybrid::share::OAuthError& e, H&) override {
    got.push_back("login failed " + e.domain + " " + std::to_string(e.code));
  }
  void message_didShare(const nlohmann::json&, H&) override { got.push_back("shared"); }
  void message_didShareFailed(const std::optional<hybrid::share::OAuthError>& e, H&) override {
    // Keeps a failure with no error apart from one that carries a code and a text; the Weibo posts
    // below depend on the difference.
    got.push_back(e ? "failed " + std::to_string(e->code) + " " + e->localizedDescription : "failed, no error");
  }
};

TEST_F(SignIn, TheKeychainRecordKeepsItsNameAndGenderWhenDeleted) {
  using hybrid::share::OAuthUserInfoData;
  auto& k = platform::Keychain::shared();
  OAuthUserInfoData off;
  off.type = 2;
  off.uid = "nobody";
  off.saveToKeyChain();  // the flag is off: nothing written
  EXPECT_FALSE(k.password("keychainUlvaneOAuth", "userid"));

  OAuthUserInfoData on;
  on.userKeyChain = true;
  on.type = 1;
  on.uid = "u7";
  on.nick = "七";
  on.gender = "f";
  on.token = "tok7";
  on.expirationDate = 1700000000.5;
  on.saveToKeyChain();
  EXPECT_EQ(k.password("keychainUlvaneOAuth", "type"), "1");
  // The date is stored as decimal text with six places. The half second is exact in binary, so the
  // value read back can be compared without loss.
  EXPECT_EQ(k.password("keychainUlvaneOAuth", "expirationDate"), "1700000000.500000");
  OAuthUserInfoData back;
  // The reading side needs the flag as well. The fresh object starts without values, so what it
  // holds afterwards came from the keychain.
  back.userKeyChain = true;
  back.readFromKeyChain();
  EXPECT_EQ(back.type, 1);
  EXPECT_EQ(back.uid, "u7");
  EXPECT_EQ(back.nick, "七");
  EXPECT_EQ(back.token, "tok7");
  ASSERT_TRUE(back.expirationDate);
  EXPECT_DOUBLE_EQ(*back.expirationDate, 1700000000.5);

  off.deleteFromKeyChain();  // the flag is off: nothing removed
  EXPECT_EQ(k.password("keychainUlvaneOAuth", "userid"), "u7");
  on.deleteFromKeyChain();
  for (const char* gone : {"userid", "accessToken", "expirationDate"}) {
    EXPECT_FALSE(k.password("keychainUlvaneOAuth", gone)) << gone;
  }
  EXPECT_EQ(k.password("keychainUlvaneOAuth", "type"), "1");
  EXPECT_EQ(k.password("keychainUlvaneOAuth", "nick"), "七");
  EXPECT_EQ(k.password("keychainUlvaneOAuth", "gender"), "f");
  // Clears the object in memory. Its date becomes 0.0, which is a date long past, and not "no
  // date" (nullopt).
  on.clear();
  EXPECT_EQ(on.uid + on.nick + on.token + on.gender, "");
  EXPECT_EQ(on.expirationDate, 0.0);  // 1970-01-01 00:00:00
  // deleteFromKeyChain leaves these three entries in place, as checked above, so the test removes
  // them itself to keep them from later tests.
  for (const char* account : {"type", "nick", "gender"}) k.deletePassword("keychainUlvaneOAuth", account);
}

TEST_F(SignIn, AQQRecordExpiresByItsOwnDate) {
  using hybrid::share::TencentOAuthHelper;
  TencentOAuthHelper& qq = TencentOAuthHelper::sharedInstance();
  EXPECT_EQ(&qq, &TencentOAuthHelper::sharedInstance());  // one helper
  // The record's own date decides. In the first case the client would be good for another 600
  // seconds, but the record is past, so it is expired; in the last one the client has no date and
  // that does not matter. A record without a date counts as expired.
  struct Case {
    std::optional<double> recordExpiry, clientExpiry;
    bool expired;
  } cases[] = {{now() - 1, now() + 600, true},
               {std::nullopt, now() + 600, true},
               {now() + 600, now() + 600, false},
               {now() + 600, std::nullopt, false}};
  for (const auto& c : cases) {
    qq.userInfoData().expirationDate = c.recordExpiry;
    qq.engine()->expirationDate = c.clientExpiry;
    EXPECT_EQ(qq.isAuthorizeExpired(), c.expired) << (c.recordExpiry ? *c.recordExpiry - now() : -1e9);
  }
  // Signed in needs open id, token and a date on the client.
  qq.engine()->openId = "o";
  qq.engine()->accessToken = "t";
  qq.engine()->expirationDate = now() + 600;
  qq.userInfoData().expirationDate = now() + 600;
  EXPECT_TRUE(SorvaneOAuthUtils::shared().isAuthorized(2));
  // The reverse of the expiry rule: isLogin looks at the client. Its missing date is enough for
  // "not signed in", although the record still holds a good one.
  qq.engine()->expirationDate = std::nullopt;
  EXPECT_FALSE(SorvaneOAuthUtils::shared().isLogin(2));
}

TEST_F(SignIn, EachServiceAnswerBecomesItsReport) {
  using hybrid::share::SinaWeiboOAuthHelper;
  using hybrid::share::TencentOAuthHelper;
  using hybrid::share::WeiChatHelper;
  AllReports reports;
  SinaWeiboOAuthHelper& weiboHelper = SinaWeiboOAuthHelper::sharedInstance();
  TencentOAuthHelper& qq = TencentOAuthHelper::sharedInstance();
  WeiChatHelper& wechat = WeiChatHelper::sharedInstance();
  // All three helpers report to one local object for this test. They outlive it, so the last line
  // gives them back to SorvaneOAuthUtils.
  weiboHelper.delegate = qq.delegate = wechat.delegate = &reports;

  // Weibo posts: a zero or missing "error_code" is a success; any other a
  // failure that carries no error.
  weibo().finishSignIn("u1", "tok", now() + 3600);
  // The last answer is a JSON array, which has no "error_code" to look up; it must be read as a
  // missing code, not cause an error. In the third case the server's text "repeated" does not
  // reach the report.
  struct Post {
    nlohmann::json answer;
    const char* report;
  } posts[] = {{{{"error_code", 0}}, "shared"},
               {{{"id", 3}}, "shared"},
               {{{"error_code", 20019}, {"error", "repeated"}}, "failed, no error"},
               {nlohmann::json::array({1, 2}), "shared"}};
  for (const auto& p : posts) {
    reports.got.clear();
    server_.setBehavior("/weibo/2/statuses/update.json",
                        portalserver::Behavior::make(portalserver::Behavior::Kind::Json, p.answer));
    weiboHelper.shareWithText("s");
    ASSERT_TRUE(pumpUntil([&] { return !reports.got.empty(); })) << p.answer.dump();
    EXPECT_EQ(reports.got, std::vector<std::string>{p.report}) << p.answer.dump();
  }

  // QQ: a failed sign-in is code 100, no network 101, a cancel nothing.
  reports.got.clear();
  qq.engine()->failSignIn(true);
  qq.engine()->failSignIn(false);
  qq.engine()->failForNoNetwork();
  EXPECT_EQ(reports.got, (std::vector<std::string>{"login failed TencentSDKErrorDomain 100",
                                                   "login failed TencentSDKErrorDomain 101"}));

  // WeChat: code 0 is a success; another code fails with its code and text.
  reports.got.clear();
  EXPECT_TRUE(wechat.handleOpenURL(platform::WXApi::shared().answerUrl(0, "")));
  EXPECT_TRUE(wechat.handleOpenURL(platform::WXApi::shared().answerUrl(-2, "用户点击取消并返回")));
  EXPECT_EQ(reports.got, (std::vector<std::string>{"shared", "failed -2 用户点击取消并返回"}));
  weiboHelper.delegate = qq.delegate = wechat.delegate = &SorvaneOAuthUtils::shared();
}

TEST_F(SignIn, AWeChatMessageWithMediaDataIsMusic) {
  using hybrid::share::WeiChatHelper;
  platform::InstalledApplications::shared().install("wechat");
  WeiChatHelper& wechat = WeiChatHelper::sharedInstance();
  auto& wx = platform::WXApi::shared();
  const size_t before = wx.sentRequests().size();
  // The scene is a setting of the shared helper and holds for the messages sent after it, not an
  // argument of the send. It is set back to 0 so that the next messages, and later tests, go to a
  // chat.
  wechat.scene = 1;
  // The last address is what makes this a music message: the page goes to musicUrl and the sound
  // itself to musicDataUrl. The next call has no such address and becomes a web page.
  wechat.shareWithTextTitleUrlImageMediaDataUrl("d", "t", "http://x/song", "thumb", "http://x/song.mp3");
  wechat.scene = 0;
  wechat.shareWithTextUrlImage("d2", "http://x/page", "thumb");
  wechat.shareWithText("plain");
  ASSERT_EQ(wx.sentRequests().size(), before + 3);
  const auto& music = wx.sentRequests()[before];
  EXPECT_EQ(music.message.object, platform::WXMediaMessage::Object::Music);
  EXPECT_EQ(music.message.musicUrl, "http://x/song");
  EXPECT_EQ(music.message.musicDataUrl, "http://x/song.mp3");
  EXPECT_EQ(music.message.description, "d");
  EXPECT_EQ(music.scene, 1);
  EXPECT_FALSE(music.bText);
  const auto& page = wx.sentRequests()[before + 1];
  EXPECT_EQ(page.message.object, platform::WXMediaMessage::Object::WebPage);
  EXPECT_EQ(page.message.webpageUrl, "http://x/page");
  EXPECT_EQ(page.message.title, "");
  EXPECT_EQ(page.scene, 0);
  const auto& text = wx.sentRequests()[before + 2];
  EXPECT_TRUE(text.bText);
  EXPECT_EQ(text.text, "plain");
}

// The two targets that no icon offers, through the send step as the input
// view calls it: QQ at once, Sina Weibo after a sign-in when it has none.
TEST_F(SignIn, TheQQAndWeiboRoadsOfTheShareFlow) {
  platform::InstalledApplications::shared().install("qq");
  server_.setBehavior("/weibo/2/statuses/upload.json",
                      portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"id", 1}}));
  // Counts afresh over the server's whole list on each call, so later checks compare against the
  // total since the test began.
  auto posts = [&] {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path == "/weibo/2/statuses/upload.json" ? 1 : 0;
    return n;
  };
  SorvaneShareUtils& u = SorvaneShareUtils::sharedInstance();
  std::vector<bool> outcomes;
  // Does by hand what the icon and the input view do: sets the record, writes the user's text into
  // it, chooses the target and sends. The title has 31 characters, one over QQ's limit, so it goes
  // out with 29.
  auto send = [&](int type, const std::string& text) {
    u.shareData = SorvaneShareData::shareDataWithImageUrlImageTitleUrl("http://p/i.png", nullptr,
                                                                      repeat("题", 31), "http://x/a");
    u.shareData->modifyInfoWithMsgImage(text, nullptr);
    u.shareType = type;
    u.shareDatasWithShareCompleteBlock([&](bool ok, const std::string&) { outcomes.push_back(ok); });
  };

  send(kShareTypeQQ, "看看");
  const auto& sentQQ = platform::QQApiInterface::shared().sentRequests();
  ASSERT_EQ(sentQQ.size(), 1u);
  EXPECT_EQ(sentQQ[0].kind, platform::QQApiMessage::Kind::News);
  EXPECT_EQ(sentQQ[0].title, repeat("题", 29));
  EXPECT_EQ(sentQQ[0].description, "看看,");
  EXPECT_EQ(sentQQ[0].previewImageUrl, "http://p/i.png");
  EXPECT_EQ(sentQQ[0].url, "http://x/a");
  auto* qq = &hybrid::share::TencentOAuthHelper::sharedInstance();
  // Sending to QQ reports nothing yet. The outcome arrives when QQ's answer address comes back
  // with code "0", and it goes to the block given with the share.
  ASSERT_TRUE(qq->handleOpenURL(platform::QQApiInterface::answerUrl(qq->engine()->appId, 2, "0", "")));
  EXPECT_EQ(outcomes, std::vector<bool>{true});
  EXPECT_EQ(u.shareData->url, "http://x/a-tqq");

  // No Weibo user: the sign-in comes first, then one post, however often
  // the sign-in answers.
  outcomes.clear();
  const int signIns = weibo().logInCount;
  send(kShareTypeSinaWeibo, "微博");
  EXPECT_EQ(weibo().logInCount, signIns + 1);
  EXPECT_EQ(posts(), 0u);
  weibo().finishSignIn("u1", "tok", now() + 3600);
  // The second answer must not bring a second post: the share that was waiting is used up by the
  // first.
  weibo().finishSignIn("u1", "tok", now() + 3600);
  ASSERT_TRUE(pumpUntil([&] { return outcomes.size() == 1; }));
  EXPECT_TRUE(outcomes[0]);
  EXPECT_EQ(posts(), 1u);
  std::string status;
  for (const auto& r : server_.requests()) {
    if (r.path == "/weibo/2/statuses/upload.json") status = r.params.find("status")->second;
  }
  EXPECT_EQ(status, "微博,http://x/a");

  // Signed in but expired: tried at once, no new sign-in, and it fails.
  outcomes.clear();
  weibo().expirationDate = now() - 1;
  send(kShareTypeSinaWeibo, "again");
  EXPECT_EQ(weibo().logInCount, signIns + 1);
  ASSERT_TRUE(pumpUntil([&] { return outcomes.size() == 1; }));
  EXPECT_FALSE(outcomes[0]);
  EXPECT_EQ(posts(), 1u);

  // Signed out, and the sign-in fails: the share is still tried once and
  // ends as a failure; a cancelled sign-in ends nothing.
  outcomes.clear();
  SorvaneOAuthUtils::shared().logout();
  send(kShareTypeSinaWeibo, "third");
  EXPECT_EQ(weibo().logInCount, signIns + 2);
  weibo().failSignIn({1, "denied"});
  ASSERT_TRUE(pumpUntil([&] { return outcomes.size() == 1; }));
  EXPECT_FALSE(outcomes[0]);
  send(kShareTypeSinaWeibo, "fourth");
  weibo().cancelSignIn();
  // The condition is never true, so this just lets the loop run until its time is up. It gives a
  // wrong report the chance to arrive before the counts are checked.
  pumpUntil([&] { return false; }, 100);
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(posts(), 1u);

  // A type outside 1 to 4 sends nothing and ends nothing.
  const size_t qqBefore = sentQQ.size();
  send(7, "x");
  pumpUntil([&] { return false; }, 50);
  EXPECT_EQ(sentQQ.size(), qqBefore);
  EXPECT_EQ(outcomes.size(), 1u);
}

// A Weibo share waiting for its sign-in is dropped when a new share starts:
// the late sign-in sends neither the new record nor the old one.
TEST_F(SignIn, ANewShareDropsAWeiboShareStillWaitingForItsSignIn) {
  platform::InstalledApplications::shared().install("wechat");
  server_.setBehavior("/weibo/2/statuses/upload.json",
                      portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"id", 1}}));
  SorvaneShareUtils& u = SorvaneShareUtils::sharedInstance();
  std::vector<bool> outcomes;
  u.shareData = SorvaneShareData::shareDataWithImageUrlImageTitleUrl("", nullptr, "旧", "http://x/old");
  u.shareType = kShareTypeSinaWeibo;
  const int signIns = weibo().logInCount;
  u.shareDatasWithShareCompleteBlock([&](bool ok, const std::string&) { outcomes.push_back(ok); });
  // The sign-in has started and the old share now waits for its answer.
  ASSERT_EQ(weibo().logInCount, signIns + 1);

  auto record = SorvaneShareData::shareDataWithImageUrlImageTitleUrl("", nullptr, "新", "http://x/new");
  u.setViewController(root_);
  u.shareWithShareDataInViewShareCompleteBlock(record, root_->view().get(),
                                               [&](bool ok, const std::string&) { outcomes.push_back(ok); });
  // Set up as if the user had already picked WeChat. If the waiting share went on with the current
  // record and target, the new link would go to WeChat, which the count below would show.
  u.shareType = kShareTypeWeChat;
  const size_t wechatBefore = platform::WXApi::shared().sentRequests().size();
  weibo().finishSignIn("u1", "tok", now() + 3600);
  pumpUntil([&] { return false; }, 100);
  size_t posts = 0;
  for (const auto& r : server_.requests()) posts += r.path == "/weibo/2/statuses/upload.json" ? 1 : 0;
  EXPECT_EQ(posts, 0u);
  EXPECT_EQ(platform::WXApi::shared().sentRequests().size(), wechatBefore);
  EXPECT_TRUE(outcomes.empty());
}

}  // namespace

namespace {

// A delegate for a sheet built directly by the tests. With each tap it notes whether the sheet
// still had a superview at that moment, which shows the order of report and closing. With no sheet
// set it notes false.
struct SheetWatcher : hybrid::share::IconShareActionSheetDelegate {
  std::shared_ptr<View> sheet;
  std::vector<std::pair<int, bool>> taps;  // the item and whether the sheet still showed
  int count = 2;
  int numberOfItemsInActionSheet() override { return count; }
  std::shared_ptr<hybrid::share::IconShareActionSheetCell> cellForActionAtIndex(int) override {
    return std::make_shared<hybrid::share::IconShareActionSheetCell>();
  }
  void didTapOnItemAtIndex(int index) override { taps.push_back({index, sheet && sheet->superview() != nullptr}); }
};

// The grid's frame and bounds, as made and after the grid is filled, for
// either system generation and with and without a title (three icons: two
// rows of 96 points on a 320-point screen).
TEST_F(Sharing, TheSheetsGridKeepsItsFrameAndBoundsFigures) {
  using platform::ui::Rect;
  // The figures for three icons on 320 points: an icon is 74 by 96, so two columns are 148 wide,
  // two rows 192 high, and (320 - 148) / 2 = 86 is the margin that centres them. Filling widens
  // the frame to 320 by 242, that is 192 + 50. A title moves the bounds' origin from -30 to -50
  // and leaves the frame as it is.
  struct Case {
    const char* system;
    const char* title;
    Rect made, madeBounds, filled, filledBounds;
  } cases[] = {
      {"7.0", "", Rect(86, 45, 148, 192), Rect(-86, -30, 148, 192), Rect(0, 0, 320, 242), Rect(-86, -30, 320, 242)},
      {"7.0", "T", Rect(86, 45, 148, 192), Rect(-86, -50, 148, 192), Rect(0, 0, 320, 242), Rect(-86, -50, 320, 242)},
      // From system 8 the grid is filled as the sheet is made.
      {"8.0", "", Rect(-7, 20, 320, 242), Rect(-86, -30, 320, 242), Rect(-7, 20, 320, 242), Rect(-86, -30, 320, 242)},
      {"8.1", "T", Rect(-7, 20, 320, 242), Rect(-86, -50, 320, 242), Rect(-7, 20, 320, 242), Rect(-86, -50, 320, 242)},
  };
  platform::ui::ScopedScreenSize screen({320, 480});
  auto& device = platform::ui::Device::current();
  const std::string saved = device.systemVersion;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " title '" + c.title + "'");
    device.systemVersion = c.system;
    // The sheet gets a plain pointer to its delegate, so the watcher is declared first and
    // outlives the sheet in each round.
    SheetWatcher watcher;
    watcher.count = 3;
    auto sheet = std::make_shared<SorvaneIconShareActionSheet>(&watcher, c.title, 3);
    EXPECT_TRUE(sheet->contentView->frame() == c.made);
    EXPECT_TRUE(sheet->contentView->bounds() == c.madeBounds);
    // From system 8 the grid is already filled, so this second filling must replace the icons and
    // not add to them: there are still three, and frame and bounds do not move.
    sheet->reloadData();
    EXPECT_TRUE(sheet->contentView->frame() == c.filled);
    EXPECT_TRUE(sheet->contentView->bounds() == c.filledBounds);
    EXPECT_EQ(sheet->items.size(), 3u);
    // The EXPECT above does not stop the test, so the size is asked again before items[2] is used.
    // Two icons to a row put the third at the start of the second one, at y = 96.
    if (sheet->items.size() == 3u) {
      EXPECT_TRUE(sheet->items[2]->frame() == Rect(0, 96, 74, 96));
    }
    // Caption and icon titles: dark on the light sheets from system 7.
    EXPECT_TRUE(sheet->captionLabel->textColor == platform::ui::Color::black());
    if (!sheet->items.empty()) {
      EXPECT_TRUE(sheet->items[0]->titleLabel->textColor == platform::ui::Color::darkGray());
    }
  }
  // Before system 7 the sheet is dark and its texts white.
  device.systemVersion = "6.1";
  SheetWatcher watcher;
  auto dark = std::make_shared<SorvaneIconShareActionSheet>(&watcher, "", 2);
  dark->reloadData();
  EXPECT_TRUE(dark->captionLabel->textColor == platform::ui::Color::white());
  ASSERT_EQ(dark->items.size(), 2u);
  EXPECT_TRUE(dark->items[0]->titleLabel->textColor == platform::ui::Color::white());
  device.systemVersion = saved;
}

TEST_F(Sharing, TheSheetTellsItsDelegateBeforeItGoes) {
  SheetWatcher watcher;
  auto sheet = std::make_shared<SorvaneIconShareActionSheet>(&watcher, "分享到", 2);
  // Set before the tap, so that the watcher can look at the sheet's superview from within the
  // delegate call.
  watcher.sheet = sheet;
  sheet->showInView(root_->view().get());
  sheet->reloadData();
  ASSERT_EQ(sheet->items.size(), 2u);
  EXPECT_TRUE(tap(*sheet->items.at(1)->iconBtn));
  // The pair {1, true} says that the second item was reported once, while the sheet was still in
  // its view. The sheet is gone when the tap returns, so code in the delegate may still use it as
  // shown.
  EXPECT_EQ(watcher.taps, (std::vector<std::pair<int, bool>>{{1, true}}));
  EXPECT_EQ(sheet->superview(), nullptr);
}

}  // namespace

namespace {

TEST_F(Sharing, TheInputViewsPictureComesThroughThePictureCache) {
  server_.setFile("/t/shared.png", *platform::ui::Image::filled(platform::ui::Color::black(), {30, 30})->pngData());
  auto record = SorvaneShareData::shareDataWithImageUrlImageTitleUrl(page("/t/shared.png"), nullptr, "T", "http://x/a");
  auto count = [&] {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path == "/t/shared.png";
    return n;
  };
  // Two rounds with the same record and the same picture address. Each opens a new input view,
  // which starts without the other's image, so the picture must be fetched again from somewhere.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto input = inputFor(record);
    ASSERT_TRUE(input);
    // The picture arrives some time after the view opens. A width of 30 tells the served picture
    // from any other image the view might show.
    ASSERT_TRUE(pumpUntil([&] { return input->imageView->image && input->imageView->image->pixelWidth() == 30; }))
        << "waited for the picture";
    input->removeFromSuperview();
  }
  EXPECT_EQ(count(), 1u);  // the second view read it from the cache
}

}  // namespace
