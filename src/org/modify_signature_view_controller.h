// The user's own signature: one text field with the current value, saved
// on the IM server with the user-info change request and stored in the
// local directory only once the server has accepted it. A value longer than
// the request's value field is refused with a message, never cut.
#pragma once

#include <memory>
#include <string>

#include "org/own_info_change.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

class modifySignatureViewController : public platform::ui::ViewController {
 public:
  static constexpr int kSignatureField = 8;

  ~modifySignatureViewController() override;

  void setOldSignature(const std::string& text) { old_signature_ = text; }
  const std::string& oldSignature() const { return old_signature_; }
  platform::ui::TextField& inputField() { return *input_field_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void backButtonPressed();
  void addButtonPressed();

 private:
  void handleAnswer(org::OwnInfoAnswer answer);

  std::string old_signature_;
  std::string sent_;
  bool waiting_ = false;
  std::shared_ptr<platform::ui::TextField> input_field_;
};
