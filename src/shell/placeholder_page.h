// The one page that stands for every page the router names whose screen
// no library has registered: it shows its page name and that it is not
// available, and answers the page contract like any portal page.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/web_view.h"
#include "shell/qz_view_controller.h"

class PlaceholderViewController : public QZViewController {
 public:
  PlaceholderViewController(std::string pageName, const std::string& url, const shell::Query& query);
  void viewDidLoad() override;
  const std::string& pageName() const { return page_name_; }

 protected:
  std::shared_ptr<platform::ui::Label> messageLabel_;
  std::shared_ptr<platform::ui::WebView> webView_;

 private:
  std::string page_name_;
};

namespace shell {
// Registers the shell's page classes and a placeholder for every other
// page name the router knows (except the names that have no page at all).
void registerShellPageClasses();
}  // namespace shell
