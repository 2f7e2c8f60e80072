// The console as a person reads it: rows by place on the screen, own and
// received lines on their sides, pictures by name, progress as a bar, what
// cannot be seen left out, controls inside rows and bars numbered, check
// boxes and switches with their state, toasts whole, and drags.
#include <gtest/gtest.h>

#include <sstream>

#include "app/console.h"
#include "app/console_text.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

std::shared_ptr<Label> label(View& parent, Rect frame, const std::string& text) {
  auto l = std::make_shared<Label>(frame);
  l->text = text;
  // Zero means no limit on lines, so a long text wraps instead of being cut.
  l->numberOfLines = 0;
  parent.addSubview(l);
  return l;
}

std::shared_ptr<ImageView> picture(View& parent, Rect frame, const std::string& name) {
  // The image has the frame's size and no drawn content. Its name is what the console prints, as
  // in [img: avatar_male].
  auto image = std::make_shared<Image>(static_cast<int>(frame.width()), static_cast<int>(frame.height()));
  image->name = name;
  auto v = std::make_shared<ImageView>(frame);
  v->image = image;
  parent.addSubview(v);
  return v;
}

// The line of the text that contains `needle`.
std::string lineWith(const std::string& text, const std::string& needle) {
  std::istringstream in(text);
  // The first match wins, so the needle has to be a text that does not appear on an earlier line.
  for (std::string line; std::getline(in, line);) {
    if (line.find(needle) != std::string::npos) return line;
  }
  // Reached when no line matches; tests compare with this result to tell whether a text is shown
  // at all.
  return "";
}

// Starts each test with an empty screen titled Layout, to which the test adds views or which it
// replaces through showRoot. The stream belongs to the fixture, so all consoles made in one test
// write to the same one.
class ConsoleLayout : public testsupport::ScreenFixture {
 protected:
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  void SetUp() override {
    // The base set-up has to come first, because showRoot puts the screen into what it prepared.
    ScreenFixture::SetUp();
    screen->setTitle("Layout");
    showRoot(screen);
  }
  // Builds a fresh console for each drawing, so nothing but the view tree carries over from one
  // call to the next. Tests that send commands keep a console of their own.
  std::string draw() {
    app::Console console(window(), out);
    return console.render();
  }
  std::ostringstream out;
};

TEST_F(ConsoleLayout, RowsSidesPicturesAndBars) {
  View& v = *screen->view();
  // A received line: avatar on the left, the text beside it.
  picture(v, Rect(10, 80, 40, 40), "avatar_male");
  label(v, Rect(60, 85, 200, 30), "你好，张丽");
  // An own line: the text, then the avatar on the right edge.
  label(v, Rect(120, 140, 140, 30), "收到");
  picture(v, Rect(270, 135, 40, 40), "avatar_female");
  // Two labels on one row, left to right.
  label(v, Rect(200, 200, 100, 20), "right");
  // Added after its right-hand neighbour, so the printed order has to come from the frames and not
  // from the order of adding.
  label(v, Rect(15, 200, 100, 20), "left");
  auto meter = std::make_shared<ProgressView>(Rect(15, 240, 290, 10));
  // Half of a bar ten cells wide, hence five marks, five dashes and 50%.
  meter->setProgress(0.5);
  v.addSubview(meter);
  auto pages = std::make_shared<PageControl>(Rect(110, 270, 100, 20));
  pages->setNumberOfPages(3);
  // Pages count from 0, so page 1 of 3 fills the middle dot.
  pages->setCurrentPage(1);
  v.addSubview(pages);
  std::string text = draw();

  const std::string received = lineWith(text, "你好，张丽");
  // Compares the whole line, so a received line must start in the first column without padding.
  EXPECT_EQ(received, "[img: avatar_male]  你好，张丽") << text;
  const std::string own = lineWith(text, "收到");
  // The place where the pair is found must also be the first character that is not a space, which
  // means that only padding stands before it.
  EXPECT_EQ(own.find("收到  [img: avatar_female]"), own.find_first_not_of(' ')) << text;
  EXPECT_GE(own.find_first_not_of(' '), 4u) << "an own line sits on the right: " << text;
  // The padding has to bring the line exactly to the right edge. Width is measured in columns, not
  // bytes: a Chinese character takes three bytes in UTF-8 but is normally two columns wide.
  EXPECT_EQ(app::displayWidth(own), app::kConsoleColumns) << text;
  EXPECT_EQ(lineWith(text, "left"), "left  right") << text;
  EXPECT_EQ(lineWith(text, "%"), "[#####-----] 50%") << text;
  EXPECT_NE(lineWith(text, "○ ● ○"), "") << text;
  // Top to bottom.
  EXPECT_LT(text.find("你好"), text.find("收到"));
  EXPECT_LT(text.find("收到"), text.find("left"));
}

