// Row and section updates, selection and editing of the table view.
#include <algorithm>
#include <cstdio>

#include "platform/debug_log.h"
#include "platform/ui/table_view.h"

#include <cmath>

#include "platform/ui/gesture_recognizer.h"

namespace platform::ui {

// Batches nest: the depth counter lets an outer batch collect the changes of inner ones.
void TableView::beginUpdates() { ++update_depth_; }

// An unmatched call is ignored, and only the call that brings the depth back to zero applies the
// changes. The pending set is emptied before applyUpdate runs, so a batch opened by a callback
// during the update starts from nothing.
void TableView::endUpdates() {
  if (update_depth_ == 0) return;
  if (--update_depth_ > 0) return;
  Update u = std::move(pending_);
  pending_ = Update{};
  applyUpdate(u);
}

namespace {
// Lets each change method work alone or in a batch. Alone, the depth goes 0, 1, 0 and the change
// is applied at once; inside a batch it goes 1, 2, 1 and the change is merely collected.
template <class F>
void grouped(TableView& t, F&& f) {
  t.beginUpdates();
  f();
  t.endUpdates();
}
}  // namespace

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
  grouped(*this, [&] { pending_.insertedRows.insert(ips.begin(), ips.end()); });
}
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
  grouped(*this, [&] { pending_.deletedRows.insert(ips.begin(), ips.end()); });
}
void TableView::moveRowAtIndexPathToIndexPath(IndexPath from, IndexPath to) {
  // Moves are keyed by their old place, so a second move of the same row replaces the first.
  grouped(*this, [&] { pending_.movedRows[from] = to; });
}
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
  grouped(*this, [&] { pending_.reloadedRows.insert(ips.begin(), ips.end()); });
}
void TableView::insertSections(const std::vector<int>& s, TableViewRowAnimation) {
  grouped(*this, [&] { pending_.insertedSections.insert(s.begin(), s.end()); });
}
void TableView::deleteSections(const std::vector<int>& s, TableViewRowAnimation) {
  grouped(*this, [&] { pending_.deletedSections.insert(s.begin(), s.end()); });
}
void TableView::reloadSections(const std::vector<int>& s, TableViewRowAnimation) {
  grouped(*this, [&] { pending_.reloadedSections.insert(s.begin(), s.end()); });
}

