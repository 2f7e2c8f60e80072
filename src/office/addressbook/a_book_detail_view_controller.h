// The contact card of one person of the office address book: picture,
// name, account, job, organisation, e-mail, phones, fax and address; from
// it the user writes a mail, calls or texts, and saves the person to the
// device's contacts.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "NetWorks/http/http_request.h"
#include "office/addressbook/address_book_views.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/mail_compose_view_controller.h"
#include "platform/ui/message_compose_view_controller.h"
#include "platform/ui/new_person_view_controller.h"
#include "platform/ui/table_view.h"
#include "shell/qz_view_controller.h"

namespace addressbook {
// What an address of the kind may carry of a text from the server: a
// dialled or texted number keeps its digits and the dialling signs
// "+*#,;-" (spacing dropped), words between two digit groups become a
// pause before the extension, and a second number after "/" or "、" is
// left out; a mail address is the run of letters, digits and "._+-"
// around its first "@" (or, without one, the run it begins with), so that
// no text can add a query, a second recipient or another scheme.
std::string dialableNumber(const std::string& text);
std::string mailAddress(const std::string& text);
}  // namespace addressbook

class ABookDetailViewController : public QZViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::MailComposeViewControllerDelegate,
                                  public platform::ui::MessageComposeViewControllerDelegate,
                                  public platform::ui::NewPersonViewControllerDelegate {
 public:
  ABookDetailViewController();
  ~ABookDetailViewController() override;
  static std::shared_ptr<ABookDetailViewController> initWithParams(const nlohmann::json& details);

  void viewDidLoad() override;

  void emailAction();
  void displayMailComposerSheet();
  void launchMailAppOnDevice();
  void mobileAction();
  void msgAction();
  void displaySMSComposerSheet();
  void saveAction();
  // The pop-up menu of the mobile row, while it shows.
  platform::ui::View* popView() const { return pop_view_ && pop_view_->superview() ? pop_view_.get() : nullptr; }

  void mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController& composer,
                                                platform::ui::MailComposeResult result,
                                                const std::optional<std::string>& error) override;
  void messageComposeViewControllerDidFinishWithResult(platform::ui::MessageComposeViewController& composer,
                                                       platform::ui::MessageComposeResult result) override;
  void newPersonViewControllerDidCompleteWithNewPerson(platform::ui::NewPersonViewController& screen,
                                                       const platform::DeviceContact* person) override;

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 3; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override { return section + 1; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override {
    return section == 0 ? 8 : 5;
  }
  double tableViewHeightForFooterInSection(platform::ui::TableView&, int section) override {
    return section == 2 ? 100 : 5;
  }
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int) override;
  std::shared_ptr<platform::ui::View> tableViewViewForFooterInSection(platform::ui::TableView&, int section) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  nlohmann::json detailDict;
  std::shared_ptr<platform::ui::ImageView> imageView;
  std::shared_ptr<platform::ui::TableView> listDetailTable;
  double nameSize = 0, userNameSize = 0, jobSize = 0, orgSize = 0, addressSize = 0;

 private:
  std::string field(const char* key) const { return addressbook::textOf(&detailDict, key); }
  std::string addressText() const;
  void measure();
  void showMobileMenu();
  void removeMobileMenu();
  void dial(const std::string& number);
  void loadPicture();

  std::shared_ptr<platform::ui::View> mengban_view_;
  std::shared_ptr<platform::ui::View> pop_view_;
  std::shared_ptr<platform::ui::View> line_view_;
};
