// The gesture-lock pattern view: a 3 by 3 grid of nodes numbered 0 to 8
// row by row. When the finger lifts it reports the touched nodes, in the
// order touched, joined by ",".
#pragma once

#include <string>
#include <vector>

#include "platform/ui/graphics_context.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace shell {

class GestureLockView;

class GestureLockViewDelegate {
 public:
  virtual ~GestureLockViewDelegate() = default;
  virtual void gestureLockViewDidBeginWithPasscode(GestureLockView&, const std::string&) {}
  virtual void gestureLockViewDidEndWithPasscode(GestureLockView&, const std::string&) {}
};

// A 3 by 3 grid of nodes 0..8, row by row; a drag reports the touched nodes
// joined by ",".
class GestureLockView : public platform::ui::View {
 public:
  explicit GestureLockView(platform::ui::Rect frame) : platform::ui::View(frame) { accessibilityLabel = "pattern"; }
  // The finger runs over the nodes and lifts; false (nothing reported)
  // while the view is hidden or takes no touches.
  bool drawNodes(const std::vector<int>& nodes);
  GestureLockViewDelegate* delegate = nullptr;  // not owned

  // The look: each node's picture, normal and touched, and the track
  // between touched nodes; the grid lies inside the content insets.
  platform::ui::ImagePtr normalGestureNodeImage;
  platform::ui::ImagePtr selectedGestureNodeImage;
  platform::ui::Color lineColor = platform::ui::Color::white();
  double lineWidth = 1;
  platform::ui::EdgeInsets contentInsets;
  // Where node 0..8 is drawn, in the view's coordinates.
  platform::ui::Rect nodeFrame(int node) const;
  // The nodes of the drag under way (empty once the finger has lifted).
  const std::vector<int>& touchedNodes() const { return touched_; }
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;

 private:
  std::vector<int> touched_;
};

}  // namespace shell
