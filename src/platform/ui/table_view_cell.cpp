/*
 * Builds a row's view tree once in the constructor and positions it by hand on each layout pass.
 * The image and both labels sit inside the content view, while the accessory and the background
 * are attached to the cell itself. Changing the selection records a flag and asks for layout;
 * layoutSubviews then turns flags and public fields into frames. The shown_ pointers remember
 * which supplied views are attached, so a pass swaps them only when they differ.
 */
#include "platform/ui/table_view_cell.h"

#include <algorithm>

namespace platform::ui {

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuse_identifier_(std::move(reuseIdentifier)),
      content_view_(std::make_shared<View>(Rect(0, 0, 320, 44))),
      text_label_(std::make_shared<Label>()), detail_label_(std::make_shared<Label>()),
      image_view_(std::make_shared<ImageView>()) {
  backgroundColor = Color::white();
  text_label_->font = Font::systemFont(18);
  detail_label_->font = Font::systemFont(style == TableViewCellStyle::Subtitle ? 12 : 17);
  detail_label_->textColor = Color::gray();
  if (style == TableViewCellStyle::Value1) detail_label_->textAlignment = TextAlignment::Right;
  addSubview(content_view_);
  content_view_->addSubview(image_view_);
  content_view_->addSubview(text_label_);
  content_view_->addSubview(detail_label_);
}

// Layout is requested because the choice between the two background views is made there from
// selected_.
void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  setNeedsLayout();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  highlighted_ = highlighted;
  text_label_->highlighted = highlighted;
  detail_label_->highlighted = highlighted;
}

// Texts, image, accessory and selection style keep the previous row's values, so whoever fills the
// cell must set them again.
void TableViewCell::prepareForReuse() {
  setSelected(false);
  setHighlighted(false);
  delete_confirmation_ = false;
}

void TableViewCell::placeBackground(const std::shared_ptr<View>& v) {
  if (shown_background_ == v) {
    if (v) v->setFrame(bounds());
    return;
  }
  if (shown_background_) shown_background_->removeFromSuperview();
  shown_background_ = v;
  if (v) {
    v->setFrame(bounds());
    // Index 0 puts the background behind the content view, which would otherwise be covered.
    insertSubviewAtIndex(v, 0);
  }
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  // A selected cell without a selected background falls back to the normal one; if that is null
  // too, the attached background is removed.
  placeBackground(selected_ && selectedBackgroundView && selectionStyle != TableViewCellSelectionStyle::None
                      ? selectedBackgroundView
                      : backgroundView);
  double accessoryWidth = 0;
  std::shared_ptr<View> accessory = accessoryView;
  if (shown_accessory_ != accessory) {
    if (shown_accessory_) shown_accessory_->removeFromSuperview();
    shown_accessory_ = accessory;
    if (accessory) addSubview(accessory);
  }
  if (accessory) {
    Rect f = accessory->frame();
    accessoryWidth = f.width() + kMarginPoints;
    accessory->setFrame(Rect(b.width() - kMarginPoints - f.width(), (b.height() - f.height()) / 2,
                             f.width(), f.height()));
  } else if (accessoryType != TableViewCellAccessoryType::None) {
    accessoryWidth = kAccessoryWidthPoints;
  }
  // The content view gives up the accessory's room: in a 320-point cell a 20-point accessory
  // starts at 285, and the content is 320 - 35 = 285 wide.
  content_view_->setFrame(Rect(0, 0, std::max(0.0, b.width() - accessoryWidth), b.height()));

  Rect c = content_view_->bounds();
  double x = kMarginPoints + indentationLevel * indentationWidth;
  if (auto img = image_view_->image) {
    Size s = img->size();
    image_view_->setFrame(Rect(x, (c.height() - s.height) / 2, s.width, s.height));
    x += s.width + kMarginPoints;
  } else {
    image_view_->setFrame(Rect());
  }
  double right = c.width() - kMarginPoints;
  double w = std::max(0.0, right - x);
  bool hasDetail = !detail_label_->text.empty();
  switch (style_) {
    case TableViewCellStyle::Subtitle:
      // In a 44-point row the title covers 2 to 24 and the detail 24 to 40; without a detail text
      // the title takes the full height as in Default.
      if (hasDetail) {
        text_label_->setFrame(Rect(x, c.height() / 2 - 20, w, 22));
        detail_label_->setFrame(Rect(x, c.height() / 2 + 2, w, 16));
        break;
      }
      [[fallthrough]];
    case TableViewCellStyle::Default:
      text_label_->setFrame(Rect(x, 0, w, c.height()));
      detail_label_->setFrame(Rect());
      break;
    case TableViewCellStyle::Value1:
    case TableViewCellStyle::Value2: {
      double half = w / 2;
      text_label_->setFrame(Rect(x, 0, half, c.height()));
      detail_label_->setFrame(Rect(x + half, 0, half, c.height()));
      break;
    }
  }
}

}  // namespace platform::ui
