#include "office/projects/project_pull_view.h"

#include "shell/shell_texts.h"

namespace office {

ProjectPullView::ProjectPullView(QZListViewController& page) : page_(page) {
  const auto& control = page_.refreshLoadMoreView;
  if (!control || !control->scrollView) return;
  view_ = WaterRefreshLoadMoreView::initWithWithType(control->type);
  view_->setRefreshDelegate(this);
  view_->setLoadMoreDelegate(this);
  view_->setScrollView(control->scrollView);
}

ProjectPullView::~ProjectPullView() {
  if (!view_) return;
  view_->setRefreshDelegate(nullptr);
  view_->setLoadMoreDelegate(nullptr);
  view_->deallocWithCloseConnect();
}

void ProjectPullView::follow() {
  const auto& control = page_.refreshLoadMoreView;
  if (!view_ || !control) return;
  // A refresh whose answer the provider files as a further page (the
  // project's all-tasks list adds later refreshes to what it holds) comes
  // back as a load-more; the refresh the user started still ends.
  const auto& provider = page_.myProvider;
  if (control->refreshing && provider && provider->internalStatus != DataProvider::kRefreshing) {
    control->endRefreshWithRemindsWords(shell::localizedText("portal_latest_loaded"));
  }
  if (control->refreshing && !view_->isRefreshing()) view_->startRefreshWithExpansionWithoutDelegate();
  if (!control->refreshing && view_->isRefreshing()) {
    view_->endRefreshWithRemindsWordsRemindImage(control->remind, nullptr);
  }
  if (control->loadingMore && !view_->isLoadingMore()) view_->startLoadingMoreExpansionWithOutDelegate();
  if (!control->loadingMore && view_->isLoadingMore()) view_->endLoadingMoreWithRemind(control->remind);
  if (control->loadMoreBanned == view_->isHasMoreContent()) {
    view_->banFunctionOfStartLoadMoreRemind(control->loadMoreBanned, control->remind);
  }
}

void ProjectPullView::slimeRefreshStartRefresh(WaterRefreshLoadMoreView&) {
  page_.slimeRefreshStartRefresh();
  follow();
}

void ProjectPullView::loadMoreViewStartLoad(WaterRefreshLoadMoreView&) {
  page_.loadMoreViewStartLoad();
  follow();
}

}  // namespace office
