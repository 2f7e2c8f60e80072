// The view tree: frames in superview coordinates, ordered subviews, tags,
// hit testing and layout. Views are shared objects; a superview owns its
// subviews, a subview points back at it without owning it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/affine_transform.h"
#include "platform/ui/display_list.h"
#include "platform/ui/geometry.h"
#include "platform/ui/motion_effect.h"
#include "platform/ui/touch.h"

namespace platform::ui {

class GestureRecognizer;
class GraphicsContext;
class Image;
class Window;

// A layer's mask: the masked view (its own drawing, border and subviews)
// shows only where the picture is opaque, and as much as it is; the picture
// is stretched over `frame` (in the view's own coordinates) and nothing
// shows outside that frame. No picture: no mask.
struct LayerMask {
  std::shared_ptr<const Image> contents;
  Rect frame;
  explicit operator bool() const { return contents != nullptr; }
};

enum AutoresizingMask : unsigned {
  kAutoresizingNone = 0,
  kFlexibleLeftMargin = 1,
  kFlexibleWidth = 2,
  kFlexibleRightMargin = 4,
  kFlexibleTopMargin = 8,
  kFlexibleHeight = 16,
  kFlexibleBottomMargin = 32,
};

// The corners that cornerRadius rounds (a layer's masked corners, or a mask
// path with only some corners rounded).
enum RectCorner : unsigned {
  kRectCornerTopLeft = 1,
  kRectCornerTopRight = 2,
  kRectCornerBottomLeft = 4,
  kRectCornerBottomRight = 8,
  kRectCornerAll = 15,
};

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Left };

