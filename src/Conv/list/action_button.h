// A page button of a paged list: its tag says which page it turns to (the
// first, previous, next or last) and its picture follows whether it is on.
#pragma once

#include "platform/ui/button.h"

class ActionButton : public platform::ui::Button {
 public:
  static constexpr int kFirstPageTag = 1001, kPreviousPageTag = 1002, kNextPageTag = 1003, kLastPageTag = 1004;

  ActionButton() : Button(platform::ui::ButtonType::Custom) {}

  // The state, then the picture of the tag for it; a button with another
  // tag only changes its state.
  void setEnabled(bool enabled) override;
};
