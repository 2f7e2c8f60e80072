// The three-level priority switch of the project forms.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/button.h"

// The three-level priority switch: low, middle, high.
class PrioritySegment : public platform::ui::View {
 public:
  PrioritySegment();
  // Marks the button (0 low, 1 middle, 2 high) chosen and tells the handler.
  void touchUpInsideAction(int index);
  // 0 shows all three buttons; 1 to 3 only that level's, chosen.
  void showWithLevelOfRisk(int level);
  void dimAllButtonsExcept(int index);
  std::vector<std::shared_ptr<platform::ui::Button>> buttons;
  std::function<void(int)> handler;
};
