// The priority switch of the project forms: three framed buttons, the
// chosen one filled with its level's colour.
#include "office/projects/priority_segment.h"

using platform::ui::Color;
using platform::ui::Rect;

namespace {

struct Level {
  const char* title;
  Color colour;
};
// The order is shared with the buttons: entry i colours button i and belongs to level i + 1 in
// showWithLevelOfRisk.
const Level kLevels[] = {{"低", Color::rgb255(48, 145, 49)}, {"中", Color::rgb255(251, 192, 77)},
                         {"高", Color::rgb255(246, 40, 63)}};

}  // namespace

PrioritySegment::PrioritySegment() : platform::ui::View(Rect(120, 2, 180, 40)) {
  for (int i = 0; i < 3; ++i) {
    auto b = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
    b->setFrame(Rect(60 * i, 5, 54, 30));
    b->setTitle(kLevels[i].title);
    b->borderWidth = 1;
    b->borderColor = kLevels[i].colour;
    b->clipsToBounds = true;
    b->addTarget([this, i](platform::ui::Control&) { touchUpInsideAction(i); }, platform::ui::kTouchUpInside);
    addSubview(b);
    buttons.push_back(b);
  }
  // Starts on the low level without telling the handler, which touchUpInsideAction calls.
  dimAllButtonsExcept(0);
}

void PrioritySegment::touchUpInsideAction(int index) {
  dimAllButtonsExcept(index);
  if (handler) handler(index);
}

// Repaints all three buttons, so the earlier choice is cleared; an index outside 0 to 2 leaves
// none chosen.
void PrioritySegment::dimAllButtonsExcept(int index) {
  for (int i = 0; i < 3; ++i) {
    auto& b = *buttons[static_cast<size_t>(i)];
    b.setSelected(i == index);
    b.setHighlighted(false);
    b.backgroundColor = i == index ? kLevels[i].colour : Color::white();
    b.setTitleColor(i == index ? Color::white() : kLevels[i].colour);
  }
}

void PrioritySegment::showWithLevelOfRisk(int level) {
  // With level 2 only i = 1 stays visible. Level 0 shows all three and keeps the present choice,
  // and a level outside 0 to 3 hides them all.
  for (int i = 0; i < 3; ++i) buttons[static_cast<size_t>(i)]->hidden = level != 0 && i != level - 1;
  if (level >= 1 && level <= 3) dimAllButtonsExcept(level - 1);
}
