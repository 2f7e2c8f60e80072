// The rounded section card drawn behind a grouped table's cell: the border
// path stroked in light grey over a translucent white fill. The view fills
// the cell (a cell lays its background over its whole bounds); the card is
// the cell's bounds inset on the left and right, and both paths are in the
// cell's coordinates. The mask path is the shape the cell shows through
// (the whole card for a middle row).
#pragma once

#include <string>

#include "platform/ui/display_list.h"
#include "platform/ui/view.h"

namespace utils {

// Where a cell lies in its section, which decides its rounded corners.
enum class GroupedCardPlace { Alone, First, Middle, Last };

class GroupedCardView : public platform::ui::View {
 public:
  GroupedCardView(platform::ui::Rect cellBounds, double inset, GroupedCardPlace place);

  GroupedCardPlace place() const { return place_; }
  const platform::ui::Path& borderPath() const { return border_; }
  const platform::ui::Path& maskPath() const { return mask_; }

  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  std::string drawingDescription() override;

 private:
  GroupedCardPlace place_;
  platform::ui::Path border_;
  platform::ui::Path mask_;
};

}  // namespace utils
