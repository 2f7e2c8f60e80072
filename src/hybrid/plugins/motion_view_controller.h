// The shake page: a picture and a line of text; a shake shows a message.
#pragma once

#include "platform/ui/motion_event.h"
#include "platform/ui/view_controller.h"

// It becomes the first responder for motions once it has appeared.
class MotionViewController : public platform::ui::ViewController, public platform::ui::MotionResponder {
 public:
  MotionViewController();
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void motionEndedWithEvent(platform::ui::EventSubtype motion, const platform::ui::Event& event) override;
  // The end of a shake motion.
  void motionEnded();
};
