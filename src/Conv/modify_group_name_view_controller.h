// The group rename screen: one field with the current name and a counter
// in the IM's length units (a CJK ideograph counts 3, any other character
// 1; at most 48). A group that exists only on the device is renamed at
// once; any other is renamed when the server's answer to this request, for
// this group, says so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {
class Label;
}
namespace platform {
struct Notification;
}

namespace conv {
constexpr size_t kGroupNameMaxUnits = 48;
// The name's length as the counter shows it: the IM's units, or its UTF-8
// bytes where those are more (the server's field holds 48 bytes).
size_t groupNameUnits(const std::string& name);
// Whether the name fits those 48, so the server's name field never cuts a
// character in half.
bool groupNameFits(const std::string& name);
}  // namespace conv

class modifyGroupNameViewController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
 public:
  ~modifyGroupNameViewController() override;

  std::string convId;
  std::string oldGroupName;
  int32_t last_msg_id = 0;
  // Told the new name after a rename; optional.
  std::function<void(const std::string&)> delegete;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void backButtonPressed();
  void addButtonPressed();
  void groupNameLenTip(const std::string& text);
  // A text field's text changed: the counter of this screen's field.
  void textFieldDidChange(const platform::Notification& note);
  void handleCmd(const platform::Notification& note);

  bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField&, platform::ui::TextRange,
                                                               const std::string& replacement) override;

  platform::ui::TextField* inputField() const { return inputField_.get(); }
  platform::ui::Label* tipLabel() const { return tipLabel_.get(); }
  bool isWaiting() const { return waiting_; }

 private:
  void renameLocally(const std::string& name);
  void alert(const std::string& title, const std::string& message);

  std::shared_ptr<platform::ui::TextField> inputField_;
  std::shared_ptr<platform::ui::Label> tipLabel_;
  // The name asked of the server while its answer is awaited.
  bool waiting_ = false;
  std::string asked_name_;
};
