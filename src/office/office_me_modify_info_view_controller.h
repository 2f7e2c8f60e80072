// Editing one contact field of the user's portal profile (e-mail, mobile,
// landline, fax or address): the text is checked against the field's rule,
// the whole contact record is sent, and on success the account takes the
// new value and the me page reloads.
#pragma once

#include <memory>
#include <string>

#include "NetWorks/portal_api.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/text_field.h"
#include "shell/qz_view_controller.h"

class OfficeMeModifyInfoViewController : public QZViewController, public platform::ui::TextFieldDelegate {
 public:
  static constexpr double kErrorShownSeconds = 1.5;
  // The error label grows from half its size and drops below the field,
  // and shrinks back behind it when it hides.
  static constexpr double kErrorHiddenScale = 0.5;
  static constexpr double kErrorScaleBounciness = 18;
  static constexpr double kErrorDropBounciness = 12;
  OfficeMeModifyInfoViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
  ~OfficeMeModifyInfoViewController() override;

  void viewDidLoad() override;
  // Runs the field's check on the text: true when it may be saved. A
  // failure shows its message (empty text only disables Save).
  bool checkInput();
  void save();
  // The longest text the rules of kinds 0, 1, 3 and 4 read (see matchesRule).
  static constexpr size_t kRuleTextLimitBytes = 4096;
  static bool matchesRule(int type, const std::string& text);
  static std::string ruleMessage(int type);
  // The field kind named by the query's "tag"; -1 for none.
  static int kindOfTag(const std::string& tag);
  bool saveEnabled() const { return saveButton && saveButton->enabled(); }

  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
  void serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) override;
  void serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) override;

  std::shared_ptr<platform::ui::TextField> inputTextField;
  std::shared_ptr<platform::ui::Label> errorMessageLabel;
  std::shared_ptr<platform::ui::Button> saveButton;
  std::shared_ptr<PortalApi> serverUserUpdateProfileApi;
  // "正在提交" while a save runs.
  std::shared_ptr<platform::ui::ProgressHUD> progressHUD;
  int type = -1;

 private:
  void showError(const std::string& message);
  void hideError();
  void saveEnded();
  // Where the error label rests behind the field, and where it drops to.
  double errorRestY() const;
  double errorShownY() const;
  platform::Cancelable hideError_;
};

