// The gesture-lock pattern view: a 3 by 3 grid of nodes numbered 0 to 8
// row by row. When the finger lifts it reports the touched nodes, in the
// order touched, joined by ",".
#pragma once

#include <string>
#include <vector>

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
};

}  // namespace shell
