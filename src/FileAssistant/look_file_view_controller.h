// The file viewer: the platform's preview showing one message's file (a
// picture as a picture, text as text, anything else by name and size).
#pragma once

#include <memory>

#include "platform/ui/preview_controller.h"
#include "store/records/conv_record.h"

// The preview item that wraps a message record.
class FileRecord : public platform::ui::PreviewItem {
 public:
  void setConvRecord(std::shared_ptr<ConvRecord> record) { convRecord = std::move(record); }
  std::filesystem::path previewItemURL() const override;
  std::string previewItemTitle() const override;
  std::shared_ptr<ConvRecord> convRecord;
};

class LookFileViewController : public platform::ui::PreviewController,
                               public platform::ui::PreviewControllerDataSource {
 public:
  LookFileViewController();
  void setFileRecord(std::shared_ptr<FileRecord> record);
  int numberOfPreviewItemsInPreviewController(platform::ui::PreviewController&) override;
  platform::ui::PreviewItemPtr previewControllerPreviewItemAtIndex(platform::ui::PreviewController&,
                                                                   int index) override;

 private:
  std::shared_ptr<FileRecord> record_;
};
