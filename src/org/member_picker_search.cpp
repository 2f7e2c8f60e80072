// The member picker's search: the text, the search off the main thread,
// the results table, and the bottom bar kept in sight over it.
#include "org/new_choose_member_view_controller.h"

#include <algorithm>

#include "org/directory_screen_steps.h"
#include "org/directory_search.h"
#include "org/member_picker_internal.h"
#include "org/org_tunables.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "platform/ui/utf16.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using namespace org::member_picker;

namespace {

// Distance in points that the bottom bar moves down while the results table is about to appear;
// the did-show callback then gives it an absolute frame, so the shift does not add up.
constexpr double kWillShowBottomBarDropPoints = 44;

}  // namespace

// The loading view ignores keyboard events from here until the search is about to end, where the
// flag is reset.
bool NewChooseMemberViewController::searchBarShouldBeginEditing(SearchBar&) {
  backgroud_button_->hidden = false;
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = true;
  return true;
}

void NewChooseMemberViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  search_str_ = StringUtil::trimString(text);
  if (search_str_.empty()) {
    // Raising the generation makes the answer of a search still running stale, so it cannot fill
    // the table again after the text was cleared. Text that is not empty leaves the old results
    // until the next search.
    ++search_generation_;
    is_search_ = false;
    search_results_.clear();
    search_display_->searchResultsTableView().reloadData();
  }
}

void NewChooseMemberViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  if (org::beginDirectorySearch(bar, search_str_, *backgroud_button_)) searchOrg();
}

void NewChooseMemberViewController::searchOrg() {
  // Static, so every picker instance shares this one serial queue and searches run one after
  // another.
  static platform::SerialQueue queue("search org");
  const std::string text = search_str_;
  // Each search takes its own number: if search 5 is still running when search 6 starts, answer 5
  // no longer matches search_generation_ and is dropped.
  const uint64_t generation = ++search_generation_;
  // A weak pointer, because the screen may be closed before the answer comes; the results are then
  // thrown away.
  std::weak_ptr<ViewController> weak = weak_from_this();
  queue.async([weak, text, generation] {
    auto answer = std::make_shared<org::SearchAnswer>(org::DirectorySearch::shared().firstRows(text, org::kSearchResultLimit));
    platform::RunLoop::main().post([weak, answer, generation] {
      auto self = std::static_pointer_cast<NewChooseMemberViewController>(weak.lock());
      if (!self) return;
      // Comes before the generation check, so a search abandoned by clearing the text or leaving
      // the search still takes its loading view down.
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      if (generation != self->search_generation_) return;
      // The paths run parallel to the employees by index; an employee beyond the end of deptPaths
      // gets an empty path.
      for (size_t i = 0; i < answer->emps.size(); ++i) {
        answer->emps[i]->setParent_dept_list(i < answer->deptPaths.size() ? answer->deptPaths[i] : "");
      }
      self->search_results_ = answer->emps;
      self->is_search_ = true;
      self->search_display_->searchResultsTableView().reloadData();
      self->search_display_->setSearchResultsTitle(
          self->search_results_.empty() ? util::ui::localized("no_search_result") : "");
    });
  });
}

void NewChooseMemberViewController::searchDisplayControllerWillShowSearchResultsTableView(
    SearchDisplayController& display, TableView&) {
  display.setSearchResultsTitle("");
  bottom_bar_->setFrame(bottom_bar_->frame().offsetBy(0, kWillShowBottomBarDropPoints));
}

// Shortens the results by the bar's 66 points, so a 400-point table becomes 334, and moves the bar
// into the view that holds them, where it stays visible below the rows.
void NewChooseMemberViewController::searchDisplayControllerDidShowSearchResultsTableView(SearchDisplayController&,
                                                                                      TableView& results) {
  View* over = results.superview();
  if (!over) return;
  const Rect r = results.frame();
  results.setFrame(Rect(r.minX(), r.minY(), r.width(), std::max(0.0, r.height() - kBottomBarHeight)));
  const Rect b = over->bounds();
  bottom_bar_->setFrame(Rect(0, b.height() - kBottomBarHeight, b.width(), kBottomBarHeight));
  over->addSubview(bottom_bar_);
}

// Brings the bar back to the screen's own view, unless it is already there.
void NewChooseMemberViewController::searchDisplayControllerDidHideSearchResultsTableView(SearchDisplayController&,
                                                                                      TableView&) {
  if (bottom_bar_->superview() == view().get()) return;
  const Rect b = view()->bounds();
  bottom_bar_->setFrame(Rect(0, b.height() - kBottomBarHeight, b.width(), kBottomBarHeight));
  view()->addSubview(bottom_bar_);
}

void NewChooseMemberViewController::searchDisplayControllerDidEndSearch(SearchDisplayController&) {
  is_search_ = false;
  backgroud_button_->hidden = true;
  // The number of sections depends on is_search_, so the tree is reloaded after the flag falls.
  table_->reloadData();
}

void NewChooseMemberViewController::searchDisplayControllerWillBeginSearch(SearchDisplayController&) {
  SearchBarScreen screen(search_bar_.get());
  UIAdapterUtil::customCancelButton(screen);
}

void NewChooseMemberViewController::searchDisplayControllerWillEndSearch(SearchDisplayController& display) {
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = false;
  // An answer still under way must not refill the results cleared here.
  ++search_generation_;
  search_results_.clear();
  display.searchResultsTableView().reloadData();
}
