// The start-up advert as a page of its own, presented over the window's
// root page when an advert announcing a compulsory update has just been
// stored: the picture over the whole screen, a skip button or a closing of
// its own, and taps that hand the advert's link to its delegate. A
// compulsory update can be followed, not skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "shell/qz_view_controller.h"

class AppStartAdvertiseViewController;

class AppStartAdvertiseDelegate {
 public:
  virtual ~AppStartAdvertiseDelegate() = default;
  virtual void didTapAdvertiseViewControllerUrlTypeUrl(AppStartAdvertiseViewController& /*page*/, int32_t /*urlType*/,
                                                       const std::string& /*url*/) {}
  virtual void removeAppStartAdvertiseViewController(AppStartAdvertiseViewController& /*page*/) {}
};

class AppStartAdvertiseViewController : public QZViewController {
 public:
  static constexpr double kNoPictureSeconds = 0.3;
  static constexpr double kAutoCloseSeconds = 2.0;

  AppStartAdvertiseViewController() : QZViewController("vivuruza://AppStartAdvertiseViewController", std::nullopt) {}
  // The page with the global manager as its delegate (it opens only links
  // to other applications and the browser).
  static std::shared_ptr<AppStartAdvertiseViewController> withGlobalManager();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool needAddLog() const override { return false; }

  // Dismisses the page without animation, then tells the delegate.
  void removeAdvertiseView();
  void tapSkipButton() { removeAdvertiseView(); }
  void tapAction();
  void animationDidStopFinished(bool) { removeAdvertiseView(); }

  AppStartAdvertiseDelegate* advertiseDelegate = nullptr;  // not owned
  std::shared_ptr<platform::ui::ImageView> advertiseImageView;
  std::shared_ptr<platform::ui::Button> skipButton;
  nlohmann::json adInfo = nlohmann::json::object();
  std::shared_ptr<platform::ui::TapGestureRecognizer> tapGestrure;

 private:
  void later(double seconds);
  bool removing_ = false;
  bool statusBarWasHidden_ = false;
};
