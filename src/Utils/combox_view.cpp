/*
 * Shows a list of entries as a drop-down menu and reports or runs the one chosen. The constructor
 * lays out the background, the table and the screen-sized button; initWithItemsDelegate then
 * connects that button to close() and loads the rows. The table asks the menu for its cells and
 * passes a selection back to it, which goes to the delegate or the entry's action and ends in
 * close(). Neither the menu nor btnAllWindow is put into a superview here; the caller does that,
 * while close() takes both out.
 */
#include "Utils/combox_view.h"

#include "platform/ui/animation.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"

using platform::ui::Rect;

std::shared_ptr<ComboxItem> ComboxItem::initWithImageNameTitleActionEnableTarget(
    const std::string& imageName, const std::string& title, const std::string& actionName,
    std::function<void()> action, bool enable, const std::string& targetClass) {
  auto item = std::make_shared<ComboxItem>();
  item->imageName = imageName;
  item->title = title;
  item->didSelectActionName = actionName;
  item->didSelectAction = std::move(action);
  item->enable = enable;
  item->targetClass = targetClass;
  return item;
}

std::shared_ptr<ComboxItem> ComboxItem::initWithImageNameTitle(const std::string& imageName,
                                                              const std::string& title) {
  // Such an entry has no action of its own: when no delegate takes the choice, choosing it just
  // closes the menu.
  return initWithImageNameTitleActionEnableTarget(imageName, title, "", nullptr, true, "");
}

std::string ComboxItem::description() const {
  return "imageName:" + imageName + " title:" + title + ", SEL:" + didSelectActionName +
         ", enable:" + (enable ? "YES" : "NO") + ", target class:" + targetClass;
}

ComboxView::ComboxView(std::vector<ComboxItemPtr> list, ComboxViewDelegate* d)
    : items(std::move(list)), delegate(d) {
  platform::ui::ImagePtr pull = platform::ui::Image::pictureNamed("Global_combox_pull");
  // The pull-down picture sets the menu's width and the entries set its height: three entries give
  // 3 * 44 = 132 points, so every row fits without scrolling.
  const double w = pull ? pull->size().width : 0;
  const double h = static_cast<double>(items.size()) * kRowHeightPoints;
  setFrame(Rect(0, 0, w, h));
  auto back = std::make_shared<platform::ui::ImageView>(Rect(0, 0, w, h));
  // The caps of 20 and 25 points keep their size while the part between them stretches to the
  // menu's height.
  if (pull) back->image = pull->resizableImageWithCapInsets(platform::ui::EdgeInsets{20, 0, 25, 0});
  backgroundView = back;
  // Added before the table, so that it lies behind the rows.
  addSubview(back);
  tvCombox = std::make_shared<platform::ui::TableView>(Rect(2, 0, w - 4, h), platform::ui::TableViewStyle::Plain);
  tvCombox->backgroundColor = platform::ui::Color::clear();
  tvCombox->backgroundView = nullptr;
  tvCombox->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  tvCombox->setDataSource(this);
  tvCombox->setDelegate(this);
  addSubview(tvCombox);
  backgroundColor = platform::ui::Color::clear();
  btnAllWindow = std::make_shared<platform::ui::Button>(
      platform::ui::ButtonType::Custom,
      Rect(0, 0, platform::ui::Screen::size().width, platform::ui::Screen::size().height));
  btnAllWindow->accessibilityLabel = "close menu";
}

std::shared_ptr<ComboxView> ComboxView::initWithItemsDelegate(std::vector<ComboxItemPtr> items,
                                                              ComboxViewDelegate* delegate) {
  auto menu = std::make_shared<ComboxView>(std::move(items), delegate);
  // The button belongs to the menu, so a strong reference in its handler would form a cycle and
  // the menu would never be freed. This cannot move into the constructor, where no shared owner
  // exists yet.
  std::weak_ptr<View> weak = menu;
  menu->btnAllWindow->addTarget(
      [weak](platform::ui::Control&) {
        if (auto self = std::static_pointer_cast<ComboxView>(weak.lock())) self->close();
      },
      platform::ui::kTouchDown, menu.get());
  menu->tvCombox->reloadData();
  return menu;
}

