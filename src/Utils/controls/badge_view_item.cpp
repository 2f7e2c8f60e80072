/*
 * Draws counters on top of other controls in two ways. The badge item composes a picture and a
 * label and refreshes them whenever its number changes, while the table-cell badge paints text,
 * pill, shadow and gloss by hand in drawRect. The tab view holds a number and a type of its own,
 * so both can be set before its first layout creates the item that shows them. In the item the
 * type has to be set ahead of the number, because storing a type does not redraw by itself.
 */
#include "Utils/controls/badge_view_item.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <numbers>

#include "platform/checked_numbers.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/text_measurer.h"

using namespace platform::ui;

namespace {
// The short pill is placed at x 45 and is 15 wide, so it ends at this same edge. The long pill
// subtracts its width from it.
constexpr double kItemRightEdge = 60;
constexpr double kPillHeight = 15;
constexpr double kLongPillMinWidth = 23;

// A rectangle with one radius at its top corners and another at its
// bottom corners, no radius wider than half the rectangle or taller than it
// (the top's may reach below the middle, as the pill's own corners do).
Path glossOutline(Rect r, double top, double bottom) {
  constexpr double pi = std::numbers::pi;
  // Limits both radii so the corner arcs cannot cross. A gloss 29 wide and 10.5 high gives 10.5,
  // so radii 8 and 4 stay as they are; one 15 wide gives 7.5 and cuts the 8 down to 7.5.
  const double half = std::min(r.width() / 2, r.height());
  top = std::clamp(top, 0.0, half);
  bottom = std::clamp(bottom, 0.0, half);
  Path path;
  path.moveTo(Point{r.minX(), r.midY()});
  path.arc(Point{r.minX() + top, r.minY() + top}, top, pi, 1.5 * pi);
  path.arc(Point{r.maxX() - top, r.minY() + top}, top, 1.5 * pi, 2 * pi);
  path.arc(Point{r.maxX() - bottom, r.maxY() - bottom}, bottom, 0, 0.5 * pi);
  path.arc(Point{r.minX() + bottom, r.maxY() - bottom}, bottom, 0.5 * pi, pi);
  path.close();
  return path;
}
}  // namespace

UIBadgeViewItem::UIBadgeViewItem() : View() { build(); }
UIBadgeViewItem::UIBadgeViewItem(Rect frame) : View(frame) { build(); }

void UIBadgeViewItem::build() {
  backgroundColor = Color::clear();
  opaque = false;
  // Touches go through the badge to the control it lies on.
  userInteractionEnabled = false;
  badgeView_ = std::make_shared<ImageView>();
  // Matches the initial number 0. Setting 0 on a new item returns early, so the hidden state has
  // to be right from the start.
  badgeView_->hidden = true;
  badgeView_->userInteractionEnabled = false;
  badgeLabel_ = std::make_shared<Label>();
  badgeLabel_->textColor = Color::white();
  badgeLabel_->textAlignment = TextAlignment::Center;
  badgeLabel_->font = Font::systemFont(10);
  badgeLabel_->backgroundColor = Color::clear();
}

void UIBadgeViewItem::setBadgeNumber(int32_t number) {
  if (number == badgeNumber_) return;
  badgeNumber_ = number;
  redraw();
}

