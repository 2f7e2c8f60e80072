// A file record's state on the device: found in the receive folder, or
// the state its stored download row left.
#include "FileAssistant/file_assistant_view_controller.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "FileAssistant/file_assistant_util.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "platform/checked_numbers.h"
#include "store/file_assistant_doa.h"
#include "util/StringUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

std::string sizeText(const ConvRecord& r) {
  const std::string s = r.file_size.get();
  // Up to 18 digits fit a 64-bit count: a file of gigabytes reads as one.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 18) return s;
  return StringUtil::getDisplayFileSize(platform::integerInText<int64_t>(s, 0));
}

}  // namespace

void FileAssistantViewController::setFileState(ConvRecord& r) {
  const fs::path file = fs::path(StringUtil::newRcvFilePath()) /
                        fileassistant::storedFileName(r.file_name.get(), r.msg_body.get());
  std::error_code ec;
  const std::string id = std::to_string(r.msgId.get());
  auto doa = FileAssistantDOA::getDatabase();
  r.fileNameAndSize = r.file_name.get() + "(" + sizeText(r) + ")";
  r.msgTimeDisplay = FileAssistantUtil::displayTime(r);
  if (fs::exists(file, ec) && fs::file_size(file, ec) > 0) {
    r.isFileExists = true;
    r.download_flag = 1;
    return;
  }
  r.isFileExists = false;
  DownloadFileModel row = doa->getDownloadFileWithUploadid(id);
  if (r.send_flag.get() == 5) {
    r.download_flag = 6;
  } else if (!row.download_id.empty() && row.download_state == 3) {
    // "Downloading" stored by a run that ended before its download did:
    // nothing runs for it now (a running one sets its own state right
    // after), so the row offers to go on rather than to stop.
    r.download_flag = 5;
  } else if (!row.download_id.empty() && row.download_state != 1) {
    r.download_flag = row.download_state;
  } else {
    r.download_flag = 0;
  }
}

void FileAssistantViewController::takeOverFileState(ConvRecord& r) const {
  // A record whose download runs keeps the state the transfer gave it; one
  // read anew takes over the transfer's state, whichever screen started it.
  if (!(transfers_ && transfers_->isTransferring(r.msgId.get()) && r.isDownLoading.get())) setFileState(r);
  if (transfers_) transfers_->takeOverTransferState(r);
}
