// Rows of segments a portal screen switches lists with: a scrolling (or
// fixed) strip of titles with a sliding underline and a badge per segment,
// and a bordered row of equal buttons that acts as a segmented control.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"

class CYSegmentContoller;
class UIBadgeViewItem;

class CYSegmentContollerDelegate {
 public:
  virtual ~CYSegmentContollerDelegate() = default;
  virtual void toolbarDidClickedAtIndex(CYSegmentContoller& /*toolbar*/, int32_t /*index*/) {}
};

class CYSegmentContoller : public platform::ui::ScrollView {
 public:
  static constexpr int kButtonTagBase = 10000;
  static constexpr int kBadgeTag = 100;

  using ActionBlock = std::function<void(int32_t index)>;

  CYSegmentContoller();
  explicit CYSegmentContoller(platform::ui::Rect frame);
  // Set-up, then the style, the block and the titles in this order.
  static std::shared_ptr<CYSegmentContoller> initWithFrameStyleItemsActionBlock(
      platform::ui::Rect frame, int32_t style, std::vector<std::string> items, ActionBlock block);

  const std::vector<std::string>& items() const { return items_; }
  // Rebuilds the segments and selects segment 0 without telling anyone.
  void setItems(std::vector<std::string> items);

  // 0: scrolling strip, segments as wide as their titles; 1: equal
  // segments filling the width; others: segments are not laid out.
  int32_t segmentStyle = 0;
  int32_t selectedIndex() const { return selectedIndex_; }
  // Moves the selection; tells neither the block nor the delegate.
  void setSelectedIndex(int32_t index);
  void didSelectedAtIndex(int32_t index) { didSelectedAtIndexTriggerDelegate(index, true); }
  // Moves the selection and, with the flag, tells the delegate (never the block).
  void didSelectedAtIndexTriggerDelegate(int32_t index, bool triggerDelegate);
  void setBadgeNumberAtIndex(int32_t number, int32_t index);

  std::optional<platform::ui::Color> textColor() const { return textColor_; }
  void setTextColor(platform::ui::Color c);
  std::optional<platform::ui::Color> selectedTextColor() const { return selectedTextColor_; }
  void setSelectedTextColor(platform::ui::Color c);
  platform::ui::Color underlineColor() const { return underlineColor_; }
  void setUnderlineColor(platform::ui::Color c);
  double underlineHeight() const { return underlineHeight_; }
  void setUnderlineHeight(double h);

  ActionBlock actionBlock;
  std::shared_ptr<CYSegmentContollerDelegate> myDelegate;
  platform::ui::ImagePtr selectedImage;

  platform::ui::Button* buttonAtIndex(int32_t index);
  UIBadgeViewItem* badgeAtIndex(int32_t index);
  platform::ui::ImageView& trayImageView() { return *_trayImageView; }
  int32_t lastSelectedIndex() const { return lastSelectedIndex_; }

 private:
  void setUp();
  void tapped(platform::ui::Button& button);
  void moveSelection(int32_t index);
  double titleWidth(const std::string& title) const;

  std::vector<std::string> items_;
  int32_t selectedIndex_ = 0;
  int32_t lastSelectedIndex_ = -1;
  std::optional<platform::ui::Color> textColor_;
  std::optional<platform::ui::Color> selectedTextColor_;
  platform::ui::Color underlineColor_ = platform::ui::Color::rgb255(104, 140, 193);
  double underlineHeight_ = 0;  // none given: the first height given is placed
  platform::ui::Font buttonFont = platform::ui::Font::systemFont(15);
  int32_t buttonPadding = 25;
  std::shared_ptr<platform::ui::ImageView> _trayImageView;
};

class SegmentedButton : public platform::ui::View {
 public:
  using Handler = std::function<void(int index)>;

  SegmentedButton();
  explicit SegmentedButton(platform::ui::Rect frame);

  // Lays the buttons over the control's frame and taps button 0 at once.
  void initWithTitlesButtonTextNormalButtonTextPressedButtonTintNormalButtonTintPressedButtonBorderColorFontSizeActionHandler(
      const std::vector<std::string>& titles, platform::ui::Color textNormal, platform::ui::Color textPressed,
      platform::ui::Color tintNormal, platform::ui::Color tintPressed, platform::ui::Color border, double fontSize,
      Handler handler);
  void initWithTitlesButtonTintNormalButtonTintPressedActionHandler(const std::vector<std::string>& titles,
                                                                   platform::ui::Color tintNormal,
                                                                   platform::ui::Color tintPressed, Handler handler);

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r);
  platform::ui::Color borderColor() const { return borderColor_; }
  void setBorderColor(platform::ui::Color c);
  platform::ui::Color buttonBackgroundColorForStateNormal;
  platform::ui::Color buttonBackgroundColorForStatePressed;
  Handler buttonPressActionHandler;

  // A completed tap on button i, the handler included.
  void touchUpInsideWithIndex(int index);
  // Only empties the internal list; the button views stay.
  void setButtonTitles(const std::vector<std::string>& titles);
  const std::vector<std::shared_ptr<platform::ui::Button>>& buttons() const { return buttons_; }

  void layoutSubviews() override;

 private:
  void mark(platform::ui::Button* chosen);
  std::vector<std::shared_ptr<platform::ui::Button>> buttons_;
  double cornerRadius_ = 0;
  platform::ui::Color borderColor_ = platform::ui::Color::rgb255(33, 83, 140);
};
