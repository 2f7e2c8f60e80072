/*
 * Shows the stored start-up advert and takes it down again. loadFromXib builds the view and calls
 * setUp, which reads the cached picture and record and chooses between a skip button, a timed
 * close and immediate removal. The skip button, a tap, the timer and a missing picture all end in
 * removeAdvertiseView, whose fade leads to animationDidStopFinished, where the global advert flag
 * is cleared and the delegate told. removing_ is set once and makes later closes and taps do
 * nothing.
 */
#include "shell/advert_view.h"

#include <chrono>
#include <filesystem>

#include "Utils/controls/view_helpers.h"
#include "platform/atomic_file.h"
#include "platform/console_log.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "shell/oa_global_manager.h"
#include "shell/shell_texts.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"

namespace {

// A stored picture shorter than this is no picture.
constexpr uintmax_t kMinimumPictureBytes = 10;

bool advertFlagOf(const nlohmann::json& info, const char* key) { return shell::advertFlag(info, key); }
int64_t advertIntegerOf(const nlohmann::json& info, const char* key) { return shell::advertInteger(info, key); }
std::string advertTextOf(const nlohmann::json& info, const char* key) { return shell::advertText(info, key); }

}  // namespace

namespace shell {

// Accepts a boolean or a number other than zero; a text such as "1" reads as false.
bool advertFlag(const nlohmann::json& info, const char* key) {
  auto it = info.find(key);
  if (it == info.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  return false;
}

// A missing key or a value that is no number gives 0, so a record without "isskip" is treated by
// setUp as an advert that closes by itself.
int64_t advertInteger(const nlohmann::json& info, const char* key) {
  auto it = info.find(key);
  return it != info.end() && it->is_number() ? platform::jsonInteger<int64_t>(*it, 0) : 0;
}

std::string advertText(const nlohmann::json& info, const char* key) {
  auto it = info.find(key);
  return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

StoredAdvert readStoredAdvert() {
  StoredAdvert stored;
  const std::filesystem::path caches = platform::Paths::cachesFolder();
  std::error_code ec;
  // The error_code overload reports a missing file through ec instead of throwing. A file of 9
  // bytes is passed over, one of 10 is loaded.
  const uintmax_t size = std::filesystem::file_size(caches / "adimage", ec);
  if (!ec && size >= kMinimumPictureBytes) stored.picture = platform::ui::Image::fromFile(caches / "adimage");
  // The record as the global manager wrote it; a missing or broken record
  // reads as all flags off and no link.
  if (auto record = platform::readWholeFile(caches / "AppStartAdvertise")) {
    nlohmann::json info = platform::parseJsonText(*record);
    if (info.is_object()) {
      stored.info = std::move(info);
    } else {
      platform::Console::log("start-up advert: the stored record is no dictionary, ignored");
    }
  }
  return stored;
}

}  // namespace shell

AdvertView::~AdvertView() = default;

std::shared_ptr<AdvertView> AdvertView::loadFromXib() {
  auto view = std::make_shared<AdvertView>();
  view->setFrame(platform::ui::Screen::bounds());
  view->backgroundColor = platform::ui::Color::black();
  view->advertiseImageView = std::make_shared<platform::ui::ImageView>();
  view->advertiseImageView->setFrame(view->bounds());
  view->advertiseImageView->accessibilityLabel = shell::localizedText("portal_advert");
  view->addSubview(view->advertiseImageView);
  view->skipButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
  // Placed from the right edge: on a view 390 wide the button starts at 320 and ends at 376,
  // leaving a margin of 14.
  view->skipButton->setFrame(platform::ui::Rect(view->bounds().width() - 70, 30, 56, 28));
  view->skipButton->setTitle(shell::localizedText("portal_advert_skip"));
  view->skipButton->setTitleColor(platform::ui::Color::white());
  view->skipButton->backgroundColor = platform::ui::Color::black(0.45);
  view->skipButton->cornerRadius = 14;
  // The view owns the button and the recognizer, which hold these callbacks; a strong pointer in
  // them would form a cycle and the view would never be freed.
  std::weak_ptr<View> weak = view;
  view->skipButton->addTarget(
      [weak](platform::ui::Control& sender) {
        if (auto self = std::static_pointer_cast<AdvertView>(weak.lock())) self->tapSkipButton(sender);
      },
      platform::ui::kTouchUpInside, view.get());
  view->addSubview(view->skipButton);
  view->tapGestrure = std::make_shared<platform::ui::TapGestureRecognizer>([weak](platform::ui::GestureRecognizer& g) {
    if (auto self = std::static_pointer_cast<AdvertView>(weak.lock())) self->tapAction(g);
  });
  view->addGestureRecognizer(view->tapGestrure);
  // Called here and not from a constructor, because setUp uses shared_from_this, which needs a
  // shared_ptr that already owns the view.
  view->setUp();
  return view;
}

void AdvertView::setUp() {
  // Raised before the picture is checked, so that each path out, even the one without a picture,
  // clears it again through the removal.
  OAGlobalManager::sharedInstance().isShowAdvertise = true;
  shell::StoredAdvert stored = shell::readStoredAdvert();
  platform::ui::ImagePtr picture = stored.picture;
  adInfo = std::move(stored.info);
  const int64_t skip = advertIntegerOf(adInfo, "isskip");
  const bool forceUpdate = advertFlagOf(adInfo, "isforceupdate");
  const bool update = advertFlagOf(adInfo, "isupdate");
  if (!picture) {
    removeAdvertiseView(nullptr);
    return;
  }
  advertiseImageView->image = picture;
  // An update outranks "isskip": no timer is set, and the skip button is hidden when the update is
  // compulsory. With "isupdate" true, "isforceupdate" false and "isskip" 0, the button shows and
  // the advert waits for the user.
  if (update) {
    skipButton->hidden = forceUpdate;
  } else if (skip == 1 || skip == 2) {
    skipButton->hidden = false;
  } else if (skip == 0) {
    skipButton->hidden = true;
    // The pending close keeps the view alive until it has run; a removal
    // begun before it makes it do nothing.
    auto self = std::static_pointer_cast<AdvertView>(shared_from_this());
    platform::RunLoop::main().performAfterDelay(
        std::chrono::milliseconds(static_cast<int64_t>(kAutoCloseSeconds * 1000)),
        [self] { self->removeAdvertiseView(nullptr); });
  }
}

void AdvertView::removeAdvertiseView(std::function<void()> block) {
  // The first removal wins; a block passed by a later call is dropped without being run.
  if (removing_) return;
  removing_ = true;
  removeBlock = std::move(block);
  // The fade's callback holds the view, so it lives until animationDidStopFinished has run even if
  // its owner lets go meanwhile.
  auto self = std::static_pointer_cast<AdvertView>(shared_from_this());
  utils::setAlphaDuration(*this, 0, kFadeSeconds, [self](bool finished) { self->animationDidStopFinished(finished); });
}

void AdvertView::animationDidStopFinished(bool /*finished*/) {
  if (removeBlock) {
    // Moved out before the call, so the member no longer holds the block or what it captured while
    // it runs. The block comes first, then the flag, then the delegate, which therefore sees the
    // flag already cleared.
    auto block = std::move(removeBlock);
    removeBlock = nullptr;
    block();
  }
  OAGlobalManager::sharedInstance().isShowAdvertise = false;
  if (advertiseDelegate) advertiseDelegate->didRemoveAdvertView(*this);
}

void AdvertView::tapSkipButton(platform::ui::Control& /*sender*/) { removeAdvertiseView(nullptr); }

void AdvertView::tapAction(platform::ui::GestureRecognizer& /*sender*/) {
  if (removing_) return;
  const int32_t type = static_cast<int32_t>(advertIntegerOf(adInfo, "adurltype"));
  const std::string url = advertTextOf(adInfo, "adurl");
  if (advertFlagOf(adInfo, "isforceupdate") && advertFlagOf(adInfo, "isupdate")) {
    // A compulsory update is followed, never skipped: the advert stays.
    if (advertiseDelegate) advertiseDelegate->didTapAdvertViewUrlTypeUrl(*this, type, url);
    return;
  }
  // The delegate gets the link before the fade starts, so didTapAdvertViewUrlTypeUrl comes ahead
  // of didRemoveAdvertView.
  if (advertiseDelegate) advertiseDelegate->didTapAdvertViewUrlTypeUrl(*this, type, url);
  removeAdvertiseView([] {});
}

platform::ui::View* AdvertView::hitTest(platform::ui::Point p) {
  // During the fade the view and its subviews take no touches, so the skip button cannot be hit
  // again.
  if (removing_) return nullptr;
  return View::hitTest(p);
}
