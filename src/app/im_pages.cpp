/*
 * Wraps an IM screen in a page type that the portal's router can create, and registers that
 * wrapper under a class name. The page is handed its screen ready made, embeds the screen's view
 * when it loads and passes rotation questions on to it. Since the router sees only the wrapper's
 * type, the two type tests look through it at the screen inside.
 */
#include "app/im_pages.h"

#include <functional>
#include <memory>
#include <string>

#include "org/org_view_controller.h"
#include "shell/page_registry.h"
#include "shell/sdk_view_controller.h"

namespace app {

namespace {

class ImPageHost : public SDKViewController {
 public:
  // The screen must not be null: loading and the rotation answers dereference it without a check.
  ImPageHost(const std::string& url, const shell::Query& query, std::shared_ptr<platform::ui::ViewController> screen)
      : SDKViewController(url, query), screen_(std::move(screen)) {}

  void viewDidLoad() override {
    addChildViewController(screen_);
    auto content = screen_->view();
    content->setFrame(view()->bounds());
    content->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
    view()->addSubview(content);
    // Title and bar items are copied once, at load; this class does not pass on what the screen
    // changes later.
    setTitle(screen_->title());
    navigationItem().title = screen_->navigationItem().title;
    // The screen's own bar items; items the opener set stay where the
    // screen has none.
    const auto& items = screen_->navigationItem();
    if (!items.rightBarButtonItems.empty()) navigationItem().rightBarButtonItems = items.rightBarButtonItems;
    if (!items.leftBarButtonItems.empty()) navigationItem().leftBarButtonItems = items.leftBarButtonItems;
  }

  const std::shared_ptr<platform::ui::ViewController>& screen() const { return screen_; }

  // The page turns as the screen it carries does.
  bool shouldAutorotate() override { return screen_->shouldAutorotate(); }
  unsigned supportedInterfaceOrientations() override { return screen_->supportedInterfaceOrientations(); }
  platform::ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() override {
    return screen_->preferredInterfaceOrientationForPresentation();
  }

 private:
  std::shared_ptr<platform::ui::ViewController> screen_;
};

template <typename Screen>
shell::PageClass imPageClassOf() {
  return shell::PageClass{
      [](const std::string& url, const shell::Query& query) -> std::shared_ptr<SDKViewController> {
        return std::make_shared<ImPageHost>(url, query, std::make_shared<Screen>());
      },
      [](const platform::ui::ViewController& vc) {
        auto* host = dynamic_cast<const ImPageHost*>(&vc);
        // A subclass of Screen passes this test too; a controller that is not an ImPageHost gives
        // false.
        return host && dynamic_cast<const Screen*>(host->screen().get()) != nullptr;
      },
      [](const platform::ui::ViewController& vc) {
        auto* host = dynamic_cast<const ImPageHost*>(&vc);
        // The screen is dereferenced for typeid below, so null is ruled out first. typeid compares
        // the exact dynamic type: a subclass of Screen, which the test above accepts, fails here.
        if (!host || !host->screen()) return false;
        const platform::ui::ViewController& screen = *host->screen();
        return typeid(screen) == typeid(Screen);
      }};
}

}  // namespace

void registerImPageClasses() { shell::registerPageClass("OrgViewController", imPageClassOf<OrgViewController>()); }

}  // namespace app
