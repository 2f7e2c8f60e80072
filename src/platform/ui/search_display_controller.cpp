/*
 * Runs a search by moving the bar out of its home view into a layer over the window, and undoes
 * that when the search ends. Editing, the cancel button, a tap on the dimmed view and calls from
 * code all lead to setActive, which records on the way in what restoreBar and the end of the
 * search need on the way out. While active, changes of the text go through showResults or reload
 * the table. The no-results label is worked out again from the row counts by updateNoResults.
 */
#include "platform/ui/search_display_controller.h"

#include <functional>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
constexpr double kBarHeightPoints = 44;

// The dimmed screen below an active search; a tap on it ends the search.
class DimmingView : public View {
 public:
  explicit DimmingView(std::function<void()> tapped) : tapped_(std::move(tapped)) {
    backgroundColor = Color::black();
    alpha = 0.4;
  }
  bool handleTap(View&, Point) override {
    // The callback ends the search, which drops the controller's references to this view and its
    // layer. The extra reference keeps the view, and the callback stored in it, alive until the
    // handler returns.
    auto keep = self();
    if (tapped_) tapped_();
    return true;
  }

 private:
  std::function<void()> tapped_;
};
}  // namespace

// Ties the label to the table's own reload hook, so a reload started by the screen updates it just
// as one started by the controller does.
class SearchDisplayController::ResultsTable : public TableView {
 public:
  explicit ResultsTable(SearchDisplayController& owner) : TableView(Rect(), TableViewStyle::Plain), owner_(owner) {}

 protected:
  void didReloadData() override { owner_.updateNoResults(); }

 private:
  SearchDisplayController& owner_;
};

// A null bar is replaced by a new one, so the other methods use bar_ without checking it.
SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> bar, ViewController* contents)
    : bar_(bar ? std::move(bar) : std::make_shared<SearchBar>()), contents_(contents) {
  bar_->displayDelegate = this;
  results_ = std::make_shared<ResultsTable>(*this);
  // As wide as the results (which have no size yet), so that it keeps
  // their width when they get theirs.
  no_results_ = std::make_shared<Label>(Rect(0, 44, results_->bounds().width(), 44));
  no_results_->text = kDefaultNoResultsText;
  no_results_->textAlignment = TextAlignment::Center;
  no_results_->font = Font::boldSystemFont(20);
  no_results_->textColor = Color::gray();
  no_results_->hidden = true;
  no_results_->autoresizingMask = kFlexibleWidth;
  results_->addSubview(no_results_);
}

SearchDisplayController::~SearchDisplayController() {
  // Cleared only while it still points here, since another display may have taken over the same
  // bar.
  if (bar_->displayDelegate == this) bar_->displayDelegate = nullptr;
  // Gone while searching: the bar goes home and the layer leaves, quietly.
  if (active_) restoreBar();
  if (layer_) layer_->removeFromSuperview();
}

TableView& SearchDisplayController::searchResultsTableView() { return *results_; }

void SearchDisplayController::setSearchResultsDataSource(TableViewDataSource* ds) { results_->setDataSource(ds); }

void SearchDisplayController::setSearchResultsDelegate(TableViewDelegate* d) { results_->setDelegate(d); }

bool SearchDisplayController::isShowingSearchResults() const { return results_shown_; }

std::string SearchDisplayController::searchResultsTitle() const { return no_results_->text; }

void SearchDisplayController::setSearchResultsTitle(const std::string& title) {
  no_results_->text = title;
  updateNoResults();
}

Label& SearchDisplayController::noResultsLabel() { return *no_results_; }

void SearchDisplayController::updateNoResults() {
  bool empty = true;
  // Stops at the first section with a row: with counts 0, 3, 5 the third is not asked for. A table
  // without sections counts as empty.
  for (int s = 0; s < results_->numberOfSections() && empty; ++s) empty = results_->numberOfRowsInSection(s) == 0;
  // Shown by the rows alone: a screen may change the label's text at any
  // time, and an empty text shows nothing anyway.
  no_results_->hidden = !(results_shown_ && empty);
}

