// Small buttons of the portal: a button that places its icon at a chosen
// side per state (QZButton), a button showing an icon and a title side by
// side as one centred group (CYButton), a check box of two pictures with an
// optional caption (UICheckbox), and an underlined text link (HyperLinkView).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class QZButton : public platform::ui::Button {
 public:
  enum IconPosition : unsigned { kNone = 0, kTop = 1, kBottom = 2, kLeft = 3, kRight = 4, kCentre = 5 };

  explicit QZButton(platform::ui::Rect frame = {});
  static std::shared_ptr<QZButton> creatButton();
  void initData();

  void setIconImageForStateWithPositon(platform::ui::ImagePtr image, unsigned state, unsigned position);
  void setIconImageForState(platform::ui::ImagePtr image, unsigned state);
  void setIconPositionForState(unsigned position, unsigned state);
  unsigned iconPositionforState(unsigned state) const;
  float edge() const { return edge_; }
  void setEdge(float e) { edge_ = e; }

  void setFrame(platform::ui::Rect frame) override;
  void layoutSubviews() override;

 private:
  void computeAutomaticEdge();
  std::map<unsigned, unsigned> positions_;  // by control state
  float edge_ = -1;                        // negative: automatic
};

class CYButton : public platform::ui::Button {
 public:
  static constexpr double kGapPoints = 3;
  explicit CYButton(platform::ui::Rect frame = {});

  void setIconImageTitle(platform::ui::ImagePtr image, const std::string& title);
  void setTitleForState(const std::string& title, unsigned state);
  void setImageForState(platform::ui::ImagePtr image, unsigned state);
  void setFont(const platform::ui::Font& font);
  void setTitleColorForState(platform::ui::Color color, unsigned state);
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::ImageView> iconImageView;
  std::shared_ptr<platform::ui::Label> myTitleLabel;
};

class UICheckbox : public platform::ui::Control {
 public:
  explicit UICheckbox(platform::ui::Rect frame = {});
  void setFrame(platform::ui::Rect frame) override;

  bool checked() const { return checked_; }
  void setChecked(bool c);
  bool disabled() const { return disabled_; }
  void setDisabled(bool d);
  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  platform::ui::Color textColor() const { return text_color_; }
  void setTextColor(platform::ui::Color c);
  void handleSingleTap();
  // Loaded from an interface file: the background becomes clear.
  void awakeFromNib() { backgroundColor = platform::ui::Color::clear(); }

  // A touch that begins on the box toggles it.
  void touchDown() override;
  // The box's picture: "uicheckbox_checked.png" or "uicheckbox_unchecked.png".
  std::string pictureName() const;
  std::string consoleDescription() const override;

  std::shared_ptr<platform::ui::ImageView> boxImageView;
  std::shared_ptr<platform::ui::Label> textLabel;
  bool loaded = false;

 private:
  void redraw();
  bool checked_ = false;
  bool disabled_ = false;
  std::string text_;
  platform::ui::Color text_color_ = platform::ui::Color::black();
};

class HyperLinkView : public platform::ui::View {
 public:
  HyperLinkView(platform::ui::Point origin, const std::string& text, const platform::ui::Font& font);
  static std::shared_ptr<HyperLinkView> initWithOriginTextFont(platform::ui::Point origin, const std::string& text,
                                                               const platform::ui::Font& font) {
    return std::make_shared<HyperLinkView>(origin, text, font);
  }
  static std::shared_ptr<HyperLinkView> initWithOriginText(platform::ui::Point origin, const std::string& text) {
    return std::make_shared<HyperLinkView>(origin, text, platform::ui::Font::systemFont(16));
  }
  // A tap on the link runs the action (an earlier one is replaced).
  void addTargetAction(std::function<void()> action);

  std::shared_ptr<platform::ui::Label> lblTitle;
  std::shared_ptr<platform::ui::View> vLine;
  std::shared_ptr<platform::ui::GestureRecognizer> gestureRecognize;

 private:
  std::function<void()> action_;
};