// Picks one of three looks from the type and the number, then attaches the views on first use. At
// 0 the picture is just hidden; it stays attached, so the next number only has to resize and show
// it.
void UIBadgeViewItem::redraw() {
  ++redraws_;
  setNeedsDisplay();
  if (badgeNumber_ == 0) {
    badgeView_->hidden = true;
    return;
  }
  if (badgeType_ != 0) {
    badgeView_->setFrame(Rect(45, 5, 5, 5));
    badgeView_->image = Image::pictureNamed("dot_little_red", Size{5, 5});
    // Besides removing old digits from the dot, this is how consoleDescription tells a dot from a
    // number.
    badgeLabel_->removeFromSuperview();
  } else if (badgeNumber_ < 10) {
    badgeView_->setFrame(Rect(45, 0, kPillHeight, kPillHeight));
    badgeView_->image = Image::pictureNamed("redDot_short", Size{kPillHeight, kPillHeight});
    badgeLabel_->text = std::to_string(badgeNumber_);
  } else {
    badgeLabel_->text = badgeNumber_ < 100 ? std::to_string(badgeNumber_) : "99+";
    Size text = TextMeasurer::current().boundingSize(badgeLabel_->text, badgeLabel_->font, Size{0, 100});
    // Two points of room on each side of the text, with a lower limit. Text 14 wide would need 18
    // and gets 23; text 22 wide gets 26, so the pill starts at x 34.
    double w = std::max(kLongPillMinWidth, text.width + 4);
    badgeView_->setFrame(Rect(kItemRightEdge - w, 0, w, kPillHeight));
    badgeView_->image = Image::pictureNamed("redDot_long", Size{w, kPillHeight});
  }
  if (badgeType_ == 0) {
    badgeLabel_->setFrame(badgeView_->bounds());
    // The label is missing here on the first number and after a spell as a dot.
    if (badgeLabel_->superview() != badgeView_.get()) badgeView_->addSubview(badgeLabel_);
  }
  if (badgeView_->superview() != this) addSubview(badgeView_);
  badgeView_->hidden = false;
}

std::string UIBadgeViewItem::consoleDescription() const {
  if (badgeView_->hidden || badgeView_->superview() != this) return {};
  if (badgeLabel_->superview() != badgeView_.get()) return "(•)";
  return "(" + badgeLabel_->text + ")";
}

// Before the first layout there is no item to tell, so the number is kept and handed over in
// layoutSubviews.
void AKTabBadgeView::setBadgeNumber(int32_t number) {
  if (number == badgeNumber_) return;
  badgeNumber_ = number;
  if (badegView_) badegView_->setBadgeNumber(number);
}

void AKTabBadgeView::setBadgeViewType(int32_t type) {
  if (type == badgeViewType_) return;
  badgeViewType_ = type;
  setNeedsLayout();
}

void AKTabBadgeView::layoutSubviews() {
  View::layoutSubviews();
  // An item still in a view tree is kept. A new one is made only when there is none yet or the old
  // one was removed from its superview.
  if (badegView_ && badegView_->superview()) return;
  badegView_ = std::make_shared<UIBadgeViewItem>(bounds());
  // Type first: setBadgeNumber draws at once and reads the type while doing so. With number 0 it
  // does nothing and the new item stays hidden.
  badegView_->setBadgeType(badgeViewType_);
  badegView_->setBadgeNumber(badgeNumber_);
  addSubview(badegView_);
}

UIBadgeView::UIBadgeView() : View() {
  backgroundColor = Color::clear();
  opaque = false;
}
UIBadgeView::UIBadgeView(Rect frame) : View(frame) {
  backgroundColor = Color::clear();
  opaque = false;
}

void UIBadgeView::setBadgeString(std::optional<std::string> text) {
  // Fills in the default only when no font was chosen, so a font set earlier survives a change of
  // text.
  if (!font) font = Font::boldSystemFont(14);
  badgeString_ = std::move(text);
  setNeedsDisplay();
}

void UIBadgeView::setShadowEnabled(bool on) {
  shadowEnabled_ = on;
  setNeedsDisplay();
}

// Works from the text at the time of the call. Setting a new text does not touch the hidden flag,
// so call this again afterwards.
void UIBadgeView::hideWhenNoContent() {
  hidden = !badgeString_ || badgeString_->empty() || *badgeString_ == "0";
}

int UIBadgeView::getNumber() const {
  if (!badgeString_) return 0;
  return platform::leadingInteger<int>(*badgeString_, 0);
}

