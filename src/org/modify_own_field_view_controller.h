// The edit screens of the user's own position, e-mail address and
// telephone numbers: one text field with the current value, checked,
// saved on the IM server with the user-info change request and stored in
// the local directory only once the server has accepted it. A value longer
// than the request's 50-byte value field is refused with a message, never
// cut.
#pragma once

#include <memory>
#include <string>

#include "org/own_info_change.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

class modifyOwnFieldViewController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
 public:
  ~modifyOwnFieldViewController() override;

  platform::ui::TextField& inputField() { return *input_field_; }
  void setEmp_id(const std::string& id) { emp_id_ = id; }
  const std::string& emp_id() const { return emp_id_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                               platform::ui::TextRange range,
                                                               const std::string& replacement) override;
  void backButtonPressed();
  void addButtonPressed();

 protected:
  // What differs from one field to the next.
  virtual const std::string& oldValue() const = 0;
  virtual std::string placeholder() const = 0;
  virtual bool plainBackground() const { return false; }
  virtual platform::ui::KeyboardType keyboardType() const { return platform::ui::KeyboardType::Default; }
  virtual bool allowsChange(const std::string& current, platform::ui::TextRange range,
                            const std::string& replacement) const = 0;
  // Shows why the value may not be saved and answers true, or answers
  // false when it may.
  virtual bool refuseOnSave(const std::string& text) = 0;
  // The request's field type, 0 when this screen sends nothing.
  virtual int fieldType() const = 0;
  virtual void store(const std::string& text, const std::string& ownId) const = 0;
  virtual bool endsEditingBeforeRequest() const { return true; }

  static void tooLongAlert(const std::string& key);

 private:
  void handleAnswer(org::OwnInfoAnswer answer);

  std::string emp_id_;
  std::string sent_;
  bool waiting_ = false;
  // The request timed out; the server's answer may still come.
  bool late_ = false;
  std::shared_ptr<platform::ui::TextField> input_field_;
};

class modifyPositionViewController : public modifyOwnFieldViewController {
 public:
  static constexpr size_t kMaxUnits = 255;
  void setOldPosition(const std::string& text) { old_ = text; }
  const std::string& oldPosition() const { return old_; }
  void showAlertIfPostTooLong() { tooLongAlert("post_too_long"); }

 protected:
  const std::string& oldValue() const override { return old_; }
  std::string placeholder() const override { return "最多可输入10个字"; }
  bool allowsChange(const std::string& current, platform::ui::TextRange, const std::string& r) const override;
  bool refuseOnSave(const std::string& text) override;
  int fieldType() const override { return 13; }
  void store(const std::string& text, const std::string& ownId) const override;

 private:
  std::string old_;
};

class modifyMailViewController : public modifyOwnFieldViewController {
 public:
  static constexpr size_t kMaxUnits = 64;
  void setOldMail(const std::string& text) { old_ = text; }
  const std::string& oldMail() const { return old_; }
  void showAlertIfEmailAddressTooLong() { tooLongAlert("email_address_too_long"); }

 protected:
  const std::string& oldValue() const override { return old_; }
  std::string placeholder() const override { return "请输入邮箱"; }
  bool plainBackground() const override { return true; }
  bool allowsChange(const std::string& current, platform::ui::TextRange, const std::string& r) const override;
  bool refuseOnSave(const std::string& text) override;
  int fieldType() const override { return 14; }
  void store(const std::string& text, const std::string& ownId) const override;

 private:
  std::string old_;
};

// One of four numbers by modifyType: 0 mobile, 1 office, 2 home,
// 3 emergency telephone.
class modifyTelephoneViewController : public modifyOwnFieldViewController {
 public:
  void setOldMobile(const std::string& text) { old_ = text; }
  const std::string& oldMobile() const { return old_; }
  void setModifyType(int type) { modify_type_ = type; }
  int modifyType() const { return modify_type_; }

  void viewWillAppear(bool animated) override;

 protected:
  const std::string& oldValue() const override { return old_; }
  std::string placeholder() const override { return ""; }
  bool plainBackground() const override { return true; }
  platform::ui::KeyboardType keyboardType() const override { return platform::ui::KeyboardType::NumberPad; }
  bool allowsChange(const std::string& current, platform::ui::TextRange range, const std::string& r) const override;
  bool refuseOnSave(const std::string& text) override;
  int fieldType() const override;
  void store(const std::string& text, const std::string& ownId) const override;
  bool endsEditingBeforeRequest() const override { return false; }

 private:
  size_t maxUnits() const { return modify_type_ == 0 || modify_type_ == 3 ? 11 : 19; }

  std::string old_;
  int modify_type_ = 0;
};
