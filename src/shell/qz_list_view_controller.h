// A list page bound to one data provider: pull-to-refresh, load-more, and
// the list's empty view with the text of the last request's outcome.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/scroll_view.h"
#include "shell/qz_view_controller.h"

namespace shell {

// The pull-to-refresh and load-more control's state, attached to a list.
class RefreshLoadMoreControl {
 public:
  explicit RefreshLoadMoreControl(int32_t type) : type(type) {}
  void startRefreshWithExpansionWithoutDelegate() { refreshing = true; }
  void startLoadingMoreExpansionWithOutDelegate() { loadingMore = true; }
  void endRefreshWithRemindsWords(const std::string& words) {
    refreshing = false;
    remind = words;
  }
  void endLoadingMoreWithRemind(const std::string& text) {
    loadingMore = false;
    remind = text;
  }
  void banFunctionOfStartLoadMore(bool ban, const std::string& text) {
    loadMoreBanned = ban;
    remind = text;
  }

  int32_t type;
  bool refreshing = false;
  bool loadingMore = false;
  bool loadMoreBanned = false;
  std::string remind;
  platform::ui::ScrollView* scrollView = nullptr;  // not owned
};

}  // namespace shell

class QZListViewController : public QZViewController {
 public:
  using QZViewController::QZViewController;

  void addRefreshLoadMoreView(int32_t type);
  platform::ui::ScrollView* matchedScrollView();
  platform::ui::View* baseView() override;
  void setMyProvider(std::shared_ptr<DataProvider> provider);

  // The control's delegate: the user pulls or scrolls to the end.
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
  std::unique_ptr<shell::RefreshLoadMoreControl> refreshLoadMoreView;
  int32_t oldDataNum = 0;
};
