#include "office/projects/project_pull_view.h"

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
