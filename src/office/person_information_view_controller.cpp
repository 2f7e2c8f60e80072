/*
 * Draws the logged-in user's profile as a table of eleven fixed rows. The row number is the link
 * between everything: it picks the title, the place in the group, the account field and the
 * height. The titles are translated once on loading, while the values are read from the account
 * each time a row is measured or drawn. Rows 0, 4 and 7 are spacers that part the three groups.
 */
#include "office/person_information_view_controller.h"

#include "office/office_me_info_cell.h"
#include "office/personal_page_rows.h"
#include "platform/ui/text_measurer.h"
#include "shell/rez_account.h"
#include "shell/shell_texts.h"

namespace {
using platform::ui::Rect;
// This table, kInfoPositions and the field list in valueOfRow share one index and must change
// together, along with the row count of 11 and the spacer heights. Row 5, for example, is "Email",
// position 2 and the account's email. An empty key marks a spacer.
constexpr const char* kInfoTitleKeys[] = {"", "Name", "Position", "Department", "", "Email", "Phone", "",
                                          "Tel", "Fax", "Add"};
// Within a group 2 opens, 3 continues and 4 closes, so the two-row group reads 2, 4. The zeros
// belong to spacers, which return before this table is read.
constexpr int32_t kInfoPositions[] = {0, 2, 3, 4, 0, 2, 4, 0, 2, 3, 4};

// The value's height in the width its row gives it.
double valueHeight(const std::string& text, double width) {
  // An empty value has no height, so its row falls back to the standard 44 points.
  if (text.empty()) return 0;
  return platform::ui::TextMeasurer::current()
      ->boundingSize(text, platform::ui::Font::systemFont(16), {width, 0}, platform::ui::LineBreakMode::CharWrap)
      .height;
}
}  // namespace

void PersonInformationViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  QZViewController::setTitle(shell::localizedText("Person Info"));
  // The titles must be in place before the table gets its data source, since both the height and
  // the cell of a row use them.
  for (const char* key : kInfoTitleKeys) titleArray.push_back(*key ? shell::localizedText(key) : "");
  const Rect b = view()->bounds();
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 0, b.width(), b.height()),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  tableView->backgroundColor = platform::ui::Color::clear();
  view()->addSubview(tableView);
}

std::string PersonInformationViewController::valueOfRow(int row) const {
  const auto& a = *REZAAccountManager::sharedInstance().account();
  const REZAAccount::Text* fields[] = {nullptr, &a.name, &a.position, &a.apartment, nullptr, &a.email, &a.mobile,
                                       nullptr, &a.tel,  &a.fax,       &a.address};
  // The range is tested before the index is used; spacers have a null field and, like a field
  // without a value, give an empty text.
  return row >= 0 && row < 11 && fields[row] ? fields[row]->value_or("") : "";
}

double PersonInformationViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&,
                                                                         platform::ui::IndexPath ip) {
  // The spacer rows have fixed heights and are never measured.
  if (ip.row == 0) return 15;
  if (ip.row == 4 || ip.row == 7) return 20;
  const size_t r = static_cast<size_t>(ip.row);
  const double width = OfficeMeInfoCell::valueWidth(r < titleArray.size() ? titleArray[r] : std::string());
  // A value that wraps grows the row; its own unwrapped line is the measure,
  // since a line of Latin letters is lower than one of Chinese characters.
  const std::string value = valueOfRow(ip.row);
  // A width of a million points leaves no reason to wrap, so this is the height of the text on one
  // line.
  const double line = valueHeight(value, 1e6);
  const double h = valueHeight(value, width);
  // The half point absorbs rounding between the two measurements. With a line of 20 points, a
  // value that wraps once measures 40 and gets 40 + 26 = 66, while an unwrapped one stays at 44.
  return h > line + 0.5 ? h + 26 : 44;
}

platform::ui::TableViewCellPtr PersonInformationViewController::tableViewCellForRowAtIndexPath(
    platform::ui::TableView& table, platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<OfficeMeInfoCell>(table.dequeueReusableCellWithIdentifier("OfficeMeInfoCell"));
  if (!cell) cell = OfficeMeInfoCell::loadFromXib();
  cell->accessory->hidden = true;
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  // A row outside the tables gets the bare cell, before any of them is indexed.
  if (ip.row < 0 || ip.row >= 11) return cell;
  const size_t r = static_cast<size_t>(ip.row);
  if (kInfoTitleKeys[r][0] == '\0') {
    // Spacers use the same cell class as the data rows, so a reused cell may still carry another
    // row's texts; both are blanked.
    office::makeSpacer(*cell);
    cell->titleLabel->text = "";
    cell->subTitleLabel->text = "";
    return cell;
  }
  cell->backgroundColor = platform::ui::Color::white();  // a reused spacer is a row again
  cell->contentView().backgroundColor = platform::ui::Color::white();
  cell->setCellPositionType(kInfoPositions[r]);
  cell->titleLabel->text = titleArray[r];
  cell->subTitleLabel->text = valueOfRow(ip.row);
  // Position and texts may differ from those of the cell's last use, so its layout is asked for
  // again.
  cell->setNeedsLayout();
  return cell;
}

std::shared_ptr<platform::ui::View> PersonInformationViewController::tableViewViewForFooterInSection(
    platform::ui::TableView&, int) {
  auto footer = std::make_shared<platform::ui::View>(Rect(0, 0, 320, 1));
  footer->backgroundColor = platform::ui::Color::clear();
  return footer;
}
