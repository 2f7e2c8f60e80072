/*
 * Lays out a data source's items as tiles on the pages of a sideways scroll view, with an optional
 * add tile behind the last one. A reload asks the data source for the geometry and the items,
 * rebuilds the tiles and scrolls to the last page. A removal instead works on the existing tiles:
 * it shifts the later ones forward and tells the delegate. Both paths share gridItems, whose order
 * gives the index reported to the delegate, and the stored geometry, from which page count and add
 * tile position are derived.
 */
#include "office/tasks/bj_grid_view.h"

#include <algorithm>

#include "platform/ui/web_image_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

// Marks the item inside its tile, so that clickItem and names can find it again from the tile
// alone.
constexpr int kGridItemTag = 1001;

// Division rounded up: 9 tiles in 4 columns need (9 + 3) / 4 = 3 rows. A divisor of zero or less
// gives 0 instead of a division fault.
int ceilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }
}  // namespace

BJGridView::BJGridView(Rect frame) : platform::ui::View(frame) {}

BJGridView::BJGridView(Rect frame, std::shared_ptr<platform::ui::View> backGroundImageView, int perIconWidth,
                       int perIconHeight, BJGridViewDelegate* gridDelegate, BJGridViewDataSource* gridDataSource,
                       int deleteBtnType)
    : platform::ui::View(frame),
      delegate(gridDelegate),
      dataSource(gridDataSource),
      iconWidth_(perIconWidth),
      iconHeight_(perIconHeight),
      deleteBtnType_(deleteBtnType) {
  imageViewBack_ = backGroundImageView ? std::move(backGroundImageView) : std::make_shared<platform::ui::View>();
  imageViewBack_->userInteractionEnabled = true;
  imageViewBack_->setFrame(bounds());
  addSubview(imageViewBack_);
  scrollview = std::make_shared<platform::ui::ScrollView>(bounds());
  scrollview->pagingEnabled = true;
  scrollview->showsHorizontalScrollIndicator = false;
  scrollview->showsVerticalScrollIndicator = false;
  scrollview->backgroundColor = Color::clear();
  scrollview->clipsToBounds = true;
  addSubview(scrollview);
  moreView_ = std::make_shared<platform::ui::View>();
  moreView_->backgroundColor = Color::clear();
  // Asked ahead of the reload because the add button's frame is computed from this point just
  // below.
  if (dataSource) {
    if (auto p = dataSource->gridPoint(*this)) geometry_.iconPoint = *p;
  }
  addButton = std::make_shared<platform::ui::Button>(
      platform::ui::ButtonType::Custom, Rect(geometry_.iconPoint.x + 10, geometry_.iconPoint.y, iconWidth_ - 20,
                                             iconHeight_ - 20));
  addButton->setBackgroundImage(platform::ui::Image::pictureNamed("oa_addmenber_n.png"));
  addButton->setBackgroundImage(platform::ui::Image::pictureNamed("oa_addmenber_p.png"), platform::ui::kStateHighlighted);
  addButton->accessibilityLabel = "添加成员";
  moreView_->addSubview(addButton);
  // This calls the data source before the constructor returns, so it must already be able to
  // answer.
  reloadData();
}

void BJGridView::reloadData() {
  setMenus();
  scrollToViewEndWithAnimate(true);
}

// Only the visibility changes at once. The flag also counts as one extra tile in the page count
// and content height, which are worked out again at the next reload or removal.
void BJGridView::setIsShowAddButton(bool show) {
  isShowAddButton_ = show;
  if (!show && moreView_) moreView_->hidden = true;
  if (show && moreView_) moreView_->hidden = false;
}

// The add tile takes a place of its own: with 8 places per page, 8 items make 1 page without it
// and 2 with it.
int BJGridView::pagesFor(int count) const { return ceilDiv(count + (isShowAddButton_ ? 1 : 0), itemsPerPage()); }

