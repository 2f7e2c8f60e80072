/*
 * Applies the application's look to bars, buttons, cells and search bars, and moves between chat
 * screens. Most of the styling turns on isBefore7, which decides between colour images and tints,
 * between a single bar item and a spaced pair, and where a search bar's parts are looked for. The
 * class keeps no state: methods write to the object passed in or to the shared appearance objects
 * and the application. Back buttons come from PSBackButtonUtil, while chats and tab recognition
 * come from screenServices.
 */
#include "util/ui/UIAdapterUtil.h"

#include <numbers>

#include "platform/ui/application.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/PSBackButtonUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

// Angles grow clockwise on screen, since y runs downwards: pi is the left of a circle and 1.5 pi
// its top. Top and Bottom leave the edge towards the neighbouring row open, so the stroke draws no
// line there, while the fill still covers the whole area.
Path GroupedCellBackgroundView::outline() const {
  const double w = bounds().width(), h = bounds().height(), r = cornerRadiusPoints;
  constexpr double pi = std::numbers::pi;
  Path path;
  switch (shape) {
    case Shape::All:
      path.addRoundedRect(Rect(0, 0, w, h), r);
      break;
    case Shape::Top:
      path.moveTo(Point{0, h});
      // With w = 300 and r = 8, this arc runs from (0, 8) to (8, 0) and the next from (292, 0) to
      // (300, 8). The straight sides come from joining each arc to the point before it.
      path.arc(Point{r, r}, r, pi, 1.5 * pi);
      path.arc(Point{w - r, r}, r, 1.5 * pi, 2 * pi);
      path.lineTo(Point{w, h});
      break;
    case Shape::Bottom:
      path.moveTo(Point{0, 0});
      // The angles fall here, so the last argument reverses the direction; otherwise the arc would
      // go the long way round instead of cutting the corner.
      path.arc(Point{r, h - r}, r, pi, 0.5 * pi, false);
      path.arc(Point{w - r, h - r}, r, 0.5 * pi, 0, false);
      path.lineTo(Point{w, 0});
      break;
    case Shape::None:
      path.addRect(Rect(0, 0, w, h));
      break;
  }
  return path;
}

void GroupedCellBackgroundView::drawRect(GraphicsContext& context, Rect rect) {
  View::drawRect(context, rect);
  const Path path = outline();
  // Fill before stroke, or the fill would cover the inner half of the border line.
  context.fillPath(path, fillColor);
  context.strokePath(path, strokeColor);
}

// Compares with 7.0 itself, so 7.0 already counts as the newer generation.
bool UIAdapterUtil::isBefore7() { return Device::current().systemVersionBefore(7, 0); }

Color UIAdapterUtil::getDarkNavigationBarColor() { return Color::rgb255(34, 37, 47); }
Color UIAdapterUtil::getSearchBarColor() { return Color::rgb255(210, 215, 220); }
Color UIAdapterUtil::navigationBarColor() { return Color::rgb255(40, 83, 142); }
Color UIAdapterUtil::screenBackgroundColor() { return Color::rgb255(244, 246, 249); }

void UIAdapterUtil::customToolBar(Toolbar& bar) {
  if (isBefore7()) {
    bar.backgroundImage = ImageUtil::imageWithColor(getDarkNavigationBarColor());
  } else {
    bar.barTintColor = getDarkNavigationBarColor();
  }
}

void UIAdapterUtil::customLightNavigationBar(NavigationBar& bar) {
  Color light = Color::rgb255(192, 192, 192, 0.0);
  if (isBefore7()) {
    bar.backgroundImage = ImageUtil::imageWithColor(light);
  } else {
    bar.barTintColor = light;
    bar.tintColor = Color::white();
  }
}

void UIAdapterUtil::customNavigationBar() {
  BarLook& look = NavigationBar::appearance();
  // The colour image is set on both generations; the tint, title and status bar settings below
  // apply from 7.0. customTabBar differs: it uses the image before 7.0 alone.
  look.backgroundImage = ImageUtil::imageWithColor(navigationBarColor());
  if (isBefore7()) return;
  look.tintColor = Color::white();
  look.titleTextAttributes.foregroundColor = Color::white();
  look.titleTextAttributes.font = Font::boldSystemFont(20);
  Application::shared().statusBarStyle = StatusBarStyle::LightContent;
}

