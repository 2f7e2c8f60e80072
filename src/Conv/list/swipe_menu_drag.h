// The drag of a list row's swipe-left menu, shared by the rows that have one
// (the conversation row, the department row). The row's surface follows the
// finger sideways, from closed to a little past the width of the menu behind
// it; a let-go past half the width (moving left) or a flick to the left
// opens the menu, one below 30% (moving right) or a flick to the right
// closes it. Each step is told to the row's delegate. The row keeps its own
// views, buttons and state; these functions move and report.
#pragma once

#include <functional>

#include "Conv/list/menu_cell_delegate.h"
#include "platform/ui/table_view_cell.h"

namespace platform::ui {
class GestureRecognizer;
class PanGestureRecognizer;
}  // namespace platform::ui

namespace conv {

// A flick faster than this (points per second) decides at once.
constexpr double kSwipeMenuFlickPointsPerSecond = 100;

// The parts of a row that a drag moves and the state it keeps between
// events. Built by the row for each event; the references are the row's.
struct SwipeMenuRow {
  platform::ui::TableViewCell& cell;
  menuCellDelegate* const& delegate;
  platform::ui::View& surface;
  // True: the surface takes the row's size as it slides; false: it keeps
  // its own.
  bool surfaceFillsRow;
  double bounce;
  bool& menuHidden;
  bool& shouldDisplay;
  double& initialTouchX;
};

// Whether a recogniser of the row may begin: a pan only when it moves more
// sideways than up or down (vertical drags stay with the table).
bool swipeMenuPanMayBegin(platform::ui::GestureRecognizer& g, platform::ui::View& row);

// One event of the drag. `uncoverMenu` shows the menu's view behind the
// surface (making it when missing), `menuWidth` tells its width, `letGo`
// settles the row open (false) or closed (true) when the finger lifts.
void followSwipeMenuPan(platform::ui::PanGestureRecognizer& pan, const SwipeMenuRow& row,
                        const std::function<void()>& uncoverMenu, const std::function<double()>& menuWidth,
                        const std::function<void(bool hidden)>& letGo);

// Slides the surface closed (hidden) or open over `menuWidth`, then records
// the state and tells the delegate; `settled` runs first (with the state
// reached), `completion` last. Nothing happens after the row has gone.
void slideSwipeMenu(const SwipeMenuRow& row, bool hidden, double menuWidth, double seconds,
                    std::function<void(bool hidden)> settled, std::function<void()> completion);

}  // namespace conv
