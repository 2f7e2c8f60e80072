/*
 * Lays out a row or column of labels with a draggable knob above them and turns taps and drags
 * into a chosen index. Fields are numbered from 1 inside, while the stored index and the delegate
 * count from 0. A tap and the end of a drag finish alike: the knob snaps to a field, the index is
 * stored, then the delegate is told. One of the two setFrame methods has to run first, as it
 * creates the labels and the knob and fixes the axis that all later position comparisons use.
 */
#include "Conv/list/slider_switch.h"

#include <cmath>

#include "platform/ui/animation.h"
#include "platform/ui/gesture_recognizer.h"

using namespace platform::ui;

SliderSwitch::SliderSwitch(Rect frame) : View(frame) {}

void SliderSwitch::setFrameHorizontalNumberOfFieldsWithCornerRadius(Rect frame, int numberOfFields,
                                                                     double cornerRadius) {
  setUp(frame, numberOfFields, cornerRadius, true);
}

void SliderSwitch::setFrameVerticalNumberOfFieldsWithCornerRadius(Rect frame, int numberOfFields,
                                                                   double cornerRadius) {
  setUp(frame, numberOfFields, cornerRadius, false);
}

// Maps a field number to the member that holds its label, so that setUp can fill the members in a
// loop. Numbers outside 1 to 5 give null.
std::shared_ptr<Label>* SliderSwitch::labelSlot(int k) {
  switch (k) {
    case 1: return &labelOne;
    case 2: return &labelTwo;
    case 3: return &labelThree;
    case 4: return &labelFour;
    case 5: return &labelFive;
    default: return nullptr;
  }
}

// Gives null for a number beyond the current count and for a field that was not built, so callers
// can loop to 5 and skip the gaps.
Label* SliderSwitch::field(int k) {
  if (k < 1 || k > number_of_labels_) return nullptr;
  auto* slot = labelSlot(k);
  return slot ? slot->get() : nullptr;
}

void SliderSwitch::setUp(Rect r, int n, double radius, bool horizontal) {
  horizontal_ = horizontal;
  number_of_labels_ = n;
  // The length of one field along the axis: a frame 300 wide with 3 fields gives 100, with fields
  // starting at 0, 100 and 200 from its left edge. The check avoids dividing by zero.
  const double s = n == 0 ? 0 : (horizontal ? r.width() : r.height()) / n;
  if (n >= 2 && n <= 5) {
    for (int k = 1; k <= n; ++k) {
      const Rect f = horizontal ? Rect(r.minX() + (k - 1) * s, r.minY(), s, r.height())
                                : Rect(r.minX(), r.minY() + (k - 1) * s, r.width(), s);
      auto label = std::make_shared<Label>(f);
      label->textAlignment = TextAlignment::Center;
      unsigned corners = 0;
      if (k == 1) corners = horizontal ? (kTopLeft | kBottomLeft) : (kTopLeft | kTopRight);
      // With at least two fields, the first and last are never the same one, so this does not
      // overwrite the corners chosen above.
      if (k == n) corners = horizontal ? (kTopRight | kBottomRight) : (kBottomLeft | kBottomRight);
      // The mask rounds only the named corners; the fields between stay square.
      if (corners != 0) {
        label->cornerRadius = radius;
        label->maskedCorners = corners;
        label->clipsToBounds = true;
      }
      label->userInteractionEnabled = true;
      // The number k is captured by value, so each label reports its own field.
      label->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
          [this, k](GestureRecognizer& g) {
            if (g.state() == GestureState::Ended) didTapLabelWithGesture(k);
          }));
      *labelSlot(k) = label;
      addSubview(label);
    }
  }
  // Added after the labels, so the knob lies on top of them and hitTest offers it the touch first.
  auto knob = Button::buttonWithType(ButtonType::Custom);
  knob->setTitle("");
  knob->accessibilityLabel = "switch";
  if (horizontal) {
    knob->addTarget([this](Control& c) { wasDraggedHorizontal(c); }, kTouchDragInside, this);
    knob->addTarget([this](Control& c) { finishedDraggingHorizontal(c); }, kTouchUpInside, this);
  } else {
    knob->addTarget([this](Control& c) { wasDraggedVertical(c); }, kTouchDragInside, this);
    knob->addTarget([this](Control& c) { finishedDraggingVertical(c); }, kTouchUpInside, this);
  }
  // The knob starts over field 1, which agrees with the initial selected index of 0.
  knob->setFrame(horizontal ? Rect(r.minX(), r.minY(), s, r.height()) : Rect(r.minX(), r.minY(), r.width(), s));
  knob->backgroundColor = horizontal ? Color{0.1, 0.1, 0.0, 0.1} : Color::clear();
  knob->borderWidth = 4.0;
  knob->borderColor = Color::lightGray();
  knob->cornerRadius = radius;
  toggleButton = knob;
  addSubview(knob);
}

