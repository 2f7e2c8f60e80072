// The alert controller of system 8 and later: a screen presented over the
// presenting one (which stays in view under a dimmed ground) that shows a
// title, a message and one button per action, as an action sheet at the
// bottom edge or as an alert in the middle. Callers may add views of their
// own to the alert's panel (`alertView`), in its coordinates; a message of
// blank lines reserves room for them. A tapped action dismisses the alert,
// then runs its handler.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

enum class AlertControllerStyle { ActionSheet, Alert };
enum class AlertActionStyle { Default, Cancel, Destructive };

struct AlertAction {
  std::string title;
  AlertActionStyle style = AlertActionStyle::Default;
  std::function<void(const AlertAction&)> handler;
};

class AlertController : public ViewController {
 public:
  static constexpr double kButtonHeightPoints = 44;
  static constexpr double kMarginPoints = 10;

  static std::shared_ptr<AlertController> alertControllerWithTitle(const std::string& title, const std::string& message,
                                                                   AlertControllerStyle style);
  AlertController(std::string title, std::string message, AlertControllerStyle style);

  // A second cancel action is refused, as the system does.
  bool addAction(AlertAction action);
  const std::vector<AlertAction>& actions() const { return actions_; }
  const std::string& alertTitle() const { return title_text_; }
  const std::string& message() const { return message_; }
  AlertControllerStyle preferredStyle() const { return style_; }

  // The panel with the title, the message and the buttons other than cancel.
  View& alertView();
  // The button of each action, in the order they were added.
  const std::vector<std::shared_ptr<Button>>& actionButtons() const { return buttons_; }

  void loadView() override;
  void viewWillAppear(bool animated) override;

 private:
  void makeButtons();
  void layoutPanels();
  void tapped(size_t index);

  std::string title_text_, message_;
  AlertControllerStyle style_;
  std::vector<AlertAction> actions_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::shared_ptr<View> panel_, backing_, cancel_panel_;
  std::shared_ptr<Label> title_label_, message_label_;
  bool acting_ = false;
};

}  // namespace platform::ui
