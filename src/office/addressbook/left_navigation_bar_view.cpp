/*
 * Draws the column as a one-section table: item 0 of the path is the section header and the other
 * items are rows. Names are pushed to and popped from one static list, while a column draws from
 * the copy its constructor took. Taps on the header or a row both end in the delegate's
 * leftViewDidSelectItemAtIndex, with an index into the path where 0 is the root. ArrowsView draws
 * the frame around each item.
 */
#include "office/addressbook/left_navigation_bar_view.h"

#include "platform/ui/graphics_context.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

namespace {
using platform::ui::Color;
using platform::ui::Point;
using platform::ui::Rect;

const Color kBreadcrumbLine = Color::rgb255(230, 233, 238);

// The byte offsets where the characters of a UTF-8 text begin.
std::vector<size_t> characterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx. Skipping them leaves one offset per code
    // point, so a three-byte Chinese character adds one entry rather than three.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  return starts;
}

std::vector<std::string>& pathList() {
  // Main thread only, like the pages; never destroyed, as the pages that
  // take their names back at exit go after function-local statics.
  static std::vector<std::string>* const list = new std::vector<std::string>();
  return *list;
}

// A centred label of the column.
std::shared_ptr<platform::ui::Label> breadcrumbLabel(double width, double height, const std::string& text,
                                                     Color color) {
  // The text keeps 6 points clear of the frame lines on either side, hence the width less 12.
  auto label = std::make_shared<platform::ui::Label>(Rect(6, 0, width - 12, height));
  label->text = text;
  label->font = platform::ui::Font::systemFont(12);
  label->textColor = color;
  label->textAlignment = platform::ui::TextAlignment::Center;
  // Zero lifts the line limit, so a name may wrap within the item's height.
  label->numberOfLines = 0;
  label->lineBreakMode = platform::ui::LineBreakMode::TruncateTail;
  return label;
}

// The header: item 0 of the column, a tap jumps to the root.
class BreadcrumbHeader : public ArrowsView {
 public:
  explicit BreadcrumbHeader(Rect frame) : ArrowsView(frame) {}
  // The header is not a row, so the table's row selection does not cover it and it handles its own
  // tap.
  bool handleTap(platform::ui::View&, Point) override {
    if (jump) jump();
    return true;
  }
  std::function<void()> jump;
};

}  // namespace

void ArrowsView::setIsHasArrows(bool has) {
  has_arrows_ = has;
  setNeedsDisplay();
}

void ArrowsView::setArrowsBackgroundColor(Color c) {
  arrows_color_ = c;
  setNeedsDisplay();
}

void ArrowsView::drawRect(platform::ui::GraphicsContext& context, Rect) {
  const double w = bounds().width(), h = bounds().height();
  platform::ui::Path line;
  line.moveTo(Point{0, 0}).lineTo(Point{0, h});
  if (has_arrows_) {
    // The notch is 10 wide and 5 high, centred on the bottom edge. With a width of 80, left is 35
    // and the points are (35, h), (40, h-5) and (45, h).
    const double left = (w - 10) / 2;
    line.lineTo(Point{left, h}).lineTo(Point{left + 5, h - 5}).lineTo(Point{w / 2 + 5, h});
    platform::ui::Path notch;
    notch.moveTo(Point{left, h}).lineTo(Point{left + 5, h - 5}).lineTo(Point{w / 2 + 5, h}).close();
    // Filled before the outline is stroked, so the line stays visible along the notch's edge.
    context.fillPath(notch, arrows_color_);
  }
  line.lineTo(Point{w, h}).lineTo(Point{w, 0});
  context.strokePath(line, kBreadcrumbLine, 1);
}

// The path is copied here, so a name has to be pushed before the column is made to appear in it.
// Later pushes and pops leave this column unchanged, and reloadData redraws the same copy.
LeftNavigationBarView::LeftNavigationBarView(Rect frame) : View(frame), content_items_(pathList()) {
  table_ = std::make_shared<platform::ui::TableView>(bounds(), platform::ui::TableViewStyle::Plain);
  table_->borderWidth = 1;
  table_->borderColor = kBreadcrumbLine;
  table_->bounces = false;
  table_->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  table_->showsVerticalScrollIndicator = false;
  // The column is the table's data source and delegate by bare pointer; the table is its own
  // member and subview.
  table_->setDataSource(this);
  table_->setDelegate(this);
  addSubview(table_);
}

