/*
 * Connects a list page's pull and load-more control with its data provider. User gestures reach
 * the delegate methods, which ask the provider to refresh or load more; the provider's begin,
 * success and failure callbacks then bring the control and the empty view up to date. Callbacks
 * from any provider other than myProvider leave the control alone. The scroll view must be in the
 * page before addRefreshLoadMoreView is called.
 */
#include "shell/qz_list_view_controller.h"

#include "shell/shell_texts.h"

namespace {
std::string noMoreText() { return shell::localizedText("portal_no_more_data"); }
std::string timedOutText() { return shell::localizedText("portal_load_timeout"); }
}  // namespace

platform::ui::ScrollView* QZListViewController::matchedScrollView() {
  const double height = view()->frame().size.height;
  for (const auto& sub : view()->subviews()) {
    auto* scroll = dynamic_cast<platform::ui::ScrollView*>(sub.get());
    // Takes the first direct subview that scrolls and is taller than half the page, which passes
    // over small scrolling strips. On a page 600 high, 301 qualifies and 300 does not.
    if (scroll && scroll->frame().size.height > height / 2) return scroll;
  }
  return nullptr;
}

platform::ui::View* QZListViewController::baseView() {
  if (auto* scroll = matchedScrollView()) return scroll;
  return view().get();
}

QZListViewController::~QZListViewController() {
  // The control stops watching the scroll view before the page goes.
  if (!refreshLoadMoreView) return;
  // Cleared first, so that closing the control cannot call back into a page being destroyed.
  refreshLoadMoreView->setRefreshDelegate(nullptr);
  refreshLoadMoreView->setLoadMoreDelegate(nullptr);
  refreshLoadMoreView->deallocWithCloseConnect();
}

void QZListViewController::addRefreshLoadMoreView(int32_t type) {
  auto* scroll = matchedScrollView();
  // Does nothing without a scroll view or when a control exists, so a second call does not change
  // listType either.
  if (!scroll || refreshLoadMoreView) return;
  listType = type;
  refreshLoadMoreView = WaterRefreshLoadMoreView::initWithWithType(type);
  refreshLoadMoreView->setRefreshDelegate(this);
  refreshLoadMoreView->setLoadMoreDelegate(this);
  refreshLoadMoreView->setScrollView(scroll);
}

void QZListViewController::setMyProvider(std::shared_ptr<DataProvider> provider) {
  myProvider = std::move(provider);
  if (!refreshLoadMoreView || !myProvider) return;
  // The provider may already be loading when it is bound. The control is put in the matching state
  // without its delegate, since going through this page's delegate methods would start a second
  // request.
  if (myProvider->internalStatus == DataProvider::kLoadingMore) {
    refreshLoadMoreView->startLoadingMoreExpansionWithOutDelegate();
  } else if (myProvider->internalStatus == DataProvider::kRefreshing) {
    refreshLoadMoreView->startRefreshWithExpansionWithoutDelegate();
  } else {
    refreshLoadMoreView->endLoadingMoreWithRemind(std::string());
  }
}

void QZListViewController::slimeRefreshStartRefresh(WaterRefreshLoadMoreView&) { slimeRefreshStartRefresh(); }

void QZListViewController::slimeRefreshEndRefresh(WaterRefreshLoadMoreView&) {
  // A finished refresh lifts an earlier "no more data" stop, as the new rows may have further
  // pages.
  if (refreshLoadMoreView) refreshLoadMoreView->banFunctionOfStartLoadMoreRemind(false, std::nullopt);
}

void QZListViewController::loadMoreViewStartLoad(WaterRefreshLoadMoreView&) { loadMoreViewStartLoad(); }

void QZListViewController::slimeRefreshStartRefresh() {
  if (refreshLoadMoreView) refreshLoadMoreView->banFunctionOfStartLoadMoreRemind(false, std::nullopt);
  if (myProvider) myProvider->refresh();
}

void QZListViewController::loadMoreViewStartLoad() {
  // With no rows there is nothing to continue from, so the control shows the "no more" text and no
  // request is made.
  if (myProvider && myProvider->haveDatas()) {
    if (refreshLoadMoreView) refreshLoadMoreView->banFunctionOfStartLoadMoreRemind(false, std::nullopt);
    myProvider->loadMore();
  } else if (refreshLoadMoreView) {
    refreshLoadMoreView->banFunctionOfStartLoadMoreRemind(true, noMoreText());
  }
}

