/*
 * Drives alerts, action sheets and the edit menu by index, as a user's taps would, and checks who
 * is told and in what order. A panel is made, then shown, which puts it on a shared stack whose
 * top is the front panel; a tap or a dismissal from code reports to the delegate and takes it off
 * again. One listener serves alerts and sheets alike and writes every call into a single log, so
 * the order of calls can be compared as a list. The edit menu is a shared object, so its items are
 * cleared at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/alert_view.h"
#include "platform/ui/menu_controller.h"
#include "ui_fixture.h"

using namespace platform::ui;

namespace {
class Listener : public AlertViewDelegate, public ActionSheetDelegate {
 public:
  std::vector<std::string> log;
  void alertViewClickedButtonAtIndex(AlertView&, int i) override { log.push_back("clicked" + std::to_string(i)); }
  void alertViewWillDismissWithButtonIndex(AlertView&, int i) override { log.push_back("will" + std::to_string(i)); }
  void alertViewDidDismissWithButtonIndex(AlertView&, int i) override { log.push_back("did" + std::to_string(i)); }
  void actionSheetClickedButtonAtIndex(ActionSheet&, int i) override { log.push_back("sheet" + std::to_string(i)); }
  void willPresentActionSheet(ActionSheet& sheet) override {
    // Records whether the sheet was already visible when the call came, so a call made too late
    // shows up as a different entry.
    log.push_back(sheet.isVisible() ? "will-present-shown" : "will-present");
  }
};
}  // namespace

class AlertTest : public UiTest {};

TEST_F(AlertTest, ButtonsAreAnsweredByIndexWithTheDelegateCallsInOrder) {
  Listener l;
  auto alert = AlertView::make("Quendal", "Delete?", &l, "Cancel", {"OK", "Later"});
  EXPECT_EQ(alert->cancelButtonIndex, 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(2), "Later");
  int finished = -1;
  alert->completion = [&](int i) { finished = i; };
  alert->show();
  EXPECT_EQ(ModalPanel::frontPanel(), alert);
  // The buttons are 0 Cancel, 1 OK and 2 Later, so 3 is out of range: the tap is refused and the
  // alert stays up for the next one.
  EXPECT_FALSE(alert->tapButtonAtIndex(3));
  EXPECT_TRUE(alert->tapButtonAtIndex(1));
  EXPECT_EQ(l.log, (std::vector<std::string>{"clicked1", "will1", "did1"}));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(ModalPanel::frontPanel(), nullptr);
  EXPECT_FALSE(alert->tapButtonAtIndex(1));  // answered once only

  // Without a cancel button the others start at 0; closing from code skips
  // the clicked call.
  l.log.clear();
  auto plain = AlertView::make("", "Saved", &l, "", {"OK"});
  EXPECT_EQ(plain->cancelButtonIndex, -1);
  plain->show();
  plain->dismissWithClickedButtonIndex(0, true);
  EXPECT_EQ(l.log, (std::vector<std::string>{"will0", "did0"}));
}

TEST_F(AlertTest, PanelsStackAndAlertsHoldTextFields) {
  // A shown alert lives on although its maker let go of it.
  AlertView::make("one", "", nullptr, "OK")->show();
  auto two = AlertView::make("two", "", nullptr, "OK");
  two->setAlertViewStyle(AlertViewStyle::PlainTextInput);
  two->show();
  ASSERT_EQ(ModalPanel::visiblePanels().size(), 2u);
  ASSERT_NE(two->textFieldAtIndex(0), nullptr);
  EXPECT_EQ(two->textFieldAtIndex(1), nullptr);
  two->textFieldAtIndex(0)->insertText("group name");
  EXPECT_EQ(two->textFieldAtIndex(0)->text(), "group name");
  // Answering the upper alert uncovers the one below, which becomes the front panel.
  two->tapButtonAtIndex(0);
  EXPECT_EQ(ModalPanel::frontPanel()->title, "one");
}

TEST_F(AlertTest, ActionSheetIndexesAndEditMenu) {
  Listener l;
  // Indexes run destructive button first, then the others, then cancel: Delete 0, Copy 1, Forward
  // 2, Cancel 3.
  auto sheet = ActionSheet::make("", &l, "Cancel", "Delete", {"Copy", "Forward"});
  EXPECT_EQ(sheet->destructiveButtonIndex, 0);
  EXPECT_EQ(sheet->cancelButtonIndex, 3);
  sheet->showInView(window_.get());
  // The owner hears of the sheet once, before it shows.
  sheet->showInView(window_.get());
  EXPECT_TRUE(sheet->isActionSheet());
  sheet->tapButtonAtIndex(2);
  EXPECT_EQ(l.log, (std::vector<std::string>{"will-present", "sheet2"}));

  auto& menu = MenuController::shared();
  std::vector<std::string> picked;
  menu.menuItems = {{"Copy", [&] { picked.push_back("copy"); }}, {"Forward", [&] { picked.push_back("fwd"); }}};
  menu.setTargetRectInView(Rect(10, 10, 100, 40), window_.get());
  menu.setMenuVisible(true);
  EXPECT_TRUE(menu.isMenuVisible());
  // A tap runs the item's action and hides the menu, which is why the next tap is refused.
  EXPECT_TRUE(menu.tapItemAtIndex(1));
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_EQ(picked, (std::vector<std::string>{"fwd"}));
  EXPECT_FALSE(menu.tapItemAtIndex(0));
  // The items' actions refer to a local of this test, so they must not stay in the shared menu
  // after it ends.
  menu.menuItems.clear();
  menu.setMenuVisible(true);  // nothing to show
  EXPECT_FALSE(menu.isMenuVisible());
}
