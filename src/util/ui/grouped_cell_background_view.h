// The background that makes a table cell one part of a rounded, grouped
// section (drawn as its outline, filled and stroked).
#pragma once

#include "platform/ui/view.h"

// The rounded, grouped-style background of a table cell.
class GroupedCellBackgroundView : public platform::ui::View {
 public:
  enum class Shape { All, Top, Bottom, None };
  using View::View;
  Shape shape = Shape::None;
  double cornerRadiusPoints = 6;
  platform::ui::Color fillColor = platform::ui::Color::white(0.8);
  platform::ui::Color strokeColor = platform::ui::Color::lightGray();
  // The separator line, in the cell's coordinates; empty when none.
  platform::ui::Rect separatorFrame;

  // The outline in the view's own bounds: the first row's is open at the
  // bottom, the last row's at the top, so that neighbouring rows share one
  // edge line.
  platform::ui::Path outline() const;
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
};
