/*
 * Shows the separator lines of a grouped table cell according to its position. awakeFromNib builds
 * both lines without attaching them, setCellPositionType attaches, removes and indents them, and
 * layoutSubviews sets the height at which the bottom line lies.
 */
#include "Utils/group_table_view_cell.h"

#include "platform/ui/screen.h"

using platform::ui::Rect;

void GroupTableViewCell::awakeFromNib() {
  const double width = platform::ui::Screen::size().width;
  for (auto* line : {&topLineImageView, &bomttonLineImageView}) {
    *line = std::make_shared<platform::ui::ImageView>(Rect(0, 0, width, kLineHeightPoints));
    (*line)->image = platform::ui::Image::pictureNamed("line_horizontal_long", {width, kLineHeightPoints});
    (*line)->accessibilityLabel = "line_horizontal_long";
  }
  line_indent_ = kDefaultLineIndentPoints;
}

void GroupTableViewCell::addTopLine() {
  // Skipped when already attached, so changing between positions does not add the line again.
  if (topLineImageView && !topLineImageView->superview()) addSubview(topLineImageView);
}

void GroupTableViewCell::addBottomLine() {
  if (bomttonLineImageView && !bomttonLineImageView->superview()) addSubview(bomttonLineImageView);
}

void GroupTableViewCell::placeLine(const std::shared_ptr<platform::ui::ImageView>& line, double x) {
  if (!line) return;
  Rect f = line->frame();
  // Only x moves; the width stays, so an indented line's right end shifts equally.
  f.origin.x = x;
  line->setFrame(f);
}

void GroupTableViewCell::setCellPositionType(int32_t type) {
  // Repeating a type does nothing, so awakeFromNib must come first: a type set before the lines
  // exist is stored, and setting it again adds none.
  if (type == position_) return;
  position_ = type;
  const auto remove = [](const std::shared_ptr<platform::ui::ImageView>& line) {
    if (line) line->removeFromSuperview();
  };
  switch (type) {
    case kNoLines:
      remove(topLineImageView);
      remove(bomttonLineImageView);
      break;
    case kSingle:
      addTopLine();
      placeLine(topLineImageView, 0);
      addBottomLine();
      placeLine(bomttonLineImageView, 0);
      break;
    case kFirst:
      addTopLine();
      placeLine(topLineImageView, 0);
      remove(bomttonLineImageView);
      break;
    case kMiddle:
      addTopLine();
      placeLine(topLineImageView, line_indent_);
      remove(bomttonLineImageView);
      break;
    case kLast:
      addTopLine();
      placeLine(topLineImageView, line_indent_);
      addBottomLine();
      placeLine(bomttonLineImageView, 0);
      break;
    default:
      break;
  }
  setNeedsLayout();
}

void GroupTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  if (!bomttonLineImageView) return;
  Rect f = bomttonLineImageView->frame();
  // With a cell height of 44 and a line height of 1, y is 42.
  f.origin.y = frame().size.height - kLineHeightPoints - f.size.height;
  bomttonLineImageView->setFrame(f);
}
