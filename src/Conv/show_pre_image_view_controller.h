// The preview of a picture picked from the album before it is sent: the
// picture full screen, a back button to the album and a send button that
// hands the picture, as JPEG, to the chat once.
#pragma once

#include <memory>
#include <string>

#include "platform/run_loop.h"
#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

namespace conv {

class ShowPreImageDelegate {
 public:
  virtual ~ShowPreImageDelegate() = default;
  // The picture's JPEG bytes, to show in the chat and upload.
  virtual void displayAndUploadPic(const std::string& jpeg) = 0;
};

class showPreImageViewController : public platform::ui::ViewController {
 public:
  static constexpr double kSendDelaySeconds = 0.5;
  static constexpr double kJpegQuality = 0.5;

  showPreImageViewController() = default;
  ~showPreImageViewController() override;

  platform::ui::ImagePtr imageData;      // held until sent or given up
  ShowPreImageDelegate* delegete = nullptr;  // the chat screen, which outlives the preview

  void backButtonPressed();
  void sendButtonPressed();

  platform::ui::ImageView* imageView() const { return image_view_.get(); }
  platform::ui::Button* sendButton() const { return send_button_.get(); }
  platform::ui::Label* bottomBar() const { return bottom_bar_.get(); }

  void viewDidLoad() override;
  // The unloaded view's parts go, and with them the picture and the chat
  // screen it was for: a send still waiting has nothing left to hand over.
  void viewDidUnload() override;
  unsigned supportedInterfaceOrientations() override;

 private:
  void delaySend();

  std::shared_ptr<platform::ui::ImageView> image_view_;
  std::shared_ptr<platform::ui::Button> send_button_;
  std::shared_ptr<platform::ui::Label> bottom_bar_;
  platform::Cancelable pending_send_;
};

}  // namespace conv
