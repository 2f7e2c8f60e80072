/*
 * Runs a screen's life: its view is built on first use, appearance hooks follow a four-state
 * machine, and screens link up by containment and by modal presentation. Children and presented
 * screens are held by shared pointers, while the links back to parent and presenter are raw and
 * must be cleared by hand. An appearance change takes two calls, begin then end, with the view
 * tree changed between them; each passes from a controller down to its appearance children.
 * Presenting and dismissing drive those calls for both screens involved. A mutex-guarded list of
 * live controllers serves memory warnings.
 */
#include "platform/ui/view_controller.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
std::atomic<size_t> g_live_controllers{0};
// Every live screen, for the memory warning.
std::mutex g_registry_mutex;
// Never destroyed: a screen held by another static may end after it.
std::vector<ViewController*>& registry() {
  // The mutex guards this list, so callers hold it for as long as they use the reference.
  static auto* live = new std::vector<ViewController*>;
  return *live;
}
}  // namespace

ViewController::ViewController() {
  ++g_live_controllers;
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  // A raw pointer is stored because no shared pointer owns the object yet during construction.
  registry().push_back(this);
}

void ViewController::sendMemoryWarning() {
  std::vector<std::weak_ptr<ViewController>> screens;
  {
    // Only the copying happens under the lock. A hook may create or destroy controllers, and both
    // take this same non-recursive mutex. The weak pointers let a screen that ends midway be
    // skipped.
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    for (ViewController* vc : registry()) screens.push_back(vc->weak_from_this());
  }
  for (auto& weak : screens) {
    if (auto vc = weak.lock()) vc->didReceiveMemoryWarning();
  }
}

void ViewController::didReceiveMemoryWarning() {
  // Tests view_ directly, since view() would build the very view that is to be let go.
  if (!unloadsViewOnMemoryWarning || !view_ || view_->superview() || view_->window()) return;
  view_.reset();
  viewDidUnload();
}

size_t ViewController::liveCount() { return g_live_controllers.load(); }

ViewController::~ViewController() {
  --g_live_controllers;
  {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    auto& live = registry();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
  }
  // Children and the presented screen may have other owners and outlive this one, so their back
  // pointers must not dangle.
  for (auto& c : children_) c->parent_ = nullptr;
  if (presented_) presented_->presenting_ = nullptr;
}

std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    loadView();
    // Covers a loadView override that sets nothing. view_ is filled before viewDidLoad, so the
    // hook can call view() without loading again.
    if (!view_) view_ = std::make_shared<View>(Screen::bounds());
    viewDidLoad();
  }
  return view_;
}

// A view set before first access makes view() skip both loadView and viewDidLoad; setting null
// makes the next access load again.
void ViewController::setView(std::shared_ptr<View> view) { view_ = std::move(view); }

void ViewController::loadView() {
  view_ = std::make_shared<View>(Screen::bounds());
  view_->backgroundColor = Color::white();
}

void ViewController::setTitle(const std::string& title) {
  title_ = title;
  navigation_item_.title = title;
  tab_bar_item_.title = title;
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
  if (!child || child.get() == this) return;
  if (child->parent_ == this) return;
  if (child->parent_) child->removeFromParentViewController();
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
  ViewController* p = parent_;
  if (!p) return;
  // The parent's list may hold the last reference, so this one keeps the object alive through the
  // erase.
  auto keep = shared_from_this();
  parent_ = nullptr;
  auto& c = p->children_;
  c.erase(std::remove_if(c.begin(), c.end(), [&](const auto& x) { return x.get() == this; }), c.end());
}

NavigationController* ViewController::navigationController() const {
  // The search starts at the parent, so a navigation controller asking gets an enclosing one, not
  // itself.
  for (ViewController* p = parent_; p; p = p->parent_) {
    if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
  }
  if (presenting_) return nullptr;
  return nullptr;
}

TabBarController* ViewController::tabBarController() const {
  for (ViewController* p = parent_; p; p = p->parent_) {
    if (auto* tab = dynamic_cast<TabBarController*>(p)) return tab;
  }
  return nullptr;
}

void ViewController::willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) {
  for (ViewController* c : appearanceChildren()) c->willRotateToInterfaceOrientation(orientation, duration);
}

