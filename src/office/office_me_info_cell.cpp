// The profile row of the person information page.
#include "office/office_me_info_cell.h"

#include <algorithm>
#include <cmath>

#include "office/personal_page_rows.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"

using platform::ui::Color;
using platform::ui::Rect;

OfficeMeInfoCell::OfficeMeInfoCell() : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "OfficeMeInfoCell") {
  office::addSeparator(*this);
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  titleLabel = office::rowTitle();
  titleLabel->textColor = Color::rgb255(0x77, 0x80, 0x8f);
  subTitleLabel = office::rowTitle();
  subTitleLabel->numberOfLines = 0;
  subTitleLabel->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  accessory = std::make_shared<platform::ui::ImageView>();
  accessory->hidden = true;
  lineImageView = std::make_shared<platform::ui::ImageView>();
  contentView().backgroundColor = Color::white();
  contentView().addSubview(titleLabel);
  contentView().addSubview(subTitleLabel);
  contentView().addSubview(accessory);
  contentView().addSubview(lineImageView);
}

// The title takes 50 points; a longer one (English field names) takes its
// own width, and the value moves right by as much, so that neither is cut.
double OfficeMeInfoCell::titleWidth(const std::string& title) {
  return std::max(50.0, std::ceil(platform::ui::TextMeasurer::current()
                                      ->boundingSize(title, office::rowTitle()->font, {1000, 0},
                                                     platform::ui::LineBreakMode::Clip)
                                      .width));
}

// The value runs from x 65 across the screen less 100 points, less what a
// longer title takes.
double OfficeMeInfoCell::valueWidth(const std::string& title) {
  return platform::ui::Screen::width() - 100 - (titleWidth(title) - 50);
}

void OfficeMeInfoCell::layoutSubviews() {
  GroupTableViewCell::layoutSubviews();
  office::layoutSeparator(*this);
  const double titleW = titleWidth(titleLabel->text);
  titleLabel->setFrame(Rect(15, 13, titleW, 18));
  const double valueX = 15 + titleW;
  // The value fits its text.
  const double width = valueWidth(titleLabel->text);
  const double height = subTitleLabel->text.empty()
                            ? 18
                            : platform::ui::TextMeasurer::current()
                                  ->boundingSize(subTitleLabel->text, subTitleLabel->font, {width, 0},
                                                 platform::ui::LineBreakMode::CharWrap)
                                  .height;
  subTitleLabel->setFrame(Rect(valueX, 13, width, height));
}
