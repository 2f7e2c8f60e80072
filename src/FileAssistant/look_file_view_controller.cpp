#include "FileAssistant/look_file_view_controller.h"

#include "FileAssistant/transfer/transfer_urls.h"
#include "util/StringUtil.h"

std::filesystem::path FileRecord::previewItemURL() const {
  if (!convRecord) return {};
  return std::filesystem::path(StringUtil::newRcvFilePath()) /
         fileassistant::storedFileName(convRecord->file_name.get(), convRecord->msg_body.get());
}

std::string FileRecord::previewItemTitle() const { return convRecord ? convRecord->file_name.get() : std::string(); }

LookFileViewController::LookFileViewController() { dataSource = this; }

void LookFileViewController::setFileRecord(std::shared_ptr<FileRecord> record) {
  record_ = std::move(record);
  reloadData();
}

int LookFileViewController::numberOfPreviewItemsInPreviewController(platform::ui::PreviewController&) {
  return record_ ? 1 : 0;
}

platform::ui::PreviewItemPtr LookFileViewController::previewControllerPreviewItemAtIndex(
    platform::ui::PreviewController&, int index) {
  return index == 0 ? record_ : nullptr;
}
