// The member picker's search layer: a dimmed veil over the unit page while
// the user types, then the people of the user's unit whose names match,
// the searched text marked. A tap hands the person to the unit page.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "NetWorks/providers/contact_providers.h"
#include "office/search_layer_view_controller.h"
#include "shell/hud.h"

class SearchMemberViewController : public SearchLayerViewController {
 public:
  static constexpr int32_t kSearchPageSize = 200;
  ~SearchMemberViewController() override;

  void viewDidLoad() override;
  std::string emptyTitle() const override { return "无数据!"; }
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  void searchContactWithKeyWord(const std::string& text);

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 44; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  int selectType = 1;
  std::string keyWord;
  std::function<bool(const nlohmann::json&)> isUserSelectedBlock;
  std::function<void(const nlohmann::json&)> selectedUserBlock;
  std::shared_ptr<SearchContactDataProvider> provider;
  // The veil itself: a touch that ends on it runs touchViewEndEventBlock.
  std::shared_ptr<platform::ui::Button> veil;
  std::shared_ptr<shell::ProgressOverlay> progressHUD;

 private:
  void keyboardMoved(const nlohmann::json& info);
};
