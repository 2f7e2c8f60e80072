// The start-up advert laid over the home page: the stored advert picture
// over the whole screen, a skip button or a closing of its own after two
// seconds, and a tap that hands the advert's link to its delegate. An
// advert announcing a compulsory update can be followed but not skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

class AdvertView;

namespace shell {
// The stored start-up advert: its picture (none when missing or too short)
// and its record (empty when missing or broken).
struct StoredAdvert {
  platform::ui::ImagePtr picture;
  nlohmann::json info = nlohmann::json::object();
};
StoredAdvert readStoredAdvert();
// Values of the record; a missing key reads as NO, 0 or the empty text.
bool advertFlag(const nlohmann::json& info, const char* key);
int64_t advertInteger(const nlohmann::json& info, const char* key);
std::string advertText(const nlohmann::json& info, const char* key);
}  // namespace shell

class AdvertViewDelegate {
 public:
  virtual ~AdvertViewDelegate() = default;
  virtual void didTapAdvertViewUrlTypeUrl(AdvertView& /*view*/, int32_t /*urlType*/, const std::string& /*url*/) {}
  virtual void didRemoveAdvertView(AdvertView& /*view*/) {}
};

class AdvertView : public platform::ui::View {
 public:
  static constexpr double kFadeSeconds = 0.3;
  static constexpr double kAutoCloseSeconds = 2.0;

  ~AdvertView() override;
  // The view over the whole screen, set up from the stored advert record.
  static std::shared_ptr<AdvertView> loadFromXib();

  // Fades the view out, then runs the block, clears the advert-showing flag
  // and tells the delegate.
  void removeAdvertiseView(std::function<void()> block);
  void tapSkipButton(platform::ui::Control& sender);
  void tapAction(platform::ui::GestureRecognizer& sender);
  void animationDidStopFinished(bool finished);

  // The faded view takes no touches.
  platform::ui::View* hitTest(platform::ui::Point p) override;

  AdvertViewDelegate* advertiseDelegate = nullptr;  // not owned
  std::shared_ptr<platform::ui::ImageView> advertiseImageView;
  std::shared_ptr<platform::ui::Button> skipButton;
  nlohmann::json adInfo = nlohmann::json::object();
  std::function<void()> removeBlock;
  std::shared_ptr<platform::ui::TapGestureRecognizer> tapGestrure;

 private:
  void setUp();
  bool removing_ = false;
};
