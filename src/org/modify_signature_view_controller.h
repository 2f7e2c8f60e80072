// The user's own signature: one text field with the current value, checked
// (at most 46 length units, a common Chinese character counting three),
// saved on the IM server with the user-info change request and stored in the
// local directory only once the server has accepted it.
#pragma once

#include <string>

#include "org/modify_own_field_view_controller.h"

class modifySignatureViewController : public modifyOwnFieldViewController {
 public:
  static constexpr int kSignatureField = 8;
  static constexpr size_t kMaxUnits = 46;

  void setOldSignature(const std::string& text) { old_ = text; }
  const std::string& oldSignature() const { return old_; }
  // Kept for openers that set it; the signature has one field only.
  void setModifyType(int type) { modify_type_ = type; }
  int modifyType() const { return modify_type_; }
  void showAlterIfSignTooLong() { tooLongAlert("sign_too_long"); }

  void viewDidLoad() override;

 protected:
  const std::string& oldValue() const override { return old_; }
  std::string placeholder() const override { return "最多可输入15个字"; }
  bool allowsChange(const std::string& current, platform::ui::TextRange, const std::string& r) const override;
  bool refuseOnSave(const std::string& text) override;
  int fieldType() const override { return kSignatureField; }
  void store(const std::string& text, const std::string& ownId) const override;

 private:
  std::string old_;
  int modify_type_ = 0;
};
