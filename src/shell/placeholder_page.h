// The one page that stands for every page the router names whose screen
// is not built yet: it shows its page name and that it is not available,
// and answers the page contract like any portal page. The home page's
// stand-in also asks for the portal login and shows the IM connection.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "shell/qz_view_controller.h"

class PlaceholderViewController : public QZViewController {
 public:
  PlaceholderViewController(std::string pageName, const std::string& url, const shell::Query& query);
  void viewDidLoad() override;
  const std::string& pageName() const { return page_name_; }

 protected:
  std::shared_ptr<platform::ui::Label> messageLabel_;

 private:
  std::string page_name_;
};

// The home page until it is built: it clears the portal login at its
// first load (a cold start asks for the login), asks for the login when it
// appears, then shows who is logged in and the IM connection's title, which
// it redraws whenever the IM reports a change. Its account button logs
// out, or asks for the login again after a logout. When the IM reports
// that the account logged in on another device, it says so and logs out.
// While logged in it asks the portal for the approvals and notices lists of
// the office home, whose answers bring the counts it shows.
class HomePlaceholderViewController : public PlaceholderViewController {
 public:
  static constexpr int kKickAlertTag = 1001;

  HomePlaceholderViewController(const std::string& url, const shell::Query& query)
      : PlaceholderViewController("HomeViewController", url, query) {}
  ~HomePlaceholderViewController() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void refreshState();
  // Refreshes the office home's approvals and notices lists (logged in only).
  void refreshOfficeCounts();
  // The office tab shell, opened after a login made from this page.
  void openOfficeShell();
  // The IM account is in use on another device: an alert whose one button
  // runs the logout.
  void userKicked();

  std::shared_ptr<platform::ui::Label> userLabel;
  std::shared_ptr<platform::ui::Label> imStateLabel;
  std::shared_ptr<platform::ui::Button> accountButton;
  std::shared_ptr<platform::ui::Label> countsLabel;
  std::shared_ptr<platform::ui::Button> upgradeButton;
};

namespace shell {
// Registers the shell's page classes and a placeholder for every other
// page name the router knows (except the names that have no page at all).
void registerShellPageClasses();
}  // namespace shell