TEST_F(ConsoleLayout, AFieldsLineTellsItsKeyboardReturnKeyAndClearButton) {
  View& v = *screen->view();
  auto mail = std::make_shared<TextField>(Rect(15, 80, 290, 30));
  mail->keyboardType = KeyboardType::EmailAddress;
  mail->returnKeyType = ReturnKeyType::Done;
  // Ties the clear button to editing: the first drawing has no (x), and the one after the tap on
  // the field does.
  mail->clearButtonMode = TextFieldViewMode::WhileEditing;
  mail->setText("a@b.cn");
  v.addSubview(mail);
  auto plain = std::make_shared<TextField>(Rect(15, 130, 290, 30));
  plain->placeholder = "name";
  v.addSubview(plain);
  auto note = std::make_shared<TextView>(Rect(15, 180, 290, 60));
  note->returnKeyType = ReturnKeyType::Send;
  v.addSubview(note);

  std::string text = draw();
  EXPECT_NE(lineWith(text, "a@b.cn").find("[a@b.cn] [keyboard: e-mail, return: Done]"), std::string::npos) << text;
  // Default keys say nothing.
  EXPECT_EQ(lineWith(text, "name_").find("keyboard"), std::string::npos) << text;
  // The text view changes only its return key, yet both keys are printed, the keyboard as default.
  // Braces mark a text view where a text field has square brackets.
  EXPECT_NE(text.find("{} [keyboard: default, return: Send]"), std::string::npos) << text;

  // Touches the field itself, not a console command, to give it focus; the next drawing shows that
  // as <typing>.
  ASSERT_TRUE(tap(*mail));
  text = draw();
  EXPECT_NE(lineWith(text, "a@b.cn").find("[a@b.cn <typing> (x)] [keyboard: e-mail, return: Done]"),
            std::string::npos)
      << text;
  // "clear" taps the shown button.
  app::Console console(window(), out);
  console.render();
  EXPECT_TRUE(console.execute("clear"));
  EXPECT_EQ(mail->text(), "");
  // The field still has focus here. The (x) is gone because there is no text left to clear.
  EXPECT_EQ(console.render().find("(x)"), std::string::npos);
  mail->resignFirstResponder();
}

TEST_F(ConsoleLayout, WhatCannotBeSeenIsNeitherPrintedNorNumbered) {
  View& v = *screen->view();
  label(v, Rect(15, 900, 200, 20), "below the window");
  auto box = std::make_shared<View>(Rect(15, 80, 250, 40));
  // The box is 40 points high. The label at 60 and the button at 100 are placed relative to it, so
  // both fall outside and are cut off, while the label at 0 stays visible.
  box->clipsToBounds = true;
  v.addSubview(box);
  label(*box, Rect(0, 0, 250, 20), "inside the box");
  label(*box, Rect(0, 60, 100, 20), "clipped by the box");
  auto hiddenButton = std::make_shared<Button>(ButtonType::System, Rect(0, 100, 100, 30));
  hiddenButton->setTitle("Clipped button");
  box->addSubview(hiddenButton);
  auto scroller = std::make_shared<ScrollView>(Rect(0, 140, 320, 100));
  // The content is 400 high in a view of 100, so only its top quarter shows at first. The label at
  // 300 and the button at 340 are out of sight until it is scrolled.
  scroller->setContentSize(Size{320, 400});
  v.addSubview(scroller);
  label(*scroller, Rect(15, 10, 200, 20), "first page");
  label(*scroller, Rect(15, 300, 200, 20), "further down");
  auto button = std::make_shared<Button>(ButtonType::System, Rect(15, 340, 100, 30));
  button->setTitle("Far button");
  scroller->addSubview(button);
  // A button under an opaque panel drawn after it; a label on the panel.
  auto under = std::make_shared<Button>(ButtonType::System, Rect(15, 260, 100, 30));
  under->setTitle("Covered button");
  v.addSubview(under);
  auto panel = std::make_shared<View>(Rect(0, 250, 320, 60));
  // The opaque colour is what hides the button: the panel spans 250 to 310 and the button 260 to
  // 290, and the panel is added later, so it lies on top.
  panel->backgroundColor = Color::white();
  v.addSubview(panel);
  label(*panel, Rect(15, 10, 200, 20), "on the panel");
  std::string text = draw();
  EXPECT_NE(text.find("on the panel"), std::string::npos) << text;
  for (const char* gone : {"below the window", "clipped by the box", "Clipped button", "further down", "Far button",
                           "Covered button"}) {
    EXPECT_EQ(text.find(gone), std::string::npos) << gone << "\n" << text;
  }
  EXPECT_NE(text.find("inside the box"), std::string::npos) << text;
  EXPECT_NE(text.find("first page"), std::string::npos) << text;
  // Three buttons exist, but each is clipped, scrolled away or covered, so no number is given out.
  EXPECT_EQ(text.find("[1]"), std::string::npos) << "nothing to number: " << text;

  // A drag up moves the content on, as a finger would.
  app::Console console(window(), out);
  console.render();
  // A shift of 250 would show content from 250 to 350. That takes in the top of the button at 340
  // and leaves out the first page, which ends at 30.
  ASSERT_TRUE(console.execute("drag up 250"));
  text = out.str();
  EXPECT_NE(text.find("[1] (Far button)"), std::string::npos) << text;
  EXPECT_EQ(text.find("first page"), std::string::npos) << text;
  out.str("");
  // Goes the opposite way to the drag above: drag names the finger's direction, scroll the
  // direction of travel through the content. The 400 is more than the distance back, and the view
  // stops at the top.
  ASSERT_TRUE(console.execute("scroll up 400"));
  EXPECT_NE(out.str().find("first page"), std::string::npos) << out.str();
}

