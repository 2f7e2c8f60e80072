// An action sheet showing a grid of icon items, four to a row (share
// targets and the like): its delegate supplies the items and hears which one
// was tapped; the sheet closes after the tap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// One item of the grid: an icon over its title.
class IconActionSheetCell : public platform::ui::View {
 public:
  static constexpr double kWidthPoints = 74;
  static constexpr double kHeightPoints = 96;
  IconActionSheetCell();

  std::shared_ptr<platform::ui::ImageView> iconView;
  std::shared_ptr<platform::ui::Label> titleLabel;
  int32_t index = 0;  // the item's place, set by whoever makes the cell
};

class IconActionSheet;

class IconActionSheetDelegate : public platform::ui::ActionSheetDelegate {
 public:
  virtual int numberOfItemsInActionSheet(IconActionSheet& sheet) = 0;
  // The cell for an item, with its index set.
  virtual std::shared_ptr<IconActionSheetCell> cellForActionAtIndex(IconActionSheet& sheet, int index) = 0;
  virtual void didTapOnItemAtIndex(IconActionSheet& sheet, int index) = 0;
};

class IconActionSheet : public platform::ui::ActionSheet {
 public:
  static constexpr int kColumns = 4;
  static constexpr double kGridWidthPoints = 296;
  static constexpr double kExtraHeightPoints = 50;

  // The title gets line feeds that make room for the expected rows.
  static std::shared_ptr<IconActionSheet> initWithDelegate(IconActionSheetDelegate* delegate,
                                                          const std::string& title, int itemCount);
  IconActionSheet(IconActionSheetDelegate* delegate, const std::string& title, int itemCount);
  ~IconActionSheet() override;

  // Shows the sheet, then builds its cells.
  void showInView(platform::ui::View* view);
  // Removes the cells and asks the delegate for them again.
  void reloadData();
  // A cell's tap: the delegate hears its index, then the sheet closes.
  void actionForItem(IconActionSheetCell& cell);

  std::shared_ptr<platform::ui::View> contentView;
  std::vector<std::shared_ptr<IconActionSheetCell>> items;
  IconActionSheetDelegate* iconDelegate() const { return icon_delegate_; }

  static int rowsFor(int count) { return count <= 0 ? 0 : (count + kColumns - 1) / kColumns; }

 private:
  IconActionSheetDelegate* icon_delegate_ = nullptr;  // not owned
};
