// The profile card: UserInfoViewController shows another employee's
// directory details (what his permission lets the user see) with the
// actions: send a message, call the office phone, call or text the mobile,
// write a mail, save him into the device's address book, and mark or unmark
// him as a common contact with the star.
// While only the basic record is stored, it asks the server for the full
// details each time it comes into view. The user's own profile is
// CurrentUserInfoViewController.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FileAssistant/trevik_view_controller.h"
#include "platform/contacts_store.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/mail_compose_view_controller.h"
#include "platform/ui/new_person_view_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "session/presence/status_conn.h"

class Emp;

class UserInfoViewController : public platform::ui::ViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public platform::ui::ActionSheetDelegate,
                               public platform::ui::AlertViewDelegate,
                               public platform::ui::NewPersonViewControllerDelegate,
                               public platform::ui::MailComposeViewControllerDelegate,
                               public fileassistant::OneLocalPhotoGalleryDelegate,
                               public StatusViewSource {
 public:
  UserInfoViewController() = default;
  ~UserInfoViewController() override;

  // While shown, the card is the screen whose person's presence is asked for.
  StatusView statusView() const override;

  // The card shows its own copy, so blanking hidden fields changes no
  // other screen's record.
  void setEmp(std::shared_ptr<Emp> emp);
  const std::shared_ptr<Emp>& emp() const { return emp_; }
  bool isComeFromContactView = false;
  bool isComeFromChooseView = false;
  bool isRobot() const { return is_robot_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void refreshData();
  void getEmpInfo();
  void backButtonPressed();
  // Actions.
  void sendButtonPressed();
  void addButtonPressed();  // the common-contact star
  void callHomeNumber(const std::string& tel);
  void presentSheet();
  // Dials by loading "tel:" and the number in the one web view of zero
  // size that all cards share, never shown; the system asks the user to
  // confirm the call. Any card's destruction lets that web view go.
  static void callNumber(const std::string& number);
  static platform::ui::WebView* dialingWebView();
  // The two numbers of an office phone text: the leading run of digits,
  // "+" and "-", then the next such run after it.
  static std::pair<std::string, std::string> splitHomeNumbers(const std::string& tel);
  // Whether the text reads as a whole integer, or is "+" or "-": applied to
  // one character, whether it belongs to a number.
  static bool isPureInt(const std::string& text);
  // The choice between the two numbers of the office phone.
  void presentHomeTelSheetAnd(const std::string& first, const std::string& second);
  void willPresentActionSheet(platform::ui::ActionSheet& sheet) override;
  void showAlert(const std::string& text);
  void showAlertAutoDimiss(const std::string& text, bool autoDismiss);
  // The default head picture by sex ("female" for 0, else "male").
  platform::ui::ImagePtr getDefaultLogo() const;
  // Dialing by the title of a numbered button: 1 the mobile, 2 the office
  // phone, 3 the home phone, 4 the emergency phone; and the text message to
  // the mobile. No control of the card starts them.
  void phoneActon(const std::string& buttonTitle);
  void boxActon();
  // The web view of zero size the last numbered dial loaded its address in.
  platform::ui::WebView* buttonDialingWebView() const { return button_dialer_.get(); }
  // The laid-out size of one value text: wrapped by words in the value
  // font within 200 x 300 points; (200, 45) for no text, at least 45 high,
  // 10 points of air below a text of more than one line.
  static platform::ui::Size configCellSize(const std::string& text);
  // Fits the head row's name label to its text (at most 170.5 points wide)
  // and puts the sex icon 2 points right of it.
  void configNameAndSex(platform::ui::TableViewCell& cell, platform::ui::Label& name);

  platform::ui::TableView& personTable() { return *person_table_; }
  platform::ui::ImageView& starView() { return *star_; }

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override {
    return section == 0 ? 15 : 0.5;
  }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;

  // Saving into the device's address book. Access not yet asked: asked,
  // and once granted the employee is written at once; denied: an alert.
  // Otherwise an existing contact with the employee's mobile is offered to
  // be overwritten, and without one the system's new-contact screen opens.
  void savePersonBtnClick();
  bool checkIsRepeatPerson() const;
  // The overwrite question's text: name, department, position, employee
  // id, mobile, office phone and mail, one "key:value" a line.
  std::string repeatMessage() const;
  // The contact the card writes, with the given names.
  platform::DeviceContact personOf(const std::string& firstName, const std::string& lastName) const;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;
  void newPersonViewControllerDidCompleteWithNewPerson(platform::ui::NewPersonViewController& screen,
                                                       const platform::DeviceContact* person) override;
  const std::shared_ptr<platform::ui::AlertView>& repeatAlert() const { return repeat_alert_; }

  // The mail composer to the employee's address, after the system's mail
  // checks. No row or button of the card opens it: the mail row shows the
  // address only.
  void displayMailPicker();
  void mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController& composer,
                                                platform::ui::MailComposeResult result,
                                                const std::optional<std::string>& error) override;

  // The tap on the head picture: the big picture in the viewer, fetched
  // first when only the small one is stored.
  void showbigimage();
  void displayBigImage();
  const std::string& preImageFullPath() const { return pre_image_full_path_; }

 private:
  std::string galleryPhotoPath() const override { return pre_image_full_path_; }
  struct Row {
    const char* key;
    std::string value;
    enum class Action { None, Call, Mobile } action = Action::None;
    // The row takes its height from its value's laid-out size; the mobile
    // and fax rows hold one number and stay one line high.
    bool measured = true;
  };
  std::vector<Row> rows() const;
  void handleCmd(const std::string& name, int cmdId, int empId);
  void refreshStar();
  void addNewContact();
  void insertOneRecord();
  // The overwrite road: the first contact with the employee's mobile, or a
  // new one, written with `lastName` and saved.
  void insertAddressBook_start(const std::string& lastName);
  void afterGranted();
  void showCanNotAccessContacts();
  void showTip();
  void dissmisLabel();

  std::shared_ptr<Emp> emp_;
  bool is_robot_ = false;
  bool is_send_msg_button_click_ = false;
  bool waiting_star_answer_ = false;
  bool waiting_info_ = false;
  bool was_common_ = false;
  std::string number_str1_, number_str2_;
  std::string pre_image_full_path_;
  std::shared_ptr<platform::ui::TableView> person_table_;
  std::shared_ptr<platform::ui::ImageView> star_;
  std::shared_ptr<platform::ui::ActionSheet> sheet_;
  std::shared_ptr<platform::ui::AlertView> repeat_alert_;
  std::shared_ptr<platform::ui::WebView> button_dialer_;
};