// A list whose rows carry a call button and a switch.
class Contacts : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::string> names{"张丽", "王波"};
  std::string called;
  std::shared_ptr<TableView> table;
  void viewDidLoad() override {
    setTitle("Contacts");
    table = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    auto bar = std::make_shared<Toolbar>();
    // Takes the bottom 44 points of the 480-point screen and is added after the table, so it lies
    // over the list.
    bar->setFrame(Rect(0, 436, 320, 44));
    bar->items = {BarButtonItem::withTitle("Add", BarButtonItemStyle::Plain, [this](BarButtonItem&) { called = "add"; })};
    view()->addSubview(bar);
    table->reloadData();
  }
  int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(names.size()); }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCellWithIdentifier("c");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "c");
    cell->textLabel().text = names[ip.row];
    auto call = std::make_shared<Button>(ButtonType::System, Rect(200, 5, 60, 30));
    call->setTitle("Call");
    // The action keeps the name and not the row number, so it stays right when deletions shift the
    // rows.
    std::string name = names[ip.row];
    call->addTarget([this, name](Control&) { called = name; }, kTouchUpInside, this);
    cell->contentView().addSubview(call);
    auto mute = std::make_shared<Switch>();
    // Off in row 0 and on in row 1, so one drawing shows both states.
    mute->setOn(ip.row == 1);
    cell->accessoryView = mute;
    return cell;
  }
  void tableViewCommitEditingStyleForRowAtIndexPath(TableView& t, TableViewCellEditingStyle, IndexPath ip) override {
    // Erased before the table removes its row, so that the count it is given already matches.
    names.erase(names.begin() + ip.row);
    t.deleteRowsAtIndexPaths({ip});
  }
};

TEST_F(ConsoleLayout, ControlsInsideRowsAndBarsHaveNumbers) {
  auto contacts = std::make_shared<Contacts>();
  showRoot(contacts);
  app::Console console(window(), out);
  std::string text = console.render();
  // A row takes a number first, then its button, then its switch. Two rows use up 1 to 6, which
  // leaves 7 for the toolbar item.
  EXPECT_NE(text.find("[1] 张丽  [2] (Call)  [3] <off>"), std::string::npos) << text;
  EXPECT_NE(text.find("[4] 王波  [5] (Call)  [6] <on>"), std::string::npos) << text;
  EXPECT_NE(text.find("[7] Add"), std::string::npos) << text;
  console.execute("tap 5");
  EXPECT_EQ(contacts->called, "王波");
  console.execute("tap Add");
  EXPECT_EQ(contacts->called, "add");
  // A sideways drag over a row opens its delete action.
  out.str("");
  // The row keeps its place in the drawing with [Delete] added after its text; the name is removed
  // by the delete command that follows.
  console.execute("drag 1 left");
  EXPECT_NE(out.str().find("张丽   [Delete]  [2] (Call)  [3] <off>"), std::string::npos) << out.str();
  console.execute("delete");
  EXPECT_EQ(contacts->names, std::vector<std::string>{"王波"});
}

