// A segmented control of two to five equal fields in a row or a column, with
// a knob over the chosen field. A tap on a field, or dragging the knob and
// letting it go, chooses a field and reports its 0-based index to the
// delegate. The owner sets the texts and colours.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class SliderSwitch;

class SliderSwitchDelegate {
 public:
  virtual ~SliderSwitchDelegate() = default;
  virtual void slideViewSwitchChangedAtIndex(SliderSwitch& slideView, unsigned index) = 0;
};

class SliderSwitch : public platform::ui::View {
 public:
  // Corners of a field's label cut round by its mask.
  enum Corner : unsigned {
    kTopLeft = platform::ui::kRectCornerTopLeft,
    kTopRight = platform::ui::kRectCornerTopRight,
    kBottomLeft = platform::ui::kRectCornerBottomLeft,
    kBottomRight = platform::ui::kRectCornerBottomRight,
  };

  explicit SliderSwitch(platform::ui::Rect frame);
  static std::shared_ptr<SliderSwitch> initWithFrame(platform::ui::Rect frame) {
    return std::make_shared<SliderSwitch>(frame);
  }

  // Builds the fields and the knob across `frame` (the control's own frame
  // stays). Only 2 to 5 fields are built; the knob is always there.
  void setFrameHorizontalNumberOfFieldsWithCornerRadius(platform::ui::Rect frame, int numberOfFields,
                                                         double cornerRadius);
  void setFrameVerticalNumberOfFieldsWithCornerRadius(platform::ui::Rect frame, int numberOfFields,
                                                       double cornerRadius);

  void setTextColor(platform::ui::Color color);
  void setFrameBackgroundColor(platform::ui::Color color);
  void setSwitchFrameColor(platform::ui::Color color);
  void setSwitchBorderWidth(double width);
  // Field number 1 to 5; number 1 also reports index 0 without moving the knob.
  void setTextForTextIndex(const std::string& text, int index);

  int numberOflabels() const { return number_of_labels_; }
  void setNumberOflabels(int n) { number_of_labels_ = n; }
  int selectedIndex() const { return selected_index_.load(); }
  void setSelectedIndex(int index) { selected_index_.store(index); }
  SliderSwitchDelegate* delegate() const { return delegate_; }
  void setDelegate(SliderSwitchDelegate* delegate) { delegate_ = delegate; }

  std::shared_ptr<platform::ui::Label> labelOne, labelTwo, labelThree, labelFour, labelFive;
  std::shared_ptr<platform::ui::Button> toggleButton;
  // The rounded corners of field k (1 to 5), as its mask cuts them.
  unsigned roundedCornersOfField(int k) const;

  // Event handlers.
  void didTapLabelWithGesture(int field);
  void wasDraggedHorizontal(platform::ui::Control& knob);
  void wasDraggedVertical(platform::ui::Control& knob);
  void finishedDraggingHorizontal(platform::ui::Control& knob);
  void finishedDraggingVertical(platform::ui::Control& knob);

  // Subviews from the topmost claim the point, also outside the bounds.
  platform::ui::View* hitTest(platform::ui::Point p) override;

 private:
  void setUp(platform::ui::Rect frame, int n, double radius, bool horizontal);
  std::shared_ptr<platform::ui::Label>* labelSlot(int field);
  platform::ui::Label* field(int k);
  double position(platform::ui::Rect r) const { return horizontal_ ? r.origin.x : r.origin.y; }
  void dragged(platform::ui::Control& knob);
  void finished();
  void moveKnobTo(int k);
  void report(int index);

  int number_of_labels_ = 0;
  std::atomic<int> selected_index_{0};
  SliderSwitchDelegate* delegate_ = nullptr;
  bool horizontal_ = true;
};