void BJGridView::setMenus() {
  if (!scrollview) return;
  for (auto& tile : gridItems) tile->removeFromSuperview();
  // Iterates over a copy, since removing a view changes the scroll view's own list.
  for (auto& v : std::vector<std::shared_ptr<platform::ui::View>>(scrollview->subviews())) v->removeFromSuperview();
  gridItems.clear();
  if (dataSource) {
    // An answer without a value leaves the previous setting in force, here and for the five
    // questions below.
    if (auto v = dataSource->columnsInTAGridView(*this)) geometry_.columns = *v;
    if (auto v = dataSource->gridPoint(*this)) geometry_.iconPoint = *v;
    if (auto v = dataSource->rowsInTAGridView(*this)) geometry_.rows = *v;
    if (auto v = dataSource->numberOfItemsInTAGridView(*this)) geometry_.count = *v;
    if (auto v = dataSource->gridItemWidth(*this)) geometry_.tileWidth = *v;
    if (auto v = dataSource->gridItemHeight(*this)) geometry_.tileHeight = *v;
  }
  const int a = isShowAddButton_ ? 1 : 0;
  contentHeight_ = ceilDiv(geometry_.count + a, geometry_.columns) * geometry_.tileHeight;
  const int perPage = itemsPerPage();
  const double pageWidth = scrollview->bounds().size.width;
  for (int i = 0; i < geometry_.count && perPage > 0; ++i) {
    // Items beyond the page limit get no tile.
    if (i >= maxPageNumber * perPage) break;
    // With 4 columns, 2 rows and 8 places per page, item 9 lands in column 1, row (9 / 4) % 2 = 0,
    // page 1.
    const int column = i % geometry_.columns;
    const int row = (i / geometry_.columns) % geometry_.rows;
    const int page = i / perPage;
    if (auto tile = makeTile(i, column, row, page)) {
      // When the data source gave no view for an earlier item, i lies past the end of the list;
      // the clamp then appends the tile.
      gridItems.insert(gridItems.begin() + std::min<std::ptrdiff_t>(i, static_cast<std::ptrdiff_t>(gridItems.size())), tile);
      scrollview->addSubview(tile);
    }
    // Reached at the last item or at the last one the page limit admits; moves the view to that
    // item's page.
    if (i == geometry_.count - 1 || i + 1 == maxPageNumber * perPage) {
      const int shownPages = std::min(page, maxPageNumber - 1) + 1;
      scrollview->setContentSize({pageWidth * shownPages, static_cast<double>(geometry_.tileHeight * geometry_.rows)});
      scrollview->setContentOffset({pageWidth * (shownPages - 1), 0});
    }
  }
  if (geometry_.count > 0 || isShowAddButton_) moreView_->setFrame(addTileFrame(geometry_.count));
  moreView_->hidden = !isShowAddButton_;
  // The clearing above took the add tile out along with the rest, so it has to be put back on
  // every rebuild.
  scrollview->addSubview(moreView_);
  const int pages = pagesFor(geometry_.count);
  if (pages > 1) scrollview->scrollEnabled = true;
  // Replaces the size set in the loop, which does not count the add tile: 8 items filling one page
  // plus the add tile need two page widths. scrollToViewEndWithAnimate reads its page count from
  // this width.
  scrollview->setContentSize({pageWidth * pages, 0});
}