// The completion holds the menu and the button weakly: waiting for the fade does not keep either
// alive, and one that is already gone is skipped.
void ComboxView::close() {
  std::weak_ptr<View> weak = weak_from_this();
  std::weak_ptr<platform::ui::Button> button = btnAllWindow;
  platform::ui::animateWithDuration(
      kFadeSeconds, [this] { alpha = 0; },
      [weak, button](bool) {
        if (auto b = button.lock()) b->removeFromSuperview();
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

void ComboxView::setBackgroundView(std::shared_ptr<platform::ui::View> view) {
  // Setting the same view again would otherwise take it out and put it back. A null view simply
  // removes the present background.
  if (view == backgroundView) return;
  if (backgroundView) backgroundView->removeFromSuperview();
  backgroundView = std::move(view);
  // Index 0 keeps the new background behind the table. Its frame is left as the caller set it.
  if (backgroundView) insertSubviewAtIndex(backgroundView, 0);
}

int ComboxView::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(items.size());
}

platform::ui::TableViewCellPtr ComboxView::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                          platform::ui::IndexPath ip) {
  platform::ui::TableViewCellPtr cell = table.dequeueReusableCellWithIdentifier("Cell");
  if (!cell) {
    cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default, "Cell");
    cell->backgroundColor = platform::ui::Color::clear();
    cell->contentView().backgroundColor = platform::ui::Color::clear();
    auto chosen = std::make_shared<View>(Rect());
    chosen->backgroundColor = platform::ui::Color::black();
    cell->selectedBackgroundView = chosen;
  }
  platform::ui::View& content = cell->contentView();
  // A reused cell still carries the line, icon and title of its former row. The list is copied
  // first because removing a view changes the content's own list during the loop.
  const std::vector<std::shared_ptr<View>> old = content.subviews();
  for (const auto& v : old) v->removeFromSuperview();
  const double menuWidth = frame().size.width;
  // The line sits at the top of each row but the first, so three entries show two lines. In a menu
  // 161 points wide it starts at (161 - 141) / 2 = 10.
  if (ip.row > 0) {
    auto line = std::make_shared<platform::ui::ImageView>(Rect((menuWidth - kLineWidthPoints) / 2, 0, kLineWidthPoints, 1));
    line->image = platform::ui::Image::pictureNamed("Global_combox_line", {kLineWidthPoints, 1});
    line->accessibilityLabel = "Global_combox_line";
    content.addSubview(line);
  }
  const ComboxItem& item = *items.at(static_cast<size_t>(ip.row));
  double x = 0;
  if (!item.imageName.empty()) {
    platform::ui::ImagePtr icon = platform::ui::Image::pictureNamed(item.imageName);
    // A placeholder counts as size zero. A 24 x 24 icon sits at y = (44 - 24) / 2 = 10 and the
    // title starts at 20 + 24 = 44; without an image name the title starts at 0.
    const platform::ui::Size size = icon && !icon->isPlaceholder ? icon->size() : platform::ui::Size{};
    auto iconView = std::make_shared<platform::ui::ImageView>(
        Rect(10, (kRowHeightPoints - size.height) / 2, size.width, size.height));
    if (size.width > 0) iconView->image = icon;
    iconView->accessibilityLabel = item.imageName;
    content.addSubview(iconView);
    // A name that names no picture shows none, but still moves the title.
    x = 20 + size.width;
  }
  auto title = std::make_shared<platform::ui::Label>(Rect(x, 7.5, menuWidth - x, 25));
  title->text = item.title;
  title->textColor = platform::ui::Color::white();
  title->textAlignment = platform::ui::TextAlignment::Center;
  title->font = platform::ui::Font::systemFont(20);
  title->backgroundColor = platform::ui::Color::clear();
  content.addSubview(title);
  return cell;
}

void ComboxView::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= items.size()) return;
  table.deselectRowAtIndexPath(ip, true);
  // Holding the entry by its own shared pointer keeps it alive even if the delegate or the action
  // changes items.
  const ComboxItemPtr item = items[static_cast<size_t>(ip.row)];
  // A delegate that declines through respondsToChoice leaves the choice to the entry's action. The
  // menu closes in either case, even when there is no action.
  if (delegate && delegate->respondsToChoice()) {
    delegate->comboxViewIndexPathUlvaneItem(*this, ip, *item);
  } else if (item->didSelectAction) {
    item->didSelectAction();
  }
  close();
}

BJGridItem::BJGridItem(Rect frame) : Button(platform::ui::ButtonType::Custom, frame) {}

std::shared_ptr<BJGridItem> BJGridItem::initWithImage(platform::ui::ImagePtr image) {
  auto item = std::make_shared<BJGridItem>();
  // The picture is held twice: assigning backImage later does not change what backImageView shows.
  item->backImage = image;
  item->backImageView = std::make_shared<platform::ui::ImageView>(image);
  item->addSubview(item->backImageView);
  return item;
}
