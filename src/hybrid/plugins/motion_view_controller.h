// The shake page: a picture and a line of text; a shake shows a message.
#pragma once

#include "platform/ui/view_controller.h"

class MotionViewController : public platform::ui::ViewController {
 public:
  MotionViewController();
  void viewDidLoad() override;
  // The end of a shake motion (the console's and the tests' shake).
  void motionEnded();
};
