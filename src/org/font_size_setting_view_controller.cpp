/*
 * Shows the text size settings as a grouped table whose shape follows the system version and the
 * follow-system option. The controller holds no copy of either setting: cells are built from
 * FontSizeUtil, and a tap or a switch change first stores the new value and then reloads the
 * table, so the checkmark and the visible sections come from what was stored. sizeSection tells
 * the other table methods where the four sizes are, and it has to agree with
 * numberOfSectionsInTableView.
 */
#include "org/font_size_setting_view_controller.h"

#include <algorithm>
#include <iterator>

#include "Conv/render/talk_session_util.h"
#include "org/font_size_util.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using org::FontSizeUtil;

bool FontSizeSettingViewController::newSystem() { return !UIAdapterUtil::isBefore7(); }

// Before system 7 there is no follow option and the sizes are section 0. From 7 on section 0 holds
// the switch and the sizes are section 1, or gone while the option is on. The -1 matches no real
// section, so comparisons with it need no extra check.
int FontSizeSettingViewController::sizeSection() const {
  if (!newSystem()) return 0;
  return FontSizeUtil::referOsFontSize() ? -1 : 1;
}

void FontSizeSettingViewController::viewDidLoad() {
  setTitle(util::ui::localized("font_title"));
  UIAdapterUtil::processController(*this);
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });
  const Rect b = view()->bounds();
  table_ = std::make_shared<TableView>(Rect(0, 0, b.width(), b.height()), TableViewStyle::Grouped);
  table_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  table_->backgroundColor = Color::clear();
  table_->rowHeight = 45;
  table_->setDataSource(this);
  table_->setDelegate(this);
  view()->addSubview(table_);
  table_->reloadData();
}

int FontSizeSettingViewController::numberOfSectionsInTableView(TableView&) {
  if (!newSystem()) return 1;
  return FontSizeUtil::referOsFontSize() ? 1 : 2;
}

int FontSizeSettingViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
  // Four rows for the sizes, one for the switch; the row is later used unchecked as an index into
  // kChoices, so this count must stay its length.
  return section == sizeSection() ? static_cast<int>(std::size(kChoices)) : 1;
}

TableViewCellPtr FontSizeSettingViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default,
                                              ip.section == sizeSection() ? "sizeCell" : "followCell");
  cell->setFrame(Rect(0, 0, table.bounds().width(), 45));
  if (ip.section == sizeSection()) {
    const auto& choice = kChoices[static_cast<size_t>(ip.row)];
    cell->textLabel().text = util::ui::localized(choice.key);
    cell->textLabel().font = Font::systemFont(choice.size);
    // Compared with the stored size, not with the last tap. A stored value outside the four, such
    // as 20, which getFontSize lets through, leaves each row without a checkmark.
    cell->accessoryType = choice.size == FontSizeUtil::getFontSize() ? TableViewCellAccessoryType::Checkmark
                                                                     : TableViewCellAccessoryType::None;
    return cell;
  }
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  auto label = std::make_shared<Label>(Rect(15, 7.5, 200, 30));
  label->backgroundColor = Color::clear();
  label->textColor = Color::black();
  label->font = Font::boldSystemFont(17);
  label->text = util::ui::localized("font_follow_system");
  cell->contentView().addSubview(label);
  follow_switch_ = std::make_shared<Switch>(Rect(220, 10, Switch::kWidthPoints, Switch::kHeightPoints));
  follow_switch_->setOn(FontSizeUtil::referOsFontSize());
  // The switch is made again on every reload, so its action has to be attached here each time.
  follow_switch_->addTarget([this](Control& sender) { updateReferOsFontSize(static_cast<Switch&>(sender)); },
                            kValueChanged, this);
  UIAdapterUtil::positionSwitchOfCell(*follow_switch_, *cell);
  cell->contentView().addSubview(follow_switch_);
  return cell;
}

double FontSizeSettingViewController::tableViewHeightForFooterInSection(TableView&, int section) {
  return section == 0 && newSystem() ? 80 : 0;
}

std::shared_ptr<View> FontSizeSettingViewController::tableViewViewForFooterInSection(TableView& table, int section) {
  if (section != 0 || !newSystem()) return nullptr;
  const double width = table.bounds().width();
  auto footer = std::make_shared<View>(Rect(0, 0, width, 80));
  const std::string tip = util::ui::localized("font_tipstr");
  // Measured with the same font and width as the label below, 20 points in from each side: a 320
  // table gives 280. If one changes, the other must too, or the text is cut.
  const Size size = conv::talkSessionUtil::getSizeOfTextMsgWithFontWithMaxWidth(tip, Font::systemFont(14), width - 40);
  auto label = std::make_shared<Label>(Rect(20, 10, width - 40, std::min(80.0, size.height)));
  label->text = tip;
  label->font = Font::systemFont(14);
  label->textColor = Color::gray();
  label->backgroundColor = Color::clear();
  label->numberOfLines = 0;
  label->lineBreakMode = LineBreakMode::WordWrap;
  label->textAlignment = TextAlignment::Center;
  footer->addSubview(label);
  return footer;
}

void FontSizeSettingViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  // The switch row answers only through its switch, and a tap on it stores nothing.
  if (ip.section != sizeSection()) return;
  FontSizeUtil::setFontSize(kChoices[static_cast<size_t>(ip.row)].size);
  table.deselectRowAtIndexPath(ip, false);
  table.reloadData();
}

void FontSizeSettingViewController::updateReferOsFontSize(Switch& sw) {
  // Stored before the reload, since the reload asks referOsFontSize for the number of sections:
  // switching on drops the table from two to one, switching off brings the sizes back.
  FontSizeUtil::setReferOsFontSize(sw.isOn());
  table_->reloadData();
}

void FontSizeSettingViewController::backButtonPressed() {
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}
