/*
 * Shows a grid of cells inside an action sheet whose height is won by padding the title with line
 * feeds. The constructor sizes the title and the content view from the expected item count;
 * showing the sheet then asks the delegate for the real count and the cells. The title is not
 * padded again after that, so the expected count should give the same number of rows as the
 * delegate's. A tap travels from the cell's recognizer to the sheet, which tells the delegate and
 * then dismisses itself.
 */
#include "Utils/icon_action_sheet.h"

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

using namespace platform::ui;

IconActionSheetCell::IconActionSheetCell() : View(Rect(0, 0, kWidthPoints, kHeightPoints)) {
  backgroundColor = Color::clear();
  // An icon 60 wide in a cell 74 wide leaves 7 points on either side.
  iconView = std::make_shared<ImageView>(Rect(7, 0, 60, 60));
  iconView->backgroundColor = Color::clear();
  iconView->cornerRadius = 8;
  iconView->clipsToBounds = true;
  addSubview(iconView);
  titleLabel = std::make_shared<Label>(Rect(0, 65, kWidthPoints, 20));
  titleLabel->backgroundColor = Color::clear();
  titleLabel->textAlignment = TextAlignment::Center;
  titleLabel->font = Font::systemFont(12);
  // Dark grey on the light sheets from system 7 on, white on the dark ones before.
  titleLabel->textColor = Device::current().systemVersionBefore(7) ? Color::white() : Color::darkGray();
  addSubview(titleLabel);
}

namespace {

// Five items make two rows, so a titled sheet gets 7 + 6 = 13 line feeds and an untitled one 12.
// No rows at all still gets the room of one.
std::string titleWithRoom(const std::string& title, int rows) {
  std::string t = title.empty() ? std::string(6, '\n') : title + std::string(7, '\n');
  for (int r = 1; r < rows; ++r) t += std::string(6, '\n');
  return t;
}

// Two rows give 2 * 96 + 50 = 242 points.
double contentHeight(int rows) { return rows * IconActionSheetCell::kHeightPoints + IconActionSheet::kExtraHeightPoints; }

}  // namespace

std::shared_ptr<IconActionSheet> IconActionSheet::initWithDelegate(IconActionSheetDelegate* delegate,
                                                                  const std::string& title, int itemCount) {
  return std::make_shared<IconActionSheet>(delegate, title, itemCount);
}

IconActionSheet::IconActionSheet(IconActionSheetDelegate* d, const std::string& title, int itemCount)
    : ActionSheet(titleWithRoom(title, rowsFor(itemCount)), d, "取消", "", {}), icon_delegate_(d) {
  actionSheetStyle = ActionSheetStyle::BlackTranslucent;
  const double width = Screen::width();
  const double height = contentHeight(rowsFor(itemCount));
  // On a screen 320 wide the bounds' origin set below is x -12, so a cell placed at x 0 shows 12
  // points from the left edge.
  contentView = std::make_shared<View>(Rect(0, 0, width, height));
  contentView->backgroundColor = Color::clear();
  // The grid, 296 points wide, is centred across the sheet and lies below
  // the title (the view keeps its size; only its bounds' origin moves).
  contentView->setBounds(Rect(-(width - kGridWidthPoints) / 2, title.empty() ? -20 : -50, width, height));
  addSubview(contentView);
  // A negative count must not reach the cast, where it would turn into a huge size.
  items.reserve(static_cast<size_t>(itemCount > 0 ? itemCount : 0));
}

IconActionSheet::~IconActionSheet() {
  // The base destructor runs after this one and finds no delegate left to call.
  delegate = nullptr;
  icon_delegate_ = nullptr;
}

void IconActionSheet::showInView(View* view) {
  ActionSheet::showInView(view);
  reloadData();
}

void IconActionSheet::reloadData() {
  // The cells are also held as subviews, so clearing the list alone would leave them on the sheet.
  for (auto& cell : items) cell->removeFromSuperview();
  items.clear();
  if (!icon_delegate_) return;
  const int count = icon_delegate_->numberOfItemsInActionSheet(*this);
  if (count < 1) return;
  // Only the size changes: the bounds keep the grid's offset.
  const Point offset = contentView->bounds().origin;
  contentView->setFrame(Rect(0, 0, Screen::width(), contentHeight(rowsFor(count))));
  contentView->setBounds(Rect(offset, contentView->frame().size));
  for (int i = 0; i < count; ++i) {
    auto cell = icon_delegate_->cellForActionAtIndex(*this, i);
    // A missing cell leaves a gap in the grid, as the later cells keep the places given by their
    // own index.
    if (!cell) continue;
    // Index 5 falls in column 1 of row 1, at x 74 and y 96.
    cell->setFrame(Rect((i % kColumns) * IconActionSheetCell::kWidthPoints,
                        (i / kColumns) * IconActionSheetCell::kHeightPoints, IconActionSheetCell::kWidthPoints,
                        IconActionSheetCell::kHeightPoints));
    contentView->addSubview(cell);
    // The cell owns the recognizer and so this closure; a strong pointer here would make the cell
    // keep itself alive for good.
    std::weak_ptr<IconActionSheetCell> weakCell = cell;
    auto* self = this;
    cell->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([self, weakCell](GestureRecognizer&) {
      if (auto c = weakCell.lock()) self->actionForItem(*c);
    }));
    items.push_back(cell);
  }
}

void IconActionSheet::actionForItem(IconActionSheetCell& cell) {
  // The delegate may drop the last outside reference to the sheet during the call, and the
  // dismissal below still needs it. This requires the sheet to be owned by a shared_ptr, as
  // initWithDelegate makes it.
  auto keep = shared_from_this();
  if (icon_delegate_) icon_delegate_->didTapOnItemAtIndex(*this, cell.index);
  dismissWithClickedButtonIndex(0, true);
}
