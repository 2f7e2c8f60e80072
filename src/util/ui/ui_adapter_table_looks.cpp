// The look of tables and their cells: grouped cell backgrounds, switches in
// cells, separator lines and the empty footer.
#include "util/ui/UIAdapterUtil.h"

#include "platform/ui/screen.h"
#include "util/ui/grouped_cell_background_view.h"

using namespace platform::ui;

void UIAdapterUtil::removeBackground(TableViewCell& cell) {
  cell.backgroundView.reset();
  cell.selectedBackgroundView.reset();
  cell.backgroundColor = Color::clear();
  cell.setNeedsLayout();
}

// The shape follows the row's place in its section: of three rows, row 0 is Top, row 1 keeps the
// view's initial shape and row 2 is Bottom; a single row is All. A line is drawn only where
// another row follows.
void UIAdapterUtil::customCellBackgroundAndCellAndIndexPath(TableView& table, TableViewCell& cell, IndexPath ip) {
  cell.backgroundColor = Color::clear();
  Rect b = cell.bounds();
  Rect r(b.minX() + 10, b.minY(), b.width() - 20, b.height());
  int n = table.numberOfRowsInSection(ip.section);
  auto bg = std::make_shared<GroupedCellBackgroundView>(r);
  bg->backgroundColor = Color::clear();
  bool separator = true;
  if (ip.row == 0 && n == 1) {
    bg->shape = GroupedCellBackgroundView::Shape::All;
    separator = false;
  } else if (ip.row == 0) {
    bg->shape = GroupedCellBackgroundView::Shape::Top;
  } else if (ip.row == n - 1) {
    bg->shape = GroupedCellBackgroundView::Shape::Bottom;
    separator = false;
  }
  if (separator) {
    // One device pixel in points: 0.5 at scale 2.
    double px = 1.0 / Screen::scale();
    // From 10 points inside the shape's left edge to its right edge.
    bg->separatorFrame = Rect(r.minX() + 10, r.height() - px, r.width() - 10, px);
    // This frame counts from the background's own corner: in a cell 320 wide the background is 300
    // wide, and the line runs from 10 to 300, its right edge.
    auto line = std::make_shared<View>(Rect(10, r.height() - px, r.width() - 10, px));
    line->backgroundColor = Color::lightGray();
    bg->addSubview(line);
  }
  cell.backgroundView = bg;
  cell.setNeedsLayout();
}

// Puts the switch 15 points from the right edge and centres it in height. It reads the cell's
// present frame, so the cell needs its final size first.
void UIAdapterUtil::positionSwitchOfCell(Switch& sw, TableViewCell& cell) {
  Rect s = sw.frame(), c = cell.frame();
  sw.setFrame(Rect(c.width() - s.width() - 15, (c.height() - s.height()) / 2, s.width(), s.height()));
}

void UIAdapterUtil::setExtraCellLineHidden(TableView& table) {
  // A table fills the space below its last row with empty, lined rows; an empty footer ends the
  // table there.
  auto footer = std::make_shared<View>();
  footer->backgroundColor = Color::clear();
  table.setTableFooterView(footer);
}

void UIAdapterUtil::removeLeftSpaceOfTableViewCellSeperateLine(TableView& table) { table.separatorInset = EdgeInsets{}; }

void UIAdapterUtil::alignHeadIconAndCellSeperateLine(TableView& table) {
  table.separatorInset = EdgeInsets{0, 10, 0, 0};
  table.layoutMargins = EdgeInsets{0, 10, 0, 0};
}

// Only the margin below is flexible, so the view keeps its size and its distance from the top when
// its parent changes height.
void UIAdapterUtil::autoSizeTable(View& view) { view.autoresizingMask = kFlexibleBottomMargin; }
