// Takes one picture with the camera for a web page and answers with its PNG
// bytes (an array buffer for the script) at the camera's full size. The
// answers keep the pages' own contract: the picture comes with status 9
// (their error callback, told from a failure by its bytes), a
// cancellation with status 1, a missing camera or a picture that cannot be
// encoded with status 9 and a text. A new call replaces the kept command;
// only the newest one hears.
#pragma once

#include <memory>
#include <optional>

#include "hybrid/bridge/hybrid_plugin.h"
#include "platform/ui/image_picker_controller.h"

class PhotographPlugin : public hybrid::HybridPlugin, public platform::ui::ImagePickerControllerDelegate {
 public:
  ~PhotographPlugin() override;
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void photograph(const hybrid::InvokedUrlCommand& command);

  void imagePickerControllerDidFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                                          const platform::ui::PickedMedia& media) override;
  void imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) override;

  std::optional<hybrid::InvokedUrlCommand> command;

 private:
  std::weak_ptr<platform::ui::ImagePickerController> picker_;
};
