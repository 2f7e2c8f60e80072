/*
 * Keeps a long scrolling table cheap by giving cells only to the rows on screen. A reload, or the
 * first layout pass, asks the data source and delegate for counts and heights and stacks the
 * sections from top to bottom into stored geometry. Each scroll or resize then compares the rows
 * under the bounds with those that have cells. Cells of rows that left go into a pool by
 * identifier, from which the data source can dequeue them for the rows coming in. Until the first
 * load has happened, layout requests do nothing, so views and frames may be set in any order
 * before it.
 */
#include "platform/ui/table_view.h"

#include <algorithm>

namespace platform::ui {

// The flag is how computeGeometry learns that the delegate has no heights of its own: it clears
// the flag, asks for row 0 and looks whether this method ran.
double TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView& t, IndexPath) {
  t.default_row_height_asked_ = true;
  return t.rowHeight;
}

// Needs top, header, footer, count and either uniform or rows filled in beforehand. The total
// leaves out top, so the next section starts at top + total.
void TableView::Section::measure() {
  total = header + footer;
  // With one height, row tops are computed on demand and no per-row storage is kept: 1000 rows of
  // 44 with a header of 22 and no footer total 44022.
  if (uniform >= 0) {
    total += uniform * count;
    rows.clear();
    rowTops.clear();
    ascending = true;
    return;
  }
  for (double r : rows) total += r;
  rowTops.resize(rows.size());
  double y = top + header;
  ascending = true;
  for (size_t r = 0; r < rows.size(); ++r) {
    rowTops[r] = y;
    // A single negative height means the row bottoms no longer only grow, which rules out the
    // binary search in indexPathsForRowsInRect.
    ascending = ascending && rows[r] >= 0;
    y += rows[r];
  }
}

TableView::TableView(TableViewStyle style) : TableView(Rect(), style) {}

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  backgroundColor = style == TableViewStyle::Grouped ? Color::rgb255(239, 239, 244) : Color::white();
  alwaysBounceVertical = true;
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (header_view_) header_view_->removeFromSuperview();
  header_view_ = std::move(v);
  if (header_view_) addSubview(header_view_);
  // Before the first load there is no geometry to correct; reloadData will count the view's height
  // in then. Afterwards every section moves by the change in height, so everything is computed
  // again.
  if (loaded_) {
    computeGeometry();
    layoutCells();
  }
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (footer_view_) footer_view_->removeFromSuperview();
  footer_view_ = std::move(v);
  if (footer_view_) addSubview(footer_view_);
  if (loaded_) {
    computeGeometry();
    layoutCells();
  }
}

// Registering an identifier again replaces its factory. An empty function counts as no factory
// when a cell is dequeued.
void TableView::registerCellForReuseIdentifier(std::function<TableViewCellPtr()> factory,
                                               const std::string& identifier) {
  factories_[identifier] = std::move(factory);
}

TableViewCellPtr TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = pool_.find(identifier);
  if (it != pool_.end() && !it->second.empty()) {
    // The copy keeps the cell alive once it is popped from the pool. The cell returned to the pool
    // last goes out first, and only pooled cells are prepared for reuse; a factory's new cell is
    // returned as it comes.
    TableViewCellPtr cell = it->second.back();
    it->second.pop_back();
    cell->noteReused();
    cell->prepareForReuse();
    return cell;
  }
  if (auto f = factories_.find(identifier); f != factories_.end() && f->second) return f->second();
  return nullptr;
}

size_t TableView::reusePoolSize() const {
  size_t n = 0;
  for (const auto& [id, cells] : pool_) n += cells.size();
  return n;
}

int TableView::numberOfRowsInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return sections_[section].count;
}

