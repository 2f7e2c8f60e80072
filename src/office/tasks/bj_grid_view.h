// The member grid: chosen people as tiles (avatar, name, delete badge) in
// pages of a fixed number of columns and rows that scroll sideways,
// optionally followed by an add tile. A data source gives the count, the
// geometry and one item per index; a delegate hears taps and deletions.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utils/combox_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

class BJGridView;

// Every operation answers nothing unless the data source implements it; the
// grid then keeps the value it had (0 at first).
class BJGridViewDataSource {
 public:
  virtual ~BJGridViewDataSource() = default;
  virtual std::optional<int> numberOfItemsInTAGridView(BJGridView&) { return std::nullopt; }
  virtual std::shared_ptr<BJGridItem> gridViewViewAtIndex(BJGridView&, int /*index*/) { return nullptr; }
  virtual std::optional<platform::ui::Point> gridPoint(BJGridView&) { return std::nullopt; }
  virtual std::optional<int> gridItemWidth(BJGridView&) { return std::nullopt; }
  virtual std::optional<int> gridItemHeight(BJGridView&) { return std::nullopt; }
  virtual std::optional<int> columnsInTAGridView(BJGridView&) { return std::nullopt; }
  virtual std::optional<int> rowsInTAGridView(BJGridView&) { return std::nullopt; }
};

// Every operation is optional.
class BJGridViewDelegate {
 public:
  virtual ~BJGridViewDelegate() = default;
  virtual void gridViewDidClickedAtIndexItem(BJGridView&, int /*index*/, BJGridItem& /*item*/) {}
  // The tile at the index is already gone; the owner drops its own record
  // there and need not reload.
  virtual void gridViewDidDeletedAtIndex(BJGridView&, int /*index*/) {}
};

class BJGridView : public platform::ui::View {
 public:
  static constexpr int kShowDeleteBadges = 1;
  static constexpr int kHideDeleteBadges = 2;
  static constexpr double kAnimationSeconds = 0.35;

  // The plain view, without the grid's set-up.
  explicit BJGridView(platform::ui::Rect frame);
  // The grid: builds its scroll view and add tile, then lays out.
  BJGridView(platform::ui::Rect frame, std::shared_ptr<platform::ui::View> backGroundImageView, int perIconWidth,
             int perIconHeight, BJGridViewDelegate* delegate, BJGridViewDataSource* dataSource,
             int deleteBtnType = kShowDeleteBadges);

  // Lays out again from the data source and shows the last page.
  void reloadData();
  void setMenus();
  void scrollToViewEndWithAnimate(bool animated);
  void setIsShowAddButton(bool show);
  bool isShowAddButton() const { return isShowAddButton_; }
  // A hook for subclasses; the grid's own does nothing.
  virtual void addAction() {}

  // The height the tiles need stacked in rows of the page's columns, the
  // add tile included (rows across all pages).
  double contentHeight() const { return contentHeight_; }
  // The tiles' titles and delete badges, in index order.
  std::vector<std::string> names() const;
  std::vector<platform::ui::Button*> deleteBadges() const;
  platform::ui::View* addTile() const { return moreView_.get(); }

  BJGridViewDelegate* delegate = nullptr;      // not owned
  BJGridViewDataSource* dataSource = nullptr;  // not owned
  int maxPageNumber = 9999;
  std::vector<std::shared_ptr<platform::ui::View>> gridItems;
  std::shared_ptr<platform::ui::ScrollView> scrollview;
  std::shared_ptr<platform::ui::Button> addButton;

 private:
  struct Geometry {
    int columns = 0, rows = 0, count = 0, tileWidth = 0, tileHeight = 0;
    platform::ui::Point iconPoint{0, 0};
  };
  std::shared_ptr<platform::ui::View> makeTile(int index, int column, int row, int page);
  platform::ui::Rect addTileFrame(int count) const;
  void removeButtonClicked(platform::ui::View& tile);
  void clickItem(platform::ui::View& tile);
  int pagesFor(int count) const;
  int itemsPerPage() const { return geometry_.columns * geometry_.rows; }

  int iconWidth_ = 0, iconHeight_ = 0;
  int deleteBtnType_ = kShowDeleteBadges;
  bool isShowAddButton_ = true;
  double contentHeight_ = 0;
  Geometry geometry_;
  std::shared_ptr<platform::ui::View> imageViewBack_;
  std::shared_ptr<platform::ui::View> moreView_;
};
