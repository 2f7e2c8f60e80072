/*
 * Holds titles, title colours, images and background images in maps keyed by state bits, and shows
 * the values for the current state through one label and one image view. Value setters and state
 * changes both end in refresh(), which looks up the current values, copies them into the two
 * subviews and lays them out. The insets and the alignment are plain fields that layoutSubviews()
 * reads, so assigning them does not start a layout by itself.
 */
#include "platform/ui/button.h"

#include <algorithm>

namespace platform::ui {

Button::Button(ButtonType type) : Button(type, Rect()) {}

Button::Button(ButtonType type, Rect frame)
    : Control(frame), type_(type), title_label_(std::make_shared<Label>()),
      image_view_(std::make_shared<ImageView>()) {
  title_label_->font = Font::systemFont(type == ButtonType::System ? 15 : 18);
  title_label_->textAlignment = TextAlignment::Center;
  title_label_->lineBreakMode = LineBreakMode::TruncateMiddle;
  // Only Normal gets a colour here, so other states show it through lookup() until setTitleColor()
  // gives them their own.
  title_colors_[kStateNormal] = type == ButtonType::Custom ? Color::white() : tintColor;
  addSubview(image_view_);
  addSubview(title_label_);
}

template <class T>
T Button::lookup(const std::map<unsigned, T>& m, unsigned state, T fallback) {
  // An exact match comes first, so a value stored for highlighted and selected together beats
  // either part. A stored null image also counts as found and ends the search.
  if (auto it = m.find(state); it != m.end()) return it->second;
  // Highlighted wins over selected, then the disabled look, then normal.
  for (unsigned part : {kStateHighlighted, kStateSelected, kStateDisabled}) {
    if (state & part) {
      if (auto it = m.find(part); it != m.end()) return it->second;
    }
  }
  if (auto it = m.find(kStateNormal); it != m.end()) return it->second;
  return fallback;
}

void Button::setTitle(const std::string& title, unsigned state) {
  titles_[state] = title;
  refresh();
}
std::string Button::titleForState(unsigned state) const { return lookup(titles_, state, std::string()); }

void Button::setTitleColor(Color color, unsigned state) {
  title_colors_[state] = color;
  refresh();
}
Color Button::titleColorForState(unsigned state) const {
  return lookup(title_colors_, state, Color::white());
}

void Button::setImage(ImagePtr image, unsigned state) {
  images_[state] = std::move(image);
  refresh();
}
ImagePtr Button::imageForState(unsigned state) const { return lookup(images_, state, ImagePtr()); }

void Button::setBackgroundImage(ImagePtr image, unsigned state) {
  backgrounds_[state] = std::move(image);
  refresh();
}
ImagePtr Button::backgroundImageForState(unsigned state) const {
  return lookup(backgrounds_, state, ImagePtr());
}

void Button::setEnabled(bool e) {
  // The base class goes first, because refresh() picks its values by state().
  Control::setEnabled(e);
  refresh();
}
void Button::setSelected(bool s) {
  Control::setSelected(s);
  refresh();
}
void Button::setHighlighted(bool h) {
  Control::setHighlighted(h);
  refresh();
}

void Button::refresh() {
  title_label_->text = currentTitle();
  title_label_->textColor = currentTitleColor();
  image_view_->image = currentImage();
  setNeedsLayout();
  layoutIfNeeded();
}

void Button::layoutSubviews() {
  Rect content = insetRect(bounds(), contentEdgeInsets);
  Size img = image_view_->image ? image_view_->image->size() : Size{};
  Size title = TextMeasurer::current().sizeOfLine(title_label_->text, title_label_->font);
  if (title_label_->text.empty()) title = Size{};
  double total = img.width + title.width;
  double x = content.minX();
  switch (contentHorizontalAlignment) {
    case ContentHorizontalAlignment::Center:
      // A 20 wide image and a 60 wide title in 200 of content start 60 in. Left and Fill keep x at
      // the content's left edge.
      x += (content.width() - total) / 2;
      break;
    case ContentHorizontalAlignment::Right:
      x += content.width() - total;
      break;
    default:
      break;
  }
  image_view_->setFrame(Rect(x + imageEdgeInsets.left - imageEdgeInsets.right,
                             content.minY() + (content.height() - img.height) / 2, img.width,
                             img.height));
  // Content 100 wide with a 30 wide image leaves at most 70 for the title; the inner max stops a
  // wider image from making the width negative.
  double titleWidth = contentHorizontalAlignment == ContentHorizontalAlignment::Fill
                          ? content.width() - img.width
                          : std::min(title.width, std::max(0.0, content.width() - img.width));
  // Title insets move the frame by left minus right and top minus bottom; they do not shrink it.
  title_label_->setFrame(Rect(x + img.width + titleEdgeInsets.left - titleEdgeInsets.right,
                              content.minY() + (content.height() - title.height) / 2 +
                                  titleEdgeInsets.top - titleEdgeInsets.bottom,
                              titleWidth, title.height));
}

Size Button::sizeThatFits(Size) const {
  // The offered size is ignored. Title and image insets are left out of the sum, since in layout
  // they only shift the frames.
  Size img = image_view_->image ? image_view_->image->size() : Size{};
  Size title = title_label_->text.empty()
                   ? Size{}
                   : TextMeasurer::current().sizeOfLine(title_label_->text, title_label_->font);
  return Size{img.width + title.width + contentEdgeInsets.left + contentEdgeInsets.right,
              std::max(img.height, title.height) + contentEdgeInsets.top + contentEdgeInsets.bottom};
}

}  // namespace platform::ui