// Rows with a swipe menu of their own: a pan on the cell slides its content
// aside (the first row only), and the table offers no delete action.
class SlidingRows : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  std::shared_ptr<TableView> table;

  void viewDidLoad() override {
    table = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    table->reloadData();
  }
  int tableViewNumberOfRowsInSection(TableView&, int) override { return 2; }
  // Rules out the delete action, so a sideways drag on these rows can succeed only by moving
  // something itself.
  bool tableViewCanEditRowAtIndexPath(TableView&, IndexPath) override { return false; }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView&, IndexPath ip) override {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
    cell->textLabel().text = ip.row == 0 ? "研发讨论组" : "公司通知群";
    if (ip.row == 0) {
      // The cell holds the recognizer and the recognizer holds this callback, so a shared pointer
      // here would keep the cell alive for good.
      std::weak_ptr<TableViewCell> weak = cell;
      cell->addGestureRecognizer(std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& g) {
        auto c = weak.lock();
        // Waits for the end of the pan, so the content moves once, to a fixed 80 points left,
        // however far the finger went.
        if (!c || g.state() != GestureState::Ended) return;
        Rect f = c->contentView().frame();
        f.origin.x = -80;
        c->contentView().setFrame(f);
      }));
    }
    return cell;
  }
};

TEST_F(ConsoleLayout, ADragThatSlidesARowsOwnMenuOpenIsNoFailure) {
  showRoot(std::make_shared<SlidingRows>());
  app::Console console(window(), out);
  const std::string text = console.render();
  ASSERT_NE(text.find("[1] 研发讨论组"), std::string::npos) << text;
  out.str("");
  console.execute("drag 1 left");
  // The console cannot find a [Delete] here, so it has to accept the moved content as a result.
  // The second row has no recognizer and shows that a drag without effect is still refused.
  EXPECT_EQ(out.str().find("? could not"), std::string::npos) << out.str();
  // A row that nothing moves, in a table without a delete action.
  out.str("");
  console.execute("drag 2 left");
  EXPECT_NE(out.str().find("? could not drag 2 left"), std::string::npos) << out.str();
}

// Rows under a clear cover that takes every touch while it lies there, as
// the chats tab's overlay does while a row's swipe menu is open.
class CoveredRows : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  std::shared_ptr<TableView> table;
  std::shared_ptr<View> cover;
  int selected = 0;
  int coverTaps = 0;

  void viewDidLoad() override {
    table = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    table->reloadData();
    // Only made here, not added. The test lays it over the list later, so the same rows can be
    // tapped with and without it.
    cover = std::make_shared<View>(view()->bounds());
    // Clear, so that it hides nothing while still taking touches.
    cover->backgroundColor = Color::clear();
    cover->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
      if (g.state() == GestureState::Ended) ++coverTaps;
    }));
  }
  int tableViewNumberOfRowsInSection(TableView&, int) override { return 2; }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView&, IndexPath ip) override {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
    cell->textLabel().text = ip.row == 0 ? "研发讨论组" : "公司通知群";
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) override { ++selected; }
};

// A row is tapped where it shows: with the cover over it, the cover takes
// the touch and the row is not selected.
TEST_F(ConsoleLayout, ARowUnderACoverIsNotSelectedByATap) {
  auto rows = std::make_shared<CoveredRows>();
  showRoot(rows);
  app::Console console(window(), out);
  std::string text = console.render();
  ASSERT_NE(text.find("公司通知群"), std::string::npos) << text;
  console.execute("tap 公司通知群");
  settle();
  // The tap without the cover must select the row first; otherwise an unchanged count later would
  // prove nothing.
  EXPECT_EQ(rows->selected, 1);
  // Added last, so it lies above the table and is hit before it.
  rows->view()->addSubview(rows->cover);
  text = console.render();
  console.execute("tap 公司通知群");
  settle();
  EXPECT_EQ(rows->selected, 1) << text;
  // Together with the unchanged selection count this shows that the touch was not lost but went to
  // the cover.
  EXPECT_EQ(rows->coverTaps, 1);
}

