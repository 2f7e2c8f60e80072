/*
 * Makes an alert its own delegate, so that a tap comes back to the object and goes on to its
 * block.
 */
#include "Utils/custom_alert_view.h"

// An empty second title yields an empty list, so no blank button appears.
CustomAlertView::CustomAlertView(const std::string& title, const std::string& message,
                                 const std::string& cancelButtonTitle, const std::string& otherButtonTitle)
    : AlertView(title, message, nullptr, cancelButtonTitle,
                otherButtonTitle.empty() ? std::vector<std::string>{} : std::vector<std::string>{otherButtonTitle}) {
  // Assigning another delegate later would cut buttonClick off.
  delegate = this;
}

std::shared_ptr<CustomAlertView> CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles(
    const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
    const std::string& otherButtonTitle) {
  return std::make_shared<CustomAlertView>(title, message, cancelButtonTitle, otherButtonTitle);
}

void CustomAlertView::alertViewClickedButtonAtIndex(platform::ui::AlertView&, int index) {
  if (buttonClick) buttonClick(index);
}
