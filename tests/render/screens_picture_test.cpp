#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "platform/ui/alert_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/ui_fixture.h"
#include "render/keyboard_layout.h"
#include "render/picture_support.h"
#include "support/test_support.h"

using namespace platform::ui;
using rendertest::Picture;

namespace {

using rendertest::kWhite;

bool bluish(Color c) { return c.blue > 0.7 && c.red < 0.4; }

int countWhere(const Picture& p, Rect r, bool (*pred)(Color)) {
  int n = 0;
  for (double y = r.minY(); y < r.maxY(); y += 0.5) {
    for (double x = r.minX(); x < r.maxX(); x += 0.5) n += pred(p.at(x, y)) ? 1 : 0;
  }
  return n;
}

std::shared_ptr<ViewController> whiteScreen(const std::string& title) {
  auto vc = std::make_shared<ViewController>();
  vc->setTitle(title);
  vc->view()->backgroundColor = kWhite;
  return vc;
}

class ScreenPictures : public UiTest {
 protected:
  void show(std::shared_ptr<ViewController> root) {
    window_->setRootViewController(std::move(root));
    window_->makeKeyAndVisible();
  }
};

TEST_F(ScreenPictures, PngHasTheWindowsSizeAtTheScreenScale) {
  show(whiteScreen("首页"));
  testsupport::TempDir dir;
  std::string error;
  ASSERT_TRUE(render::writeWindowPicture(*window_, dir / "screen.png", &error)) << error;
  auto image = Image::fromFile(dir / "screen.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), Screen::kWidthPoints * Screen::kScale);
  EXPECT_EQ(image->pixelHeight(), Screen::kHeightPoints * Screen::kScale);
  // The status bar's dark text over the white screen.
  Picture picture{image, Screen::kScale};
  EXPECT_GT(picture.ink(Rect(120, 0, 80, 20), kWhite), 20);

  testsupport::writeFile(dir / "file", "x");
  EXPECT_FALSE(render::writeWindowPicture(*window_, dir / "file" / "screen.png", &error));
  EXPECT_NE(error.find("screen.png"), std::string::npos);
}

TEST_F(ScreenPictures, NavigationBarShowsTitleBackButtonAndItems) {
  auto nav = std::make_shared<NavigationController>(whiteScreen("通讯录"));
  show(nav);
  auto detail = whiteScreen("详情");
  detail->navigationItem().setRightBarButtonItem(
      BarButtonItem::withTitle("编辑", BarButtonItemStyle::Plain, [](BarButtonItem&) {}));
  nav->pushViewController(detail, false);
  Picture p = rendertest::snap(*window_, 2);
  Color bar = nav->navigationBar().barTintColor;
  // The bar's colour reaches up under the status bar.
  EXPECT_LT(rendertest::distance(p.at(5, 2), bar), 0.05);
  // The title in the middle, the back chevron and title left and the item
  // right, in the tint.
  EXPECT_GT(p.ink(Rect(130, 24, 60, 36), bar), 30);
  EXPECT_GT(countWhere(p, Rect(0, 20, 90, 44), bluish), 20);
  EXPECT_GT(countWhere(p, Rect(260, 20, 60, 44), bluish), 20);
  EXPECT_EQ(countWhere(p, Rect(100, 20, 120, 44), bluish), 0);
}

// The system's share item is drawn as its picture at the bar's right end,
// in the tint, not spelt out as a word.
TEST_F(ScreenPictures, TheShareItemIsDrawnAsAPicture) {
  auto nav = std::make_shared<NavigationController>(whiteScreen("文件"));
  show(nav);
  auto detail = whiteScreen("a");
  detail->navigationItem().setRightBarButtonItem(
      BarButtonItem::withSystemItem(BarButtonSystemItem::Action, [](BarButtonItem&) {}));
  nav->pushViewController(detail, false);
  Picture p = rendertest::snap(*window_, 2);
  EXPECT_GT(countWhere(p, Rect(284, 20, 36, 44), bluish), 20);
  EXPECT_EQ(countWhere(p, Rect(200, 20, 80, 44), bluish), 0);
}

// A title view that the back button leaves no room for in the middle is
// moved aside, never drawn under the button.
TEST_F(ScreenPictures, ATitleViewStandsClearOfTheBackButton) {
  auto nav = std::make_shared<NavigationController>(whiteScreen("一个很长很长很长的返回标题"));
  show(nav);
  auto detail = whiteScreen("");
  auto title = std::make_shared<View>(Rect(0, 0, 200, 44));
  title->backgroundColor = Color{1, 0, 0, 1};
  detail->navigationItem().titleView = title;
  nav->pushViewController(detail, false);
  Picture p = rendertest::snap(*window_, 2);
  auto red = [](Color c) { return c.red > 0.8 && c.green < 0.2 && c.blue < 0.2; };
  int under = 0, shown = 0;
  for (double x = 0; x < 320; x += 1) {
    const bool isRed = red(p.at(x, 42));
    if (isRed && x < 100) ++under;
    if (isRed) ++shown;
  }
  EXPECT_EQ(under, 0);
  EXPECT_GT(shown, 150);
}

TEST_F(ScreenPictures, TabBarShowsItemsAndBadges) {
  auto first = whiteScreen("消息");
  first->tabBarItem().title = "消息";
  auto second = whiteScreen("联系人");
  second->tabBarItem().title = "联系人";
  second->tabBarItem().badgeValue = "3";
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({first, second});
  show(tabs);
  Picture p = rendertest::snap(*window_, 2);
  Rect bar = tabs->tabBar().frame();
  auto reddish = [](Color c) { return c.red > 0.8 && c.green < 0.4 && c.blue < 0.4; };
  EXPECT_EQ(countWhere(p, Rect(0, bar.minY(), 160, bar.height()), reddish), 0);
  EXPECT_GT(countWhere(p, Rect(160, bar.minY(), 160, bar.height()), reddish), 50);
  // Each title, the selected one in the tint.
  EXPECT_GT(countWhere(p, Rect(0, bar.minY(), 160, bar.height()), bluish), 10);
  EXPECT_GT(p.ink(Rect(200, bar.minY() + 20, 40, 29), tabs->tabBar().barTintColor), 10);
}

TEST_F(ScreenPictures, AlertsSheetsMenusAndKeyboardShowOverTheScreen) {
  auto screen = whiteScreen("");
  auto field = std::make_shared<TextField>(Rect(20, 300, 280, 30));
  screen->view()->addSubview(field);
  show(screen);
  Picture plain = rendertest::snap(*window_);
  EXPECT_LT(rendertest::distance(plain.at(10, 500), kWhite), 0.01);

  auto alert = AlertView::make("提示", "网络连接失败，请稍后再试", nullptr, "取消", {"重试"});
  alert->show();
  Picture dimmed = rendertest::snap(*window_);
  EXPECT_LT(dimmed.at(10, 500).red, 0.7);                        // dimmed around
  EXPECT_GT(dimmed.at(160, 284).red, 0.9);                       // the panel itself
  EXPECT_GT(dimmed.ink(Rect(25, 230, 270, 110), Color::rgb255(247, 247, 247)), 100);  // its texts
  alert->dismissWithClickedButtonIndex(0, false);

  auto sheet = ActionSheet::make("", nullptr, "取消", "删除", {"转发"});
  sheet->showInView(screen->view().get());
  Picture sheetShown = rendertest::snap(*window_);
  EXPECT_GT(sheetShown.at(160, 540).red, 0.9);     // the cancel button at the bottom
  EXPECT_LT(sheetShown.at(160, 100).red, 0.7);
  sheet->dismissWithClickedButtonIndex(0, false);
  // Before system 7 the black styles draw dark panels with white titles;
  // from 7 on every sheet is light.
  const std::string version = Device::current().systemVersion;
  struct SheetCase {
    const char* version;
    ActionSheetStyle style;
    bool dark;
  };
  for (const SheetCase& c : {SheetCase{"6.1", ActionSheetStyle::BlackTranslucent, true},
                             SheetCase{"6.1", ActionSheetStyle::BlackOpaque, true},
                             SheetCase{"6.1", ActionSheetStyle::Default, false},
                             SheetCase{"7.0", ActionSheetStyle::BlackTranslucent, false}}) {
    SCOPED_TRACE(c.version);
    Device::current().systemVersion = c.version;
    auto styled = ActionSheet::make("", nullptr, "取消", "删除", {"转发"});
    styled->actionSheetStyle = c.style;
    styled->showInView(screen->view().get());
    Picture styledShown = rendertest::snap(*window_);
    EXPECT_EQ(styledShown.at(40, 540).red < 0.3, c.dark);  // the cancel button
    if (c.dark) {
      EXPECT_GT(styledShown.count(Rect(100, 520, 120, 40), Color::white(), 0.2), 20);  // white title
    }
    styled->dismissWithClickedButtonIndex(0, false);
  }
  Device::current().systemVersion = version;

  // Only the items that can perform show: two of the three.
  MenuController::shared().menuItems = {{"复制", [] {}}, {"删除", [] {}, [] { return false; }}, {"转发", [] {}}};
  MenuController::shared().setTargetRectInView(Rect(100, 100, 120, 40), screen->view().get());
  MenuController::shared().setMenuVisible(true);
  Picture menu = rendertest::snap(*window_);
  EXPECT_GT(menu.count(Rect(110, 56, 100, 36), Color::black(), 0.25), 500);  // above the target
  EXPECT_EQ(menu.count(Rect(0, 56, 90, 36), Color::black(), 0.25), 0);       // two items wide
  EXPECT_EQ(menu.count(Rect(0, 150, 320, 100), Color::black(), 0.25), 0);
  MenuController::shared().setMenuVisible(false);

  field->becomeFirstResponder();
  ASSERT_TRUE(Keyboard::shared().isVisible());
  Picture typing = rendertest::snap(*window_);
  Rect keys = Keyboard::shownFrame();
  EXPECT_GT(rendertest::distance(typing.at(1, keys.minY() + 5), kWhite), 0.1);
  EXPECT_GT(typing.ink(keys, Color::rgb255(209, 213, 219)), 1000);
  field->resignFirstResponder();
}

// A sheet's delegate hears once, before it shows, that it is about to; the
// colour it gives the sheet's layer fills the sheet's place around the
// buttons, where the dimmed screen showed before.
TEST_F(ScreenPictures, ASheetsLayerColourFillsItsPlaceAroundTheButtons) {
  struct Tinter : ActionSheetDelegate {
    int calls = 0;
    bool frontWhenCalled = false;
    void willPresentActionSheet(ActionSheet& sheet) override {
      ++calls;
      frontWhenCalled = ModalPanel::frontPanel() != nullptr;
      sheet.layerBackgroundColor = Color::rgb255(235, 240, 244);
    }
  } tinter;
  auto screen = whiteScreen("");
  show(screen);
  const Color light = Color::rgb255(235, 240, 244);
  auto plain = ActionSheet::make("", nullptr, "取消", "", {"拍照", "从相册选择"});
  plain->showInView(screen->view().get());
  Picture dimmed = rendertest::snap(*window_);
  plain->dismissWithClickedButtonIndex(0, false);
  auto tinted = ActionSheet::make("", &tinter, "取消", "", {"拍照", "从相册选择"});
  tinted->showInView(screen->view().get());
  tinted->showInView(screen->view().get());
  EXPECT_EQ(tinter.calls, 1);
  EXPECT_FALSE(tinter.frontWhenCalled);
  Picture shown = rendertest::snap(*window_);
  const ActionSheet::Layout layout = tinted->layoutInScreen(Screen::bounds());
  // The margin left of the cancel button and the gap above it.
  const Point margin{layout.cancel.minX() / 2, layout.cancel.midY()};
  const Point gap{160, (layout.group.maxY() + layout.cancel.minY()) / 2};
  for (Point at : {margin, gap}) {
    SCOPED_TRACE(at.y);
    EXPECT_LT(rendertest::distance(shown.at(at.x, at.y), light), 0.03);
    EXPECT_GT(rendertest::distance(dimmed.at(at.x, at.y), light), 0.1);
  }
  // Above the sheet the screen stays dimmed.
  EXPECT_LT(rendertest::distance(shown.at(160, 100), dimmed.at(160, 100)), 0.01);
  tinted->dismissWithClickedButtonIndex(0, false);
}

TEST_F(ScreenPictures, AnAlertShowsItsContentViewBelowItsTitle) {
  auto screen = whiteScreen("");
  show(screen);
  auto alert = AlertView::make("正在下载附件,请稍后!", "", nullptr, "取消");
  auto content = std::make_shared<View>(Rect(0, 0, 250, 40));
  auto bar = std::make_shared<View>(Rect(0, 20, 125, 10));
  bar->backgroundColor = kGreen;
  content->addSubview(bar);
  alert->contentView = content;
  alert->show();
  Picture p = rendertest::snap(*window_);
  // Half a bar of 250 points, centred in the panel: the green lies left of
  // the middle only.
  const int green = p.count(Rect(0, 0, 320, 568), kGreen, 0.2);
  EXPECT_GT(green, 1000);
  EXPECT_LT(green, 125 * 10 + 200);
  EXPECT_EQ(p.count(Rect(161, 0, 159, 568), kGreen, 0.2), 0);
  alert->dismissWithClickedButtonIndex(0, false);
}

// The drawn keyboard is the one of the field being edited: letters, digits
// and punctuation, the e-mail and address keys, or the number and phone
// pads; every key it lays out is painted with its face and label.
TEST_F(ScreenPictures, TheKeyboardShowsTheKeysOfTheFieldsKeyboardType) {
  struct Case {
    KeyboardType type;
    std::vector<std::u16string> has, lacks;
  } cases[] = {
      {KeyboardType::Default, {u"Q", u"M", u"space", u"Done"}, {u"1", u"@"}},
      {KeyboardType::EmailAddress, {u"Q", u"@", u".", u"space", u"Done"}, {u"/", u".com"}},
      {KeyboardType::URL, {u"Q", u"/", u".com", u".", u"Done"}, {u"space", u"@"}},
      {KeyboardType::NumbersAndPunctuation, {u"1", u"0", u"-", u"@", u"ABC", u"Done"}, {u"Q", u"⇧"}},
      {KeyboardType::NumberPad, {u"1", u"5", u"9", u"0", u"←"}, {u"Q", u"+*#", u"Done", u"space"}},
      {KeyboardType::PhonePad, {u"1", u"9", u"0", u"+*#", u"←"}, {u"Q", u"Done", u"space"}},
  };
  auto screen = whiteScreen("");
  auto field = std::make_shared<TextField>(Rect(20, 100, 280, 30));
  field->returnKeyType = ReturnKeyType::Done;
  screen->view()->addSubview(field);
  show(screen);
  const Rect board = Keyboard::shownFrame();
  const Color keyboardColor = Color::rgb255(209, 213, 219);
  std::vector<Picture> pictures;
  for (const Case& c : cases) {
    SCOPED_TRACE(keyboardTypeName(c.type));
    field->keyboardType = c.type;
    field->becomeFirstResponder();
    ASSERT_TRUE(Keyboard::shared().isVisible());
    const auto keys = render::keyboardKeys(c.type, board, u"Done");
    std::set<std::u16string> labels;
    for (const auto& key : keys) labels.insert(key.label);
    for (const auto& label : c.has) EXPECT_TRUE(labels.count(label)) << std::string(label.begin(), label.end());
    for (const auto& label : c.lacks) EXPECT_FALSE(labels.count(label)) << std::string(label.begin(), label.end());
    Picture p = rendertest::snap(*window_);
    for (const auto& key : keys) {
      EXPECT_TRUE(key.frame.minX() >= board.minX() && key.frame.maxX() <= board.maxX() &&
                  key.frame.minY() >= board.minY() && key.frame.maxY() <= board.maxY());
      // The face near its corner, away from the label.
      const Color face = p.at(key.frame.minX() + 4, key.frame.minY() + 4);
      EXPECT_LT(rendertest::distance(face, key.dark ? Color::rgb255(172, 179, 188) : kWhite), 0.05);
      EXPECT_GT(p.ink(key.frame.insetBy(2, 2), key.dark ? Color::rgb255(172, 179, 188) : kWhite), 3);
    }
    // Nothing of a key is painted where none is laid out.
    bool overKey = false;
    const Point gap{board.minX() + 1, board.minY() + 6};
    for (const auto& key : keys) overKey = overKey || key.frame.contains(gap);
    if (!overKey) {
      EXPECT_LT(rendertest::distance(p.at(gap.x, gap.y), keyboardColor), 0.05);
    }
    pictures.push_back(p);
    field->resignFirstResponder();
  }
  // Each kind draws a keyboard of its own.
  for (size_t i = 0; i < pictures.size(); ++i) {
    for (size_t j = i + 1; j < pictures.size(); ++j) {
      int differing = 0;
      for (double y = board.minY(); y < board.maxY(); y += 2) {
        for (double x = board.minX(); x < board.maxX(); x += 2) {
          differing += rendertest::distance(pictures[i].at(x, y), pictures[j].at(x, y)) > 0.2 ? 1 : 0;
        }
      }
      EXPECT_GT(differing, 20) << keyboardTypeName(cases[i].type) << " and " << keyboardTypeName(cases[j].type);
    }
  }
}

}  // namespace
