// A list page bound to one data provider: pull-to-refresh, load-more, and
// the list's empty view with the text of the last request's outcome.
#pragma once

#include <memory>
#include <string>

#include "Utils/controls/water_refresh_load_more_view.h"
#include "platform/ui/scroll_view.h"
#include "shell/qz_view_controller.h"

class QZListViewController : public QZViewController, public WaterRefreshDelegate, public WaterLoadMoreDelegate {
 public:
  using QZViewController::QZViewController;
  ~QZListViewController() override;

  void addRefreshLoadMoreView(int32_t type);
  platform::ui::ScrollView* matchedScrollView();
  platform::ui::View* baseView() override;
  void setMyProvider(std::shared_ptr<DataProvider> provider);

  // The control's delegate: the user pulls or scrolls to the end.
  void slimeRefreshStartRefresh(WaterRefreshLoadMoreView& view) override;
  void slimeRefreshEndRefresh(WaterRefreshLoadMoreView& view) override;
  void loadMoreViewStartLoad(WaterRefreshLoadMoreView& view) override;
  void loadMoreViewEndLoad(WaterRefreshLoadMoreView&) override {}
  // What those steps do, for pages that start them themselves.
  void slimeRefreshStartRefresh();
  void loadMoreViewStartLoad();
  virtual void customStartRefresh() {}

  void netRequestBegin(DataProvider* provider) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  void reloadEmptyView() override;
  // The text the empty view shows for the current outcome.
  std::string emptyText() const;
  // An empty view over the whole page (not the list's footer) while the
  // list itself has nothing to show; removeToWholeEmptyView takes it away.
  void changeToWholeEmptyView();
  void removeToWholeEmptyView();
  // Before a load: the empty view goes; a list without rows would show its
  // loading view here (the list has none of its own).
  void loadLoadingView();
  virtual void removeLoadingView() {}

  std::shared_ptr<DataProvider> myProvider;
  int32_t listType = 0;
  // The drawn pull-to-refresh and load-more control on the list's scroll view.
  std::shared_ptr<WaterRefreshLoadMoreView> refreshLoadMoreView;
  int32_t oldDataNum = 0;
};
