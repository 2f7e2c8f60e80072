/*
 * Makes a vertical table scroll sideways by turning it a quarter turn and turning its cells,
 * header and footer back. This view is the inner table's data source and delegate, and passes the
 * questions and events on to its own. Along the strip, x corresponds to y in the table, so
 * offsets, sizes and insets change axes on their way through. Setting a data source does not load
 * anything by itself: apart from the one reload posted at construction, the owner has to ask for
 * it.
 */
#include "Utils/itt_landscape_table_view.h"

#include "platform/run_loop.h"

using platform::ui::Rect;

namespace {
constexpr double kQuarterTurn = 3.14159265358979323846 / 2;
}  // namespace

ITTLandscapeTableView::ITTLandscapeTableView(Rect frame) : View(frame) {
  const double w = frame.size.width, h = frame.size.height;
  // The sides are swapped because the turn swaps them back: a strip 320 by 50 needs a table 50
  // wide and 320 high. The turn is about the centre, so the table's centre is first moved onto the
  // strip's, from (25, 160) to (160, 25).
  _tableView = std::make_shared<platform::ui::TableView>(Rect(0, 0, h, w), platform::ui::TableViewStyle::Plain);
  _tableView->setCenter({bounds().midX(), bounds().midY()});
  // Turned a quarter counter-clockwise: its rows run from left to right.
  _tableView->transform = platform::ui::AffineTransform::rotation(-kQuarterTurn);
  _tableView->backgroundColor = platform::ui::Color::clear();
  _tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  _tableView->showsVerticalScrollIndicator = false;
  _tableView->showsHorizontalScrollIndicator = false;
  _tableView->bounces = true;
  _tableView->setDataSource(this);
  _tableView->setDelegate(this);
  addSubview(_tableView);
  // The reload waits for a later turn of the run loop, which lets the owner set its data source
  // after construction. The weak pointer lets the view go away before then.
  std::weak_ptr<platform::ui::TableView> table = _tableView;
  platform::RunLoop::main().post([table] {
    if (auto t = table.lock()) t->reloadData();
  });
}

void ITTLandscapeTableView::setSelectIndex(int index) {
  // The position asked for is the middle, which along the strip means that the chosen column is
  // brought towards its centre.
  _tableView->selectRowAtIndexPath(platform::ui::IndexPath{0, index}, true, platform::ui::TableViewScrollPosition::Middle);
}

void ITTLandscapeTableView::setViewBackColor(platform::ui::Color color) {
  backgroundColor = color;
  _tableView->backgroundColor = color;
}

void ITTLandscapeTableView::setPagingEnabled(bool enabled) {
  pagingEnabled = enabled;
  _tableView->pagingEnabled = enabled;
}

platform::ui::Point ITTLandscapeTableView::contentOffset() const {
  const platform::ui::Point p = _tableView->contentOffset();
  // A table scrolled down by 120 reports {120, 0}, which is 120 along the strip.
  return {p.y, p.x};
}

void ITTLandscapeTableView::setContentOffset(platform::ui::Point offset) {
  _tableView->setContentOffset({offset.y, offset.x});
}

platform::ui::Size ITTLandscapeTableView::contentSize() const {
  const platform::ui::Size s = _tableView->contentSize();
  return {s.height, s.width};
}

void ITTLandscapeTableView::setContentSize(platform::ui::Size size) {
  // Across its rows the content is as wide as the turned table itself (the
  // strip's height), so the strip never scrolls up and down, only along.
  _tableView->setContentSize({_tableView->frame().size.width, size.width});
}

void ITTLandscapeTableView::setContentInset(platform::ui::EdgeInsets insets) {
  contentInset = insets;
  // Left and right become the table's top and bottom. The given top and bottom remain in
  // contentInset but do not reach the table.
  _tableView->contentInset = platform::ui::EdgeInsets{insets.left, 0, insets.right, 0};
  // With a left inset of 10 the offset becomes -10, so the space before the first column is in
  // view instead of being scrolled past. Any earlier scroll position is lost.
  setContentOffset({-insets.left, 0});
}

void ITTLandscapeTableView::setTableHeaderView(std::shared_ptr<platform::ui::View> view) {
  // This cancels the table's own turn, so the view appears upright. A null view is passed on as it
  // is.
  if (view) view->transform = platform::ui::AffineTransform::rotation(kQuarterTurn);
  _tableView->setTableHeaderView(std::move(view));
}

void ITTLandscapeTableView::setTableFooterView(std::shared_ptr<platform::ui::View> view) {
  if (view) view->transform = platform::ui::AffineTransform::rotation(kQuarterTurn);
  _tableView->setTableFooterView(std::move(view));
}

int ITTLandscapeTableView::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  // The section is ignored, and without a data source the table is empty.
  return dataSource ? dataSource->numberOfRowsInLandscapeTableView(*this) : 0;
}

platform::ui::TableViewCellPtr ITTLandscapeTableView::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                     platform::ui::IndexPath ip) {
  platform::ui::TableViewCellPtr cell = dataSource ? dataSource->landscapeTableViewCellForRowAtIndexPath(*this, ip) : nullptr;
  // A plain reusable cell stands in when the data source is absent or returns none, so the lines
  // below have a cell to work on.
  if (!cell) {
    cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default, "Cell");
  }
  // Turned back upright.
  cell->transform = platform::ui::AffineTransform::rotation(kQuarterTurn);
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  return cell;
}

double ITTLandscapeTableView::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  // The column's width serves as the inner table's row height. Overriding the width method is not
  // enough: respondsToWidth must also return true, or the columns are 0 wide.
  return delegate && delegate->respondsToWidth() ? delegate->landscapeTableViewWidthForRowAtIndexPath(*this, ip) : 0;
}

void ITTLandscapeTableView::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  // The row is deselected before the delegate hears of the tap, so a tapped column does not stay
  // marked.
  table.deselectRowAtIndexPath(ip, true);
  if (delegate) delegate->landscapeTableViewDidSelectRowAtIndexPath(*this, ip);
}

void ITTLandscapeTableView::tableViewDidDeselectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  if (delegate) delegate->landscapeTableViewDidDeselectRowAtIndexPath(*this, ip);
}

void ITTLandscapeTableView::scrollViewDidScroll(platform::ui::ScrollView& sv) {
  // The delegate receives the inner table itself, whose axes are not swapped: movement along the
  // strip is in the y of its offset. Use this view's contentOffset for the sideways form. The same
  // goes for the two methods below.
  if (delegate) delegate->landscapeTableViewDidScroll(sv);
}

void ITTLandscapeTableView::scrollViewWillBeginDragging(platform::ui::ScrollView& sv) {
  if (delegate) delegate->landscapeTableViewWillBeginDragging(sv);
}

void ITTLandscapeTableView::scrollViewDidEndDecelerating(platform::ui::ScrollView& sv) {
  // With pages 320 wide, for example, an inner y offset of 640 means that the strip came to rest
  // on the third page.
  if (delegate) delegate->landscapeTableViewDidEndDecelerating(sv);
}
