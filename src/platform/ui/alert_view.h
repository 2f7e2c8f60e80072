// Alerts and action sheets: modal panels with a title, a message and
// buttons, shown as objects that a test or the console reads and answers by
// button index. With a cancel button it is index 0 and the others follow
// from 1; without one the others start at 0. A shown panel stays alive until
// it is answered or dismissed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/text_field.h"

namespace platform::ui {

class View;
class AlertView;
class ActionSheet;

// Every operation is optional.
class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView&, int) {}
  virtual void alertViewWillDismissWithButtonIndex(AlertView&, int) {}
  virtual void alertViewDidDismissWithButtonIndex(AlertView&, int) {}
  virtual void willPresentAlertView(AlertView&) {}
  virtual void didPresentAlertView(AlertView&) {}
  virtual void alertViewCancel(AlertView&) {}
};

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int) {}
  virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int) {}
  virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int) {}
  virtual void actionSheetCancel(ActionSheet&) {}
  // Before the sheet shows, when its owner may still restyle it.
  virtual void willPresentActionSheet(ActionSheet&) {}
};

// What alerts and action sheets share.
class ModalPanel : public std::enable_shared_from_this<ModalPanel> {
 public:
  virtual ~ModalPanel() = default;
  std::string title;
  std::string message;
  int tag = 0;
  // Runs once, after the delegate's did-dismiss, with the button index.
  std::function<void(int)> completion;

  int addButtonWithTitle(const std::string& title);
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  int cancelButtonIndex = -1;
  int firstOtherButtonIndex() const;

  bool isVisible() const { return visible_; }
  // The user presses a button: clicked, will-dismiss, did-dismiss,
  // completion. False for an index out of range or a hidden panel.
  bool tapButtonAtIndex(int index);
  // Closes from code as if the button had been pressed, without the clicked
  // call.
  void dismissWithClickedButtonIndex(int index, bool animated);

  // The panels on screen, oldest first; the last is in front.
  static std::vector<std::shared_ptr<ModalPanel>> visiblePanels();
  static std::shared_ptr<ModalPanel> frontPanel();
  // Drops every shown panel without calls (tests).
  static void dismissAllWithoutCalls();

  virtual bool isActionSheet() const { return false; }

 protected:
  void present();
  virtual void notifyClicked(int) {}
  virtual void notifyWillDismiss(int) {}
  virtual void notifyDidDismiss(int) {}
  std::vector<std::string> buttons_;

 private:
  void close(int index);
  bool visible_ = false;
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public ModalPanel {
 public:
  // Empty titles add no button; the cancel button comes first.
  AlertView(std::string title, std::string message, AlertViewDelegate* delegate,
            const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles);
  static std::shared_ptr<AlertView> make(std::string title, std::string message,
                                         AlertViewDelegate* delegate,
                                         const std::string& cancelButtonTitle,
                                         const std::vector<std::string>& otherButtonTitles = {});

  AlertViewDelegate* delegate = nullptr;  // not owned
  // A picture shown in the alert's body, 120 x 120 points, aspect fit, over
  // the room its message leaves (the alert's accessory view).
  ImagePtr accessoryImage;
  // A view shown at its own size in the alert's body, below the message
  // (an alert with a content view, such as a progress view).
  std::shared_ptr<View> contentView;
  AlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(AlertViewStyle style);
  // The input fields of the text-input styles (nothing for others).
  TextField* textFieldAtIndex(int index);

  void show();

 protected:
  void notifyClicked(int i) override;
  void notifyWillDismiss(int i) override;
  void notifyDidDismiss(int i) override;

 private:
  AlertViewStyle style_ = AlertViewStyle::Default;
  std::vector<std::shared_ptr<TextField>> fields_;
};

class ActionSheet : public ModalPanel {
 public:
  // Destructive first, then the others, then the cancel button last (as the
  // sheet lists them); with a cancel button its index is the last one.
  ActionSheet(std::string title, ActionSheetDelegate* delegate, const std::string& cancelButtonTitle,
              const std::string& destructiveButtonTitle, const std::vector<std::string>& otherButtonTitles);
  static std::shared_ptr<ActionSheet> make(std::string title, ActionSheetDelegate* delegate,
                                           const std::string& cancelButtonTitle,
                                           const std::string& destructiveButtonTitle,
                                           const std::vector<std::string>& otherButtonTitles = {});

  ActionSheetDelegate* delegate = nullptr;  // not owned
  int destructiveButtonIndex = -1;
  // The colour behind the title and the buttons; none: the system's.
  std::optional<Color> backgroundColor;
  void showInView(View* view);
  bool isActionSheet() const override { return true; }

  // Where the sheet shows on a screen: the group of its title and buttons,
  // and the cancel button below it (empty without one).
  static constexpr double kMarginPoints = 8;
  static constexpr double kButtonHeightPoints = 57;
  static constexpr double kTitleFontPoints = 13;
  struct Layout {
    Rect group;
    Rect cancel;
    double titleHeight = 0;
    // The sheet's own place: from the group's top to the screen's bottom,
    // the whole screen wide.
    Rect sheet;
  };
  Layout layoutInScreen(Rect screen) const;

  // Views an owner puts on the sheet (a grid of items, a picker), as on a
  // phone's sheet: x from the screen's left edge, y from the sheet's top;
  // the title's line feeds make room for them. They show over the sheet and
  // take the touches that land on them while the sheet is in front.
  void addSubview(std::shared_ptr<View> view);
  bool hasContent() const;
  // The root that holds the added views; its frame follows the sheet's place.
  View& contentHost(Rect screen);
  // The added view under a point of the screen, or null.
  View* hitTestContent(Point screenPoint, Rect screen);

 protected:
  void notifyClicked(int i) override;
  void notifyWillDismiss(int i) override;
  void notifyDidDismiss(int i) override;

 private:
  std::shared_ptr<View> host_;
};

}  // namespace platform::ui
