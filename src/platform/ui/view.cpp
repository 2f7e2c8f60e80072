/*
 * Keeps a tree in which a view shares ownership of its subviews and each subview points back with
 * a plain pointer. Later subviews lie in front, so hit testing walks the list backwards. A new
 * size asks for layout and stretches subviews by their autoresizing masks. Points convert by
 * climbing to the root and descending again. The window holds the first responder, so a view
 * reaches it through its superviews and cannot take it outside a window.
 */
#include "platform/ui/view.h"

#include <algorithm>

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"

namespace platform::ui {

View::View() = default;
View::View(Rect frame) : frame_(frame) {}

View::~View() {
  // A subview that someone else also holds outlives this view, and its back pointer would dangle.
  for (auto& sub : subviews_) sub->superview_ = nullptr;
}

void View::setFrame(Rect frame) {
  // Kept because resizeSubviews needs the margins as they were. A mere move changes nothing inside
  // the view, so it skips both steps.
  Size old = frame_.size;
  frame_ = frame;
  if (old != frame.size) {
    setNeedsLayout();
    if (autoresizesSubviews) resizeSubviews(old);
  }
}

void View::setBounds(Rect bounds) {
  // The origin only shifts the view's own coordinates, which moves its content; the size belongs
  // to frame_ and goes through setFrame.
  bounds_origin_ = bounds.origin;
  if (bounds.size != frame_.size) {
    // The centre stays where it is, as the size changes around it.
    Point c = center();
    // A frame at (10, 10) sized 20 x 20 that becomes 40 x 40 keeps its centre (20, 20) and moves
    // to (0, 0).
    setFrame(Rect(c.x - bounds.size.width / 2, c.y - bounds.size.height / 2, bounds.size.width,
                  bounds.size.height));
  }
}

void View::setCenter(Point c) {
  // The size is unchanged, so no layout is asked for.
  frame_.origin = Point{c.x - frame_.size.width / 2, c.y - frame_.size.height / 2};
}

namespace {
// Shares a change of the parent's size among the flexible parts of one axis
// (margin before, size, margin after) in proportion to their current sizes.
void distribute(double delta, bool flexBefore, bool flexSize, bool flexAfter, double before,
                double size, double after, double& newBefore, double& newSize) {
  newBefore = before;
  newSize = size;
  double total = (flexBefore ? before : 0) + (flexSize ? size : 0) + (flexAfter ? after : 0);
  int count = int(flexBefore) + int(flexSize) + int(flexAfter);
  if (count == 0) return;
  auto share = [&](bool flex, double part) {
    if (!flex) return 0.0;
    // With delta 30, a flexible size of 40 and a flexible margin after of 20, the size gains 20
    // and the margin 10. Equal shares serve when the flexible parts sum to zero or less, where
    // proportions would not work.
    return total > 0 ? delta * part / total : delta / count;
  };
  newBefore = before + share(flexBefore, before);
  // The margin after is not returned; it is whatever the parent's new size leaves over.
  newSize = size + share(flexSize, size);
}
}  // namespace

void View::resizeSubviews(Size old) {
  // frame_ already holds the new size here, while the subviews' frames still fit the old one.
  double dw = frame_.size.width - old.width;
  double dh = frame_.size.height - old.height;
  for (auto& sub : subviews_) {
    unsigned m = sub->autoresizingMask;
    if (m == kAutoresizingNone) continue;
    Rect f = sub->frame_;
    double x, w, y, h;
    distribute(dw, m & kFlexibleLeftMargin, m & kFlexibleWidth, m & kFlexibleRightMargin,
               f.minX(), f.width(), old.width - f.maxX(), x, w);
    distribute(dh, m & kFlexibleTopMargin, m & kFlexibleHeight, m & kFlexibleBottomMargin,
               f.minY(), f.height(), old.height - f.maxY(), y, h);
    // Going through setFrame lets the change travel down to the subview's own subviews.
    sub->setFrame(Rect(x, y, w, h));
  }
}

// Answers the number of subviews when the view is not among them; callers test for that value.
size_t View::indexOf(const View* view) const {
  for (size_t i = 0; i < subviews_.size(); ++i) {
    if (subviews_[i].get() == view) return i;
  }
  return subviews_.size();
}

// All the adding and inserting methods end here. A null view or the view itself is ignored.
void View::attach(std::shared_ptr<View> view, size_t index) {
  if (!view || view.get() == this) return;
  // Read before the move, since window() climbs the superviews; the comparison near the end needs
  // the old answer.
  Window* oldWindow = view->window();
  if (view->superview_ == this) {
    // Moving inside the same superview only reorders.
    size_t at = indexOf(view.get());
    subviews_.erase(subviews_.begin() + static_cast<long>(at));
    // Clamped after the erase because the list is one shorter: adding one of three subviews again
    // asks for index 3 and lands at 2, in front.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
    return;
  }
  view->willMoveToSuperview(this);
  if (view->superview_) {
    View* old = view->superview_;
    // The old superview's hook runs while the view is still in its list. The view then passes
    // straight to the new superview, so didMoveToSuperview runs once for the whole move.
    old->willRemoveSubview(view.get());
    old->subviews_.erase(old->subviews_.begin() + static_cast<long>(old->indexOf(view.get())));
  }
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
  view->superview_ = this;
  view->didMoveToSuperview();
  // A move within one window, or between places outside any window, sends no window notice.
  if (oldWindow != view->window()) view->notifyMovedToWindow();
  didAddSubview(view.get());
  setNeedsLayout();
}

void View::addSubview(std::shared_ptr<View> view) { attach(std::move(view), subviews_.size()); }

void View::insertSubviewAtIndex(std::shared_ptr<View> view, size_t index) {
  attach(std::move(view), index);
}

void View::insertSubviewBelowSubview(std::shared_ptr<View> view, const View* sibling) {
  // With an unknown sibling the view goes in front of all the others.
  attach(std::move(view), indexOf(sibling) < subviews_.size() ? indexOf(sibling) : subviews_.size());
}

void View::insertSubviewAboveSubview(std::shared_ptr<View> view, const View* sibling) {
  size_t at = indexOf(sibling);
  attach(std::move(view), at < subviews_.size() ? at + 1 : subviews_.size());
}

void View::bringSubviewToFront(const View* view) {
  size_t at = indexOf(view);
  if (at >= subviews_.size()) return;
  // This share keeps the view alive between the erase and the insertion. Reordering runs no hooks
  // and asks for no layout.
  auto keep = subviews_[at];
  subviews_.erase(subviews_.begin() + static_cast<long>(at));
  subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View* view) {
  size_t at = indexOf(view);
  if (at >= subviews_.size()) return;
  auto keep = subviews_[at];
  subviews_.erase(subviews_.begin() + static_cast<long>(at));
  subviews_.insert(subviews_.begin(), keep);
}

void View::exchangeSubviewAtIndex(size_t a, size_t b) {
  if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

// The "will" hooks run while the view is still linked to its superview, the "did" hooks after the
// link is cut.
void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  auto keep = shared_from_this();  // alive until the hooks have run
  // Must be read before superview_ is cleared, as the window is found through it.
  bool hadWindow = window() != nullptr;
  // Focus anywhere in the leaving subtree is given up first, while the window can still be
  // reached.
  if (isFirstResponder() || (hadWindow && window()->firstResponder() &&
                             window()->firstResponder()->isDescendantOfView(this))) {
    window()->firstResponder()->resignFirstResponder();
  }
  willMoveToSuperview(nullptr);
  parent->willRemoveSubview(this);
  parent->subviews_.erase(parent->subviews_.begin() + static_cast<long>(parent->indexOf(this)));
  superview_ = nullptr;
  didMoveToSuperview();
  if (hadWindow) notifyMovedToWindow();
  parent->setNeedsLayout();
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  // Walks a copy, since a hook may add or remove subviews, which would invalidate iterators into
  // subviews_. The copy also keeps them alive meanwhile.
  for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) sub->notifyMovedToWindow();
}