std::vector<ViewController*> ViewController::appearanceChildren() {
  std::vector<ViewController*> out;
  for (auto& c : children_) out.push_back(c.get());
  return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // Kept for endAppearanceTransition, which takes no argument.
  animated_ = animated;
  if (appearing) {
    if (isOnScreen()) return;
    appearance_ = Appearance::Appearing;
    view();
    viewWillAppear(animated);
  } else {
    if (!isOnScreen()) return;
    // Also reached from Appearing: a screen told to leave before its appearance ended gets
    // viewDidDisappear without ever getting viewDidAppear.
    appearance_ = Appearance::Disappearing;
    viewWillDisappear(animated);
  }
  for (ViewController* c : appearanceChildren()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(animated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(animated_);
  } else {
    // With no transition open, the call stops here and does not reach the children.
    return;
  }
  for (ViewController* c : appearanceChildren()) c->endAppearanceTransition();
}

ViewController* ViewController::presentationHost() {
  // A screen inside a container presents from the outermost container.
  ViewController* host = this;
  while (host->parent_) host = host->parent_;
  while (host->presented_) host = host->presented_.get();
  return host;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                                           std::function<void()> completion) {
  if (!vc || vc->presenting_ || vc->parent_) return;
  ViewController* host = presentationHost();
  // A free-standing screen presenting itself would otherwise own itself through presented_.
  if (host == vc.get()) return;
  host->presented_ = vc;
  vc->presenting_ = host;
  View* hostView = host->view().get();
  Window* window = hostView->window();
  // With no window the two screens are still linked and the completion runs, but no appearance
  // hooks are called.
  if (window) {
    const bool over = vc->modalPresentationStyle == ModalPresentationStyle::OverFullScreen;
    vc->view()->setFrame(window->bounds());
    if (!over) host->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    window->addSubview(vc->view());
    if (!over) host->endAppearanceTransition();
    vc->endAppearanceTransition();
  }
  if (completion) completion();
}

ViewController* ViewController::presentedViewController() const {
  for (const ViewController* p = this; p; p = p->parent_) {
    if (p->presented_) return p->presented_.get();
  }
  return nullptr;
}

ViewController* ViewController::presentingViewController() const {
  for (const ViewController* p = this; p; p = p->parent_) {
    if (p->presenting_) return p->presenting_;
  }
  return nullptr;
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  // What this screen or one of its containers presented goes first; else the
  // presented screen (or container) that holds this one asks its presenter.
  ViewController* presenter = nullptr;
  // The nearest link wins, and at each level presented_ is tested first. If P presented stack N
  // holding page C, a call on C climbs to N and picks P; had N presented Q, it would pick N and
  // only Q would go.
  for (ViewController* p = this; p && !presenter; p = p->parent_) {
    if (p->presented_) {
      presenter = p;
    } else if (p->presenting_) {
      presenter = p->presenting_;
    }
  }
  if (!presenter || !presenter->presented_) return;
  auto keep = presenter->shared_from_this();
  std::shared_ptr<ViewController> gone = presenter->presented_;
  // Everything presented above goes too; the top one is the one that is seen.
  std::vector<std::shared_ptr<ViewController>> chain;
  // Ordered from the lowest presented screen to the top one, so back() is the one in front. These
  // references also keep the screens alive while the links are cut below.
  for (auto p = gone; p; p = p->presented_) chain.push_back(p);
  Window* window = gone->isViewLoaded() ? gone->view()->window() : nullptr;
  // A presenter that stayed in view under the presented screen never went.
  const bool over = gone->modalPresentationStyle == ModalPresentationStyle::OverFullScreen;
  if (window) {
    chain.back()->beginAppearanceTransition(false, animated);
    if (!over) presenter->beginAppearanceTransition(true, animated);
  }
  for (auto& p : chain) {
    if (p->isViewLoaded()) p->view()->removeFromSuperview();
  }
  if (window) {
    chain.back()->endAppearanceTransition();
    if (!over) presenter->endAppearanceTransition();
  }
  for (auto& p : chain) {
    p->presenting_ = nullptr;
    p->appearance_ = Appearance::Disappeared;
  }
  for (auto& p : chain) p->presented_.reset();
  presenter->presented_.reset();
  if (completion) completion();
}

}  // namespace platform::ui
