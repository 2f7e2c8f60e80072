/*
 * Builds the document list through the page's navigator, gives it the completion and presents it
 * in a navigation controller of its own. The completion goes in before presenting, so a choice
 * cannot arrive unheard.
 */
#include "office/tasks/document_picker.h"

#include "office/tasks/select_member_delegate.h"
#include "shell/hud.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/sdk_view_controller.h"

namespace office {

void presentDocumentPicker(SDKViewController& page, std::function<void(const nlohmann::json&)> chosen) {
  auto nav = page.navigator();
  if (!nav) return;
  auto picker = nav->viewControllerForURLWithQuery(
      "vivuruza://SelectDocumentListViewController?openSelectType=2&getDocumentInfo=1", nlohmann::json::object());
  // The cast gives null both for no controller and for one that takes no completion, so one test
  // covers both.
  auto* target = dynamic_cast<SelectDocumentTarget*>(picker.get());
  if (!target) {
    shell::Hud::showWarningWithText("无法选择文档");
    return;
  }
  target->setDocumentChosen(std::move(chosen));
  page.presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(picker), true);
}

}  // namespace office