std::shared_ptr<platform::ui::View> BJGridView::makeTile(int index, int column, int row, int page) {
  if (!dataSource) return nullptr;
  std::shared_ptr<BJGridItem> item = dataSource->gridViewViewAtIndex(*this, index);
  if (!item) return nullptr;
  const double tileW = geometry_.tileWidth, tileH = geometry_.tileHeight;
  // The column counts within the page, so the page's offset is added: column 1 of page 1, with
  // tiles 80 wide and pages 320 wide, starts at 80 + 320 = 400.
  auto tile = std::make_shared<platform::ui::View>(
      Rect(column * tileW + page * scrollview->bounds().size.width, row * tileH, tileW, tileH));
  tile->backgroundColor = Color::clear();
  item->tag = kGridItemTag;
  item->setFrame(Rect(geometry_.iconPoint.x, geometry_.iconPoint.y, iconWidth_, iconHeight_));
  for (auto& inner : item->subviews()) inner->setFrame(item->bounds());
  item->accessibilityLabel = item->stringTitle;
  // The handlers below belong to views inside the tile, so they keep a raw pointer; a shared one
  // would make the tile own itself.
  platform::ui::View* tileRaw = tile.get();
  item->addTarget([this, tileRaw](platform::ui::Control&) { clickItem(*tileRaw); }, platform::ui::kTouchUpInside, this);
  auto name = std::make_shared<platform::ui::Label>(Rect(0, 50, 80, 20));
  name->font = platform::ui::Font::systemFont(17);
  name->backgroundColor = Color::clear();
  name->textColor = Color::rgb255(0x54, 0x5c, 0x69);
  name->textAlignment = platform::ui::TextAlignment::Center;
  name->text = item->stringTitle;
  auto avatar = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 35, 35));
  avatar->backgroundColor = Color::clear();
  avatar->cornerRadius = 16;
  avatar->clipsToBounds = true;
  avatar->userInteractionEnabled = false;  // taps reach the item button below
  if (item->m_iconImageName.rfind("http://", 0) == 0) {
    // Shown with its placeholder until the picture at the address is loaded.
    platform::ui::setImageWithURL(*avatar, item->m_iconImageName,
                                  platform::ui::Image::pictureNamed("member_placeholderImage"));
    avatar->accessibilityLabel = "头像";
  } else {
    auto picture = platform::ui::Image::pictureNamed(item->m_iconImageName);
    // A placeholder result is not shown; the avatar then stays without a picture.
    if (picture && !picture->isPlaceholder) avatar->image = picture;
    avatar->accessibilityLabel = item->m_iconImageName;
  }
  avatar->setCenter(platform::ui::Point{tileW / 2, tileH / 2 - 10});
  auto badge = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(10, 10, 40, 40));
  badge->showsTouchWhenHighlighted = true;
  badge->setImage(platform::ui::Image::pictureNamed("member_delete_img.png"));
  badge->imageEdgeInsets = platform::ui::EdgeInsets{0, 0, 18, 20};
  badge->accessibilityLabel = "删除 " + item->stringTitle;
  badge->hidden = deleteBtnType_ != kShowDeleteBadges;
  badge->addTarget([this, tileRaw](platform::ui::Control&) { removeButtonClicked(*tileRaw); },
                   platform::ui::kTouchUpInside, this);
  // The order matters: the badge must be added last, because deleteBadges takes the last subview
  // of a tile.
  tile->addSubview(item);
  tile->addSubview(name);
  tile->addSubview(avatar);
  tile->addSubview(badge);
  return tile;
}

// Finds the place after n tiles from the last tile's frame. With 4 columns, 8 places per page and
// tiles 80 by 90, n = 3 gives (240, 0) right of the last tile, n = 4 gives (0, 90) on the next
// row, and n = 8 gives the top left of page 1. With no tiles and the add button off, the present
// frame is kept.
Rect BJGridView::addTileFrame(int n) const {
  const int perPage = itemsPerPage();
  if (n > 0 && !gridItems.empty()) {
    const Rect last = gridItems.back()->frame();
    if (geometry_.columns > 0 && n % geometry_.columns == 0) {
      if (n < perPage) return Rect(0, last.maxY(), last.size.width, last.size.height);
      const double x = perPage > 0 ? (n / perPage) * bounds().size.width : 0;
      if (perPage > 0 && n % perPage != 0) return Rect(x, last.maxY(), last.size.width, last.size.height);
      return Rect(x, 0, last.size.width, last.size.height);  // the first cell of the next page
    }
    return Rect(last.maxX(), last.minY(), last.size.width, last.size.height);
  }
  if (n == 0 && isShowAddButton_) return Rect(0, 0, geometry_.tileWidth, geometry_.tileHeight);
  return moreView_->frame();
}