void QZListViewController::netRequestBegin(DataProvider* provider) {
  if (provider != myProvider.get()) return;
  emptyViewType = kEmptyNone;
  if (!refreshLoadMoreView) return;
  if (provider->isRefresh) {
    // Not refreshing yet means the request was started from code and not by a pull, so the control
    // is made to show it.
    if (!refreshLoadMoreView->isRefreshing()) {
      refreshLoadMoreView->banFunctionOfStartLoadMoreRemind(false, std::nullopt);
      refreshLoadMoreView->startRefreshWithExpansionWithoutDelegate();
    }
  } else {
    // The row count before loading, which querySuccessed compares with the count afterwards.
    oldDataNum = static_cast<int32_t>(provider->allDatas.size());
    if (!refreshLoadMoreView->isLoadingMore()) refreshLoadMoreView->startLoadingMoreExpansionWithOutDelegate();
  }
}

void QZListViewController::querySuccessed(DataProvider* provider) {
  QZViewController::querySuccessed(provider);
  if (provider != myProvider.get()) return;
  if (provider->isRefresh) {
    if (refreshLoadMoreView) {
      refreshLoadMoreView->endRefreshWithRemindsWordsRemindImage(shell::localizedText("portal_latest_loaded"), nullptr);
    }
    // Done with or without a control, since a refresh can empty the list or fill it. Loading more
    // leaves the empty view alone.
    reloadEmptyView();
  } else if (refreshLoadMoreView) {
    // With 20 rows before, 35 now means new rows and a normal end; still 20 means the end of the
    // list, so further loading is stopped.
    if (static_cast<int32_t>(provider->allDatas.size()) > oldDataNum) {
      refreshLoadMoreView->endLoadingMoreWithRemind(std::nullopt);
    } else {
      refreshLoadMoreView->banFunctionOfStartLoadMoreRemind(true, noMoreText());
    }
  }
}

void QZListViewController::netRequestFailed(DataProvider* provider) {
  QZViewController::netRequestFailed(provider);
  if (!provider) return;
  // A message already in the answer is kept. Only a missing, non-text or empty one is replaced,
  // and an answer that is no object becomes one first. This happens for every provider, before the
  // myProvider check.
  if (!provider->dic.is_object() || !provider->dic.contains("msg") || !provider->dic["msg"].is_string() ||
      provider->dic["msg"].get<std::string>().empty()) {
    nlohmann::json copy = provider->dic.is_object() ? provider->dic : nlohmann::json::object();
    copy["msg"] = isNetReachable() ? shell::localizedText("portal_request_failed") : shell::localizedText("portal_check_network");
    provider->dic = copy;
  }
  if (provider != myProvider.get()) return;
  if (refreshLoadMoreView) {
    if (provider->isRefresh) {
      refreshLoadMoreView->endRefreshWithRemindsWordsRemindImage(timedOutText(), nullptr);
    } else {
      refreshLoadMoreView->endLoadingMoreWithRemind(timedOutText());
    }
  }
  reloadEmptyView();
}

std::string QZListViewController::emptyText() const {
  // The order must follow the numbering of emptyViewType, which is the index.
  static const char* const kTexts[] = {"portal_empty_failed", "portal_empty_none", "portal_empty_timeout",
                                       "portal_empty_check_network"};
  std::string text = emptyTitle();
  // Values outside 0 to 3 keep the page's own title text and never index the table.
  if (emptyViewType >= 0 && emptyViewType <= 3) text = shell::localizedText(kTexts[emptyViewType]);
  // Once the network is back, the "check network" text would be out of date.
  if (isNetReachable() && emptyViewType == kEmptyNoConnection) text = emptyTitle();
  return text;
}

void QZListViewController::reloadEmptyView() {
  auto empty = emptyView();
  if (myProvider && myProvider->haveDatas()) {
    empty->hidden = true;
    empty->removeFromSuperview();
    return;
  }
  empty->lblDescription->hidden = false;
  platform::ui::Rect f = empty->frame();
  // Starts where the list starts, so anything above the list stays visible.
  f.origin.y = baseView()->frame().origin.y;
  empty->setFrame(f);
  empty->lblDescription->text = emptyText();
  empty->hidden = false;
  if (!empty->superview()) view()->addSubview(empty);
  // Needed even when it was already added, since views added later would cover it.
  view()->bringSubviewToFront(empty.get());
}

void QZListViewController::changeToWholeEmptyView() {
  // The old view goes first, or two empty views would lie on the page.
  if (emptyView_) emptyView_->removeFromSuperview();
  emptyView_ = emptyViewFromRelateView(*view());
  view()->addSubview(emptyView_);
}

void QZListViewController::removeToWholeEmptyView() {
  if (!emptyView_) return;
  emptyView_->removeFromSuperview();
  emptyView_.reset();
}

void QZListViewController::loadLoadingView() {
  removeEmptyView();
  if (!myProvider || !myProvider->haveDatas()) removeLoadingView();
}
