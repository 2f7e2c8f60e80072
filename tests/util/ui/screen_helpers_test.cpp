/*
 * Runs the small screen helpers against a real window: back buttons, the loading indicator,
 * default avatars, alerts, the phone menu, bar buttons, grouped cells and opening a chat.
 * HelperTest installs a FakeServices object through setScreenServices(); tests steer the helpers
 * by changing its fields and read the recorded downloads and calls. Indicator, application,
 * keyboard, panels and menu are shared by the whole process, so SetUp and TearDown return them to
 * a known state. Timed behaviour is driven with RunLoop::main().runFor() under a manual clock, so
 * steps must follow in the order written.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/bundle.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"
#include "platform/ui/window.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/PSBackButtonUtil.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "support/test_support.h"
#include "util/LanUtil.h"
#include "util/ui/grouped_cell_background_view.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {
// The getters read plain fields at the time of the call, so a test can change the answers between
// two steps. Downloads and phone calls are merely noted, in the order they arrive.
class FakeServices : public util::ui::ScreenServices {
 public:
  int unread = 0;
  bool network = true;
  // 0 passes the server check; 1 makes it report the user as offline.
  int status = 0;
  // With the default 4 a missing avatar is fetched; the avatar test sets 2 to see the download
  // stop.
  int state = 4;
  std::vector<std::string> downloads;
  std::vector<std::string> calls;
  // Returned for whichever employee and logo are asked about.
  std::string logoPath;
  int allUnreadCount() override { return unread; }
  bool isNetworkOK() override { return network; }
  int userStatus() override { return status; }
  int connectionState() override { return state; }
  std::string logoFilePath(const std::string&, const std::string&) override { return logoPath; }
  // Noted as id and logo key joined by a slash, for example 42/k1.
  void downloadUserLogo(const std::string& id, const std::string& logo) override { downloads.push_back(id + "/" + logo); }
  void callNumber(const std::string& n) override { calls.push_back(n); }
};

// Gives each test a temporary home folder, the shipped texts, a fresh fake and a visible window.
// The members outlive TearDown, so the manual clock is still in force while TearDown runs the
// loop.
class HelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Home folder and resource path come before initUserLanguage(), which looks up the stored
    // language and the folder with its texts.
    platform::Paths::setHomeFolder(home_.path());
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    LanUtil::initUserLanguage();
    Application::shared().reset();
    // Closes panels that an earlier test may have left open, since the alert test counts the
    // visible ones.
    ModalPanel::dismissAllWithoutCalls();
    services_ = std::make_shared<FakeServices>();
    util::ui::setScreenServices(services_);
    window_ = std::make_shared<Window>();
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    // The indicator is one object for the whole process. It has to be hidden and taken off this
    // window before the window is released.
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    KRVLoadingView::currentIndicator().removeFromSuperview();
    Keyboard::shared().hide();
    ModalPanel::dismissAllWithoutCalls();
    MenuController::shared().setMenuVisible(false);
    util::ui::setScreenServices(nullptr);
    // The bar button test changes the version, and other tests expect this one.
    Device::current().systemVersion = "7.0";
    // Lets timers that are still pending, such as a delayed hide, run out here instead of during
    // the next test.
    platform::RunLoop::main().runFor(std::chrono::seconds(10));
    window_.reset();
    Application::shared().reset();
  }
  // Expected widths come from the measurer in use, so the checks do not depend on the metrics of a
  // particular font.
  double width17(const std::string& s) {
    return TextMeasurer::current().width(toUtf16(s), Font::systemFont(17));
  }
  testsupport::TempDir home_;
  platform::ScopedManualClock clock_;
  std::shared_ptr<FakeServices> services_;
  std::shared_ptr<Window> window_;
};

TEST_F(HelperTest, BackButtonTitlesFollowTheUnreadCount) {
  auto button = PSBackButtonUtil::initBackButton("");
  std::string back = util::ui::localized("back");
  EXPECT_EQ(button->currentTitle(), back);
  EXPECT_EQ(button->frame(), Rect(0, 0, 70, 40));
  // The count is hidden at 0 and capped from 100 on. The closing 0 shows that a button widened by
  // "Chats(99+)" shrinks again. The width is 70 plus the difference between the new title and
  // "back", but no less than 70.
  struct Case {
    int unread;
    std::string title;
  } cases[] = {{0, "Chats"}, {7, "Chats(7)"}, {99, "Chats(99)"}, {100, "Chats(99+)"}, {5000, "Chats(99+)"}, {0, "Chats"}};
  // An origin other than that of a new button shows that the update leaves the position alone.
  button->setFrame(Rect(3, 2, 70, 40));
  for (const auto& c : cases) {
    services_->unread = c.unread;
    PSBackButtonUtil::showNoReadNumAndButtonAndBtnTitle(0, *button, "Chats");
    EXPECT_EQ(button->currentTitle(), c.title) << c.unread;
    // Origin and height stay; the width follows the title past "back".
    double expected = std::max(70.0, 70 + width17(c.title) - width17(back));
    EXPECT_EQ(button->frame(), Rect(3, 2, expected, 40)) << c.unread;
  }
  services_->unread = 3;
  // Without a title argument the text falls back to "back", not to the "Chats" set by the calls
  // before.
  PSBackButtonUtil::showNoReadNumAndButton(0, *button);  // no title: "back"
  EXPECT_EQ(button->currentTitle(), back + "(3)");
  // The second look has no cap.
  auto app = APPBackButtonUtil::initBackButton();
  EXPECT_EQ(app->frame(), Rect(5, 7.5, 50, 30));
  services_->unread = 100;
  APPBackButtonUtil::showNoReadNumAndButton(0, *app);
  EXPECT_EQ(app->currentTitle(), back + "(100)");
  // 50 plus what the count adds, measured in bold 14; back to 50 at none.
  const auto bold14 = [](const std::string& t) { return TextMeasurer::current().width(toUtf16(t), Font::boldSystemFont(14)); };
  // Unlike the first look, this one starts at 50 and is measured in another font, so the two
  // formulas cannot be exchanged.
  EXPECT_EQ(app->frame(), Rect(5, 7.5, 50 + bold14(back + "(100)") - bold14(back), 30));
  // The width is worked out anew for each count; leftovers from the (100) title would show here.
  services_->unread = 0;
  APPBackButtonUtil::showNoReadNumAndButton(0, *app);
  EXPECT_EQ(app->currentTitle(), back);
  EXPECT_EQ(app->frame(), Rect(5, 7.5, 50, 30));
  EXPECT_EQ(PSBackButtonUtil::getLeftButtonWidth(back), 70);
  // A title narrower than "back" does not take the button below 70.
  EXPECT_EQ(PSBackButtonUtil::getLeftButtonWidth("b"), 70);
}

TEST_F(HelperTest, LoadingIndicatorStates) {
  auto& loading = KRVLoadingView::currentIndicator();
  // Centred on a screen of 320 by 568: (320 - 100) / 2 = 110 and (568 - 100) / 2 = 234.
  EXPECT_EQ(KRVLoadingView::centredFrame(), Rect(110, 234, 100, 100));
  loading.setCenterMessage("Loading");
  loading.showSpinner();
  loading.show();
  EXPECT_TRUE(loading.isShowing());
  EXPECT_EQ(loading.centerMsg()->text, "Loading");
  EXPECT_TRUE(loading.spinner()->isAnimating());
  // show() also blocks touches for the whole application, so each showing has to be matched by a
  // hide that gives them back.
  EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
  // Done with a tick, then back to the spinner when the message changes.
  loading.showTickView();
  EXPECT_FALSE(loading.spinner()->isAnimating());
  EXPECT_FALSE(loading.tickView()->hidden);
  // A new message means new work, so the tick has to give way to the spinner without a call to
  // showSpinner().
  loading.setCenterMessage("Again");
  EXPECT_TRUE(loading.spinner()->isAnimating());
  EXPECT_TRUE(loading.tickView()->hidden);
  // A soft hide while visible only ends the touch blocking.
  loading.hiddenForcibly(false);
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
  // The indicator stays on screen and needs a forced hide to go away.
  EXPECT_TRUE(loading.isShowing());
  // A second show before the hide takes no second block: the forced hide
  // gives the touches back.
  loading.show();
  // Blocks are counted by the application. If this call began a second one, the single hide below
  // would leave the application without touches.
  loading.show();
  loading.hiddenForcibly(true);
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
  EXPECT_FALSE(loading.isShowing());
  // The forced hide fades the view out fully, besides ending the showing.
  EXPECT_EQ(loading.alpha, 0);
  // A hide with nothing shown leaves another screen's block alone.
  Application::shared().beginIgnoringInteractionEvents();
  loading.hiddenForcibly(true);
  EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
  // Ends the block that the test itself began, so that the count is back at zero.
  Application::shared().endIgnoringInteractionEvents();
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
}

// A cleared centre message leaves its label showing the last text; the
// next message takes that label's place rather than lying over it.
TEST_F(HelperTest, ACentreMessageAfterAClearedOneShowsAlone) {
  auto& loading = KRVLoadingView::currentIndicator();
  // Finds the centre labels by their top edge at y = 60 among the subviews, because centerMsg() no
  // longer leads to a label after the message was cleared.
  const auto centreTexts = [&] {
    std::vector<std::string> texts;
    for (const auto& v : loading.subviews())
      if (auto* l = dynamic_cast<Label*>(v.get()); l != nullptr && l->frame().minY() == 60) texts.push_back(l->text);
    return texts;
  };
  loading.setCenterMessage("Loading");
  loading.setCenterMessage("");
  // The pointer is dropped although the label is still among the subviews, as the next check
  // shows.
  EXPECT_EQ(loading.centerMsg(), nullptr);
  EXPECT_EQ(centreTexts(), std::vector<std::string>{"Loading"});
  loading.setCenterMessage("Saving");
  // Exactly one text: the old label has been removed, not covered.
  EXPECT_EQ(centreTexts(), std::vector<std::string>{"Saving"});
  EXPECT_EQ(loading.centerMsg()->text, "Saving");
}

TEST_F(HelperTest, LoadingIndicatorMovesForTheKeyboardAndHidesAfterDelay) {
  auto& loading = KRVLoadingView::currentIndicator();
  // A field of the shared indicator, so it is set back to true at the end of this test.
  loading.ignoreEvent = false;
  loading.show();
  Keyboard::shared().show();
  // With the keyboard up the indicator moves from y = 234 to 120 and keeps its column and size.
  EXPECT_EQ(loading.frame(), Rect(110, 120, 100, 100));
  // Moved to a corner first, so that the next check shows the centre being worked out anew rather
  // than an offset being undone.
  loading.setFrame(Rect(0, 0, 100, 100));
  Keyboard::shared().hide();
  EXPECT_EQ(loading.frame(), Rect(110, 234, 100, 100));
  // With this flag set the keyboard no longer moves the indicator, which stays at the centre.
  loading.ignoreKeyboardEvent = true;
  Keyboard::shared().show();
  EXPECT_EQ(loading.frame(), Rect(110, 234, 100, 100));
  loading.ignoreKeyboardEvent = false;
  Keyboard::shared().hide();
  loading.displayCompleted("Sent");
  EXPECT_EQ(loading.subMsg()->text, "Sent");
  // Still visible after 1.4 seconds and gone after 1.6, which places the automatic hide between
  // the two without fixing the exact moment.
  platform::RunLoop::main().runFor(std::chrono::milliseconds(1400));
  EXPECT_TRUE(loading.isShowing());
  platform::RunLoop::main().runFor(std::chrono::milliseconds(200));
  EXPECT_FALSE(loading.isShowing());
  loading.ignoreEvent = true;
}

// A timed hide (the "sent" tip's) belongs to its own showing: the next
// show, or a forced hide, drops it, so it neither cuts the next showing
// short nor ends a touch blocking twice.
TEST_F(HelperTest, ATimedHideGoesWithTheNextShowOrAForcedHide) {
  auto& loading = KRVLoadingView::currentIndicator();
  auto& loop = platform::RunLoop::main();
  loading.show();
  loading.hideAfter(0.5);
  loop.runFor(std::chrono::milliseconds(300));
  // The tip would have ended at 0.5 seconds. This show comes at 0.3, and the check after it looks
  // at 1.3, well past the old deadline.
  loading.show();  // the next task's indicator, within the tip's time
  loop.runFor(std::chrono::milliseconds(1000));
  EXPECT_TRUE(loading.isShowing());
  loading.hiddenForcibly(true);
  // The second forced hide finds nothing shown and must not end a block again.
  loading.hiddenForcibly(true);
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());

  // A timed hide, then a forced one before it: touches come back at the
  // forced one, and the timed one does not run after it.
  loading.show();
  loading.hideAfter(0.5);
  loading.hiddenForcibly(true);
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
  loading.show();
  // Twice the half second of the dropped hide, so it would have fired by now if it were still
  // pending.
  loop.runFor(std::chrono::milliseconds(1000));
  EXPECT_TRUE(loading.isShowing()) << "the dropped timed hide cut the next showing short";
  // The new showing must have kept its own touch block as well as its place on screen.
  EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
  loading.hiddenForcibly(true);
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
  EXPECT_FALSE(loading.isShowing());
}

TEST_F(HelperTest, DefaultAvatarsBySexAndVisibility) {
  // The values are id, logo key, sex and the hidden flag. Sex 0 is a woman and 1 a man, and an
  // empty key leaves just the default picture.
  AvatarEmp woman{1, "", 0, false};
  AvatarEmp man{2, "", 1, false};
  AvatarEmp hidden{3, "", 0, true};
  EXPECT_EQ(ImageUtil::defaultLogoName(woman), "female");
  EXPECT_EQ(ImageUtil::defaultLogoName(man), "male");
  EXPECT_EQ(ImageUtil::defaultLogoName(hidden), "offline");
  EXPECT_EQ(ImageUtil::defaultOnlineLogoName(hidden), "female");  // the card ignores the hidden state
  EXPECT_EQ(ImageUtil::getEmpLogo(hidden)->name, "offline");
  EXPECT_EQ(ImageUtil::getOnlineEmpLogo(hidden)->name, "female");
  EXPECT_EQ(ImageUtil::getNoAlarmImage(2), nullptr);
  EXPECT_EQ(ImageUtil::getNoAlarmImage(1)->name, "no_alarm_white");
  // A missing file starts a download only while logged in and connected.
  AvatarEmp keyed{42, "k1", 1, false};
  // The default picture is returned at once, and the download is merely started; the caller does
  // not wait for it.
  EXPECT_EQ(ImageUtil::getEmpLogo(keyed)->name, "male");
  EXPECT_EQ(services_->downloads, (std::vector<std::string>{"42/k1"}));
  services_->state = 2;
  ImageUtil::getEmpLogo(keyed);
  // Still one entry: in this state the call returned without asking for the picture again.
  EXPECT_EQ(services_->downloads.size(), 1u);
  EXPECT_EQ(ImageUtil::imageWithColor(Color::clear())->pixelAt(0, 0).alpha, 0);
  // A picture without width gives no image instead of an empty one.
  EXPECT_EQ(UIRoundedRectImage::createRoundedRectImageSize(std::make_shared<Image>(0, 10), Size{}), nullptr);
  // Corners of radius 8: the pixel at (1, 1) lies outside such a corner and
  // (3, 3) inside it; a radius below 5 or above 11 would tell otherwise.
  Canvas square(40, 40);
  // Filled fully opaque, so any transparency found below comes from the clipped corners.
  square.fill(Color::black());
  auto rounded = UIRoundedRectImage::createRoundedRectImageSize(square.image(), Size{40, 40});
  ASSERT_TRUE(rounded);
  EXPECT_EQ(rounded->pixelAt(0, 0).alpha, 0);
  // The corner's circle is centred on (8, 8). The middle of pixel (1, 1) is about 9.2 away and
  // falls outside; that of (3, 3) is about 6.4 away and lies inside.
  EXPECT_LT(rounded->pixelAt(1, 1).alpha, 0.25);
  EXPECT_GT(rounded->pixelAt(3, 3).alpha, 0.75);
  // The middle of an edge is untouched by the rounding; (38, 38) is the mirror image of (1, 1) in
  // the opposite corner.
  EXPECT_EQ(rounded->pixelAt(39, 20).alpha, 1);
  EXPECT_LT(rounded->pixelAt(38, 38).alpha, 0.25);
}

TEST_F(HelperTest, ScalingTurnsBySourceOrientation) {
  // A 8 x 6 picture taken "right": its top-left pixel ends at the top right.
  Canvas c(8, 6);
  c.fill(Color::black());
  // One white pixel in the corner makes the turn visible, as a plain picture would look the same
  // either way round.
  c.fillRect(Rect(0, 0, 1, 1), Color::white());
  // Works on a copy, because the orientation is set on the image object itself.
  auto photo = std::make_shared<Image>(*c.image());
  photo->orientation = ImageOrientation::Right;
  // The size is given for the upright picture, hence 6 by 8 for a source of 8 by 6. Turned
  // clockwise, the source pixel (0, 0) lands in column 5 of row 0.
  auto upright = ImageUtil::scaledImageToSizeWithQuality(photo, Size{6, 8}, 3);
  ASSERT_EQ(upright->pixelWidth(), 6);
  ASSERT_EQ(upright->pixelHeight(), 8);
  EXPECT_EQ(upright->pixelAt(5, 0), Color::white());
  EXPECT_EQ(upright->pixelAt(0, 0), Color::black());
  // A size that gives no bitmap keeps the picture.
  EXPECT_EQ(ImageUtil::scaledImageToSizeWithQuality(photo, Size{0, 8}, 3), photo);
}

TEST_F(HelperTest, AlertsAndTheServerCheck) {
  // One condition fails at a time, so each alert can be traced to its own cause.
  services_->network = false;
  services_->status = 0;
  EXPECT_FALSE(UserTipsUtil::checkNetworkAndUserstatus());
  ASSERT_EQ(ModalPanel::visiblePanels().size(), 1u);
  EXPECT_EQ(ModalPanel::frontPanel()->message, util::ui::localized("check_network"));
  // Closed before the next check, so that frontPanel() is sure to be the alert of that check.
  ModalPanel::dismissAllWithoutCalls();
  services_->network = true;
  services_->status = 1;
  EXPECT_FALSE(UserTipsUtil::checkNetworkAndUserstatus());
  EXPECT_EQ(ModalPanel::frontPanel()->message, util::ui::localized("user_is_offline"));
  ModalPanel::dismissAllWithoutCalls();
  services_->status = 0;
  EXPECT_TRUE(UserTipsUtil::checkNetworkAndUserstatus());
  // A check that passes shows no alert at all.
  EXPECT_TRUE(ModalPanel::visiblePanels().empty());

  // Both alerts are open together and differ in the flag alone, so one run of the loop shows that
  // the flag decides.
  auto stays = UserTipsUtil::showAlertAutoDimiss("kept", false);
  auto closes = UserTipsUtil::showAlertAutoDimiss("gone", true);
  EXPECT_EQ(closes->buttonTitleAtIndex(0), util::ui::localized("confirm"));
  platform::RunLoop::main().runFor(std::chrono::seconds(2));
  EXPECT_TRUE(stays->isVisible());
  EXPECT_FALSE(closes->isVisible());
  EXPECT_EQ(UserTipsUtil::showAlert("x")->buttonTitleAtIndex(0), "确定");
}

TEST_F(HelperTest, PhoneMenu) {
  PhoneEmp mobileOnly;
  mobileOnly.emp_mobile = "13800000000";
  EXPECT_TRUE(PhoneUtil::needDisplayPhoneButton(mobileOnly));
  auto screen = std::make_shared<ViewController>();
  Button button(ButtonType::Custom, Rect(250, 0, 40, 44));
  // With a single number there is nothing to choose: it is dialled straight away and no menu
  // appears.
  PhoneUtil::showPopViewAndTargetButtonAndEmp(*screen, button, mobileOnly);
  EXPECT_EQ(services_->calls, (std::vector<std::string>{"13800000000"}));
  EXPECT_FALSE(MenuController::shared().isMenuVisible());

  PhoneEmp two;
  // The home number is set first, yet the office number leads the menu, so the order is the
  // helper's and not that of the assignments.
  two.emp_hometel = "020-1";
  two.emp_tel = "010-2";
  PhoneUtil::showPopViewAndTargetButtonAndEmp(*screen, button, two);
  auto& menu = MenuController::shared();
  ASSERT_TRUE(menu.isMenuVisible());
  // ASSERT protects the two index accesses that follow.
  ASSERT_EQ(menu.menuItems.size(), 2u);
  EXPECT_EQ(menu.menuItems[0].title, util::ui::localized("chats_talksession_tel") + ": 010-2");
  EXPECT_EQ(menu.menuItems[1].title, "宅电: 020-1");
  // The menu points at the middle of the button's top edge: 250 + 40 / 2 = 270, with no size.
  EXPECT_EQ(menu.targetRect(), Rect(270, 0, 0, 0));
  // Index 1 is the home number, so the tap proves that each item dials its own number.
  menu.tapItemAtIndex(1);
  EXPECT_EQ(services_->calls.back(), "020-1");

  PhoneEmp none;
  EXPECT_FALSE(PhoneUtil::needDisplayPhoneButton(none));
  // The flag hides the button although both numbers are still filled in.
  two.isHidePartInfo = true;
  EXPECT_FALSE(PhoneUtil::needDisplayPhoneButton(two));
}

TEST_F(HelperTest, BarButtonsDifferByGeneration) {
  // Inheriting from MemberPickerScreen as well is what sets this screen apart for the helper; it
  // adds nothing else here.
  class Picker : public ViewController, public MemberPickerScreen {};
  // Versions of two and three parts on both sides of 7, so the comparison has to go by the main
  // number.
  for (const char* version : {"7.0.4", "8.0", "6.1.3"}) {
    Device::current().systemVersion = version;
    bool before7 = std::string(version) == "6.1.3";
    // A new screen in each round, so that bar items from the previous version cannot be counted.
    auto screen = std::make_shared<ViewController>();
    int pressed = 0;
    auto right = UIAdapterUtil::setRightButtonItemWithTitleAndTargetAndSelector("Done", *screen, [&] { ++pressed; });
    EXPECT_EQ(right->frame(), Rect(0, 0, 55, 44));
    // Drawn at the screen's edge, the title still keeps off it.
    right->layoutIfNeeded();
    // Rules out an empty label, which would satisfy the upper bound below without any title being
    // placed.
    EXPECT_GT(right->titleLabel().frame().width(), 0);
    // The title must end 8 to 12 points short of the button's right edge at 55.
    EXPECT_LE(right->titleLabel().frame().maxX(), 55 - 8);
    EXPECT_GE(right->titleLabel().frame().maxX(), 55 - 12);
    auto& items = screen->navigationItem().rightBarButtonItems;
    // From version 7 on a spacer of negative width comes before the button and pulls it towards
    // the edge. Earlier versions get the button alone.
    ASSERT_EQ(items.size(), before7 ? 1u : 2u) << version;
    if (!before7) {
      EXPECT_EQ(items[0]->width, -16);
    }
    // The button is the last item in both layouts, so back() finds it with or without the spacer.
    items.back()->press();
    EXPECT_EQ(pressed, 1);
    UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("Back", *screen, {});
    EXPECT_EQ(screen->navigationItem().leftBarButtonItems.size(), before7 ? 1u : 2u);
    auto picker = std::make_shared<Picker>();
    auto back = UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("Back", *picker, {});
    // A picker screen gets the spacer in both generations, and only its width differs between
    // them.
    ASSERT_EQ(picker->navigationItem().leftBarButtonItems.size(), 2u);
    EXPECT_EQ(picker->navigationItem().leftBarButtonItems[0]->width, before7 ? -10 : -20);
    EXPECT_EQ(back->backgroundImageForState(kStateNormal), nullptr);
  }
}

TEST_F(HelperTest, GroupedCellBackgroundsAndSwitches) {
  class Rows : public TableViewDataSource {
   public:
    int n = 3;
    // Reads n at the time of the call. The table has to be reloaded after a change, as is done
    // before the single-row check.
    int tableViewNumberOfRowsInSection(TableView&, int) override { return n; }
  } rows;
  TableView table(Rect(0, 0, 320, 400), TableViewStyle::Grouped);
  table.setDataSource(&rows);
  table.reloadData();
  // Prepares a new cell for the given row and returns the shape with its separator. The background
  // is inset by 10 on each side: 320 - 20 = 300.
  auto shapeOf = [&](int row) {
    TableViewCell cell;
    cell.setFrame(Rect(0, 0, 320, 44));
    UIAdapterUtil::customCellBackgroundAndCellAndIndexPath(table, cell, IndexPath{0, row});
    auto* bg = dynamic_cast<GroupedCellBackgroundView*>(cell.backgroundView.get());
    EXPECT_NE(bg, nullptr);
    EXPECT_EQ(bg->frame(), Rect(10, 0, 300, 44));
    return std::make_pair(bg->shape, bg->separatorFrame);
  };
  using Shape = GroupedCellBackgroundView::Shape;
  EXPECT_EQ(shapeOf(0).first, Shape::Top);
  // The line lies along the bottom of the row: 44 - 0.5 = 43.5.
  EXPECT_EQ(shapeOf(0).second, Rect(20, 43.5, 290, 0.5));  // 20 to 310
  EXPECT_EQ(shapeOf(1).first, Shape::None);
  EXPECT_EQ(shapeOf(2).first, Shape::Bottom);
  // The last row has no neighbour below, so it gets no separator.
  EXPECT_TRUE(shapeOf(2).second.isEmpty());
  rows.n = 1;
  table.reloadData();
  // A single row is first and last at once and needs all four corners rounded.
  EXPECT_EQ(shapeOf(0).first, Shape::All);

  TableViewCell cell;
  cell.setFrame(Rect(0, 0, 320, 44));
  Switch sw;
  UIAdapterUtil::positionSwitchOfCell(sw, cell);
  // The switch keeps 15 points to the right edge, 320 - 15 - 51 = 254, and is centred in height:
  // (44 - 31) / 2 = 6.5.
  EXPECT_EQ(sw.frame(), Rect(254, 6.5, 51, 31));
}

// The grouped background is drawn: filled white at 0.8 and stroked light
// grey along an outline whose open side faces the neighbouring row.
TEST_F(HelperTest, GroupedCellBackgroundsDrawTheirOutline) {
  using Shape = GroupedCellBackgroundView::Shape;
  using Kind = PathElement::Kind;
  // first and last matter for open shapes only; for closed ones they are placeholders and are not
  // compared.
  struct Case {
    Shape shape;
    Point first;       // where the outline starts
    Point last;        // where it ends (open shapes)
    bool closed;
  } cases[] = {
      {Shape::Top, Point{0, 44}, Point{300, 44}, false},
      {Shape::Bottom, Point{0, 0}, Point{300, 0}, false},
      {Shape::None, Point{0, 0}, Point{0, 0}, true},
      {Shape::All, Point{0, 0}, Point{0, 0}, true},
  };
  for (const auto& c : cases) {
    GroupedCellBackgroundView view(Rect(10, 0, 300, 44));
    view.shape = c.shape;
    DisplayList list;
    GraphicsContext context(list);
    // Drawn into a display list instead of pixels, so that the recorded paths can be examined one
    // by one.
    view.drawRect(context, view.bounds());
    const auto paths = list.all<draw::DrawPath>();
    // The fill comes before the stroke, so the outline is not painted over. ASSERT guards the
    // index accesses below.
    ASSERT_EQ(paths.size(), 2u) << static_cast<int>(c.shape);
    EXPECT_EQ(paths[0]->mode, DrawMode::Fill);
    EXPECT_EQ(paths[0]->color, Color::white(0.8));
    EXPECT_EQ(paths[1]->mode, DrawMode::Stroke);
    EXPECT_EQ(paths[1]->color, Color::lightGray());
    const Path& path = paths[0]->path;
    ASSERT_FALSE(path.empty());
    // The view's own coordinates: the frame starts at x = 10, the outline at 0.
    EXPECT_EQ(path.bounds(), Rect(0, 0, 300, 44)) << static_cast<int>(c.shape);
    EXPECT_EQ(path.elements.back().kind == Kind::Close, c.closed) << static_cast<int>(c.shape);
    if (!c.closed) {
      EXPECT_EQ(path.elements.front().kind, Kind::MoveTo);
      // A Top outline runs from the lower left corner up, across and down to the lower right.
      // Leaving it open keeps the stroke off the edge shared with the next row.
      EXPECT_EQ(path.elements.front().to, c.first);
      EXPECT_EQ(path.elements.back().to, c.last);
      // Two rounded corners of radius 6 on the closed side.
      int arcs = 0;
      for (const auto& e : path.elements) {
        if (e.kind == Kind::Arc) {
          ++arcs;
          EXPECT_EQ(e.radius, 6);
        }
      }
      EXPECT_EQ(arcs, 2);
    }
  }
}

TEST_F(HelperTest, OpeningAChatPopsBackToTheOneOnTheStack) {
  // Hands out the same controller for each chat and only changes its title, so the helper can find
  // it on the stack again.
  class ChatServices : public FakeServices {
   public:
    std::shared_ptr<ViewController> chat = std::make_shared<ViewController>();
    std::shared_ptr<ViewController> prepareSingleChat(int empId, const std::string& name) override {
      chat->setTitle(name + "#" + std::to_string(empId));
      return chat;
    }
  };
  auto services = std::make_shared<ChatServices>();
  // Replaces the fake installed by SetUp for this test; services_ still refers to the old one.
  util::ui::setScreenServices(services);
  auto root = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(root);
  window_->setRootViewController(nav);
  UIAdapterUtil::openConversationAndEmp(*root, 7, "Li");
  // The first call pushes: root and chat make two.
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->topViewController(), services->chat.get());
  auto card = std::make_shared<ViewController>();
  nav->pushViewController(card, false);
  // The stack is now root, chat and card. Opening a chat from the card must take it back to two,
  // not on to four.
  UIAdapterUtil::openConversationAndEmp(*card, 8, "Wang");
  EXPECT_EQ(nav->viewControllers().size(), 2u);  // popped back, no second copy
  // The new title shows that the chat was prepared for the second person before it came back to
  // the top.
  EXPECT_EQ(nav->topViewController()->title(), "Wang#8");
}

TEST_F(HelperTest, EveryHelperTextHasAnEntryInBothLanguages) {
  const char* keys[] = {"back", "cancel", "confirm", "search_tip", "no_search_result",
                        "chats_talksession_group_remove_notice", "chats_talksession_tel",
                        "chats_talksession_mobile", "check_network", "user_is_offline"};
  for (const char* language : {"zh-Hans", "en"}) {
    // Texts are looked up in the current language at each call, so the switch takes effect for the
    // keys that follow.
    LanUtil::setUserlanguage(language);
    for (const char* key : keys) {
      std::string text = util::ui::localized(key);
      EXPECT_FALSE(text.empty()) << language << " " << key;
      // A missing entry comes back as its own key, and a missing language gives an empty text.
      // Both checks are needed to catch the two cases.
      EXPECT_NE(text, key) << language << " " << key;
    }
  }
  // Relies on the loop having ended with "en".
  EXPECT_EQ(util::ui::appName(), "Quendal");  // not Chinese: the fixed English name
  // Switches back to Chinese, which the literal below expects and which leaves the language as a
  // first start would set it.
  LanUtil::setUserlanguage("zh-Hans");
  EXPECT_EQ(util::ui::localized("back"), "返回");
  EXPECT_EQ(util::ui::localized("no_such_key"), "no_such_key");
}

}  // namespace