// A settings row whose switch sits on the cell itself, beside its content
// view, over a picture as the row's backdrop.
class PinSetting : public ViewController, public TableViewDataSource {
 public:
  // Replaced whenever the table asks for the cell, so it refers to the switch of the latest one.
  // The single row keeps that unambiguous.
  std::shared_ptr<Switch> pin;
  int changes = 0;
  std::shared_ptr<TableView> table;

  void viewDidLoad() override {
    table = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    table->setDataSource(this);
    view()->addSubview(table);
    table->reloadData();
  }
  int tableViewNumberOfRowsInSection(TableView&, int) override { return 1; }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView&, IndexPath) override {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
    cell->textLabel().text = "置顶聊天";
    auto backdrop = std::make_shared<ImageView>();
    auto picture = std::make_shared<Image>(320, 44);
    picture->name = "row_backdrop";
    backdrop->image = picture;
    cell->backgroundView = backdrop;
    pin = std::make_shared<Switch>();
    pin->setFrame(Rect(250, 6, 51, 31));
    pin->addTarget([this](Control&) { ++changes; }, kValueChanged, this);
    // Goes onto the cell and not its content view, so a search for controls limited to the content
    // view would miss it.
    cell->addSubview(pin);
    return cell;
  }
};

TEST_F(ConsoleLayout, ASwitchPutStraightOntoARowIsListedAndTapped) {
  auto setting = std::make_shared<PinSetting>();
  showRoot(setting);
  app::Console console(window(), out);
  std::string text = console.render();
  // Compares the whole line, so it also shows that the backdrop's picture name is left out.
  EXPECT_EQ(lineWith(text, "置顶聊天"), "[1] 置顶聊天  [2] <off>") << text;
  ASSERT_TRUE(console.execute("tap 2"));
  EXPECT_TRUE(setting->pin->isOn());
  // The switch has to turn and also report the change, since its handler is what raises this
  // count.
  EXPECT_EQ(setting->changes, 1);
  EXPECT_NE(out.str().find("[2] <on>"), std::string::npos) << out.str();
  // A finger reaches it the same way.
  ASSERT_TRUE(tap(*setting->pin));
  EXPECT_FALSE(setting->pin->isOn());
  EXPECT_EQ(setting->changes, 2);
}

TEST_F(ConsoleLayout, ControlsInTheNavigationBarsTitleHaveNumbers) {
  // A title made of two buttons (a two-way switch), then a plain one.
  auto title = std::make_shared<View>(Rect(0, 0, 160, 30));
  std::string picked;
  for (const char* name : {"消息", "通话"}) {
    // One side is wrapped in a string so that the texts are compared; two plain character pointers
    // would compare addresses. The buttons sit at 0 and 80 and fill the title's 160 points.
    auto b = std::make_shared<Button>(ButtonType::System, Rect(name == std::string("消息") ? 0 : 80, 0, 80, 30));
    b->setTitle(name);
    b->addTarget([&picked, name](Control&) { picked = name; }, kTouchUpInside, nullptr);
    title->addSubview(b);
  }
  screen->navigationItem().titleView = title;
  screen->navigationItem().setRightBarButtonItem(BarButtonItem::withTitle("编辑", BarButtonItemStyle::Plain, [](BarButtonItem&) {}));
  app::Console console(window(), out);
  std::string text = console.render();
  // Numbers run from left to right through the bar, title controls before the right-hand button.
  EXPECT_NE(text.find("[1] (消息)  [2] (通话)   [3] 编辑"), std::string::npos) << text;
  console.execute("tap 2");
  EXPECT_EQ(picked, "通话");
  auto words = std::make_shared<Label>(Rect(0, 0, 160, 30));
  words->text = "张丽";
  screen->navigationItem().titleView = words;
  // A label as title view is printed as the heading itself, in place of the screen's own title
  // Layout, and not as a control.
  EXPECT_NE(console.render().find("==== 张丽 ===="), std::string::npos);
}

