// The chat screen's long messages: the text file in the receive folder, its
// record, and its upload to the file service in the current transfer mode
// (the chat's media transfers), after which the long-message notice goes.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Conv/chat/chat_text.h"
#include "Conv/chat_file_transfers.h"
#include "Conv/talk_session_view_controller.h"
#include "platform/ui/text_view.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/safe_path.h"
#include "util/utf8.h"

namespace {

std::filesystem::path receivePath(const std::string& name) {
  return std::filesystem::path(StringUtil::newRcvFilePath()) / util::safeFileComponent(name);
}

// Empty when the text is in the file, else what went wrong.
std::string writeWhole(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // The partial file's name adds ".part", for which a long name makes room.
  const std::string part = ".part";
  const auto temp = path.parent_path() / (util::validUtf8Prefix(path.filename().string(), 255 - part.size()) + part);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot open " + temp.string() + ": " + std::strerror(errno);
    if (!out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
      const std::string why = std::strerror(errno);
      out.close();
      std::filesystem::remove(temp, ec);
      return "cannot write " + temp.string() + ": " + why;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    const std::string why = ec.category().name() + std::string(" ") + std::to_string(ec.value()) + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return why;
  }
  return {};
}

}  // namespace

std::optional<std::string> talkSessionViewController::writeLongMsgFile(const std::string& text, std::string* error) {
  // The file is named by the time; a second long message in the same second
  // gets a name of its own instead of overwriting the first one's file.
  const std::string now = StringUtil::currentTime();
  std::string name = now;
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(receivePath(name + ".txt"), ec); ++n) name = now + "_" + std::to_string(n);
  const std::string why = writeWhole(receivePath(name + ".txt"), text);
  if (!why.empty()) {
    if (error) *error = why;
    return std::nullopt;
  }
  return name;
}

void talkSessionViewController::displayAndUploadLongMsg(const std::string& text) {
  std::string error;
  const auto written = writeLongMsgFile(text, &error);
  if (!written) {
    LogUtil::debug("-[talkSessionViewController displayAndUploadLongMsg:],error is " + error);
    return;
  }
  const std::string& name = *written;
  const std::string head = conv::cutToUnits(text, conv::kLongMsgHeadUnits);
  auto id = addMediaRecordAndMessageAndFilesizeAndFilename(7, name, static_cast<int32_t>(conv::msgByteLength(text)),
                                                           head);
  if (!id) return;
  auto record = getConvRecordByMsgId(*id);
  if (!record) return;
  addOneRecordAndScrollToEnd(record, true);
  uploadLongMsg(record);
  messageTextField_->setText("");
  message_len_ = 0;
  textViewDidChange(*messageTextField_);
}

void talkSessionViewController::uploadLongMsg(std::shared_ptr<ConvRecord> record) {
  // The road of the deployment's transfer mode, as for pictures and clips:
  // the legacy form posted to the long-message address, or the resumable
  // token and post. The commit renames the text file after the key and
  // sends the long-message notice.
  if (record) mediaTransfers().startUpload(record->msgId.get());
}

