/*
 * Lets the base class place the content view first, then replaces its left edge and width.
 */
#include "Conv/list/mass_parent_cell.h"

#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

void MassParentCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  if (UIAdapterUtil::isBefore7()) return;
  const Rect f = contentView().frame();
  contentView().setFrame(Rect(10, f.minY(), bounds().width() - 20, f.height()));
}