// Starts or ends the search; asking for the current state does nothing. That check also absorbs
// re-entry: active_ is set before the text field is made first responder, so a did-begin-editing
// event from there returns at once.
void SearchDisplayController::setActive(bool active, bool animated) {
  if (active == active_) return;
  if (active) {
    // The view is asked for only when already loaded, so that looking for a window does not load
    // the screen. The bar's own window is the fallback.
    Window* window = contents_ && contents_->isViewLoaded() ? contents_->view()->window() : nullptr;
    if (!window) window = bar_->window();
    if (!window) return;  // nothing on screen to search over
    if (delegate) delegate->searchDisplayControllerWillBeginSearch(*this);
    active_ = true;
    if (NavigationController* nav = contents_ ? contents_->navigationController() : nullptr) {
      nav_bar_was_hidden_ = nav->isNavigationBarHidden();
      // Remembers whether this search hid the bar, so that ending it does not reveal one the
      // screen had hidden itself.
      hid_nav_bar_ = !nav_bar_was_hidden_;
      if (hid_nav_bar_) nav->setNavigationBarHidden(true, animated);
    }
    Rect b = window->bounds();
    layer_ = std::make_shared<View>(b);
    dimming_ = std::make_shared<DimmingView>([this] { setActive(false, true); });
    double top = Screen::kStatusBarHeightPoints + kBarHeightPoints;
    dimming_->setFrame(Rect(0, top, b.width(), b.height() - top));
    layer_->addSubview(dimming_);
    // The bar leaves its place for the top of the screen.
    bar_home_ = bar_->superview();
    // The home view may be destroyed during the search, so restoreBar goes by this weak reference
    // and not by the raw pointer.
    bar_home_alive_ = bar_home_ ? bar_home_->weak_from_this() : std::weak_ptr<View>();
    bar_frame_ = bar_->frame();
    bar_index_ = 0;
    // The position must be taken before the bar joins the layer. A bar that is the third subview
    // gives index 2 and is put back there.
    if (bar_home_) {
      const auto& subs = bar_home_->subviews();
      while (bar_index_ < subs.size() && subs[bar_index_] != bar_) ++bar_index_;
    }
    // Read before the move, because changing the superview can cost the field its focus. Below,
    // focus is requested unless it was held before and is still held.
    bool editing = bar_->textField().isFirstResponder();
    layer_->addSubview(bar_);
    bar_->setFrame(Rect(0, Screen::kStatusBarHeightPoints, b.width(), kBarHeightPoints));
    window->addSubview(layer_);
    // Must be read before the button is turned on, or restoreBar could not tell a button the
    // screen wanted from one the search added.
    had_cancel_ = bar_->showsCancelButton();
    bar_->setShowsCancelButton(true, animated);
    if (!editing || !bar_->textField().isFirstResponder()) bar_->textField().becomeFirstResponder();
    if (delegate) delegate->searchDisplayControllerDidBeginSearch(*this);
    // The delegate may have ended the search in the call above, so active_ is checked again. Text
    // that was in the bar beforehand shows its results straight away.
    if (active_ && !bar_->text().empty()) showResults(true);
    return;
  }
  if (delegate) delegate->searchDisplayControllerWillEndSearch(*this);
  showResults(false);
  // Cleared before the text is emptied, so that a text-change event from that is ignored by
  // searchBarTextDidChange. The results are already hidden by then, while the layer still exists.
  active_ = false;
  bar_->setText("");
  bar_->textField().resignFirstResponder();
  restoreBar();
  dimming_.reset();
  if (layer_) layer_->removeFromSuperview();
  layer_.reset();
  if (hid_nav_bar_ && contents_) {
    if (NavigationController* nav = contents_->navigationController()) nav->setNavigationBarHidden(false, animated);
  }
  hid_nav_bar_ = false;
  if (delegate) delegate->searchDisplayControllerDidEndSearch(*this);
}

// Hides the layer without ending the search, so the text and results stay. Focus is given up when
// covered and is not taken back when uncovered.
void SearchDisplayController::setCovered(bool covered) {
  if (!layer_) return;
  layer_->hidden = covered;
  if (covered) bar_->textField().resignFirstResponder();
}

// Needs the values setActive recorded. If the home view is gone, the bar is only detached; bar_
// still keeps it alive.
void SearchDisplayController::restoreBar() {
  if (!had_cancel_) bar_->setShowsCancelButton(false);
  auto home = bar_home_alive_.lock();
  if (home) {
    home->insertSubviewAtIndex(bar_, bar_index_);
    bar_->setFrame(bar_frame_);
  } else {
    bar_->removeFromSuperview();
  }
  bar_home_ = nullptr;
  bar_home_alive_.reset();
}

// Does nothing when the state already matches, or when asked to show without a layer to hold the
// table.
void SearchDisplayController::showResults(bool show) {
  if (show == results_shown_ || (show && !layer_)) return;
  if (show) {
    if (delegate) delegate->searchDisplayControllerWillShowSearchResultsTableView(*this, *results_);
    Rect b = layer_->bounds();
    double top = Screen::kStatusBarHeightPoints + kBarHeightPoints;
    results_->setFrame(Rect(0, top, b.width(), b.height() - top));
    layer_->insertSubviewAboveSubview(results_, dimming_.get());
    // Set before the reload, because the reload leads to updateNoResults, which keeps the label
    // hidden while this flag is false.
    results_shown_ = true;
    results_->reloadData();
    if (delegate) delegate->searchDisplayControllerDidShowSearchResultsTableView(*this, *results_);
  } else {
    if (delegate) delegate->searchDisplayControllerWillHideSearchResultsTableView(*this, *results_);
    results_->removeFromSuperview();
    results_shown_ = false;
    updateNoResults();
    if (delegate) delegate->searchDisplayControllerDidHideSearchResultsTableView(*this, *results_);
  }
}

void SearchDisplayController::searchBarTextDidBeginEditing(SearchBar&) { setActive(true, true); }

void SearchDisplayController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  if (!active_) return;
  if (text.empty()) {
    showResults(false);
    return;
  }
  // The first text shows the table, and showResults reloads it, so the delegate is not asked here.
  // It is asked for later changes, and its false leaves the present rows standing.
  if (!results_shown_) {
    showResults(true);
    return;
  }
  if (!delegate || delegate->searchDisplayControllerShouldReloadTableForSearchString(*this, text)) {
    results_->reloadData();
  }
}

void SearchDisplayController::searchBarCancelButtonClicked(SearchBar&) { setActive(false, true); }

}  // namespace platform::ui