// Every opened level adds its name, even when an organisation of the same
// name is already on the path: each destroyed page takes one name back, so
// skipping a name would leave the path one level short of the pages.
void LeftNavigationBarView::pushItemText(const std::string& text) { pathList().push_back(text); }

void LeftNavigationBarView::popTopItem() {
  // Popping an empty path does nothing. A page may therefore give its name back even after
  // clearAllData has emptied the list.
  if (!pathList().empty()) pathList().pop_back();
}

void LeftNavigationBarView::clearAllData() { pathList().clear(); }

int LeftNavigationBarView::getNumOfItems() { return static_cast<int>(pathList().size()); }

const std::vector<std::string>& LeftNavigationBarView::items() { return pathList(); }

std::string LeftNavigationBarView::shownText(const std::string& text) {
  const std::vector<size_t> starts = characterStarts(text);
  // The count is in characters, not bytes. starts[3] is the byte offset of the fourth character,
  // so the cut cannot split a multi-byte one: "ABCD" stays whole and "ABCDE" becomes "ABC...".
  if (starts.size() < 5) return text;
  return text.substr(0, starts[3]) + "...";
}

void LeftNavigationBarView::reloadData() { table_->reloadData(); }

void LeftNavigationBarView::setDelegate(LeftNavigationBarViewDelegate* delegate) {
  // The pointer may be null; taps then do nothing. An owner that goes away before the column has
  // to reset it.
  delegate_ = delegate;
  reloadData();
}

int LeftNavigationBarView::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  // Item 0 is drawn by the header, so a path of three names has two rows. The empty case is apart
  // because it would otherwise give -1.
  return content_items_.empty() ? 0 : static_cast<int>(content_items_.size()) - 1;
}

platform::ui::TableViewCellPtr LeftNavigationBarView::tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                     platform::ui::IndexPath ip) {
  auto cell = std::make_shared<platform::ui::TableViewCell>();
  cell->backgroundColor = Color::clear();
  const double w = bounds().width();
  auto frame = std::make_shared<ArrowsView>(Rect(0, 0, w, itemHeight));
  frame->backgroundColor = Color::clear();
  frame->setArrowsBackgroundColor(arrowsBackgroundColor);
  // True for each row but the last. With three names, row 0 tests 2 < 3 and gets the notch, while
  // row 1 tests 3 < 3 and gets a plain bottom line, as nothing follows it.
  frame->setIsHasArrows(ip.row + 2 < static_cast<int>(content_items_.size()));
  cell->contentView().addSubview(frame);
  // Row numbers start after the header, so row 0 shows item 1.
  const size_t item = static_cast<size_t>(ip.row) + 1;
  if (item < content_items_.size()) {
    cell->contentView().addSubview(breadcrumbLabel(w, itemHeight, shownText(content_items_[item]), Color::black()));
  }
  return cell;
}

std::shared_ptr<platform::ui::View> LeftNavigationBarView::tableViewViewForHeaderInSection(platform::ui::TableView&,
                                                                                          int) {
  const double w = bounds().width();
  auto header = std::make_shared<BreadcrumbHeader>(Rect(0, 0, w, itemHeight));
  header->backgroundColor = Color::rgb255(33, 83, 140);
  header->setArrowsBackgroundColor(arrowsBackgroundColor);
  // delegate_ is read at the time of the tap, so a delegate set or cleared after the header was
  // built is still respected.
  header->jump = [this] {
    if (delegate_) delegate_->leftViewDidSelectItemAtIndex(*this, 0);
  };
  if (!content_items_.empty()) {
    auto label = breadcrumbLabel(w, itemHeight, content_items_[0], Color::white());
    // The label covers most of the header and must not take the touch, or the tap would miss the
    // header's jump.
    label->userInteractionEnabled = false;
    header->addSubview(label);
  }
  return header;
}

void LeftNavigationBarView::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                             platform::ui::IndexPath ip) {
  // The same shift as in the cells: row 0 reports index 1, because index 0 belongs to the header.
  if (delegate_) delegate_->leftViewDidSelectItemAtIndex(*this, ip.row + 1);
  table.deselectRowAtIndexPath(ip, true);
}