// A view counts as its own descendant, which the first responder checks rely on; a null view gives
// false.
bool View::isDescendantOfView(const View* view) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

Window* View::window() const { return superview_ ? superview_->window() : nullptr; }

// Searches depth first, the view itself before its subviews and back before front, so the first
// match in that order wins.
View* View::viewWithTag(int wanted) {
  if (tag == wanted) return this;
  for (auto& sub : subviews_) {
    if (View* found = sub->viewWithTag(wanted)) return found;
  }
  return nullptr;
}

bool View::isVisibleInTree() const {
  for (const View* v = this; v; v = v->superview_) {
    // Each alpha is tested alone and not multiplied along the way: two nested views at 0.05 still
    // count as visible.
    if (v->hidden || v->alpha < 0.01) return false;
  }
  return true;
}

void View::layoutIfNeeded() {
  if (needs_layout_) {
    // Cleared before the call so that a flag raised again during layout is not lost.
    needs_layout_ = false;
    layoutSubviews();
  }
  // Subviews come after their parent, whose layout may change their frames, and are visited even
  // when the parent needed none.
  for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) sub->layoutIfNeeded();
}

void View::sizeToFit() {
  Size s = sizeThatFits(Size{0, 0});
  setFrame(Rect(frame_.origin, s));
}