void UIAdapterUtil::customSearchBar() {
  BarLook& look = SearchBar::appearance();
  look.backgroundImage = ImageUtil::imageWithColor(getSearchBarColor());
  if (isBefore7()) return;
  look.barTintColor = getSearchBarColor();
  SearchBar::buttonTitleColorAppearance() = Color::rgb255(35, 135, 252);
}

void UIAdapterUtil::customTabBar() {
  BarLook& look = TabBar::appearance();
  if (isBefore7()) {
    look.backgroundImage = ImageUtil::imageWithColor(getDarkNavigationBarColor());
    return;
  }
  look.barTintColor = getDarkNavigationBarColor();
  // Both states get the same colour, so selecting a tab does not change its title colour.
  TabBar::itemTitleColorAppearance()[kStateNormal] = Color::white();
  TabBar::itemTitleColorAppearance()[kStateSelected] = Color::white();
}

void UIAdapterUtil::openConversationAndEmp(ViewController& screen, int empId, const std::string& empName) {
  auto services = util::ui::screenServices();
  // The chat is prepared before the navigation controller is checked, so this call happens even
  // when the screen turns out to have nowhere to show it.
  auto chat = services->prepareSingleChat(empId, empName);
  NavigationController* nav = screen.navigationController();
  if (!chat || !nav) return;
  // Back to the chat screen when it is already on the stack, instead of a
  // second copy.
  for (auto& vc : nav->viewControllers()) {
    if (services->isChatScreen(*vc, *chat)) {
      // Leave at once: popping changes the stack this loop is walking through.
      nav->popToViewController(vc.get(), true);
      return;
    }
  }
  nav->pushViewController(chat, true);
}

// The result is a plain pointer to a screen the tab bar holds; the caller does not own it. Null
// means no tab bar or no tab recognised as the chats tab.
ViewController* UIAdapterUtil::getContactViewController(ViewController& screen) {
  // The chats tab is found by its screen: the shell's tabs need not put it
  // first.
  TabBarController* tabs = screen.tabBarController();
  if (!tabs) return nullptr;
  auto services = util::ui::screenServices();
  for (const auto& tab : tabs->viewControllers()) {
    if (!tab) continue;
    ViewController* root = tab.get();
    // A tab may wrap its screen in a navigation controller. The bottom of that stack is tested,
    // not the visible screen, so the chats tab is found even with a chat open on top of it. An
    // empty stack gives null and is passed over.
    if (auto* nav = dynamic_cast<NavigationController*>(root)) {
      root = nav->viewControllers().empty() ? nullptr : nav->viewControllers().front().get();
    }
    if (root && services->isChatsTab(*root)) return root;
  }
  return nullptr;
}

void UIAdapterUtil::processController(ViewController& screen) {
  screen.extendedLayoutIncludesOpaqueBars = false;
  // The top edge is left out, so the content starts below the navigation bar instead of running
  // under it.
  screen.edgesForExtendedLayout = kRectEdgeLeft | kRectEdgeBottom | kRectEdgeRight;
}

void UIAdapterUtil::removeBackground(TableViewCell& cell) {
  cell.backgroundView.reset();
  cell.selectedBackgroundView.reset();
  cell.backgroundColor = Color::clear();
  cell.setNeedsLayout();
}

// Gives the cell a background shaped by its place in the section. The view is made anew on each
// call, so a reused cell does not keep the shape of its former row; call this again whenever the
// cell is given another index path.
void UIAdapterUtil::customCellBackgroundAndCellAndIndexPath(TableView& table, TableViewCell& cell, IndexPath ip) {
  cell.backgroundColor = Color::clear();
  Rect b = cell.bounds();
  // The background is inset by 10 points on both sides: a cell 320 wide gets one 300 wide starting
  // at 10.
  Rect r(b.minX() + 10, b.minY(), b.width() - 20, b.height());
  int n = table.numberOfRowsInSection(ip.section);
  auto bg = std::make_shared<GroupedCellBackgroundView>(r);
  bg->backgroundColor = Color::clear();
  bool separator = true;
  // The lone row has to be tested first, since it would also match the first row test and end up
  // with square bottom corners. A middle row matches no branch and keeps the view's default shape
  // and its separator.
  if (ip.row == 0 && n == 1) {
    bg->shape = GroupedCellBackgroundView::Shape::All;
    separator = false;
  } else if (ip.row == 0) {
    bg->shape = GroupedCellBackgroundView::Shape::Top;
  } else if (ip.row == n - 1) {
    bg->shape = GroupedCellBackgroundView::Shape::Bottom;
    separator = false;
  }
  if (separator) {
    // One physical pixel in points: 0.5 at a scale of 2.
    double px = 1.0 / Screen::scale();
    // From 10 points inside the shape's left edge to its right edge.
    bg->separatorFrame = Rect(r.minX() + 10, r.height() - px, r.width() - 10, px);
    // separatorFrame is counted from the cell, this line from the background view, hence the plain
    // 10 instead of r.minX() + 10. For a cell 320 wide, the line is 290 wide and ends at 300, the
    // background's right edge.
    auto line = std::make_shared<View>(Rect(10, r.height() - px, r.width() - 10, px));
    line->backgroundColor = Color::lightGray();
    bg->addSubview(line);
  }
  cell.backgroundView = bg;
  cell.setNeedsLayout();
}

