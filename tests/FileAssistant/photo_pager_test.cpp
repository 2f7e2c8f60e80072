// The paging both picture pagers share: which pictures load around the one
// on screen, which page the pager's offset is on, and the position title.
#include <gtest/gtest.h>

#include <vector>

#include "FileAssistant/photo_pager.h"

namespace {

using namespace fileassistant;
using platform::ui::Point;
using platform::ui::Rect;

// Checks the pager helpers on plain numbers and a bare scroller, with no picture screen. Loading
// starts with the current picture, then takes up to two before it and up to two after it, dropping
// indexes outside the list: 3 of 10 gives 3, 2, 1, 4, 5.
TEST(PhotoPagerTest, PicturesLoadAroundTheOneOnScreenWithinTheList) {
  struct Case {
    int current, count;
    std::vector<int> order;
  } cases[] = {
      {0, 1, {0}},
      {0, 5, {0, 1, 2}},
      {1, 5, {1, 0, 2, 3}},
      {2, 5, {2, 1, 0, 3, 4}},
      {4, 5, {4, 3, 2}},
      {3, 10, {3, 2, 1, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " of " << c.count);
    EXPECT_EQ(pager::loadOrder(c.current, c.count), c.order);
  }
}

TEST(PhotoPagerTest, ThePageUnderTheOffsetIsNotLimitedToThePages) {
  auto scroller = pager::makePager(nullptr, 2);
  EXPECT_FALSE(pager::pageUnderOffset(*scroller)) << "no width yet";
  scroller->setFrame(Rect(0, 0, 320, 480));
  scroller->setContentSize({320 * 3, 480});
  struct Case {
    double x;
    // The page is the offset divided by the width of 320, rounded down: -20 gives -1, and 960
    // gives 3 although the pages end at 2.
    int page;
  } cases[] = {{0, 0}, {319, 0}, {320, 1}, {640, 2}, {-20, -1}, {960, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    scroller->setContentOffset(Point{c.x, 0}, false);
    EXPECT_EQ(pager::pageUnderOffset(*scroller), c.page);
  }
  pager::scrollToPage(*scroller, 2, false);
  EXPECT_EQ(scroller->contentOffset().x, 640);
  pager::scrollToPage(*scroller, -1, false);
  EXPECT_EQ(scroller->contentOffset().x, 640) << "no page, no move";
}

TEST(PhotoPagerTest, PositionTitle) {
  EXPECT_EQ(pager::positionTitle(2, 12, "/"), "3 / 12");
  // The index counts from 0 and the title from 1; an empty separator falls back to "/".
  EXPECT_EQ(pager::positionTitle(0, 2, ""), "1 / 2");
}

}  // namespace