namespace {

// A point of the view's own coordinates in its superview's, and back; a
// transform turns and scales about the view's centre.
Point toSuperview(const View& v, Point p) {
  Rect b = v.bounds();
  Rect f = v.frame();
  // With a frame at (10, 20) and a bounds origin of (0, 50), the point (0, 60) becomes (10, 30).
  if (v.transform.isIdentity()) return Point{p.x + f.minX() - b.minX(), p.y + f.minY() - b.minY()};
  // Measured from the bounds' centre for the transform, then placed from the frame's centre.
  Point q = v.transform.apply(Point{p.x - b.midX(), p.y - b.midY()});
  return Point{q.x + f.midX(), q.y + f.midY()};
}

Point fromSuperview(const View& v, Point p) {
  Rect b = v.bounds();
  Rect f = v.frame();
  if (v.transform.isIdentity()) return Point{p.x - f.minX() + b.minX(), p.y - f.minY() + b.minY()};
  Point q = v.transform.inverted().apply(Point{p.x - f.midX(), p.y - f.midY()});
  return Point{q.x + b.midX(), q.y + b.midY()};
}

// A null view stands for the root's outer coordinates and gives false.
bool transformedOnTheWay(const View* v) {
  for (; v; v = v->superview()) {
    if (!v->transform.isIdentity()) return true;
  }
  return false;
}

}  // namespace

void View::addMotionEffect(MotionEffectGroupPtr group) {
  if (!group || std::find(motion_effects_.begin(), motion_effects_.end(), group) != motion_effects_.end()) return;
  motion_effects_.push_back(std::move(group));
  setNeedsDisplay();
}

void View::removeMotionEffect(const MotionEffectGroup* group) {
  const auto before = motion_effects_.size();
  std::erase_if(motion_effects_, [group](const MotionEffectGroupPtr& g) { return g.get() == group; });
  if (motion_effects_.size() != before) setNeedsDisplay();
}

// Only the answer is shifted by the tilt; frame_ stays put, so layout and hit testing do not
// follow the effect.
Rect View::presentationFrame() const {
  if (motion_effects_.empty()) return frame_;
  const Point d = motionOffsetOf(motion_effects_, currentViewerTilt());
  return frame_.offsetBy(d.x, d.y);
}

