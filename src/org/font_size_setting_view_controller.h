// The choice of the chat text size: four sizes, each row drawn in its own
// size with a checkmark on the stored one, and the follow-system option,
// which hides the four while it is on.
#pragma once

#include <memory>

#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class FontSizeSettingViewController : public platform::ui::ViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate {
 public:
  struct SizeChoice {
    const char* key;
    int size;
  };
  static constexpr SizeChoice kChoices[] = {
      {"font_small", 14}, {"font_medium", 16}, {"font_large", 18}, {"font_x_large", 22}};

  platform::ui::TableView& table() { return *table_; }
  platform::ui::Switch* followSystemSwitch() const { return follow_switch_.get(); }
  // The section of the four sizes, or -1 while they are hidden.
  int sizeSection() const;

  void viewDidLoad() override;
  void updateReferOsFontSize(platform::ui::Switch& sw);
  void backButtonPressed();

  int numberOfSectionsInTableView(platform::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 45; }
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override {
    return section == 0 ? 20 : 0;
  }
  double tableViewHeightForFooterInSection(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForFooterInSection(platform::ui::TableView& table,
                                                                      int section) override;
  bool tableViewShouldHighlightRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override {
    return ip.section == sizeSection();
  }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;

 private:
  static bool newSystem();

  std::shared_ptr<platform::ui::TableView> table_;
  std::shared_ptr<platform::ui::Switch> follow_switch_;
};