// Goes round from the middle of the left side through the top left, top right, bottom right and
// bottom left corners. The radius is used unclamped, so it must fit into half of each side: the
// callers' 8 fits heights 17 and 18.
void UIBadgeView::drawRoundedRectInContextWithRadius(Rect r, Path& path, double radius) {
  constexpr double pi = std::numbers::pi;
  path.moveTo(Point{r.minX(), r.midY()});
  path.arc(Point{r.minX() + radius, r.minY() + radius}, radius, pi, 1.5 * pi);
  path.lineTo(Point{r.midX(), r.minY()});
  path.arc(Point{r.maxX() - radius, r.minY() + radius}, radius, 1.5 * pi, 2 * pi);
  path.lineTo(Point{r.maxX(), r.midY()});
  path.arc(Point{r.maxX() - radius, r.maxY() - radius}, radius, 0, 0.5 * pi);
  path.lineTo(Point{r.midX(), r.maxY()});
  path.arc(Point{r.minX() + radius, r.maxY() - radius}, radius, 0.5 * pi, pi);
  path.close();
}

// Paints from back to front: shadowed underlay, filled and bordered pill, text, then gloss over
// everything. Text 20 wide gives width 36 and b 33, so the pill spans x 2 to 31 and the text
// starts at x 7.
void UIBadgeView::drawRect(GraphicsContext& context, Rect) {
  // Covers a drawing that happens before any text or font was set.
  const Font f = font.value_or(Font::boldSystemFont(14));
  const std::string text = badgeString_.value_or("");
  const double t = text.empty() ? 0 : TextMeasurer::current().sizeOfLine(text, f).width;
  width = static_cast<uint32_t>(t + 16);
  const double b = t + 13;
  const bool lit = parent && (parent->isHighlighted() || parent->isSelected());
  const Color fill = lit ? badgeColorHighlighted.value_or(Color::white())
                         : badgeColor.value_or(Color::rgb255(31, 41, 255));
  if (shadowEnabled_) {
    // A white underlay that casts the blue shadow; the pill above casts none.
    context.clearRect(Rect(0, 0, b, 21));
    // The saved state keeps the shadow from spreading to the pill, border and text drawn later.
    context.save();
    context.setShadow(Size{0, 3}, 2, Color::rgb255(0, 0, 255));
    Path white;
    drawRoundedRectInContextWithRadius(Rect(2, 1, b - 4, 18), white, 8);
    context.fillPath(white, Color::white());
    context.restore();
  }
  Path pill;
  drawRoundedRectInContextWithRadius(Rect(2, 2, b - 4, 17), pill, 8);
  context.fillPath(pill, fill);
  context.strokePath(pill, Color::white(), 2);
  context.drawString(text, Point{(b - t) / 2 + 0.5, 1}, f, Color::white());
  context.save();
  // The gloss covers the upper half of the pill: round at the top like the
  // pill, tighter at its lower corners.
  context.clipToPath(glossOutline(Rect(2, 1, b - 4, 10.5), 8, 4));
  std::vector<GradientStop> stops;
  static constexpr std::array<std::pair<double, double>, 9> kGloss{{{0.0, 1.0}, {0.1, 0.55}, {0.25, 0.2},
                                                                      {0.4, 0.2}, {0.45, 0.15}, {0.5, 0.1},
                                                                      {0.65, 0.1}, {0.75, 0.05}, {1.0, 0.05}}};
  for (auto [at, a] : kGloss) stops.push_back(GradientStop{at, Color::white(a)});
  // The gradient line runs from y 1 to y 42, but the band is just 10.5 high, so about the first
  // quarter of the ramp shows: white falls from alpha 1 to roughly 0.2.
  context.drawLinearGradient(Rect(2, 1, b - 4, 10.5), Point{0, 1}, Point{0, 42}, stops);
  context.restore();
}

std::string UIBadgeView::consoleDescription() const {
  if (!badgeString_ || badgeString_->empty()) return {};
  return "(" + *badgeString_ + ")";
}
