// Storyboards: named sets of screens that live in a bundle folder. Our
// screens are made in code, so a storyboard is a maker registered under its
// name; it is given the bundle folder it is loaded from (a language folder,
// say) and makes the screen of an identifier ("" the initial one).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

class ViewController;

class Storyboard {
 public:
  using Maker = std::function<std::shared_ptr<ViewController>(const std::string& identifier,
                                                              const std::filesystem::path& bundle)>;
  static void registerStoryboard(const std::string& name, Maker maker);
  static void unregisterStoryboard(const std::string& name);

  // Nothing for a storyboard nobody registered or for a bundle folder that
  // does not exist.
  static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name,
                                                        const std::filesystem::path& bundle);

  Storyboard(std::string name, std::filesystem::path bundle, Maker maker);
  const std::string& name() const { return name_; }
  const std::filesystem::path& bundle() const { return bundle_; }
  std::shared_ptr<ViewController> instantiateInitialViewController() const;
  // Nothing when the storyboard has no screen of that identifier.
  std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier) const;

 private:
  std::string name_;
  std::filesystem::path bundle_;
  Maker maker_;
};

}  // namespace platform::ui
