/*
 * Derives a record's file name from its message type, joins names to a folder and measures files,
 * keeping no state between calls.
 */
#include "Conv/transfer/transfer_files.h"

#include <filesystem>

#include "Conv/render/talk_session_util.h"
#include "util/safe_path.h"

namespace fs = std::filesystem;

namespace conv::transfer {

std::string join(const std::string& folder, const std::string& name) { return (fs::path(folder) / name).string(); }

std::string localName(const ConvRecord& r) {
  switch (r.msg_type.get()) {
    case 1:
      // With msg_flag 0 the stored file_name is used; otherwise a body of "abc" gives "abc.png".
      return util::safeFileComponent(r.msg_flag.get() == 0 ? r.file_name.get() : r.msg_body.get() + ".png");
    case 2:
      return util::safeFileComponent(r.file_name.get());
    case 4:
      return conv::talkSessionUtil::getFileName(r);
    case 7:
      return util::safeFileComponent(r.msg_body.get() + ".txt");
    default:
      return util::safeFileComponent(r.file_name.get());
  }
}

int64_t sizeOf(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports failure without throwing, so a missing file stays distinct
  // from an empty one, which gives 0.
  auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

}  // namespace conv::transfer
