// What the rows of the personal pages share: the drawn bottom line placed
// by the row's position, the row title's look, and the clear spacer row.
#pragma once

#include <memory>

#include "Utils/group_table_view_cell.h"
#include "platform/ui/label.h"

namespace office {
// Makes a row a clear spacer: no title, no selection, no lines.
void makeSpacer(GroupTableViewCell& cell);
// Places the drawn bottom line for the row's position (none for spacers).
void layoutSeparator(GroupTableViewCell& cell);
// Adds the row's bottom line, which layoutSeparator places.
void addSeparator(platform::ui::TableViewCell& cell);
// A row title in the pages' font and colour.
std::shared_ptr<platform::ui::Label> rowTitle();
}  // namespace office