void UIAdapterUtil::positionSwitchOfCell(Switch& sw, TableViewCell& cell) {
  Rect s = sw.frame(), c = cell.frame();
  // Leaves 15 points on the right and centres vertically. A 50 x 30 switch in a 320 x 44 cell
  // lands at (255, 7). The cell needs its final size before this call.
  sw.setFrame(Rect(c.width() - s.width() - 15, (c.height() - s.height()) / 2, s.width(), s.height()));
}

// Puts a back button on the target's navigation item and returns it, so the caller can retitle it
// later. The picker mark is found by a cast at run time: a picker loses the background image and
// gets its own spacing.
std::shared_ptr<Button> UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(const std::string& title,
                                                                                      ViewController& target,
                                                                                      Action action) {
  auto button = PSBackButtonUtil::initBackButton(title);
  bool picker = dynamic_cast<MemberPickerScreen*>(&target) != nullptr;
  double space = -10;
  if (picker) {
    button->setBackgroundImage(nullptr);
    space = -20;
  }
  // The lambda keeps its own copy of the action, and an empty action makes a tap do nothing
  // instead of throwing.
  button->addTarget([action](Control&) { if (action) action(); }, kTouchUpInside, &target);
  auto item = BarButtonItem::withCustomView(button);
  // Before 7.0 an ordinary screen gets the button alone, while a picker goes on to the spaced pair
  // with -10. From 7.0 the space is -10 for ordinary screens and -20 for pickers; the negative
  // width shifts the button towards the edge.
  if (isBefore7()) {
    if (!picker) {
      target.navigationItem().setLeftBarButtonItem(item);
      return button;
    }
    button->setBackgroundImage(nullptr);
    space = -10;
  }
  target.navigationItem().leftBarButtonItems = {BarButtonItem::fixedSpace(space), item};
  return button;
}

std::shared_ptr<Button> UIAdapterUtil::setRightButtonItemWithTitleAndTargetAndSelector(const std::string& title,
                                                                                       ViewController& target,
                                                                                       Action action) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 55, 44));
  if (auto bg = Image::imageNamed("right_button_bg.png")) {
    button->setBackgroundImage(bg->resizableImageWithCapInsets(EdgeInsets{0, 25, 0, 6}));
  }
  button->titleLabel().font = Font::systemFont(17);
  button->contentHorizontalAlignment = ContentHorizontalAlignment::Right;
  // The space item pulls the button to the screen's edge; the title keeps
  // the bar's margin from it.
  button->contentEdgeInsets.right = 8;
  button->setTitle(title);
  button->setTitleColor(Color::gray(), kStateHighlighted);
  button->setTitleColor(Color::gray(), kStateDisabled);
  button->addTarget([action](Control&) { if (action) action(); }, kTouchUpInside, &target);
  auto item = BarButtonItem::withCustomView(button);
  if (isBefore7()) {
    target.navigationItem().setRightBarButtonItem(item);
  } else {
    // The negative space comes first because right bar items are laid out from the screen's edge
    // inwards.
    target.navigationItem().rightBarButtonItems = {BarButtonItem::fixedSpace(-16), item};
  }
  return button;
}

std::shared_ptr<Button> UIAdapterUtil::setRightButtonItemWithImageAndTargetAndSelector(const ImagePtr& image,
                                                                                       ViewController& target,
                                                                                       Action action) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 46, 44));
  button->setBackgroundImage(image);
  button->addTarget([action](Control&) { if (action) action(); }, kTouchUpInside, &target);
  auto item = BarButtonItem::withCustomView(button);
  if (isBefore7()) {
    target.navigationItem().setRightBarButtonItem(item);
  } else {
    target.navigationItem().rightBarButtonItems = {BarButtonItem::fixedSpace(-12), item};
  }
  return button;
}