// Runs down the table with y as the next free position: header view, sections, footer view.
// Without a data source the count is 0, so the loop may use data_source_ unchecked. Sections are
// appended one at a time, so a delegate that calls numberOfSections from a height callback sees
// only those already finished.
void TableView::computeGeometry() {
  sections_.clear();
  int count = data_source_ ? std::max(0, data_source_->numberOfSectionsInTableView(*this)) : 0;
  double y = header_view_ ? header_view_->frame().height() : 0;
  bool grouped = style_ == TableViewStyle::Grouped;
  sections_.reserve(static_cast<size_t>(count));
  for (int s = 0; s < count; ++s) {
    Section sec;
    sec.top = y;
    double h = delegate_ ? delegate_->tableViewHeightForHeaderInSection(*this, s) : kTableViewAutomaticDimension;
    // A negative answer means automatic: the table's height if there is a title or view, otherwise
    // a gap of 10 in a grouped table and nothing in a plain one. The view is asked for here only
    // to learn whether it exists; makeHeader asks again when it has to be shown.
    if (h < 0) {
      bool content = !data_source_->tableViewTitleForHeaderInSection(*this, s).empty() ||
                     (delegate_ && delegate_->tableViewViewForHeaderInSection(*this, s));
      h = content ? sectionHeaderHeight : (grouped ? kGroupedSectionGapPoints : 0);
    }
    sec.header = h;
    double f = delegate_ ? delegate_->tableViewHeightForFooterInSection(*this, s) : kTableViewAutomaticDimension;
    if (f < 0) {
      bool content = !data_source_->tableViewTitleForFooterInSection(*this, s).empty() ||
                     (delegate_ && delegate_->tableViewViewForFooterInSection(*this, s));
      f = content ? sectionFooterHeight : (grouped ? kGroupedSectionGapPoints : 0);
    }
    sec.footer = f;
    const int rows = std::max(0, data_source_->tableViewNumberOfRowsInSection(*this, s));
    sec.count = rows;
    if (rows > 0) {
      // The first row tells whether the delegate answers row heights.
      default_row_height_asked_ = !delegate_;
      const double first = delegate_ ? delegate_->tableViewHeightForRowAtIndexPath(*this, IndexPath{s, 0}) : rowHeight;
      const double h = first < 0 ? rowHeight : first;
      // Uniform needs a height of at least 0, because a negative value in that field marks per-row
      // heights. For 1000 rows and a delegate without heights of its own, this makes one call
      // instead of 1000.
      if (default_row_height_asked_ && h >= 0) {
        sec.uniform = h;
      } else {
        sec.rows.reserve(static_cast<size_t>(rows));
        sec.rows.push_back(h);
        for (int r = 1; r < rows; ++r) {
          const double rh = delegate_ ? delegate_->tableViewHeightForRowAtIndexPath(*this, IndexPath{s, r}) : rowHeight;
          sec.rows.push_back(rh < 0 ? rowHeight : rh);
        }
      }
    }
    // Must come before y moves on, since height() returns the total that measure works out.
    sec.measure();
    y += sec.height();
    sections_.push_back(std::move(sec));
  }
  // The header and footer views keep their own height and are stretched to the table's width. The
  // footer can only be placed now that y has passed the last section.
  if (footer_view_) {
    Rect f = footer_view_->frame();
    footer_view_->setFrame(Rect(0, y, contentWidth(), f.height()));
    y += f.height();
  }
  if (header_view_) {
    Rect f = header_view_->frame();
    header_view_->setFrame(Rect(0, 0, contentWidth(), f.height()));
  }
  setContentSize(Size{contentWidth(), y});
}

Rect TableView::rectForSection(int s) const {
  if (s < 0 || s >= numberOfSections()) return Rect();
  return Rect(0, sections_[s].top, contentWidth(), sections_[s].height());
}

Rect TableView::rectForHeaderInSection(int s) const {
  if (s < 0 || s >= numberOfSections()) return Rect();
  return Rect(0, sections_[s].top, contentWidth(), sections_[s].header);
}

Rect TableView::rectForFooterInSection(int s) const {
  if (s < 0 || s >= numberOfSections()) return Rect();
  const Section& sec = sections_[s];
  // Counted back from the section's end: with top 100, height 164 and footer 10 it starts at 254.
  return Rect(0, sec.top + sec.height() - sec.footer, contentWidth(), sec.footer);
}

// An index path that does not exist gives an empty rectangle at the origin, which
// scrollToRowAtIndexPath uses to recognise it.
Rect TableView::rectForRowAtIndexPath(IndexPath ip) const {
  if (ip.section < 0 || ip.section >= numberOfSections()) return Rect();
  const Section& sec = sections_[ip.section];
  if (ip.row < 0 || ip.row >= sec.count) return Rect();
  const size_t r = static_cast<size_t>(ip.row);
  return Rect(0, sec.rowTopAt(r), contentWidth(), sec.rowHeightAt(r));
}