// Brings the table from the old row numbering to the new one. Deleted, reloaded and moved-from
// paths use the old numbering; inserted and moved-to paths use the new. The data source must
// already hold the new state when this runs, because its counts are compared with the old
// sections_.
void TableView::applyUpdate(const Update& given) {
  inconsistent_ = false;
  // A move counts as its row deleted at the old place and inserted at the
  // new one, its cell carried over.
  Update u = given;
  for (const auto& [from, to] : given.movedRows) {
    u.deletedRows.insert(from);
    u.insertedRows.insert(to);
  }
  // With nothing loaded there are no old counts to compare with, so a full reload replaces the
  // step-by-step update.
  if (!loaded_ || !data_source_) {
    reloadData();
    return;
  }
  std::vector<int> oldCounts;
  for (const Section& s : sections_) oldCounts.push_back(s.count);
  int newSections = std::max(0, data_source_->numberOfSectionsInTableView(*this));
  bool sectionChanges = !u.insertedSections.empty() || !u.deletedSections.empty() ||
                        !u.reloadedSections.empty();
  // The data source must agree with the changes it announced.
  bool consistent = newSections == static_cast<int>(oldCounts.size()) +
                                       static_cast<int>(u.insertedSections.size()) -
                                       static_cast<int>(u.deletedSections.size());
  // Row counts are compared only when no section changed, since a section change ends in a full
  // reload below anyway.
  if (consistent && !sectionChanges) {
    for (int s = 0; s < newSections; ++s) {
      int ins = static_cast<int>(std::count_if(u.insertedRows.begin(), u.insertedRows.end(),
                                               [&](const IndexPath& ip) { return ip.section == s; }));
      int del = static_cast<int>(std::count_if(u.deletedRows.begin(), u.deletedRows.end(),
                                               [&](const IndexPath& ip) { return ip.section == s; }));
      // With 5 old rows, 2 inserted and 1 deleted, the data source must report 6. A move inside
      // one section adds one to both sums and cancels out.
      if (data_source_->tableViewNumberOfRowsInSection(*this, s) != oldCounts[s] + ins - del) {
        consistent = false;
      }
    }
  }
  if (!consistent) {
    platform::debugLog("TableView: row counts after the update do not match the changes; reloading\n");
    inconsistent_ = true;
  }
  // The row mapping below handles row changes only, so section changes and mismatched counts
  // rebuild everything instead.
  if (!consistent || sectionChanges) {
    reloadData();
    return;
  }
  // Carry the visible cells and the selection over to their rows' new places.
  auto moved = [&](IndexPath ip) -> std::optional<IndexPath> {
    // Moves are looked up first because a moved row's old place is also in deletedRows, and the
    // next test would drop it.
    if (auto m = u.movedRows.find(ip); m != u.movedRows.end()) return m->second;
    if (u.deletedRows.count(ip)) return std::nullopt;
    int r = ip.row;
    // Deletions are in the old numbering, so each is compared with the original row and not with
    // the shrinking r.
    for (const IndexPath& d : u.deletedRows) {
      if (d.section == ip.section && d.row < ip.row) --r;
    }
    // Insertions are in the new numbering, so each is compared with the r already shifted by the
    // earlier ones, which needs ascending order. Deleting row 1 and inserting 0 and 2 takes old
    // row 3 to 2, then to 3, then to 4.
    for (const IndexPath& i : u.insertedRows) {  // ascending
      if (i.section == ip.section && i.row <= r) ++r;
    }
    return IndexPath{ip.section, r};
  };
  // A second map is filled because writing new paths into visible_ during the loop could overwrite
  // cells not yet visited.
  std::map<IndexPath, TableViewCellPtr> carried;
  for (auto& [ip, cell] : visible_) {
    auto to = moved(ip);
    // A reloaded row gives up its cell even though the row survives, so its old contents are not
    // carried along.
    if (!to || u.reloadedRows.count(ip)) {
      recycle(ip, cell);
    } else {
      carried[*to] = cell;
    }
  }
  visible_ = std::move(carried);
  std::set<IndexPath> selected;
  for (const IndexPath& ip : selected_) {
    // Deleted rows drop out of the selection; reloaded rows stay selected.
    if (auto to = moved(ip)) selected.insert(*to);
  }
  selected_ = std::move(selected);
  // The delete button follows its row, and the state becomes empty if that row was deleted.
  if (delete_confirmation_) delete_confirmation_ = moved(*delete_confirmation_);
  computeGeometry();
  // Deleting rows near the end can leave the offset past the new maximum, so it is pulled back,
  // except while a drag is controlling it.
  if (!isDragging()) {
    Point p = contentOffset();
    if (p.y > maximumContentOffset().y) setContentOffset(Point{p.x, maximumContentOffset().y});
  }
  layoutCells();
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  // The set is ordered, so with several rows selected this is the first in index path order, not
  // the latest one chosen.
  return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
  return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

// Selects from code: unlike tapRowAtIndexPath it calls no delegate method and ignores
// allowsSelection and the editing state. A row out of range is ignored.
void TableView::selectRowAtIndexPath(IndexPath ip, bool, TableViewScrollPosition position) {
  if (ip.row < 0 || ip.row >= numberOfRowsInSection(ip.section)) return;
  if (!allowsMultipleSelection) {
    for (const IndexPath& old : selected_) {
      if (auto c = cellForRowAtIndexPath(old)) c->setSelected(false);
    }
    selected_.clear();
  }
  selected_.insert(ip);
  if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(true);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(ip, position, false);
}

void TableView::deselectRowAtIndexPath(IndexPath ip, bool) {
  selected_.erase(ip);
  if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(false);
}

// Applies a user's tap, with the delegate asked first and told afterwards. Selection state is
// updated before each delegate call, so the delegate sees the new selection.
void TableView::tapRowAtIndexPath(IndexPath ip) {
  if (!allowsSelection || editing_) return;
  if (ip.row < 0 || ip.row >= numberOfRowsInSection(ip.section)) return;
  if (delete_confirmation_) {
    // A tap anywhere while the delete button shows only hides it.
    cancelDeleteConfirmation();
    return;
  }
  if (delegate_ && !delegate_->tableViewShouldHighlightRowAtIndexPath(*this, ip)) return;
  if (allowsMultipleSelection && selected_.count(ip)) {
    deselectRowAtIndexPath(ip, false);
    if (delegate_) delegate_->tableViewDidDeselectRowAtIndexPath(*this, ip);
    return;
  }
  if (!allowsMultipleSelection) {
    // Loops over a copy because deselectRowAtIndexPath erases from selected_, which would
    // invalidate the iterator in use. The tapped row is skipped, so tapping a selected row again
    // keeps it selected and still reports a selection.
    for (const IndexPath& old : std::set<IndexPath>(selected_)) {
      if (old == ip) continue;
      deselectRowAtIndexPath(old, false);
      if (delegate_) delegate_->tableViewDidDeselectRowAtIndexPath(*this, old);
    }
  }
  selected_.insert(ip);
  if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(true);
  if (delegate_) delegate_->tableViewDidSelectRowAtIndexPath(*this, ip);
}

// Climbs from the touched view to the enclosing cell, so a tap on a label inside it counts for the
// row. The tap is reported as handled even if tapRowAtIndexPath then ignores it.
bool TableView::handleTap(View& hit, Point) {
  for (View* v = &hit; v && v != this; v = v->superview()) {
    if (auto* cell = dynamic_cast<TableViewCell*>(v)) {
      if (auto ip = indexPathForCell(cell)) {
        tapRowAtIndexPath(*ip);
        return true;
      }
    }
  }
  return false;
}

void TableView::setEditing(bool editing, bool) {
  editing_ = editing;
  cancelDeleteConfirmation();
}

// Without a delegate the editing style counts as Delete, so the data source's permission alone
// decides.
bool TableView::canSwipeToDelete(IndexPath ip) {
  if (editing_ || !data_source_) return false;
  if (ip.row < 0 || ip.row >= numberOfRowsInSection(ip.section)) return false;
  if (!data_source_->tableViewCanEditRowAtIndexPath(*this, ip)) return false;
  auto style = delegate_ ? delegate_->tableViewEditingStyleForRowAtIndexPath(*this, ip)
                         : TableViewCellEditingStyle::Delete;
  return style == TableViewCellEditingStyle::Delete;
}

// Finds where the finger went down by taking the movement back off: now at (100, 300) after moving
// (-40, 5) means a start at (140, 295).
std::optional<IndexPath> TableView::rowUnderPanStart(PanGestureRecognizer& pan) const {
  Point now = pan.locationInView(nullptr);
  Point t = pan.translationInView(nullptr);
  return indexPathForRowAtPoint(convertPointFromView(Point{now.x - t.x, now.y - t.y}, nullptr));
}

// Decides once, at the start, whether the pan is a row swipe or a scroll; handlePan relies on
// swiping_ from here. A mostly sideways pan such as (-12, 5) is a swipe or is refused, unless the
// table can scroll sideways. While a delete button shows, either direction is accepted so that the
// swipe can hide it.
bool TableView::panShouldBegin(PanGestureRecognizer& pan) {
  swiping_ = false;
  Point t = pan.translationInView(this);
  if (std::abs(t.x) > std::abs(t.y) && !canScrollHorizontally()) {
    if (delete_confirmation_) {
      swiping_ = true;
    } else if (auto ip = rowUnderPanStart(pan); ip && t.x < 0 && canSwipeToDelete(*ip)) {
      swiping_ = true;
    }
    return swiping_;
  }
  return ScrollView::panShouldBegin(pan);
}

void TableView::handlePan(PanGestureRecognizer& pan) {
  if (!swiping_) {
    ScrollView::handlePan(pan);
    return;
  }
  if (pan.state() == GestureState::Began) {
    auto ip = rowUnderPanStart(pan);
    bool left = pan.translationInView(this).x < 0;
    // A swipe to the right or on another row just hides the shown button; opening one on the other
    // row takes a second swipe.
    if (delete_confirmation_ && (!left || !ip || *ip != *delete_confirmation_)) {
      cancelDeleteConfirmation();
    } else if (ip && left) {
      swipeToDeleteRowAtIndexPath(*ip);
    }
  } else if (pan.state() != GestureState::Changed) {
    swiping_ = false;
  }
}

// Any button already showing is hidden first, which keeps at most one row in this state.
bool TableView::swipeToDeleteRowAtIndexPath(IndexPath ip) {
  if (!canSwipeToDelete(ip)) return false;
  cancelDeleteConfirmation();
  delete_confirmation_ = ip;
  if (auto c = cellForRowAtIndexPath(ip)) c->setShowingDeleteConfirmation(true);
  return true;
}

std::string TableView::deleteConfirmationTitle() const {
  if (!delete_confirmation_) return "";
  return delegate_ ? delegate_->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
                         const_cast<TableView&>(*this), *delete_confirmation_)
                   : "Delete";
}

Color TableView::deleteConfirmationColor() const {
  if (delegate_ && delete_confirmation_) {
    return delegate_->tableViewColorForDeleteConfirmationButtonForRowAtIndexPath(const_cast<TableView&>(*this),
                                                                               *delete_confirmation_);
  }
  return Color::rgb255(255, 59, 48);
}

void TableView::confirmDelete() {
  if (!delete_confirmation_ || !data_source_) return;
  // The path is copied because cancelling clears it. Cancelling comes before the commit, as the
  // data source may delete the row during that call and shift the paths.
  IndexPath ip = *delete_confirmation_;
  cancelDeleteConfirmation();
  data_source_->tableViewCommitEditingStyleForRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, ip);
}

void TableView::cancelDeleteConfirmation() {
  if (!delete_confirmation_) return;
  // The row may have no cell at the moment, so the stored path is cleared whether or not a cell
  // was found.
  if (auto c = cellForRowAtIndexPath(*delete_confirmation_)) c->setShowingDeleteConfirmation(false);
  delete_confirmation_.reset();
}

}  // namespace platform::ui