// The upright box around the four turned corners: a 100 x 20 frame turned by a quarter becomes 20
// x 100 about the same centre.
Rect View::transformedFrame() const {
  if (transform.isIdentity()) return frame_;
  Rect b = bounds();
  Point c[4] = {toSuperview(*this, b.origin), toSuperview(*this, Point{b.maxX(), b.minY()}),
                toSuperview(*this, Point{b.minX(), b.maxY()}), toSuperview(*this, Point{b.maxX(), b.maxY()})};
  double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Point View::toRoot(Point p) const {
  // The root's own frame origin is its place on the screen.
  for (const View* v = this; v; v = v->superview_) p = toSuperview(*v, p);
  return p;
}

Point View::fromRoot(Point p) const {
  // Each step down needs the point in the superview's coordinates, so the chain is gathered going
  // up and walked from the root.
  std::vector<const View*> chain;
  for (const View* v = this; v; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuperview(**it, p);
  return p;
}

// The way leads through the root's outer coordinates, which are also the answer for a null `to`.
Point View::convertPointToView(Point p, const View* to) const {
  Point r = toRoot(p);
  return to ? to->fromRoot(r) : r;
}

Point View::convertPointFromView(Point p, const View* from) const {
  Point r = from ? from->toRoot(p) : p;
  return fromRoot(r);
}

Rect View::convertRectToView(Rect r, const View* to) const {
  // Without transforms every step is a shift, so one corner and the old size are enough.
  if (!transformedOnTheWay(this) && !transformedOnTheWay(to)) {
    return Rect(convertPointToView(r.origin, to), r.size);
  }
  // Under a transform the rectangle's corners move apart: the box around them.
  Point c[4] = {convertPointToView(r.origin, to), convertPointToView(Point{r.maxX(), r.minY()}, to),
                convertPointToView(Point{r.minX(), r.maxY()}, to),
                convertPointToView(Point{r.maxX(), r.maxY()}, to)};
  double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect View::convertRectFromView(Rect r, const View* from) const {
  if (!transformedOnTheWay(this) && !transformedOnTheWay(from)) {
    return Rect(convertPointFromView(r.origin, from), r.size);
  }
  // With a null `from` the corners are already in the root's outer coordinates and only need the
  // way down.
  if (from) return from->convertRectToView(r, this);
  Point c[4] = {fromRoot(r.origin), fromRoot(Point{r.maxX(), r.minY()}), fromRoot(Point{r.minX(), r.maxY()}),
                fromRoot(Point{r.maxX(), r.maxY()})};
  double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Records this view's own drawing into a fresh list; its subviews are not visited.
DisplayList View::drawing() {
  DisplayList list;
  GraphicsContext context(list);
  drawRect(context, bounds());
  return list;
}

std::string View::drawingDescription() {
  DisplayList list = drawing();
  return list.empty() ? std::string() : list.describe();
}

bool View::pointInside(Point p) const { return bounds().contains(p); }

View* View::hitTest(Point p) {
  // A view that fails here takes its whole subtree with it, so a subview reaching beyond its
  // parent's bounds gets no hit there.
  if (hidden || !userInteractionEnabled || alpha < 0.01 || !pointInside(p)) return nullptr;
  // The frontmost subview is asked first, with the point in its own coordinates; the view itself
  // answers only when none of them does.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    View* sub = it->get();
    Point q = fromSuperview(*sub, p);
    if (View* hit = sub->hitTest(q)) return hit;
  }
  return this;
}

// Unless overridden, a touch climbs until some superview handles it. It is passed on unconverted
// because its points are in window coordinates.
void View::touchesBegan(const Touch& t) {
  if (superview_) superview_->touchesBegan(t);
}
void View::touchesMoved(const Touch& t) {
  if (superview_) superview_->touchesMoved(t);
}
void View::touchesEnded(const Touch& t) {
  if (superview_) superview_->touchesEnded(t);
}
void View::touchesCancelled(const Touch& t) {
  if (superview_) superview_->touchesCancelled(t);
}

Point Touch::locationInView(const View* v) const {
  return v ? v->convertPointFromView(location, nullptr) : location;
}

Point Touch::previousLocationInView(const View* v) const {
  return v ? v->convertPointFromView(previousLocation, nullptr) : previousLocation;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
  if (!g) return;
  g->attachTo(this);
  gestures_.push_back(std::move(g));
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
  auto it = std::find_if(gestures_.begin(), gestures_.end(),
                         [&](const auto& p) { return p.get() == g; });
  if (it == gestures_.end()) return;
  (*it)->attachTo(nullptr);
  // Comes after the detaching, since erasing may drop the last share of the recognizer.
  gestures_.erase(it);
}

bool View::becomeFirstResponder() {
  Window* w = window();
  if (!canBecomeFirstResponder() || !w) return false;
  if (w->firstResponder() == this) return true;
  if (View* old = w->firstResponder()) {
    // While the old responder resigns, the window knows whether the next one shows a keyboard too.
    // The flag is reset at once, even after a refusal.
    w->setKeepsKeyboard(showsKeyboard());
    bool resigned = old->resignFirstResponder();
    w->setKeepsKeyboard(false);
    // The old responder may refuse, as a text view does when its delegate objects; focus then
    // stays where it was.
    if (!resigned) return false;
  }
  w->setFirstResponder(this);
  return true;
}

bool View::resignFirstResponder() {
  Window* w = window();
  // Clears the window's responder only when it is this view, so a late call cannot take focus from
  // another.
  if (w && w->firstResponder() == this) w->setFirstResponder(nullptr);
  return true;
}

bool View::isFirstResponder() const {
  Window* w = window();
  return w && w->firstResponder() == this;
}

bool View::endEditing() {
  Window* w = window();
  // False also when the focus lies outside this subtree, so ending editing here leaves other views
  // alone.
  if (!w || !w->firstResponder() || !w->firstResponder()->isDescendantOfView(this)) return false;
  return w->firstResponder()->resignFirstResponder();
}

std::string consoleProgressBar(double fraction, int cells) {
  cells = std::max(1, cells);
  // Clamping keeps `full` within 0 and cells, so neither string below gets a negative length.
  const double f = std::clamp(fraction, 0.0, 1.0);
  // Adding 0.5 rounds to the nearest cell: 0.25 over 10 cells fills 3 and prints 25%.
  const int full = static_cast<int>(f * cells + 0.5);
  return "[" + std::string(full, '#') + std::string(cells - full, '-') + "] " +
         std::to_string(static_cast<int>(f * 100 + 0.5)) + "%";
}

}  // namespace platform::ui
