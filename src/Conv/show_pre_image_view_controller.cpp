/*
 * Builds the picture preview's view tree when the view loads and runs a delayed, one-time
 * hand-over of the picture. A send tap only schedules work on the main run loop; when the delay
 * ends, the picture is taken out of imageData, encoded as JPEG and passed to the delegate. Whether
 * imageData is still set decides if a send can start or finish, so leaving, unloading and sending
 * each clear it. The owner must set imageData before the view loads.
 */
#include "Conv/show_pre_image_view_controller.h"

#include <chrono>

#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

namespace conv {

namespace {
ImagePtr previewPicture(const std::string& name, Size size) { return Image::pictureNamed(name, size); }
}  // namespace

showPreImageViewController::~showPreImageViewController() { pending_send_.cancel(); }

unsigned showPreImageViewController::supportedInterfaceOrientations() { return kOrientationMaskPortrait; }

void showPreImageViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  const Size px = Screen::pixelSize();
  // A 640 by 1136 pixel screen gets 548 points of height, any other 460; the bar position below
  // tests this value again.
  const double h = px.width == 640 && px.height == 1136 ? 548 : 460;
  image_view_ = std::make_shared<ImageView>(Rect(0, 0, 320, h));
  image_view_->contentMode = ContentMode::ScaleAspectFit;
  image_view_->backgroundColor = Color::black();
  // The send button is a subview of this view, so its taps arrive only while interaction is
  // enabled here.
  image_view_->userInteractionEnabled = true;
  image_view_->image = imageData;
  image_view_->accessibilityLabel = "picture";
  view()->addSubview(image_view_);

  auto back = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 50, 30));
  back->setBackgroundImage(previewPicture("Return_botton.png", Size{50, 30}));
  back->setBackgroundImage(previewPicture("Return_Click_botton.png", Size{50, 30}), kStateHighlighted);
  back->setBackgroundImage(previewPicture("Return_Click_botton.png", Size{50, 30}), kStateSelected);
  back->setTitle("返回");
  back->titleLabel().font = Font::boldSystemFont(14);
  back->addTarget([this](Control&) { backButtonPressed(); }, kTouchUpInside, this);
  navigationItem().leftBarButtonItems = {BarButtonItem::withCustomView(back)};
  setTitle(StringUtil::getLocalizableString("chats_talksession_message_photo_preview"));

  // On 3.5-inch screens of the newer systems the bar sits higher.
  const bool raised = !UIAdapterUtil::isBefore7() && h == 460;
  // Unraised, the bar fills the last 44 points of a 460-point picture view: 416 + 44 = 460.
  bottom_bar_ = std::make_shared<Label>(Rect(0, raised ? 370 : 416, 320, 44));
  bottom_bar_->backgroundColor = Color::rgb255(34, 37, 47);
  bottom_bar_->alpha = 0.6;
  image_view_->addSubview(bottom_bar_);
  send_button_ = std::make_shared<Button>(ButtonType::Custom, Rect(110, raised ? 375 : 421, 100, 35));
  send_button_->setBackgroundImage(previewPicture("Button_exit_ico.png", Size{100, 35}));
  send_button_->setBackgroundImage(previewPicture("Button_exit_click_ico.png", Size{100, 35}), kStateHighlighted);
  send_button_->setBackgroundImage(previewPicture("Button_exit_click_ico.png", Size{100, 35}), kStateSelected);
  send_button_->setTitle("发送");
  send_button_->titleLabel().font = Font::boldSystemFont(14);
  send_button_->addTarget([this](Control&) { sendButtonPressed(); }, kTouchUpInside, this);
  // Added to the picture view, not to the bar, so the bar's 0.6 alpha does not fade the button.
  image_view_->addSubview(send_button_);
}

void showPreImageViewController::viewDidUnload() {
  // The unloaded preview lets go of its picture and of the chat screen: a
  // send still waiting then has nothing to hand over.
  imageData.reset();
  delegete = nullptr;
  image_view_.reset();
  send_button_.reset();
  bottom_bar_.reset();
}

void showPreImageViewController::backButtonPressed() {
  // Without the cancel and the reset, a send could still go out, or be started, while the screen
  // is being popped.
  pending_send_.cancel();
  imageData.reset();
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void showPreImageViewController::sendButtonPressed() {
  // Taps during the 500 ms wait are ignored, as are taps after the picture has been handed over.
  if (!imageData || pending_send_.isPending()) return;
  std::weak_ptr<ViewController> weak = weak_from_this();
  pending_send_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(kSendDelaySeconds * 1000)), [weak] {
        // The weak pointer keeps the waiting task from extending the controller's life.
        if (auto self = std::static_pointer_cast<showPreImageViewController>(weak.lock())) self->delaySend();
      });
}

void showPreImageViewController::delaySend() {
  // The picture is used up before encoding, so it is gone even when no JPEG results.
  ImagePtr picture = std::move(imageData);
  imageData.reset();
  if (!picture) return;
  auto jpeg = picture->jpegData(kJpegQuality);
  if (!jpeg) return;
  LogUtil::debug("-----------------picdata--: " + std::to_string(jpeg->size()));
  if (delegete) delegete->displayAndUploadPic(*jpeg);
}

}  // namespace conv
