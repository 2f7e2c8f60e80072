// The drop-down menu as a screen shows it: rows tapped through the window,
// the delegate or the entry's own action, the catch-all button, the fade.
#include "Utils/combox_view.h"

#include "control_window.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

namespace {

using platform::ui::IndexPath;

// Records a choice as row and title, for instance "1:我的", so a test can compare the whole history
// at once.
class Chooser : public ComboxViewDelegate {
 public:
  // The flag lets one delegate first take choices and later decline them, which sends the choice
  // to the entry's own action.
  bool respondsToChoice() const override { return responds; }
  void comboxViewIndexPathUlvaneItem(ComboxView&, IndexPath ip, const ComboxItem& item) override {
    chosen.push_back(std::to_string(ip.row) + ":" + item.title);
  }
  bool responds = true;
  std::vector<std::string> chosen;
};

class Combox : public controltest::ControlWindow {
 protected:
  // Shows a fresh page with the menu on it. The catch-all button is added before the menu and so
  // lies beneath it: touches on the rows reach the menu, touches beside it reach the button.
  std::shared_ptr<ComboxView> open(ComboxViewDelegate* delegate) {
    auto page = std::make_shared<platform::ui::ViewController>();
    show(page);
    // The three entries cover the icon cases: no icon name, a name without a picture, and a name
    // with a real picture. The middle one also carries an action, which counts its runs in
    // actions_.
    items_ = {ComboxItem::initWithImageNameTitle("", "全部"),
              ComboxItem::initWithImageNameTitleActionEnableTarget("no_such_icon", "我的", "showMine",
                                                                   [this] { ++actions_; }, false, "TaskViewController"),
              ComboxItem::initWithImageNameTitle("icon_new_badge_568", "已归档")};  // a 24-point picture
    auto menu = ComboxView::initWithItemsDelegate(items_, delegate);
    page->view()->addSubview(menu->btnAllWindow);
    menu->setCenter({160, 200});
    page->view()->addSubview(menu);
    window_->layoutIfNeeded();
    return menu;
  }
  // The cell is dereferenced without a check, so ask only for a row that the table currently has a
  // cell for.
  platform::ui::TableViewCell& row(ComboxView& menu, int r) {
    return *menu.tvCombox->cellForRowAtIndexPath(IndexPath{0, r});
  }
  // Looks through the direct subviews of the content view and returns the first label, or null
  // when there is none. The cell keeps ownership of it.
  const platform::ui::Label* titleOf(platform::ui::TableViewCell& cell) {
    for (const auto& v : cell.contentView().subviews()) {
      if (auto* l = dynamic_cast<const platform::ui::Label*>(v.get())) return l;
    }
    return nullptr;
  }
  std::vector<ComboxItemPtr> items_;
  int actions_ = 0;
};

TEST_F(Combox, RowsTheirSeparatorsAndTitles) {
  auto menu = open(nullptr);
  // Three rows make 132 points, that is 44 for each.
  EXPECT_EQ(menu->frame().size.height, 132);
  EXPECT_EQ(menu->frame().size.width, platform::ui::Image::pictureNamed("Global_combox_pull")->size().width);
  for (int r = 0; r < 3; ++r) {
    bool line = false;
    // The separator is recognised by its accessibility label. It belongs to the rows after the
    // first, so row 0 must have none.
    for (const auto& v : row(*menu, r).contentView().subviews()) line = line || v->accessibilityLabel == "Global_combox_line";
    EXPECT_EQ(line, r > 0) << r;
  }
  const platform::ui::Label* first = titleOf(row(*menu, 0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "全部");
  EXPECT_EQ(first->frame().origin.x, 0);
  EXPECT_EQ(first->frame().size.width, menu->frame().size.width);
  EXPECT_EQ(titleOf(row(*menu, 1))->frame().origin.x, 20);  // an icon name without a picture still moves the title
  // A 24-point icon stands at x 10 and the title starts 20 points plus its width in.
  EXPECT_EQ(titleOf(row(*menu, 2))->frame().origin.x, 44);
  // The title gives up in width what it loses at the left, so its right edge stays at the menu's
  // edge.
  EXPECT_EQ(titleOf(row(*menu, 2))->frame().size.width, menu->frame().size.width - 44);
  // Starts false, so a missing icon fails the check just as a misplaced one does.
  bool iconAt10 = false;
  for (const auto& v : row(*menu, 2).contentView().subviews()) {
    if (v->accessibilityLabel == "icon_new_badge_568") iconAt10 = v->frame().minX() == 10 && v->frame().width() == 24;
  }
  EXPECT_TRUE(iconAt10);
  EXPECT_EQ(items_[1]->description(),
            "imageName:no_such_icon title:我的, SEL:showMine, enable:NO, target class:TaskViewController");
  EXPECT_NE(items_[0]->description().find("enable:YES"), std::string::npos);
}

TEST_F(Combox, ChoosingARowTellsTheDelegateOrRunsTheEntrysActionThenFades) {
  Chooser chooser;
  auto menu = open(&chooser);
  // This entry was created with enabling set to false and describes itself as enable:NO, yet a tap
  // on it still counts as a choice.
  ASSERT_TRUE(tap(row(*menu, 1)));
  EXPECT_EQ(chooser.chosen, std::vector<std::string>{"1:我的"});
  EXPECT_EQ(actions_, 0);  // the delegate took the choice
  // The tap only starts the fade, so the menu is still on the page here. Once settle() has run the
  // clock on, both the menu and its catch-all button must be gone.
  EXPECT_NE(menu->superview(), nullptr);
  settle();
  EXPECT_EQ(menu->superview(), nullptr);
  EXPECT_EQ(menu->btnAllWindow->superview(), nullptr);

  // The same delegate now declines, so the tap falls through to the entry's action and actions_
  // goes from 0 to 1.
  chooser.responds = false;
  auto second = open(&chooser);
  ASSERT_TRUE(tap(row(*second, 1)));
  EXPECT_EQ(actions_, 1);
  settle();
  EXPECT_EQ(second->superview(), nullptr);
}

TEST_F(Combox, ATouchOutsideTheMenuClosesItWithoutAChoice) {
  Chooser chooser;
  auto menu = open(&chooser);
  // The menu is 132 high and centred at y 200, so it spans 134 to 266. A touch at y 450 lies well
  // below it and lands on the catch-all button.
  ASSERT_TRUE(window_->touchDown({10, 450}));
  window_->touchUp({10, 450});
  settle();
  EXPECT_TRUE(chooser.chosen.empty());
  EXPECT_EQ(menu->superview(), nullptr);
  EXPECT_EQ(menu->btnAllWindow->superview(), nullptr);

  // The grid item needs no window: the image view must be its direct child and show the very
  // picture it was created with.
  auto grid = BJGridItem::initWithImage(platform::ui::Image::filled(platform::ui::Color::white(), {60, 60}));
  grid->stringTitle = "张三";
  EXPECT_EQ(grid->backImageView->superview(), grid.get());
  EXPECT_EQ(grid->backImageView->image, grid->backImage);
}

}  // namespace
