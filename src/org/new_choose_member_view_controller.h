// The member picker. For now it carries its type tag: 0 picks the members
// of a new chat.
#pragma once

#include <cstdint>

#include "platform/ui/view_controller.h"

class NewChooseMemberViewController : public platform::ui::ViewController {
 public:
  void setTypeTag(int32_t tag) { type_tag_ = tag; }
  int32_t typeTag() const { return type_tag_; }

 private:
  int32_t type_tag_ = 0;
};
