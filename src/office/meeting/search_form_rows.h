// What the room search form and the booking form share: their tappable
// rows (a background picture, a title, an arrow), the blue value texts,
// the fold-out panels' shadow edges and moves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace office::meeting::panels {

// A panel fades in and the rows below it move in this time.
constexpr double kPanelSeconds = 0.3;

// A row picture "QZCommonBg" with its title (16-point, dark grey) and,
// when asked, the arrow "down_arrow" at (273, 9) that leaves touches to the
// row. A tap anywhere on the row runs `tap`.
std::shared_ptr<platform::ui::ImageView> makeRow(platform::ui::Rect frame, const std::string& title,
                                                 platform::ui::Rect titleFrame, bool arrow,
                                                 std::function<void()> tap);
// The search form's rows: 302 x 37 at x 9, the title at (8, 9, 70, 20).
std::shared_ptr<platform::ui::ImageView> makeRow(double top, const std::string& title, bool arrow,
                                                 std::function<void()> tap);
// A value of a row: 16-point, blue.
std::shared_ptr<platform::ui::Label> makeValueLabel(platform::ui::Rect frame);
platform::ui::ImageView* arrowOfRow(platform::ui::View& row);
// The 1-point "shadow" pictures along the right and the bottom edge
// (those of an earlier call are replaced).
void addShadowEdges(platform::ui::View& panel);
void moveDown(platform::ui::View& view, double distance);
// Unfolds a panel: in kPanelSeconds (easing in) it fades in and the views
// below it move down by `distance`; `alongside` changes more in the same
// animation and `done` runs when it ends. The arrow of the row that opened
// it (arrowOfRow), when there is one, turns up.
void unfoldPanel(platform::ui::View& panel, platform::ui::ImageView* arrow, const std::vector<platform::ui::View*>& below,
                 double distance, const std::function<void()>& alongside = {},
                 std::function<void(bool finished)> done = {});

}  // namespace office::meeting::panels
