/*
 * Builds and measures a sideways pager with one page per picture, and does the index arithmetic
 * around it. The frames must be laid out before scrollToPage or pageUnderOffset is used, since
 * both work from the pager's current width. Nothing is remembered between calls: what a function
 * needs comes from its arguments and the screen.
 */
#include "FileAssistant/photo_pager.h"

#include <cmath>

#include "platform/ui/screen.h"
#include "platform/ui/window.h"

using namespace platform::ui;

namespace fileassistant::pager {

std::shared_ptr<ScrollView> makePager(ScrollViewDelegate* delegate, int tag) {
  auto pager = std::make_shared<ScrollView>(Rect(0, 0, 0, 0));
  pager->scrollDelegate = delegate;
  pager->tag = tag;
  pager->pagingEnabled = true;
  pager->showsHorizontalScrollIndicator = false;
  pager->showsVerticalScrollIndicator = false;
  return pager;
}

void addPage(ScrollView& pager, const std::shared_ptr<ZoomingPhotoPage>& page, int index) {
  page->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  page->accessibilityLabel = "picture " + std::to_string(index + 1);
  pager.addSubview(page);
}

void layoutPagerFrames(const View& root, View& container, ScrollView& pager, size_t pageCount) {
  // The screen stays upright; in landscape its width takes the place of its
  // height and the pager lies across it.
  const Size screen = Screen::size();
  const Window* window = root.window();
  const bool landscape = window && window->isLandscape();
  const double across = landscape ? screen.height : screen.width;
  const double down = landscape ? screen.width : screen.height;
  const Rect c = root.bounds();
  // The container's bottom stays on the root's: a root 600 high with 667 for the pages puts the
  // container's top at -67.
  container.setFrame(Rect(0, c.height() - down, c.width(), down));
  pager.setFrame(Rect(0, 0, across, down));
  const Rect frame = pager.frame();
  pager.setContentSize(Size{frame.width() * static_cast<double>(pageCount), frame.height()});
}

void scrollToPage(ScrollView& pager, int index, bool animated) {
  if (index < 0) return;
  pager.setContentOffset(Point{std::trunc(pager.frame().width() * index), 0}, animated);
}

std::optional<int> pageUnderOffset(const ScrollView& pager) {
  const double w = pager.frame().width();
  if (w <= 0) return std::nullopt;
  // Floor, not a plain cast, which rounds toward zero: an offset of -10 on a width of 400 gives
  // -1, not 0.
  return static_cast<int>(std::floor(pager.contentOffset().x / w));
}

std::string positionTitle(int current, int count, std::string slash) {
  if (slash.empty()) slash = "/";
  return std::to_string(current + 1) + " " + slash + " " + std::to_string(count);
}

// For current 5 of 7 the order is 5, 4, 3, 6; the check against count drops 7.
std::vector<int> loadOrder(int current, int count) {
  std::vector<int> order{current};
  for (int d = 1; d <= 2; ++d) {
    if (current - d >= 0) order.push_back(current - d);
  }
  for (int d = 1; d <= 2; ++d) {
    if (current + d < count) order.push_back(current + d);
  }
  return order;
}

}  // namespace fileassistant::pager
