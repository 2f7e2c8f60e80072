/*
 * Drives a text console with typed commands and checks two things: what it prints and what the
 * commands did to real views or to the device's telephony. Each test puts a root controller into a
 * window, makes it key and visible, and then builds a console over that window and a string
 * stream. Output piles up in the stream, so tests that judge one command at a time empty it in
 * between. The run loop, menu, application, telephone and carrier are shared singletons, so the
 * tests detach their root controller at the end, and several also reset the application.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/console_devices.h"
#include "platform/carrier.h"
#include "platform/date_format.h"
#include "platform/telephone.h"
#include "platform/ui/pickers.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "shell/gesture_lock_view.h"

using namespace platform::ui;

namespace {
// A list of names that can be renamed through an alert, deleted by swipe and
// long-pressed for a menu.
class Names : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  // The rows' text in row order. The alert rewrites index 0, a swipe delete erases one entry, and
  // the long-press menu reads one by index.
  std::vector<std::string> names{"Ann", "Bo", "Cy"};
  std::shared_ptr<TableView> table;
  std::string picked;
  void viewDidLoad() override {
    setTitle("Names");
    // The alert's completion holds the alert itself so that its text field can still be read when
    // a button is pressed. Index 1 is OK and index 0 is Cancel; on Cancel the table is reloaded
    // with unchanged names.
    navigationItem().setRightBarButtonItem(BarButtonItem::withTitle("Rename", BarButtonItemStyle::Plain, [this](BarButtonItem&) {
      auto alert = AlertView::make("Rename", "", nullptr, "Cancel", {"OK"});
      alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
      alert->completion = [this, alert](int i) {
        if (i == 1) names[0] = alert->textFieldAtIndex(0)->text();
        table->reloadData();
      };
      alert->show();
    }));
    table = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    // The controller is both data source and delegate, and both are set before reloadData, which
    // needs them to fetch rows.
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    table->reloadData();
  }
  int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(names.size()); }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCellWithIdentifier("n");
    // The recognizer is added only when a cell is created, so a reused cell does not collect a
    // second one and open the menu twice.
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "n");
      cell->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([this, &t](GestureRecognizer& g) {
        // A long press passes through several states. Acting on Began alone gives one menu per
        // press.
        if (g.state() != GestureState::Began) return;
        auto* cellView = dynamic_cast<TableViewCell*>(g.view());
        // The row is looked up at press time and not captured when the cell is made, because rows
        // move: once Bo is deleted, Cy's cell goes from row 2 to row 1. A cell that is no longer
        // in the table gives no path, and the press is dropped.
        auto at = t.indexPathForCell(cellView);
        if (!at) return;
        int row = at->row;
        // As the IM's lists do: the menu a moment after the press.
        platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(50), [this, row] {
          // The name is read when the item is chosen, not when the menu opens, so the row must
          // still exist at that moment.
          MenuController::shared().menuItems = {{"Pick", [this, row] { picked = names[row]; }}};
          MenuController::shared().setMenuVisible(true);
        });
      }));
    }
    cell->textLabel().text = names[ip.row];
    return cell;
  }
  void tableViewCommitEditingStyleForRowAtIndexPath(TableView& t, TableViewCellEditingStyle, IndexPath ip) override {
    // The name goes first, so that the row count is already one lower when the table is told to
    // remove the row.
    names.erase(names.begin() + ip.row);
    t.deleteRowsAtIndexPaths({ip});
  }
};
}  // namespace

TEST(ConsoleCommands, TabsAlertsWithFieldsSwipeAndLongPress) {
  platform::ScopedManualClock clock;
  auto names = std::make_shared<Names>();
  auto other = std::make_shared<ViewController>();
  other->setTitle("Other");
  other->tabBarItem().badgeValue = "2";
  auto tabs = std::make_shared<TabBarController>();
  // Names sits in a navigation controller, whose bar carries the Rename button; Other stands in
  // its tab bare.
  tabs->setViewControllers({std::make_shared<NavigationController>(names), other});
  names->tabBarItem().title = "Names";
  auto window = std::make_shared<Window>();
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();
  std::ostringstream out;
  app::Console console(*window, out);
  std::string screen = console.render();
  EXPECT_NE(screen.find("==== Names ===="), std::string::npos) << screen;
  EXPECT_NE(screen.find("[1] Rename"), std::string::npos) << screen;
  // The bar button takes number 1, so the rows start at 2: Ann is 2, Bo is 3 and Cy is 4.
  EXPECT_NE(screen.find("[2] Ann"), std::string::npos) << screen;
  // The star marks the selected tab, and the badge follows the title in brackets. Tabs count from
  // 1, while menu items and alert buttons count from 0.
  EXPECT_NE(screen.find("*{tab 1} Names  {tab 2} Other (2)"), std::string::npos) << screen;

  // Returns what was printed since the previous call and empties the stream, so an expectation
  // cannot be met by an older command's output.
  auto last = [&] {
    std::string s = out.str();
    out.str("");
    return s;
  };
  console.execute("tap Rename");
  // An empty alert field prints as an underscore in brackets; typed text then takes its place.
  EXPECT_NE(last().find("!! [_]"), std::string::npos);
  console.execute("type Dee");
  EXPECT_NE(last().find("!! [Dee]"), std::string::npos);
  console.execute("answer 1");
  EXPECT_NE(last().find("[2] Dee"), std::string::npos);

  // The swipe only uncovers the Delete button. The name is erased by the separate delete command,
  // which ends in the commit method above.
  console.execute("swipe 3");
  EXPECT_NE(last().find("[3] Bo   [Delete]"), std::string::npos);
  console.execute("delete");
  std::string afterDelete = last();
  EXPECT_EQ(afterDelete.find("Bo"), std::string::npos) << afterDelete;
  EXPECT_EQ(names->names, (std::vector<std::string>{"Dee", "Cy"}));

  // Cy had number 4 before the deletion and has 3 now. The menu must be in this command's own
  // output although it opens 50 ms after the press, so the command has to let that time pass
  // before drawing.
  console.execute("longpress 3");
  EXPECT_NE(last().find("## MENU: {menu 0} Pick"), std::string::npos);
  console.execute("menu 0");
  EXPECT_EQ(names->picked, "Cy");

  console.execute("tab 2");
  EXPECT_NE(last().find("==== Other ===="), std::string::npos);
  console.execute("bogus");
  EXPECT_NE(last().find("? unknown command: bogus"), std::string::npos);
  EXPECT_FALSE(console.execute("quit"));
  ModalPanel::dismissAllWithoutCalls();
  window->setRootViewController(nullptr);
  // Gives delayed work that is still queued five seconds to run while the controllers it may refer
  // to are alive in this scope.
  platform::RunLoop::main().runFor(std::chrono::seconds(5));
  Application::shared().reset();
}

TEST(ConsoleCommands, RedrawsWhatChangesWhileWaitingForInput) {
  platform::ScopedManualClock clock;
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("Waiting");
  auto label = std::make_shared<Label>(Rect(10, 10, 300, 20));
  label->text = "before";
  screen->view()->addSubview(label);
  // Two seconds lies within the three that the silent input lets pass, so the text changes between
  // two reads without a command. Capturing the label by value keeps it alive until then.
  platform::RunLoop::main().performAfterDelay(std::chrono::seconds(2), [label] { label->text = "after"; });
  auto window = std::make_shared<Window>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();

  // Input that stays silent for a while: the clock moves on meanwhile.
  class Silent : public app::LineReader {
   public:
    explicit Silent(platform::ManualClock& c) : clock(c) {}
    platform::ManualClock& clock;
    int idles = 0;
    // Moves the clock one second per idle read, so three reads bring it to 1, 2 and 3 seconds, and
    // the fourth call returns End. The string stays untouched because no line is ever delivered.
    Read next(std::string&) override {
      if (idles == 3) return Read::End;
      ++idles;
      clock.advance(std::chrono::seconds(1));
      return Read::Idle;
    }
  } input(clock.clock());
  std::ostringstream out;
  app::Console console(*window, out);
  console.run(input);
  // The title heads a drawing, so if its second match is also its last there were exactly two: one
  // with the old text and one with the new. Redrawing at each of the three idle reads would give
  // more.
  std::string text = out.str();
  size_t before = text.find("before"), after = text.find("after");
  ASSERT_NE(before, std::string::npos) << text;
  ASSERT_NE(after, std::string::npos) << text;
  EXPECT_LT(before, after);
  // Drawn once when it changed, not at every idle moment.
  EXPECT_EQ(text.find("==== Waiting", text.find("==== Waiting") + 1), text.rfind("==== Waiting")) << text;
  window->setRootViewController(nullptr);
}

namespace {
class PatternRecorder : public shell::GestureLockViewDelegate {
 public:
  // Keeps the passcodes in the order they were finished, so an unchanged list shows that a refused
  // drawing did not reach the delegate.
  void gestureLockViewDidEndWithPasscode(shell::GestureLockView&, const std::string& passcode) override {
    drawn.push_back(passcode);
  }
  std::vector<std::string> drawn;
};
}  // namespace

TEST(ConsoleCommands, DrawPutsAPatternOnTheGestureLockView) {
  platform::ScopedManualClock clock;
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("Lock");
  auto pattern = std::make_shared<shell::GestureLockView>(Rect(0, 100, 320, 320));
  PatternRecorder recorder;
  pattern->delegate = &recorder;
  screen->view()->addSubview(pattern);
  auto window = std::make_shared<Window>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  std::ostringstream out;
  app::Console console(*window, out);
  EXPECT_NE(console.render().find("[pattern: nodes 0 1 2 / 3 4 5 / 6 7 8, draw N N N ...]"), std::string::npos);

  console.execute("draw 1 2 5 8");
  // The nodes are numbered row by row from 0, so 1 2 5 8 runs along the top row and down the right
  // column between neighbours, with no node skipped. The passcode joins them with commas in
  // drawing order.
  EXPECT_EQ(recorder.drawn, std::vector<std::string>{"1,2,5,8"});
  // Nodes outside the grid, a node twice, or nothing at all draw nothing.
  for (const char* bad : {"draw 1 2 9", "draw 1 1 2 3", "draw", "draw a b c d", "draw 12 3"}) {
    // Emptied for each bad line so that an earlier refusal cannot satisfy the check. In the last
    // one, 12 is read as a single node beyond 8 and not as nodes 1 and 2.
    out.str("");
    console.execute(bad);
    EXPECT_NE(out.str().find("? could not"), std::string::npos) << bad;
  }
  // A locked pattern view takes no drawing.
  pattern->userInteractionEnabled = false;
  out.str("");
  console.execute("draw 0 1 2 5");
  EXPECT_NE(out.str().find("? could not"), std::string::npos);
  EXPECT_NE(out.str().find("locked]"), std::string::npos);
  // Still the one good pattern: neither the five bad lines nor the attempt on the locked view
  // added another.
  EXPECT_EQ(recorder.drawn.size(), 1u);
  window->setRootViewController(nullptr);
  Application::shared().reset();
}

TEST(ConsoleCommands, ASheetsOwnControlsAndDatePickerCanBeUsed) {
  platform::ScopedManualClock clock;
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("Day");
  auto window = std::make_shared<Window>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  // Called before the console is built in the tests that use date, spin, phone or sim.
  app::installDeviceConsoleCommands();
  // The nine newlines make a tall blank title, which gives the sheet room for the picker and
  // button laid over it.
  auto sheet = ActionSheet::make(std::string(9, '\n'), nullptr, "", "");
  auto picker = std::make_shared<DatePicker>(Rect(0, 40, 320, DatePicker::kHeightPoints));
  picker->setDatePickerMode(DatePickerMode::Date);
  // The same zone is used again to format the result. A day in Shanghai begins at 16:00 UTC of the
  // day before, so mixing zones could show the wrong day.
  picker->timeZone = "Asia/Shanghai";
  auto done = Button::buttonWithType(ButtonType::Custom);
  done->setFrame(Rect(270, 10, 40, 20));
  done->setTitle("完成");
  int64_t picked = 0;
  // The date is copied only when the button fires, so the final check covers both the picker's
  // value and the tap reaching a control inside the sheet.
  done->addTarget([&](Control&) { picked = picker->date(); }, kTouchUpInside);
  sheet->addSubview(picker);
  sheet->addSubview(done);
  sheet->showInView(screen->view().get());
  std::ostringstream out;
  app::Console console(*window, out);
  EXPECT_NE(console.render().find("(完成)"), std::string::npos);

  console.execute("date 2026-12-24");
  EXPECT_NE(console.render().find("<date 2026-12-24>"), std::string::npos);
  for (const char* bad : {"date 24.12.2026", "date"}) {
    out.str("");
    console.execute(bad);
    EXPECT_NE(out.str().find("? could not"), std::string::npos) << bad;
  }
  console.execute("tap 完成");
  EXPECT_EQ(platform::formatDate(picked, "yyyy-MM-dd", "zh_CN", "Asia/Shanghai"), "2026-12-24");
  sheet->dismissWithClickedButtonIndex(0, false);
  window->setRootViewController(nullptr);
  Application::shared().reset();
}

namespace {
struct Wheel : PickerViewDataSource, PickerViewDelegate {
  std::vector<std::string> rows{"固定项目", "新增项目"};
  // Starts at -1 because 0 is a real row; it changes once the delegate hears of a selection.
  int heard = -1;
  int numberOfComponentsInPickerView(PickerView&) override { return 1; }
  int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return static_cast<int>(rows.size()); }
  std::string pickerViewTitleForRowForComponent(PickerView&, int row, int) override {
    return rows[static_cast<size_t>(row)];
  }
  void pickerViewDidSelectRowInComponent(PickerView&, int row, int) override { heard = row; }
};
}  // namespace

// "spin" turns the wheel of the picker a sheet carries, as the user would;
// a row the wheel does not have is refused.
TEST(ConsoleCommands, SpinTurnsTheWheelOfTheSheetsPicker) {
  platform::ScopedManualClock clock;
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("Type");
  auto window = std::make_shared<Window>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  app::installDeviceConsoleCommands();
  auto sheet = ActionSheet::make(std::string(9, '\n'), nullptr, "", "");
  Wheel wheel;
  auto picker = std::make_shared<PickerView>(Rect(0, 40, 320, PickerView::kHeightPoints));
  picker->dataSource = &wheel;
  picker->delegate = &wheel;
  // Comes after both pointers are set, since the counts and titles are read through them.
  picker->reloadAllComponents();
  sheet->addSubview(picker);
  sheet->showInView(screen->view().get());
  std::ostringstream out;
  app::Console console(*window, out);
  EXPECT_NE(console.render().find("固定项目"), std::string::npos);
  console.execute("spin 1");
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  // Setting the selection is not enough: the delegate has to hear of it too, as it would after a
  // turn by hand.
  EXPECT_EQ(wheel.heard, 1);
  EXPECT_NE(console.render().find("新增项目"), std::string::npos);
  // The wheel has rows 0 and 1, so 2 is one past the end and -1 is before the start. Two numbers,
  // none, or a word are refused as well.
  for (const char* bad : {"spin 2", "spin -1", "spin 0 1", "spin", "spin x"}) {
    out.str("");
    console.execute(bad);
    EXPECT_NE(out.str().find("? could not"), std::string::npos) << bad;
  }
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  sheet->dismissWithClickedButtonIndex(0, false);
  window->setRootViewController(nullptr);
  Application::shared().reset();
}

TEST(ConsoleCommands, SwipeBackDragsThePageAwayOnlyWhereTheDragIsOn) {
  platform::ScopedManualClock clock;
  auto first = std::make_shared<ViewController>();
  first->setTitle("First");
  auto second = std::make_shared<ViewController>();
  second->setTitle("Second");
  auto nav = std::make_shared<PanBackNavigationController>(first);
  auto window = std::make_shared<Window>();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // Pushed without animation, so the second page is on top at once.
  nav->pushViewController(second, false);
  std::ostringstream out;
  app::Console console(*window, out);
  console.render();
  auto last = [&] {
    std::string s = out.str();
    out.str("");
    return s;
  };

  // The switch is off until the owner turns it on.
  console.execute("swipe back");
  EXPECT_NE(last().find("? could not swipe back"), std::string::npos);
  EXPECT_EQ(nav->topViewController(), second.get());

  nav->dragBackEnabled = true;
  console.execute("swipe back");
  EXPECT_NE(last().find("==== First ===="), std::string::npos);
  // The printed title and the controller stack are checked separately, so a redraw without a real
  // pop would fail.
  EXPECT_EQ(nav->topViewController(), first.get());

  // Nothing to pop under the root.
  console.execute("swipe back");
  EXPECT_NE(last().find("? could not swipe back"), std::string::npos);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  window->setRootViewController(nullptr);
  platform::RunLoop::main().runFor(std::chrono::seconds(5));
  Application::shared().reset();
}

// The console feeds the phone's telephony: the phone part and the SIM.
TEST(ConsoleCommands, PhoneAndSimSetTheTelephonyOfTheDevice) {
  app::installDeviceConsoleCommands();
  auto window = std::make_shared<Window>();
  window->setRootViewController(std::make_shared<ViewController>());
  window->makeKeyAndVisible();
  std::ostringstream out;
  app::Console console(*window, out);
  console.execute("phone none");
  EXPECT_FALSE(platform::Telephone::shared().canCall());
  console.execute("phone calls");
  EXPECT_TRUE(platform::Telephone::shared().canCall());
  console.execute("phone maybe");
  // Has a country code but no network code. Both refusals are looked up in one stream, which works
  // because each message repeats its own command.
  console.execute("sim 460");
  EXPECT_NE(out.str().find("? could not phone maybe"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("? could not sim 460"), std::string::npos) << out.str();
  // The country code comes before the comma and the network code after it. They are kept as text,
  // so 00 keeps its leading zero where a number would become 0.
  console.execute("sim 460,00");
  auto codes = platform::Carrier::shared().subscriberCellularProvider();
  ASSERT_TRUE(codes);
  EXPECT_EQ(codes->mobileCountryCode, "460");
  EXPECT_EQ(codes->mobileNetworkCode, "00");
  // Removing the SIM leaves no provider at all, not one with blank codes.
  console.execute("sim none");
  EXPECT_FALSE(platform::Carrier::shared().subscriberCellularProvider());
  window->setRootViewController(nullptr);
}