TEST_F(ConsoleLayout, CheckBoxesShowTheirStateAndToastsAreNotCut) {
  auto box = std::make_shared<Button>(ButtonType::Custom, Rect(15, 80, 200, 30));
  box->setTitle("记住密码");
  // The button stores this action, so it is captured as a plain pointer; a shared one would make
  // the button own itself.
  box->addTarget([b = box.get()](Control&) { b->setSelected(!b->selected()); }, kTouchUpInside, nullptr);
  box->setImage(std::make_shared<Image>(20, 20), kStateNormal);
  // With a picture for both states and an action that flips the selection, the button is expected
  // to print as a check box, [ ] or [x].
  box->setImage(std::make_shared<Image>(20, 20), kStateSelected);
  screen->view()->addSubview(box);
  // A toast over the screen, one line wide on the phone.
  auto toast = std::make_shared<Label>(Rect(40, 250, 240, 40));
  toast->text = "您的账号已在其它设备登录，如非本人操作，请尽快修改密码并联系管理员";
  // Added to the window and not to the screen, so it lies above the root view.
  window().addSubview(toast);
  app::Console console(window(), out);
  std::string text = console.render();
  EXPECT_NE(text.find("[1] ([ ] 记住密码)"), std::string::npos) << text;
  console.execute("tap 1");
  EXPECT_NE(out.str().find("[1] ([x] 记住密码)"), std::string::npos) << out.str();
  // Puts the wrapped toast together again. It starts at the line opening with "~~ " and takes on
  // lines indented by three spaces until one ends in a tilde, dropping the first three characters
  // each time. Any indented lines after the closing mark are ignored.
  std::string joined;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("~~ ", 0) == 0 || (!joined.empty() && joined.back() != '~' && line.rfind("   ", 0) == 0)) {
      EXPECT_LE(app::displayWidth(line), app::kConsoleColumns) << line;
      joined += line.substr(3);
    }
  }
  // Equality proves that wrapping neither lost nor repeated a character, and the loop has checked
  // that each piece fits the console's width.
  EXPECT_EQ(joined, toast->text + " ~~") << text;
  // The toast hangs on the fixture's window, so it is taken off by hand.
  toast->removeFromSuperview();
}

}  // namespace

namespace {

TEST_F(ConsoleLayout, AFormWhoseBackgroundTakesTapsListsItsFieldsOneByOne) {
  auto form = std::make_shared<View>(Rect(0, 0, 320, 300));
  auto field = std::make_shared<TextField>(Rect(10, 20, 300, 40));
  field->placeholder = "邮箱";
  form->addSubview(field);
  int taps = 0;
  // A tap recognizer would let the whole form pass as one tappable thing; the field inside must
  // still get its own number.
  form->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; }));
  screen->view()->addSubview(form);
  // A picture that takes taps stays one tappable thing.
  auto badge = std::make_shared<View>(Rect(10, 200, 40, 40));
  // The badge has no text or picture, so this label is what the console can print for it, between
  // angle brackets.
  badge->accessibilityLabel = "头像";
  badge->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([](GestureRecognizer&) {}));
  screen->view()->addSubview(badge);
  app::Console console(window(), out);
  const std::string text = console.render();
  EXPECT_NE(lineWith(text, "邮箱").find("[1] [邮箱"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "头像").find("<头像>"), std::string::npos) << text;
  ASSERT_TRUE(console.execute("tap 1"));
  // Focus on the field shows that the numbered tap reached it and not just the form behind it.
  EXPECT_TRUE(field->isFirstResponder());
  field->resignFirstResponder();
}

}  // namespace

namespace {

class NoRows : public TableViewDataSource {
 public:
  int tableViewNumberOfRowsInSection(TableView&, int) override { return 0; }
  // With a row count of zero there is no row to ask a cell for, so null is enough.
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView&, IndexPath) override { return nullptr; }
};

// A label laid on a list, as a search's empty-results text is, shows with
// the list; a hidden one does not.
TEST_F(ConsoleLayout, AListsOwnLabelShowsWithTheList) {
  NoRows rows;
  auto list = std::make_shared<TableView>(Rect(0, 64, 320, 400), TableViewStyle::Plain);
  list->setDataSource(&rows);
  screen->view()->addSubview(list);
  list->reloadData();
  auto empty = std::make_shared<Label>(Rect(0, 44, 320, 44));
  empty->text = "无搜索结果";
  // A child of the list itself and not of a cell, added after the reload. Its frame is relative to
  // the list, so it shows at 64 + 44 = 108 on the screen.
  list->addSubview(empty);
  std::string text = draw();
  EXPECT_NE(lineWith(text, "无搜索结果"), "") << text;
  // The label stays in the list and only the flag changes, so the second drawing must read the
  // flag anew to leave the text out.
  empty->hidden = true;
  text = draw();
  EXPECT_EQ(lineWith(text, "无搜索结果"), "") << text;
}

}  // namespace
