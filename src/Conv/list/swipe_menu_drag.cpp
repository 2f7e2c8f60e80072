/*
 * Turns a pan's events into sideways movement of a row's surface and settles that surface open or
 * closed. Between events the row itself holds the state, reached through the references in
 * SwipeMenuRow: the last finger position, the end wished for and the end reached. Each change
 * event updates the wish, and the end of the pan hands it to letGo. slideSwipeMenu animates to an
 * end and records it only in the animation's completion, so menuHidden still tells the old state
 * while the surface slides.
 */
#include "Conv/list/swipe_menu_drag.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/animation.h"
#include "platform/ui/gesture_recognizer.h"

using namespace platform::ui;

namespace conv {

namespace {

Size surfaceSizeOf(const SwipeMenuRow& row) {
  return row.surfaceFillsRow ? row.cell.bounds().size : row.surface.frame().size;
}

// The row's own selection ends (not its override, which a row with its menu
// open ignores).
void deselect(TableViewCell& cell) {
  if (cell.isSelected()) cell.TableViewCell::setSelected(false, false);
}

}  // namespace

bool swipeMenuPanMayBegin(GestureRecognizer& g, View& row) {
  auto* pan = dynamic_cast<PanGestureRecognizer*>(&g);
  // Recognisers that are not pans are let through. For a pan the comparison is strict: (6, -4)
  // begins, while (5, 5) or no movement at all does not.
  if (!pan) return true;
  const Point t = pan->translationInView(&row);
  return std::fabs(t.y) < std::fabs(t.x);
}

void followSwipeMenuPan(PanGestureRecognizer& pan, const SwipeMenuRow& row, const std::function<void()>& uncoverMenu,
                        const std::function<double()>& menuWidth, const std::function<void(bool)>& letGo) {
  TableViewCell& cell = row.cell;
  const double x = pan.locationInView(&cell.contentView()).x;
  const double v = pan.velocityInView(&cell.contentView()).x;
  switch (pan.state()) {
    case GestureState::Began:
      row.initialTouchX = x;
      if (row.delegate) {
        if (v > 0) {
          row.delegate->contextMenuWillHideInCell(cell);
        } else {
          row.delegate->contextMenuDidShowInCell(cell);
        }
      }
      break;
    case GestureState::Changed: {
      // A closed row opens only if its delegate agrees; without a delegate it stays shut.
      // Returning here leaves initialTouchX as it was, so the next accepted event moves the
      // surface by the whole distance since then.
      if (row.menuHidden && v <= 0 && (!row.delegate || !row.delegate->shouldShowMenuOptionsViewInCell(cell))) return;
      deselect(cell);
      uncoverMenu();
      const double movement = x - row.initialTouchX;
      // Movement is counted from the previous event because it is added to a frame that has
      // already moved. From -20, a finger going from 200 to 190 gives -30.
      row.initialTouchX = x;
      const double width = menuWidth();
      // With a width of 160 and a bounce of 20 the surface stays within -180 and 0. The sum must
      // not be negative, as std::clamp needs its bounds in order.
      const double newX = std::clamp(row.surface.frame().minX() + movement, -(width + row.bounce), 0.0);
      // With a width of 160, -90 moving left wishes open and -40 moving right wishes closed. At
      // -60 moving right slowly neither branch applies and the earlier wish stands.
      if ((newX < -0.5 * width && v < 0) || v < -kSwipeMenuFlickPointsPerSecond) {
        row.shouldDisplay = true;
      } else if ((newX > -0.3 * width && v > 0) || v > kSwipeMenuFlickPointsPerSecond) {
        row.shouldDisplay = false;
      }
      const Size size = surfaceSizeOf(row);
      row.surface.setFrame(Rect(newX, 0, size.width, size.height));
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled:
      letGo(!row.shouldDisplay);
      break;
    default:
      break;
  }
}

void slideSwipeMenu(const SwipeMenuRow& row, bool hidden, double menuWidth, double seconds,
                    std::function<void(bool)> settled, std::function<void()> completion) {
  deselect(row.cell);
  const double target = hidden ? 0 : -menuWidth;
  const Size size = surfaceSizeOf(row);
  View* surface = &row.surface;
  const Rect frame(target, 0, size.width, size.height);
  // The references stay good while the row lives.
  std::weak_ptr<View> weak = row.cell.weak_from_this();
  // The SwipeMenuRow may be gone when the animation ends, so the addresses of what its references
  // name are kept instead. The delegate is read through its address at that time, not now.
  TableViewCell* cell = &row.cell;
  menuCellDelegate* const* delegate = &row.delegate;
  bool* menuHidden = &row.menuHidden;
  bool* shouldDisplay = &row.shouldDisplay;
  animateWithDuration(
      seconds, 0, kAnimationOptionBeginFromCurrentState, [surface, frame] { surface->setFrame(frame); },
      [weak, cell, delegate, menuHidden, shouldDisplay, hidden, settled = std::move(settled),
       completion = std::move(completion)](bool) {
        // This test must precede every use of the raw pointers, which point into the row. The
        // state is written next, so the callbacks below already see the end reached.
        if (weak.expired()) return;
        *menuHidden = hidden;
        *shouldDisplay = !hidden;
        if (settled) settled(hidden);
        if (*delegate) {
          if (hidden) {
            (*delegate)->contextMenuDidHideInCell(*cell);
          } else {
            (*delegate)->contextMenuDidShowInCell(*cell);
          }
        }
        if (completion) completion();
      });
}

}  // namespace conv
