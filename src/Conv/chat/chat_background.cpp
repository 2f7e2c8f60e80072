#include "Conv/chat/chat_background.h"

#include <filesystem>

#include "util/StringUtil.h"
#include "util/safe_path.h"

namespace conv {

using platform::ui::Image;
using platform::ui::ImagePtr;

ImagePtr chatBackgroundPicture(const std::string& convId) {
  const std::filesystem::path folder = StringUtil::newChatBackgroudPath();
  std::error_code ec;
  const std::string own = convId + ".jpg";
  for (const auto& name : {own, std::string("ChatBackground.jpg")}) {
    // A conversation id that is no plain file name names no picture; the
    // common picture still applies (also before any conversation is set).
    if (name == own && (convId.empty() || !util::isSafeFileComponent(name))) continue;
    const auto path = folder / name;
    if (std::filesystem::is_regular_file(path, ec)) {
      if (auto picture = Image::fromFile(path)) return picture;
    }
  }
  return Image::bundleImageNamed("ChatBackground_2.jpg");
}

}  // namespace conv
