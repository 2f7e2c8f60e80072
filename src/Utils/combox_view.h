// A small drop-down menu: entries of an optional icon and a white title on
// a stretchable pull-down picture, 44 points each. Choosing an entry tells
// the delegate (or runs the entry's own action) and closes the menu with a
// fade; a clear button under the menu, as large as the screen, closes it on
// a touch anywhere outside. Also the member grid's item button.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/table_view.h"

struct ComboxItem {
  ComboxItem() = default;
  // The action runs when the entry is chosen and no delegate takes the
  // choice; its name and the target's class name only describe it.
  static std::shared_ptr<ComboxItem> initWithImageNameTitleActionEnableTarget(
      const std::string& imageName, const std::string& title, const std::string& actionName,
      std::function<void()> action, bool enable, const std::string& targetClass);
  static std::shared_ptr<ComboxItem> initWithImageNameTitle(const std::string& imageName, const std::string& title);
  std::string description() const;

  std::string imageName;
  std::string title;
  std::string didSelectActionName;
  std::function<void()> didSelectAction;
  bool enable = true;  // stored; the menu does not consult it
  std::string targetClass;
};
using ComboxItemPtr = std::shared_ptr<ComboxItem>;

class ComboxView;

class ComboxViewDelegate {
 public:
  virtual ~ComboxViewDelegate() = default;
  // Whether the delegate takes the choice (the entry's own action is not run).
  virtual bool respondsToChoice() const { return true; }
  virtual void comboxViewIndexPathUlvaneItem(ComboxView& /*menu*/, platform::ui::IndexPath /*indexPath*/,
                                            const ComboxItem& /*item*/) {}
};

class ComboxView : public platform::ui::View,
                   public platform::ui::TableViewDataSource,
                   public platform::ui::TableViewDelegate {
 public:
  static constexpr double kRowHeightPoints = 44;
  static constexpr double kFadeSeconds = 0.5;
  static constexpr double kLineWidthPoints = 141;

  // Build with make(): the catch-all button needs the menu's shared owner.
  ComboxView(std::vector<ComboxItemPtr> items, ComboxViewDelegate* delegate);
  static std::shared_ptr<ComboxView> initWithItemsDelegate(std::vector<ComboxItemPtr> items,
                                                           ComboxViewDelegate* delegate);
  // Fades out, then the catch-all button and the menu leave their superviews.
  void close();
  void setBackgroundView(std::shared_ptr<platform::ui::View> view);

  std::vector<ComboxItemPtr> items;
  ComboxViewDelegate* delegate = nullptr;  // not owned
  std::shared_ptr<platform::ui::TableView> tvCombox;
  std::shared_ptr<platform::ui::View> backgroundView;
  std::shared_ptr<platform::ui::Button> btnAllWindow;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return kRowHeightPoints;
  }
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int) override { return 0; }
  double tableViewHeightForFooterInSection(platform::ui::TableView&, int) override { return 0; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
};

// An item of the project screens' member grid: a button carrying the
// member's name, icon name (a shipped picture or an "http://" address) and
// an optional back picture.
class BJGridItem : public platform::ui::Button {
 public:
  explicit BJGridItem(platform::ui::Rect frame = {});
  static std::shared_ptr<BJGridItem> initWithImage(platform::ui::ImagePtr image);

  std::string stringTitle;
  std::string m_iconImageName;
  platform::ui::ImagePtr backImage;
  std::shared_ptr<platform::ui::ImageView> backImageView;
};