// The button gets no frame here, so the caller has to size and place it.
std::shared_ptr<Button> UIAdapterUtil::setNewButtonAndBackgroundImage(const std::string& title, const ImagePtr& image) {
  auto button = std::make_shared<Button>(ButtonType::Custom);
  button->setTitle(title);
  button->titleLabel().font = Font::boldSystemFont(18);
  button->titleLabel().textAlignment = TextAlignment::Center;
  button->setTitleColor(Color::white(), kStateHighlighted);
  if (image) {
    Size s = image->size();
    // Half the size as the cap leaves the middle as the part that stretches: a 40 x 30 image gives
    // caps of 20 and 15, and an odd width of 31 is cut down to 15.
    button->setBackgroundImage(image->stretchableImage(static_cast<int>(s.width / 2), static_cast<int>(s.height / 2)));
  }
  return button;
}

void UIAdapterUtil::setBackGroundColorOfController(ViewController& screen) {
  screen.view()->backgroundColor = screenBackgroundColor();
}

void UIAdapterUtil::setStatusBar() {
  Application::shared().statusBarStyle = StatusBarStyle::BlackOpaque;
  if (!isBefore7()) Application::shared().statusBarStyle = StatusBarStyle::LightContent;
}

void UIAdapterUtil::setStatusBarColor(NavigationController& nav) {
  // Placed in the bar's own coordinates, so y = -20 puts the strip above the bar, behind the
  // status bar text. Each call adds another strip, so call it once for a bar.
  auto strip = std::make_shared<View>(Rect(0, -20, 320, 20));
  strip->backgroundColor = Color::black();
  nav.navigationBar().addSubview(strip);
}

// A table with a footer view stops drawing separator lines for the empty rows below its last one;
// the footer itself has no size and no colour.
void UIAdapterUtil::setExtraCellLineHidden(TableView& table) {
  auto footer = std::make_shared<View>();
  footer->backgroundColor = Color::clear();
  table.setTableFooterView(footer);
}

void UIAdapterUtil::removeLeftSpaceOfTableViewCellSeperateLine(TableView& table) { table.separatorInset = EdgeInsets{}; }

void UIAdapterUtil::alignHeadIconAndCellSeperateLine(TableView& table) {
  table.separatorInset = EdgeInsets{0, 10, 0, 0};
  table.layoutMargins = EdgeInsets{0, 10, 0, 0};
}

void UIAdapterUtil::removeBorderOfSearchBar(SearchBar& bar) {
  if (isBefore7()) return;
  bar.borderWidth = 0.45;
  bar.borderColor = Color::clear();
}

namespace {
// The search bar's parts: its subviews before 7.0, the subviews of its first
// subview from 7.0; the last match wins.
template <class T>
T* findPart(SearchBar& bar) {
  // The pointer found belongs to the bar and is valid while the bar keeps that subview.
  const auto* list = &bar.subviews();
  if (!UIAdapterUtil::isBefore7()) {
    if (bar.subviews().empty()) return nullptr;
    list = &bar.subviews().front()->subviews();
  }
  T* found = nullptr;
  for (auto& v : *list) {
    if (auto* t = dynamic_cast<T*>(v.get())) found = t;
  }
  return found;
}
}  // namespace

void UIAdapterUtil::customCancelButton(SearchDisplayScreen& screen) {
  SearchBar* bar = screen.searchBar();
  if (!bar) return;
  // The button has to be shown before the search, which looks through the subviews present. If
  // none is found, the title stays as it is.
  bar->setShowsCancelButton(true);
  if (Button* cancel = findPart<Button>(*bar)) cancel->setTitle(util::ui::localized("cancel"));
}

TextField* UIAdapterUtil::getSearchBarTextField(SearchDisplayScreen& screen) {
  SearchBar* bar = screen.searchBar();
  return bar ? findPart<TextField>(*bar) : nullptr;
}

// With just the bottom margin flexible, the view keeps its size and top position while the space
// below takes up a change in the parent's height. Any mask set before is replaced.
void UIAdapterUtil::autoSizeTable(View& view) { view.autoresizingMask = kFlexibleBottomMargin; }
