// The common base of the IM's directory and picker screens (conversation
// list, organisation tree, forwarding targets, member picker): they stay in
// portrait whatever the device does. It derives from the platform's screen
// rather than the shell's SDKViewController: util sits below the shell, and
// these screens use nothing the shell's base adds.
#pragma once

#include "platform/ui/view_controller.h"

class BaseViewController : public platform::ui::ViewController {
 public:
  bool shouldAutorotate() override { return false; }
  unsigned supportedInterfaceOrientations() override { return platform::ui::kOrientationMaskPortrait; }
  platform::ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() override {
    return platform::ui::InterfaceOrientation::Portrait;
  }
};
