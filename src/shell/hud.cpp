/*
 * Keeps the portal's warnings, progress panel and network flag. A warning is recorded in a
 * process-wide list under a mutex and then handed to the toast helper, while the reachability flag
 * is a separate atomic that needs no lock. The panel joins its host on first showing and is
 * afterwards only hidden or raised.
 */
#include "shell/hud.h"

#include "Utils/controls/hud_helpers.h"

#include <atomic>
#include <mutex>

#include "platform/console_log.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "shell/shell_tunables.h"

namespace shell {
namespace {
std::mutex g_hud_mutex;
std::vector<std::string>& warnings() {
  static std::vector<std::string> v;
  return v;
}
std::atomic<bool> g_reachable{true};
}  // namespace

void Hud::showWarningWithText(const std::string& text) {
  {
    // The inner block releases the lock before the toast helper runs; std::mutex is not recursive,
    // so a call back into this class from there would otherwise deadlock.
    std::lock_guard<std::mutex> lock(g_hud_mutex);
    warnings().push_back(text);
  }
  MBHUDHelper::showWarningWithText(text);
}

std::vector<std::string> Hud::shownWarnings() {
  std::lock_guard<std::mutex> lock(g_hud_mutex);
  return warnings();
}

void Hud::clearShownWarnings() {
  std::lock_guard<std::mutex> lock(g_hud_mutex);
  warnings().clear();
}

// The host is held weakly, so the panel does not keep its page alive; once the host is gone,
// show() has nothing to attach an unplaced panel to.
ProgressOverlay::ProgressOverlay(platform::ui::View& host, const std::string& text)
    : platform::ui::View(host.bounds()), host_(host.weak_from_this()), rest_(host.bounds()) {
  hidden = true;
  backgroundColor = platform::ui::Color::rgb255(0, 0, 0, 0.4);
  label_ = std::make_shared<platform::ui::Label>(platform::ui::Rect(60, 200, 200, 40));
  label_->text = text;
  label_->textAlignment = platform::ui::TextAlignment::Center;
  accessibilityLabel = "progress";
}

void ProgressOverlay::show() {
  if (label_->superview() == nullptr) addSubview(label_);
  if (!superview()) {
    if (auto host = host_.lock()) host->addSubview(self());
  }
  hidden = false;
  if (superview()) superview()->bringSubviewToFront(this);
}

void ProgressOverlay::hide() { hidden = true; }

// Starts from the resting frame, not the current one: with a rest y of 0, offsets of -50 and then
// -20 leave the panel at -20, not -70.
void ProgressOverlay::setYOffset(double points) {
  platform::ui::Rect f = rest_;
  f.origin.y += points;
  setFrame(f);
}

bool isInternetReachable() { return g_reachable.load(); }
void setInternetReachable(bool reachable) { g_reachable.store(reachable); }

}  // namespace shell
