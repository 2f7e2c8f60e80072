// The chats tab's search: conversations and their records that match the
// text, each search on its own queue, and opening what was found.
#include "Conv/list/contact_view_controller.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Conv/chat_opener.h"
#include "Conv/list/query_result_view_controller.h"
#include "platform/console_log.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/utf16.h"
#include "store/conv/query_dao.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

bool contactViewController::isResults(const TableView& t) const {
  return search_display_ && &t == &search_display_->searchResultsTableView();
}

void contactViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  const std::string before = search_str_;
  search_str_ = StringUtil::trimString(text);
  current_search_->set(search_str_);
  // A search under way for the old text now shows nothing, so its
  // "searching" indicator goes at once instead of staying up.
  if (searching_ && search_str_ != before) {
    searching_ = false;
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
  }
  if (search_str_.empty()) {
    conv_search_results_.clear();
    search_results_.clear();
    if (search_display_) search_display_->searchResultsTableView().reloadData();
  }
}

void contactViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  if (platform::ui::utf16Length(search_str_) < kMinSearchLength) {
    UserTipsUtil::showSearchTip();
    return;
  }
  bar.textField().resignFirstResponder();
  KRVLoadingView::currentIndicator().setCenterMessage(util::ui::localized("searching"));
  KRVLoadingView::currentIndicator().show();
  searching_ = true;
  searchConv();
}

void contactViewController::searchConv() {
  auto query = QueryDAO::getDatabase();
  if (!query) return;
  // Each search gets its own queue, so a slow one never holds up the next;
  // a search whose text changed meanwhile shows nothing.
  search_queues_.erase(std::remove_if(search_queues_.begin(), search_queues_.end(),
                                      [](const SearchRun& r) { return r.done->load(); }),
                       search_queues_.end());
  search_queues_.push_back(SearchRun{std::make_unique<platform::SerialQueue>("search Conv"),
                                     std::make_shared<std::atomic<bool>>(false)});
  auto done = search_queues_.back().done;
  const std::string text = search_str_;
  std::weak_ptr<bool> alive = alive_;
  auto current = current_search_;
  search_queues_.back().queue->async([this, query, text, alive, current, done] {
    struct Done {
      std::atomic<bool>& flag;
      ~Done() { flag = true; }
    } mark{*done};
    auto convs = query->getConversationBy(text).value_or(store::ConvList{});
    if (current->get() != text) {
      platform::Console::log("1 查询条件有变化");
      return;
    }
    auto records = query->getConversationBySearchConvRecord(text);
    if (current->get() != text) {
      platform::Console::log("2 查询条件有变化");
      return;
    }
    platform::RunLoop::main().post([this, alive, text, convs = std::move(convs), records = std::move(records)]() mutable {
      auto a = alive.lock();
      // The text may have changed again while this answer travelled.
      if (!a || !*a || search_str_ != text) return;
      conv_search_results_ = std::move(convs);
      search_results_ = std::move(records);
      if (search_display_) {
        search_display_->searchResultsTableView().reloadData();
        if (conv_search_results_.empty() && search_results_.empty()) {
          search_display_->setSearchResultsTitle(util::ui::localized("no_search_result"));
        }
      }
      searching_ = false;
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
    });
  });
}

void contactViewController::waitForSearch() {
  for (auto& r : search_queues_) r.queue->drain();
}

void contactViewController::searchDisplayControllerWillBeginSearch(SearchDisplayController&) {
  SearchBarScreen screen(search_bar_.get());
  UIAdapterUtil::customCancelButton(screen);
}

bool contactViewController::searchBarShouldBeginEditing(SearchBar&) {
  // The "searching" indicator keeps its place while the keyboard comes and
  // goes.
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = true;
  return true;
}

void contactViewController::searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController& d,
                                                                                 TableView& t) {
  // "No result" shows only for a search that found nothing.
  d.setSearchResultsTitle("");
  t.contentInset = {};
  t.scrollIndicatorInsets = {};
}

void contactViewController::searchDisplayControllerDidEndSearch(SearchDisplayController&) { displayTabBar(); }

void contactViewController::displayTabBar() {
  UIAdapterUtil::showTabar(*this);
  if (navigationController()) navigationController()->setNavigationBarHidden(false, false);
}

void contactViewController::hideTabBar() { UIAdapterUtil::hideTabBar(*this); }

void contactViewController::searchDisplayControllerWillEndSearch(SearchDisplayController& d) {
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = false;
  conv_search_results_.clear();
  search_results_.clear();
  d.searchResultsTableView().reloadData();
}

void contactViewController::openSearchResult(IndexPath ip) {
  const auto& list = ip.section == 0 ? conv_search_results_ : search_results_;
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= list.size() || !navigationController()) return;
  auto conv = list[static_cast<size_t>(ip.row)];
  if (ip.section == 0 && (conv->conv_type.get() == 5 || conv->conv_type.get() == 6)) {
    openConversation(conv);
    return;
  }
  if (ip.section == 1) {
    auto last = conv->last_record.get();
    const int count = last ? last->tryCount.get() : 0;
    if (count < 1) return;
    if (count > 1) {
      navigationController()->pushViewController(std::make_shared<QueryResultViewController>(conv, search_str_), true);
      return;
    }
  }
  auto talk = chatOpenerForSearchHit(*conv);
  if (ip.section == 1) {
    // Opened at the one matching message.
    talk->setFromConv(conv);
    talk->setFromType(5);
  } else {
    talk->setFromConv(nullptr);
    talk->setFromType(2);
  }
  navigationController()->pushViewController(talk->page(), true);
}