void BJGridView::removeButtonClicked(platform::ui::View& tile) {
  // Searched by address, because a tile's index changes when an earlier one is removed.
  auto it = std::find_if(gridItems.begin(), gridItems.end(), [&](const auto& t) { return t.get() == &tile; });
  if (it == gridItems.end()) return;
  const int index = static_cast<int>(it - gridItems.begin());
  // Keeps the tile alive while both gridItems and the scroll view let go of it below.
  std::shared_ptr<platform::ui::View> removed = *it;
  Rect frame = removed->frame();
  gridItems.erase(it);
  geometry_.count = std::max(0, geometry_.count - 1);
  const int a = isShowAddButton_ ? 1 : 0;
  contentHeight_ = ceilDiv(geometry_.count + a, geometry_.columns) * geometry_.tileHeight;
  // The index is the tile's place before the removal. The data source has to drop the same item,
  // since the next reload takes the count and the items from it again.
  if (delegate) delegate->gridViewDidDeletedAtIndex(*this, index);
  // Every later tile moves into the place of the one before it.
  std::vector<std::pair<platform::ui::View*, Rect>> moves;
  // With tiles A, B, C, D and B removed, C takes B's frame and D takes C's old one; each old frame
  // is saved before it is handed on.
  for (size_t k = static_cast<size_t>(index); k < gridItems.size(); ++k) {
    const Rect next = gridItems[k]->frame();
    moves.emplace_back(gridItems[k].get(), frame);
    frame = next;
  }
  platform::ui::animateWithDuration(kAnimationSeconds, [moves] {
    for (const auto& [v, f] : moves) v->setFrame(f);
  });
  removed->removeFromSuperview();
  // Comes after the moves, because it reads the last tile's frame.
  Rect addFrame = addTileFrame(geometry_.count);
  if (gridItems.empty() && isShowAddButton_) {
    addFrame = Rect(0, 0, geometry_.tileWidth, geometry_.tileHeight);
    scrollview->addSubview(moreView_);
  }
  platform::ui::animateWithDuration(kAnimationSeconds, [this, addFrame] { moreView_->setFrame(addFrame); });
  // A removal can save a page: with 8 places per page and the add tile, going from 8 items to 7
  // leaves one page, and scrolling is switched off.
  const int pages = pagesFor(geometry_.count);
  scrollview->scrollEnabled = pages >= 2;
  scrollview->setContentSize({scrollview->bounds().size.width * pages, 0});
}

void BJGridView::clickItem(platform::ui::View& tile) {
  auto it = std::find_if(gridItems.begin(), gridItems.end(), [&](const auto& t) { return t.get() == &tile; });
  // A tile no longer in the list is ignored; otherwise its current position is reported, not the
  // index it was built with.
  if (it == gridItems.end() || !delegate) return;
  auto* item = dynamic_cast<BJGridItem*>(tile.viewWithTag(kGridItemTag));
  if (item) delegate->gridViewDidClickedAtIndexItem(*this, static_cast<int>(it - gridItems.begin()), *item);
}

void BJGridView::scrollToViewEndWithAnimate(bool animated) {
  if (!scrollview) return;
  const double w = scrollview->bounds().size.width;
  // Derived from the content width, so setMenus has to run first: a width of 960 over pages of 320
  // gives 3 pages and an offset of 640. Below two pages the view returns to the start and
  // scrolling is turned off, which setMenus itself does not do.
  const int pages = w > 0 ? static_cast<int>(scrollview->contentSize().width / w) : 0;
  if (pages < 2) {
    scrollview->setContentOffset({0, 0}, animated);
    scrollview->scrollEnabled = false;
    return;
  }
  scrollview->setContentOffset({w * (pages - 1), 0}, animated);
}

std::vector<std::string> BJGridView::names() const {
  std::vector<std::string> out;
  for (const auto& tile : gridItems) {
    if (auto* item = dynamic_cast<BJGridItem*>(tile->viewWithTag(kGridItemTag))) out.push_back(item->stringTitle);
  }
  return out;
}

// The pointers are borrowed from the tiles and do not outlive them, so they should not be kept
// across a reload or a removal.
std::vector<platform::ui::Button*> BJGridView::deleteBadges() const {
  std::vector<platform::ui::Button*> out;
  for (const auto& tile : gridItems) {
    const auto& subs = tile->subviews();
    if (!subs.empty()) out.push_back(dynamic_cast<platform::ui::Button*>(subs.back().get()));
  }
  return out;
}
