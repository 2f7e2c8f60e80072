// The chat's picture picker: the album's pictures in a grid of thumbnails,
// up to nine of them ticked, and the send button that hands the ticked ones
// to the chat. It stays open, with its sending indicator, until the chat
// says that the last picture is queued ("UploadPicFinished").
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/assets_library.h"
#include "platform/ui/view_controller.h"
#include "FileAssistant/zelm_image_pre_view_view_controller.h"

namespace platform::ui {
class Button;
class ImageView;
class ScrollView;
}  // namespace platform::ui

namespace fileassistant {

class KRVShareThumbDelegate {
 public:
  virtual ~KRVShareThumbDelegate() = default;
  virtual void uploadManyPics(const std::vector<platform::ui::AssetPtr>& items) = 0;
};

class KRVShareThumbController : public platform::ui::ViewController,
                                public ZelmImagePreViewViewControllerDelegate {
 public:
  static constexpr size_t kDefaultMaxSelected = 9;
  static constexpr double kThumbPoints = 75;
  static constexpr int kColumns = 4;
  // Grid cells carry the picture's position plus this as their tag.
  static constexpr int kThumbTagBase = 1000;

  KRVShareThumbController();
  ~KRVShareThumbController() override;

  void setPre_delegete(KRVShareThumbDelegate* delegate) { pre_delegete_ = delegate; }
  void preparePhotos(std::vector<platform::ui::AssetPtr> photos);
  size_t maxSelectedCount = kDefaultMaxSelected;

  // A tap on a thumbnail: ticks or unticks it; a tick beyond the limit is
  // refused with the limit's alert. Answers whether it is ticked now.
  bool toggleSelection(size_t index);
  void sendAction();
  void cancelAction();
  void uploadPicFinished();
  // The preview of the ticked pictures, pushed on the picker's stack.
  void previewAction();

  // ZelmImagePreViewViewControllerDelegate: the pictures ticked when the
  // preview opened.
  int numberOfPhotosForZelmImagePreViewViewController(ZelmImagePreViewViewController&) override;
  platform::ui::AssetPtr imagePreViewViewControllerAssetAtIndex(ZelmImagePreViewViewController&, int index) override;
  bool imagePreViewViewControllerIsSelectedAtIndex(ZelmImagePreViewViewController&, int index) override;
  bool imagePreViewViewControllerDidSelectAtIndex(ZelmImagePreViewViewController&, int index) override;

  const std::vector<platform::ui::AssetPtr>& photos() const { return photos_; }
  std::vector<platform::ui::AssetPtr> selectedAssets() const;
  size_t selectedCount() const;
  platform::ui::Button* sendButton() const { return send_button_.get(); }
  platform::ui::Button* previewButton() const { return preview_button_.get(); }
  platform::ui::ScrollView* grid() const { return grid_.get(); }

  void loadView() override;
  void viewDidLoad() override;

 private:
  void refreshButtons();
  void layoutGrid();

  KRVShareThumbDelegate* pre_delegete_ = nullptr;
  std::vector<platform::ui::AssetPtr> photos_;
  std::vector<bool> selected_;
  std::shared_ptr<platform::ui::ScrollView> grid_;
  std::vector<std::shared_ptr<platform::ui::ImageView>> ticks_;
  std::shared_ptr<platform::ui::Button> send_button_;
  std::shared_ptr<platform::ui::Button> preview_button_;
  bool sending_ = false;
  std::vector<size_t> previewed_;  // grid positions of the previewed pictures
};

}  // namespace fileassistant
