// An alert whose tapped button goes to a block (none: it just closes).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/alert_view.h"

// An alert view that is also its own delegate: the base class reports the tapped index to the
// override, which hands it to the stored block.
class CustomAlertView : public platform::ui::AlertView, public platform::ui::AlertViewDelegate {
 public:
  CustomAlertView(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
                  const std::string& otherButtonTitle);
  static std::shared_ptr<CustomAlertView> initWithTitleMessageCancelButtonTitleOtherButtonTitles(
      const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
      const std::string& otherButtonTitle);
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  // Neither the constructor nor the factory takes it, so set it before the alert can be tapped.
  std::function<void(int)> buttonClick;
};