class View : public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(Rect frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Geometry. The frame is in the superview's coordinates; the bounds origin
  // is where the view's own content starts (a scroll view's offset).
  Rect frame() const { return frame_; }
  virtual void setFrame(Rect frame);
  Rect bounds() const { return Rect(bounds_origin_, frame_.size); }
  virtual void setBounds(Rect bounds);
  Point center() const { return Point{frame_.midX(), frame_.midY()}; }
  void setCenter(Point c);

  // The tree.
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(std::shared_ptr<View> view);
  void insertSubviewAtIndex(std::shared_ptr<View> view, size_t index);
  void insertSubviewBelowSubview(std::shared_ptr<View> view, const View* sibling);
  void insertSubviewAboveSubview(std::shared_ptr<View> view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void exchangeSubviewAtIndex(size_t a, size_t b);
  void removeFromSuperview();
  bool isDescendantOfView(const View* view) const;
  // The window at the root of the tree, or nothing.
  virtual Window* window() const;
  // Depth-first search of the subtree, the view itself first.
  View* viewWithTag(int tag);

  // Looks and state.
  int tag = 0;
  bool hidden = false;
  double alpha = 1.0;
  bool opaque = true;
  bool clipsToBounds = false;
  bool userInteractionEnabled = true;
  Color backgroundColor = Color::clear();
  double cornerRadius = 0;
  unsigned maskedCorners = kRectCornerAll;
  double borderWidth = 0;
  Color borderColor = Color::black();
  Color tintColor = Color::rgb255(0, 122, 255);
  unsigned autoresizingMask = kAutoresizingNone;
  bool autoresizesSubviews = true;
  ContentMode contentMode = ContentMode::ScaleToFill;
  // A name for the console and for diagnostics (like an accessibility label).
  std::string accessibilityLabel;
  // Turns and scales the view about its centre (frame and bounds stay as
  // set; transformedFrame is where it shows). Conversions and hit testing
  // follow it.
  AffineTransform transform;
  Rect transformedFrame() const;
  // The layer's mask (see LayerMask); a view that masks itself from what it
  // holds (a scratched cover) gives it through currentMask.
  LayerMask layerMask;
  virtual LayerMask currentMask() const { return layerMask; }

  // Motion effects (the tilt): each group is added once; the effects move
  // where the view shows, not its frame.
  void addMotionEffect(MotionEffectGroupPtr group);
  void removeMotionEffect(const MotionEffectGroup* group);
  const std::vector<MotionEffectGroupPtr>& motionEffects() const { return motion_effects_; }
  // The frame where the view shows now: moved by its motion effects at the
  // device's current tilt.
  Rect presentationFrame() const;
  // A view that draws itself (a progress bar, a custom-drawn bubble) says in
  // one line what a person sees in it, for the console; empty: the console
  // describes it by its kind and its subviews.
  virtual std::string consoleDescription() const { return {}; }

  // True when neither this view nor an ancestor is hidden or transparent.
  bool isVisibleInTree() const;

  // Layout: setNeedsLayout marks, layoutIfNeeded runs layoutSubviews down the
  // tree where marked.
  void setNeedsLayout() { needs_layout_ = true; }
  bool needsLayout() const { return needs_layout_; }
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual Size sizeThatFits(Size size) const { return frame_.size.width > 0 ? frame_.size : size; }
  void sizeToFit();
  virtual void setNeedsDisplay() { ++display_count_; }
  int displayCount() const { return display_count_; }

  // Custom drawing: a view that draws itself records its drawing into the
  // context, in its own coordinates, for `rect` (its bounds). Drawing must
  // not change what the view lays out or shows.
  virtual void drawRect(GraphicsContext& /*context*/, Rect /*rect*/) {}
  // What the view draws now: drawRect over its bounds, recorded afresh.
  DisplayList drawing();
  // One line saying what the view draws, for the console; empty when it
  // draws nothing.
  virtual std::string drawingDescription();

  // Coordinate conversion between views of one tree; a null view means the
  // window (root) coordinates.
  Point convertPointToView(Point p, const View* to) const;
  Point convertPointFromView(Point p, const View* from) const;
  Rect convertRectToView(Rect r, const View* to) const;
  Rect convertRectFromView(Rect r, const View* from) const;

  // Hit testing: the deepest visible, interactive view under the point (given
  // in this view's coordinates), frontmost first.
  virtual View* hitTest(Point p);
  virtual bool pointInside(Point p) const;
  // A tap that no control or gesture took, offered from the touched view up
  // to the window; true when handled. `hit` is the touched view, `p` the
  // point in window coordinates.
  virtual bool handleTap(View& /*hit*/, Point /*p*/) { return false; }

  // The touch in the view it began in, with its location. A view that does
  // not handle a phase hands it to its superview (controls keep theirs).
  virtual void touchesBegan(const Touch& t);
  virtual void touchesMoved(const Touch& t);
  virtual void touchesEnded(const Touch& t);
  virtual void touchesCancelled(const Touch& t);

  // Gestures attached to this view.
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> g);
  void removeGestureRecognizer(const GestureRecognizer* g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestures_;
  }

  // First responder (text input focus), tracked by the window. A plain
  // view takes it when it says it accepts it (a row or a screen that
  // shows the edit menu), without a keyboard.
  bool acceptsFirstResponder = false;
  virtual bool canBecomeFirstResponder() const { return acceptsFirstResponder; }
  // Text inputs bring up the keyboard while they are first responder.
  virtual bool showsKeyboard() const { return false; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // Resigns the first responder found in this subtree.
  bool endEditing();

  std::shared_ptr<View> self() { return shared_from_this(); }

 protected:
  // Hooks around tree changes.
  virtual void willMoveToSuperview(View* /*newSuperview*/) {}
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* /*subview*/) {}
  virtual void willRemoveSubview(View* /*subview*/) {}

 private:
  void attach(std::shared_ptr<View> view, size_t index);
  void notifyMovedToWindow();
  size_t indexOf(const View* view) const;
  Point toRoot(Point p) const;
  Point fromRoot(Point p) const;
  void resizeSubviews(Size old);

  Rect frame_;
  Point bounds_origin_;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  std::vector<MotionEffectGroupPtr> motion_effects_;
  bool needs_layout_ = true;
  int display_count_ = 0;
};

using ViewPtr = std::shared_ptr<View>;

// A determinate progress as the console shows it: "[#####-----] 50%" (the
// fraction is clamped to 0..1).
std::string consoleProgressBar(double fraction, int cells = 10);

}  // namespace platform::ui
