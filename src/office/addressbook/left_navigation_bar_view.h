// The address book's breadcrumb column: the path from the root to the
// current level, one item per level, each a jump back to that level. The
// path list is one list shared by every browser page; each column shows
// the copy it took when it was made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

// The frame of one breadcrumb item: a line down the left, along the bottom
// and up the right, with a small upward notch at the bottom's middle.
class ArrowsView : public platform::ui::View {
 public:
  explicit ArrowsView(platform::ui::Rect frame) : View(frame) {}
  bool isHasArrows() const { return has_arrows_; }
  void setIsHasArrows(bool has);
  platform::ui::Color arrowsBackgroundColor() const { return arrows_color_; }
  void setArrowsBackgroundColor(platform::ui::Color c);
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;

 private:
  bool has_arrows_ = true;
  platform::ui::Color arrows_color_ = platform::ui::Color::white();
};

class LeftNavigationBarView;

class LeftNavigationBarViewDelegate {
 public:
  virtual ~LeftNavigationBarViewDelegate() = default;
  virtual void leftViewDidSelectItemAtIndex(LeftNavigationBarView& view, int index) = 0;
};

class LeftNavigationBarView : public platform::ui::View,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
 public:
  explicit LeftNavigationBarView(platform::ui::Rect frame);

  // The shared path list: one name per browser page that exists.
  static void pushItemText(const std::string& text);
  static void popTopItem();
  static void clearAllData();
  static int getNumOfItems();
  static const std::vector<std::string>& items();

  // A name of fewer than 5 characters whole, a longer one as its first 3 and "...".
  static std::string shownText(const std::string& text);

  void reloadData();
  void setDelegate(LeftNavigationBarViewDelegate* delegate);
  const std::vector<std::string>& contentItems() const { return content_items_; }
  platform::ui::TableView& table() { return *table_; }

  platform::ui::Color arrowsBackgroundColor = platform::ui::Color::white();
  double itemHeight = 70;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return itemHeight;
  }
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int) override { return itemHeight; }
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

 private:
  std::vector<std::string> content_items_;
  std::shared_ptr<platform::ui::TableView> table_;
  LeftNavigationBarViewDelegate* delegate_ = nullptr;  // not owned: the page that holds the column
};
