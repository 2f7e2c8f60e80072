/*
 * Keeps a process-wide table of makers by name, guarded by one mutex. A lookup wraps a copy of the
 * maker and the bundle folder in a Storyboard, which calls it for each screen requested.
 */
#include "platform/ui/storyboard.h"

#include <map>
#include <mutex>

#include "platform/ui/view_controller.h"

namespace platform::ui {
namespace {

// Created on first use, so registering during static initialization of another source file works.
std::mutex& storyboardMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, Storyboard::Maker>& storyboards() {
  static std::map<std::string, Storyboard::Maker> m;
  return m;
}

}  // namespace

void Storyboard::registerStoryboard(const std::string& name, Maker maker) {
  std::lock_guard lock(storyboardMutex());
  storyboards()[name] = std::move(maker);
}

void Storyboard::unregisterStoryboard(const std::string& name) {
  std::lock_guard lock(storyboardMutex());
  storyboards().erase(name);
}

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name,
                                                           const std::filesystem::path& bundle) {
  // With the error code, a failed check counts as no directory and does not throw.
  std::error_code ec;
  if (bundle.empty() || !std::filesystem::is_directory(bundle, ec)) return nullptr;
  Maker maker;
  {
    std::lock_guard lock(storyboardMutex());
    auto it = storyboards().find(name);
    if (it == storyboards().end()) return nullptr;
    // Copied so that the storyboard still works after its name is unregistered or replaced.
    maker = it->second;
  }
  return std::make_shared<Storyboard>(name, bundle, std::move(maker));
}

Storyboard::Storyboard(std::string name, std::filesystem::path bundle, Maker maker)
    : name_(std::move(name)), bundle_(std::move(bundle)), maker_(std::move(maker)) {}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() const {
  return instantiateViewControllerWithIdentifier("");
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(
    const std::string& identifier) const {
  // Calling an empty std::function would throw, so that case gives null.
  return maker_ ? maker_(identifier, bundle_) : nullptr;
}

}  // namespace platform::ui
