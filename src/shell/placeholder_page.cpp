#include "shell/placeholder_page.h"


#include "NetWorks/cache/portal_store.h"
#include "NetWorks/providers/office_list_providers.h"
#include "NetWorks/server_info.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "shell/app_delegate.h"
#include "shell/gesture_lock_view_controller.h"
#include "shell/home_office_view_controller.h"
#include "shell/home_style_view_controller.h"
#include "shell/home_view_controller.h"
#include "shell/hud.h"
#include "shell/oa_notice_view_controller.h"
#include "shell/office_report_view_controller.h"
#include "shell/im_entry.h"
#include "shell/login_manager.h"
#include "shell/login_view_controller.h"
#include "shell/oa_global_manager.h"
#include "shell/office_data_manager.h"
#include "shell/office_tab_view_controller.h"
#include "shell/qz_tab_bar_view_controller.h"
#include "shell/portal_logout.h"
#include "shell/rez_account.h"
#include "shell/shell_texts.h"
#include "shell/upgrade_manager.h"

PlaceholderViewController::PlaceholderViewController(std::string pageName, const std::string& url,
                                                     const shell::Query& query)
    : QZViewController(url, query), page_name_(std::move(pageName)) {
  // The title reads the member because the parameter has been moved from by now.
  SDKViewController::setTitle(page_name_);
}

void PlaceholderViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  QZViewController::setTitle(page_name_);
  messageLabel_ = std::make_shared<platform::ui::Label>(platform::ui::Rect(15, 80, 290, 40));
  messageLabel_->text = shell::localizedFormat("portal_page_not_open", page_name_);
  messageLabel_->numberOfLines = 0;
  view()->addSubview(messageLabel_);
  // While no hybrid page is registered under that name, a web address
  // still shows its page (a notice or a report), read through the web
  // view's loader.
  const std::string address = url();
  if (page_name_ == "HybridRootViewController" &&
      (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0)) {
    const auto b = view()->bounds();
    // The label ends at 80 + 40 = 120, so the web view starts 10 below it and takes the remaining
    // height: 438 for a view 568 high.
    webView_ = std::make_shared<platform::ui::WebView>(platform::ui::Rect(0, 130, b.width(), b.height() - 130));
    view()->addSubview(webView_);
    webView_->loadRequest(address);
  }
}

namespace shell {

namespace {
PageClass placeholderClass(const std::string& name) {
  return PageClass{[name](const std::string& url, const Query& q) -> std::shared_ptr<SDKViewController> {
                     return std::make_shared<PlaceholderViewController>(name, url, q);
                   },
                   [name](const platform::ui::ViewController& vc) {
                     auto* p = dynamic_cast<const PlaceholderViewController*>(&vc);
                     return p && p->pageName() == name;
                   },
                   [name](const platform::ui::ViewController& vc) {
                     // typeid rejects subclasses, which the dynamic_cast above accepts. It is
                     // tested first because the static_cast relies on it.
                     return typeid(vc) == typeid(PlaceholderViewController) &&
                            static_cast<const PlaceholderViewController&>(vc).pageName() == name;
                   },
                   /*standIn=*/true};
}
// A real page class installed under the name, whenever that was, stays.
void registerStandIn(const std::string& name) {
  if (const PageClass* installed = pageClassNamed(name); installed && !installed->standIn) return;
  registerPageClass(name, placeholderClass(name));
}
}  // namespace

void registerShellPageClasses() {
  for (const std::string& name : AppDelegate::qzControllers()) registerStandIn(name);
  for (const std::string& name : AppDelegate::oaControllers()) {
    if (name == "ShareViewController" || name == "NewDocumentViewController") continue;  // no such page
    registerStandIn(name);
  }
  // Registered by name here so that it exists whether or not the lists above contain it;
  // viewDidLoad checks for this same name.
  registerStandIn("HybridRootViewController");
  registerPageClass("HomeViewController", pageClassOf<HomeViewController>());
  registerPageClass("HomeStyleViewController", pageClassOf<HomeStyleViewController>());
  registerPageClass("HomeOfficeViewController", pageClassOf<HomeOfficeViewController>());
  registerPageClass("QZOfficeTabViewController", pageClassOf<QZOfficeTabViewController>());
  // QZOfficeTabViewController derives from this class, so an office tab page passes isPageOfClass
  // for both names, while pageClassName still gives its own, as typeid tells them apart.
  registerPageClass("QZTabBarViewController", pageClassOf<QZTabBarViewController>());
  registerPageClass("OaNoticeViewController", pageClassOf<OaNoticeViewController>());
  registerPageClass("OfficeReportViewController", pageClassOf<OfficeReportViewController>());
  registerPageClass("LoginViewController", pageClassOf<LoginViewController>());
  registerPageClass("GestureLockViewController", pageClassOf<GestureLockViewController>());
  // Installers come last so that a page they register under one of the names above wins over the
  // shell's.
  runPageInstallers();
}

}  // namespace shell