// Rows that merely touch the rectangle's edge are left out, as are rows without height. Sections
// lie in order, so the search stops at the first one starting at or below the rectangle.
std::vector<IndexPath> TableView::indexPathsForRowsInRect(Rect rect) const {
  std::vector<IndexPath> out;
  for (int s = 0; s < numberOfSections(); ++s) {
    const Section& sec = sections_[s];
    if (sec.top >= rect.maxY()) break;
    if (sec.top + sec.height() <= rect.minY()) continue;
    // Rows whose bottoms lie above the rectangle are skipped in one search
    // when the tops only grow.
    int r = 0;
    if (sec.uniform > 0) {
      // Rows of one height: the first row the rectangle meets is counted
      // out (one early, for the rounding; the test below skips it).
      const double above = (rect.minY() - sec.rowTopAt(0)) / sec.uniform;
      // With rows of 44 starting at 22 and a rectangle from 300, above is 6.3 and r becomes 5; row
      // 5 ends at 286 and is skipped, row 6 is the first hit. The limit to count is applied before
      // the cast, so a rectangle far below cannot overflow the int.
      r = above > 1 ? static_cast<int>(std::min<double>(above - 1, sec.count)) : 0;
    } else if (sec.uniform == 0) {
      r = sec.count;  // rows of no height never show
    } else if (sec.ascending) {
      // The search hands over only a row's top, so its index is recovered from the element's
      // address to look up the matching height.
      r = static_cast<int>(std::partition_point(sec.rowTops.begin(), sec.rowTops.end(),
                                                [&](const double& top) {
                                                  const size_t i = static_cast<size_t>(&top - sec.rowTops.data());
                                                  return top + sec.rows[i] <= rect.minY();
                                                }) -
                           sec.rowTops.begin());
    }
    for (; r < sec.count; ++r) {
      const double y = sec.rowTopAt(static_cast<size_t>(r));
      const double h = sec.rowHeightAt(static_cast<size_t>(r));
      if (y >= rect.maxY()) break;
      if (h > 0 && y + h > rect.minY()) out.push_back(IndexPath{s, r});
    }
  }
  return out;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
  // The strip is one point high and can meet two rows: at y 43.5 with rows of 44 it touches rows 0
  // and 1, and the contains test picks row 0. A negative x is treated as 0.
  for (const IndexPath& ip : indexPathsForRowsInRect(Rect(0, p.y, contentWidth(), 1))) {
    if (rectForRowAtIndexPath(ip).contains(Point{std::max(0.0, p.x), p.y})) return ip;
  }
  return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (const auto& [ip, c] : visible_) {
    if (c.get() == cell) return ip;
  }
  return std::nullopt;
}

TableViewCellPtr TableView::cellForRowAtIndexPath(IndexPath ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<TableViewCellPtr> TableView::visibleCells() const {
  std::vector<TableViewCellPtr> out;
  for (const auto& [ip, c] : visible_) out.push_back(c);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  for (const auto& [ip, c] : visible_) out.push_back(ip);
  return out;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const {
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

// Leaves visible_ alone; the caller must take the entry out. The delegate hears of it before the
// cell enters the pool, and a cell without an identifier is not pooled.
void TableView::recycle(IndexPath ip, const TableViewCellPtr& cell) {
  cell->removeFromSuperview();
  if (delegate_) delegate_->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, ip);
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

// The delegate's view wins over the data source's title, and null means there is nothing to show.
// The data source must be set, which layoutCells checks first.
std::shared_ptr<View> TableView::makeHeader(int section, bool footer) {
  std::shared_ptr<View> v = delegate_ ? (footer ? delegate_->tableViewViewForFooterInSection(*this, section)
                                                : delegate_->tableViewViewForHeaderInSection(*this, section))
                                      : nullptr;
  if (v) return v;
  std::string title = footer ? data_source_->tableViewTitleForFooterInSection(*this, section)
                             : data_source_->tableViewTitleForHeaderInSection(*this, section);
  if (title.empty()) return nullptr;
  auto label = std::make_shared<Label>();
  label->text = title;
  label->font = Font::boldSystemFont(style_ == TableViewStyle::Grouped ? 14 : 17);
  label->backgroundColor = style_ == TableViewStyle::Plain ? Color::rgb255(247, 247, 247) : Color::clear();
  return label;
}

void TableView::layoutCells() {
  // The laying_out_ flag stops recursion: a delegate or data source call below may move the
  // content offset, which would call layoutCells again while visible_ is being changed.
  if (!loaded_ || laying_out_ || !data_source_) return;
  laying_out_ = true;
  Rect visibleRect = bounds();
  std::vector<IndexPath> wanted = indexPathsForRowsInRect(visibleRect);
  std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
  // Rows that left the screen give their cells back first, so that the rows
  // coming in can reuse them.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wantedSet.count(it->first)) {
      ++it;
      continue;
    }
    // Copies the entry, so the cell outlives the erase and recycle can still use it.
    auto [ip, cell] = *it;
    it = visible_.erase(it);
    recycle(ip, cell);
  }
  for (const IndexPath& ip : wanted) {
    Rect r = rectForRowAtIndexPath(ip);
    auto it = visible_.find(ip);
    if (it != visible_.end()) {
      // A row that stays keeps its cell and only gets its new frame; the data source is not asked
      // again, so changed content does not show through this path.
      it->second->setFrame(r);
      continue;
    }
    TableViewCellPtr cell = data_source_->tableViewCellForRowAtIndexPath(*this, ip);
    if (!cell) cell = std::make_shared<TableViewCell>();
    cell->setFrame(r);
    if (delegate_) cell->indentationLevel = delegate_->tableViewIndentationLevelForRowAtIndexPath(*this, ip);
    // Set both ways, because a reused cell may still carry the selected state of its former row.
    cell->setSelected(selected_.count(ip) > 0);
    addSubview(cell);
    // The new cell was added on top of the other subviews, so the table's header view is raised
    // above it again.
    if (header_view_) bringSubviewToFront(header_view_.get());
    // Recorded before the delegate is told, so that cellForRowAtIndexPath already finds the cell
    // during that call. Layout follows last and takes in what the delegate changed.
    visible_[ip] = cell;
    if (delegate_) delegate_->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, ip);
    cell->layoutIfNeeded();
  }
  // Section headers and footers that show.
  for (auto* map : {&headers_, &footers_}) {
    bool footer = map == &footers_;
    for (int s = 0; s < numberOfSections(); ++s) {
      Rect r = footer ? rectForFooterInSection(s) : rectForHeaderInSection(s);
      bool shows = r.height() > 0 && r.intersects(visibleRect);
      auto it = map->find(s);
      // Header and footer views that scroll out are dropped, not pooled, and are made again when
      // they return.
      if (!shows) {
        if (it != map->end()) {
          it->second->removeFromSuperview();
          map->erase(it);
        }
        continue;
      }
      if (it == map->end()) {
        auto v = makeHeader(s, footer);
        // A grouped gap has a height but may have neither view nor title, so it stays without an
        // entry.
        if (!v) continue;
        addSubview(v);
        it = map->emplace(s, v).first;
      }
      it->second->setFrame(r);
    }
  }
  laying_out_ = false;
}

