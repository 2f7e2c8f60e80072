// An action sheet with a white panel carrying "取消" and "完成", a title and
// a separator line; its owner puts a picker or a date picker on the panel
// below the line and hears which of the two buttons closed the sheet.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class CustomActionSheet : public platform::ui::ActionSheet {
 public:
  static constexpr double kPanelHeightPoints = 260;
  static constexpr double kLineYPoints = 40;
  enum : int { kDoneButtonIndex = 0, kCancelButtonIndex = 1 };

  // Types 0 and 1 (the owner's meaning); any other gives nothing.
  static std::shared_ptr<CustomActionSheet> createCustomActionSheetWithDelegate(
      platform::ui::ActionSheetDelegate* delegate, int32_t type);
  CustomActionSheet(platform::ui::ActionSheetDelegate* delegate, int32_t type);

  // "完成": closes with index 0 and tells the delegate.
  void done();
  // "取消": the same with index 1.
  void docancel();
  // Owners add their picker to contentView themselves.
  void addPickerView(platform::ui::View*) {}

  std::shared_ptr<platform::ui::View> contentView;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Button> cancelButton;
  std::shared_ptr<platform::ui::Button> doneButton;
  int32_t actionSheetType = 0;

 private:
  void closeWith(int index);
};
