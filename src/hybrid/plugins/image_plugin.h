// Pictures for web pages. `previewImage` opens the picture viewer on a list
// of addresses. `multipleImage` lets the user take pictures from the album
// (several at once, at most "maxNumber") or the camera, stores each as a
// JPEG file in the picture folder ("quality" applies only when the JPEG is
// larger than "maxSize" thousand bytes) and answers with each file's
// "file://" address and its thumbnail as Base64 PNG.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hybrid/bridge/hybrid_plugin.h"
#include "hybrid/image/multiple_image_picker.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_picker_controller.h"

class ImagePlugin : public hybrid::HybridPlugin,
                    public platform::ui::ActionSheetDelegate,
                    public MultipleImagePickerDelegate,
                    public platform::ui::ImagePickerControllerDelegate {
 public:
  static constexpr int kDefaultMaxNumber = 3;
  ~ImagePlugin() override;
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void previewImage(const hybrid::InvokedUrlCommand& command);
  void multipleImage(const hybrid::InvokedUrlCommand& command);
  void takePicture();
  // The smaller of width / 320 and height / 320.
  static double scaleFromSize(platform::ui::Size size);

  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;
  void multipleImagePickerDidFinish(const std::vector<platform::ui::AssetPtr>& assets) override;
  void multipleImagePickerDidCancel() override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                                          const platform::ui::PickedMedia& media) override;
  void imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) override;

  std::optional<hybrid::InvokedUrlCommand> nowCommand;
  bool isRun = false;

 private:
  void openAlbumPicker();
  void answer(int status, const nlohmann::json& message);
  // The answer item of a stored picture; nothing when it could not be written.
  std::optional<nlohmann::json> storePicture(const platform::ui::Asset& asset);
  std::shared_ptr<platform::ui::ActionSheet> sheet_;
  std::shared_ptr<platform::ui::NavigationController> album_;
  std::weak_ptr<MultipleImagePickerController> album_picker_;
  std::weak_ptr<platform::ui::ImagePickerController> camera_;
};
