/*
 * Computes two outlines once, in the constructor, from the cell's size and its place in the
 * section. Drawing uses the border outline alone; the mask outline is only handed out through its
 * getter. Rows that have one below them leave their bottom edge open and the row below draws the
 * shared line as its top edge, so a boundary between two rows is stroked once. Nothing rebuilds
 * the paths later, so a cell of another size or place needs a new view.
 */
#include "Utils/grouped_card_view.h"

#include <numbers>

#include "Utils/utils_tunables.h"
#include "platform/ui/graphics_context.h"

namespace utils {

using platform::ui::Color;
using platform::ui::Path;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

constexpr double kGroupedCardPi = std::numbers::pi;

// Up the left side from the bottom, round the two top corners, down the
// right side to the bottom.
Path groupedCardTopRounded(double x, double w, double h, double r) {
  // With x 10 and r 5 the first arc runs from (10, 5) to (15, 0): angle pi is the leftmost point
  // of the circle and 1.5 pi the topmost, as y grows downwards. The path stays open at the bottom.
  Path p;
  p.moveTo(Point{x, h}).lineTo(Point{x, r});
  p.arc(Point{x + r, r}, r, kGroupedCardPi, 1.5 * kGroupedCardPi, true);
  p.lineTo(Point{x + w - r, 0});
  p.arc(Point{x + w - r, r}, r, 1.5 * kGroupedCardPi, 2 * kGroupedCardPi, true);
  p.lineTo(Point{x + w, h});
  return p;
}

// The mirror image: down the left side, round the two bottom corners, up
// the right side to the top.
Path groupedCardBottomRounded(double x, double w, double h, double r) {
  Path p;
  p.moveTo(Point{x, 0}).lineTo(Point{x, h - r});
  p.arc(Point{x + r, h - r}, r, kGroupedCardPi, 0.5 * kGroupedCardPi, false);
  p.lineTo(Point{x + w - r, h});
  p.arc(Point{x + w - r, h - r}, r, 0.5 * kGroupedCardPi, 0, false);
  p.lineTo(Point{x + w, 0});
  return p;
}

}  // namespace

GroupedCardView::GroupedCardView(Rect cellBounds, double inset, GroupedCardPlace place)
    : View(cellBounds), place_(place) {
  backgroundColor = Color::clear();
  opaque = false;
  userInteractionEnabled = false;
  const double x = inset;
  // A cell 320 wide with an inset of 10 gets a card from x 10 to x 310.
  const double w = cellBounds.size.width - 2 * inset;
  const double h = cellBounds.size.height;
  const double r = kGroupedCardCornerRadius;
  switch (place) {
    case GroupedCardPlace::Alone:
      border_.addRoundedRect(Rect(x, 0, w, h), r);
      mask_ = border_;
      break;
    case GroupedCardPlace::First:
      border_ = groupedCardTopRounded(x, w, h, r);
      mask_ = border_;
      break;
    case GroupedCardPlace::Last:
      mask_ = groupedCardBottomRounded(x, w, h, r);
      border_ = mask_;
      // The mask was copied before this line, so only the border gains the top edge. It relies on
      // the helper ending at the top right corner.
      border_.lineTo(Point{x, 0});
      break;
    case GroupedCardPlace::Middle:
      border_.moveTo(Point{x, h}).lineTo(Point{x, 0}).lineTo(Point{x + w, 0}).lineTo(Point{x + w, h});
      mask_.addRect(Rect(x, 0, w, h));
      break;
  }
}

void GroupedCardView::drawRect(platform::ui::GraphicsContext& context, Rect /*rect*/) {
  // The fill goes first so that the outline lies on top of it.
  context.fillPath(border_, Color::rgb255(255, 255, 255, kGroupedCardFillAlpha));
  context.strokePath(border_, Color::rgb255(222, 222, 222));
}

std::string GroupedCardView::drawingDescription() {
  switch (place_) {
    case GroupedCardPlace::Alone: return "card, all corners rounded";
    case GroupedCardPlace::First: return "card, top corners rounded";
    case GroupedCardPlace::Last: return "card, bottom corners rounded";
    case GroupedCardPlace::Middle: return "card, square corners";
  }
  return {};
}

}  // namespace utils
