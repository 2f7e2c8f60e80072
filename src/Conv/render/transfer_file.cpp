// Re-encoding of received text files, so the file viewer that reads them
// sees UTF-16 whatever the sender's encoding was.
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <filesystem>
#include <memory>

#include "Conv/render/talk_session_util.h"
#include "platform/atomic_file.h"
#include "platform/ui/utf16.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"

namespace conv {

namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// The text of GB 18030 bytes, or none when they are not valid GB 18030.
std::optional<std::u16string> decodeGb18030(const std::string& bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("GB18030", &status));
  if (U_FAILURE(status)) return std::nullopt;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::u16string out(bytes.size() + 1, u'\0');
  const int32_t n = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()),
                                  static_cast<int32_t>(out.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::u16string> decodeText(const std::string& bytes) {
  std::u16string utf16 = platform::ui::toUtf16(bytes);
  if (platform::ui::toUtf8(utf16) == bytes) return utf16;
  return decodeGb18030(bytes);
}

}  // namespace

bool talkSessionUtil::transferFile(const ConvRecord& record) {
  if (record.msg_type.get() != 4 || getFileExt(record) != "txt") return false;
  const std::filesystem::path original = getFilePath(record);
  const std::filesystem::path converted =
      original.parent_path() / ("new_" + original.filename().string());
  const auto bytes = platform::readWholeFile(original);
  const auto text = bytes ? decodeText(*bytes) : std::nullopt;
  std::string utf16le = "\xFF\xFE";
  if (text) {
    for (const char16_t unit : *text) {
      utf16le += static_cast<char>(unit & 0xFF);
      utf16le += static_cast<char>(unit >> 8);
    }
  }
  if (!text || !platform::writeFileAtomically(converted, utf16le)) {
    LogUtil::debug("transferFile 保存转码文件失败");
    return false;
  }
  // The new file replaces the download in one rename: the original is never
  // deleted before its replacement is in place.
  std::error_code ec;
  std::filesystem::rename(converted, original, ec);
  if (ec) {
    LogUtil::debug("transferFile 把转码后的文件重命名失败");
    std::filesystem::remove(converted, ec);
    return false;
  }
  LogUtil::debug("transferFile 文件转码成功");
  return true;
}

}  // namespace conv