unsigned SliderSwitch::roundedCornersOfField(int k) const {
  // The cast is needed only because labelSlot is not const; the label is just read. A missing
  // label or one without a radius gives 0.
  const std::shared_ptr<Label>* slot = const_cast<SliderSwitch*>(this)->labelSlot(k);
  if (!slot || !*slot || (*slot)->cornerRadius <= 0) return 0;
  return (*slot)->maskedCorners;
}

void SliderSwitch::setTextColor(Color color) {
  for (int k = 1; k <= 5; ++k) {
    if (Label* l = field(k)) l->textColor = color;
  }
}

void SliderSwitch::setFrameBackgroundColor(Color color) {
  for (int k = 1; k <= 5; ++k) {
    if (Label* l = field(k)) l->backgroundColor = color;
  }
}

void SliderSwitch::setSwitchFrameColor(Color color) {
  if (toggleButton) toggleButton->borderColor = color;
}

void SliderSwitch::setSwitchBorderWidth(double width) {
  if (toggleButton) toggleButton->borderWidth = width;
}

void SliderSwitch::setTextForTextIndex(const std::string& text, int index) {
  Label* l = field(index);
  if (!l) return;
  l->text = text;
  l->setNeedsDisplay();
  if (index == 1) report(0);
}

void SliderSwitch::report(int index) {
  if (delegate_) delegate_->slideViewSwitchChangedAtIndex(*this, static_cast<unsigned>(index));
}

void SliderSwitch::moveKnobTo(int k) {
  Label* f = field(k);
  if (!f || !toggleButton) return;
  const Rect target = f->frame();
  auto knob = toggleButton;
  animateWithDuration(0, [knob, target] { knob->setFrame(target); }, nullptr);
  // Set again outside the animation block, so the frame is final when this returns and the caller
  // reports the change.
  knob->setFrame(target);
}

void SliderSwitch::didTapLabelWithGesture(int k) {
  if (!field(k)) return;
  moveKnobTo(k);
  // Stored before the report, so a delegate that asks for selectedIndex gets the new value.
  setSelectedIndex(k - 1);
  report(k - 1);
}

void SliderSwitch::wasDraggedHorizontal(Control& knob) { dragged(knob); }
void SliderSwitch::wasDraggedVertical(Control& knob) { dragged(knob); }
void SliderSwitch::finishedDraggingHorizontal(Control&) { finished(); }
void SliderSwitch::finishedDraggingVertical(Control&) { finished(); }

// Moves the knob by the finger's last step along the control's axis, leaving the other axis alone.
// The stored index does not change during a drag; finished sets it.
void SliderSwitch::dragged(Control& knob) {
  const Touch* t = knob.touch();
  if (!t || !toggleButton) return;
  const Point now = t->locationInView(&knob);
  const Point before = t->previousLocationInView(&knob);
  Point c = toggleButton->center();
  if (horizontal_) {
    c.x += now.x - before.x;
  } else {
    c.y += now.y - before.y;
  }
  toggleButton->setCenter(c);
  Label* first = field(1);
  Label* last = field(number_of_labels_);
  if (!first || !last) return;
  // Holds the knob between the end fields by copying their frames. With fields at 0, 100 and 200,
  // a knob dragged to 230 goes back to 200.
  if (position(toggleButton->frame()) > position(last->frame())) toggleButton->setFrame(last->frame());
  if (position(toggleButton->frame()) < position(first->frame())) toggleButton->setFrame(first->frame());
  for (int k = 1; k <= number_of_labels_; ++k) {
    // The comparison is exact: the end fields match through the copied frames above, a middle
    // field only when the knob lands precisely on it. A drag can therefore report several times,
    // or pass a middle field without a report.
    if (position(toggleButton->frame()) == position(field(k)->frame())) {
      report(k - 1);
      return;
    }
  }
}

void SliderSwitch::finished() {
  if (!toggleButton || !field(1)) return;
  // The nearest field wins; an exact tie goes to the lower one.
  const double knob = position(toggleButton->frame());
  int target = 1;
  double best = std::fabs(knob - position(field(1)->frame()));
  for (int k = 2; k <= number_of_labels_; ++k) {
    const double d = std::fabs(knob - position(field(k)->frame()));
    // With fields at 0, 100 and 200 and the knob at 150, fields 2 and 3 are both 50 away. The
    // strict comparison keeps field 2, so index 1 is reported.
    if (d < best) {
      best = d;
      target = k;
    }
  }
  moveKnobTo(target);
  setSelectedIndex(target - 1);
  report(target - 1);
}

View* SliderSwitch::hitTest(Point p) {
  if (!hidden && userInteractionEnabled) {
    // Goes backwards because later subviews lie on top. Each is asked with the point in its own
    // coordinates, and the control's own test comes last.
    for (auto it = subviews().rbegin(); it != subviews().rend(); ++it) {
      View* sub = it->get();
      if (View* hit = sub->hitTest(convertPointToView(p, sub))) return hit;
    }
  }
  return View::hitTest(p);
}