void TableView::reloadData() {
  loaded_ = true;
  // Walks a copy, so that delegate calls made by recycle cannot upset the iteration.
  for (auto& [ip, cell] : std::map<IndexPath, TableViewCellPtr>(visible_)) recycle(ip, cell);
  visible_.clear();
  for (auto* map : {&headers_, &footers_}) {
    for (auto& [s, v] : *map) v->removeFromSuperview();
    map->clear();
  }
  // The index path may name a different row after the reload.
  delete_confirmation_.reset();
  computeGeometry();
  // Selection survives only where the row still exists.
  for (auto it = selected_.begin(); it != selected_.end();) {
    // Selection goes by position, not content: with row 5 selected and 5 rows left, 5 < 5 fails
    // and it is dropped. A section that is gone counts 0 rows, so its selections go too.
    it = it->row < numberOfRowsInSection(it->section) ? std::next(it) : selected_.erase(it);
  }
  // If the content became shorter, the offset is pulled back to its new end before cells are laid
  // out. During a drag it is left alone.
  if (!isDragging()) {
    Point p = contentOffset();
    if (p.y > maximumContentOffset().y) setContentOffset(Point{p.x, maximumContentOffset().y});
  }
  layoutCells();
  didReloadData();
}

void TableView::setFrame(Rect frame) {
  // Has to be compared before the base class stores the new frame. Only a width change calls for
  // new geometry, but a new height can still bring rows in or out, so cells are laid out either
  // way.
  bool widthChanged = frame.width() != this->frame().width();
  ScrollView::setFrame(frame);
  if (!loaded_) return;
  if (widthChanged) computeGeometry();
  layoutCells();
}

void TableView::layoutSubviews() {
  // The first layout with a data source does the initial load, so a caller need not call
  // reloadData itself.
  if (!loaded_ && data_source_) {
    reloadData();
    return;
  }
  layoutCells();
}

void TableView::scrollToRowAtIndexPath(IndexPath ip, TableViewScrollPosition position, bool animated) {
  Rect r = rectForRowAtIndexPath(ip);
  // An empty rectangle at y 0 is what a missing row gives. Row 0 of section 0 is let through
  // because it can really lie there with no height.
  if (r.isEmpty() && r.origin.y == 0 && !(ip.section == 0 && ip.row == 0)) return;
  Point p = contentOffset();
  double h = bounds().height();
  switch (position) {
    case TableViewScrollPosition::Top:
      p.y = r.minY();
      break;
    case TableViewScrollPosition::Middle:
      p.y = r.midY() - h / 2;
      break;
    case TableViewScrollPosition::Bottom:
      p.y = r.maxY() - h;
      break;
    case TableViewScrollPosition::None:
      // Moves as little as possible: at offset 100 with a height of 400, a row from 480 to 524
      // scrolls to 124, and a row already fully in view leaves the offset as it is.
      if (r.minY() < p.y) {
        p.y = r.minY();
      } else if (r.maxY() > p.y + h) {
        p.y = r.maxY() - h;
      }
      break;
  }
  setContentOffset(clampedOffset(p), animated);
}

}  // namespace platform::ui
