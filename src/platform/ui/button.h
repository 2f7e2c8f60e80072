// A button: a control with a title, image, background image and title colour
// for each state, and a title label laid out by its content alignment.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace platform::ui {

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, ContactAdd };
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom);
  Button(ButtonType type, Rect frame);
  static std::shared_ptr<Button> buttonWithType(ButtonType type) {
    return std::make_shared<Button>(type);
  }

  ButtonType buttonType() const { return type_; }

  // Per state; a state without its own value falls back to Normal.
  void setTitle(const std::string& title, unsigned state = kStateNormal);
  std::string titleForState(unsigned state) const;
  std::string currentTitle() const { return titleForState(state()); }
  void setTitleColor(Color color, unsigned state = kStateNormal);
  Color titleColorForState(unsigned state) const;
  Color currentTitleColor() const { return titleColorForState(state()); }
  void setImage(ImagePtr image, unsigned state = kStateNormal);
  ImagePtr imageForState(unsigned state) const;
  ImagePtr currentImage() const { return imageForState(state()); }
  void setBackgroundImage(ImagePtr image, unsigned state = kStateNormal);
  ImagePtr backgroundImageForState(unsigned state) const;
  ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

  // The title label (font, alignment); its text follows the current state.
  Label& titleLabel() { return *title_label_; }
  const Label& titleLabel() const { return *title_label_; }
  ImageView& imageView() { return *image_view_; }

  ContentHorizontalAlignment contentHorizontalAlignment = ContentHorizontalAlignment::Center;
  EdgeInsets contentEdgeInsets;
  EdgeInsets titleEdgeInsets;
  EdgeInsets imageEdgeInsets;
  bool adjustsImageWhenHighlighted = true;
  bool showsTouchWhenHighlighted = false;

  void setEnabled(bool e) override;
  void setSelected(bool s) override;
  void setHighlighted(bool h) override;
  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;

 private:
  void refresh();
  template <class T>
  static T lookup(const std::map<unsigned, T>& m, unsigned state, T fallback);

  ButtonType type_;
  std::shared_ptr<Label> title_label_;
  std::shared_ptr<ImageView> image_view_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> title_colors_;
  std::map<unsigned, ImagePtr> images_;
  std::map<unsigned, ImagePtr> backgrounds_;
};

}  // namespace platform::ui
