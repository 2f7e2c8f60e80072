// The forward-target picker of the chat, as the file screens reach it: the
// chat sits above them, so the app installs the opener.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "store/records/conv_record.h"

namespace platform::ui {
class ViewController;
}

namespace fileassistant {

// Presents the picker over `from` for the file messages; when the copies
// are stored the picker posts "FILE_ASSISTANT_REFRESH".
using ForwardOpener =
    std::function<void(platform::ui::ViewController& from, const std::vector<std::shared_ptr<ConvRecord>>& records)>;
void setForwardOpener(ForwardOpener opener);
bool hasForwardOpener();
// False when no opener is installed.
bool openForwardPicker(platform::ui::ViewController& from, const std::vector<std::shared_ptr<ConvRecord>>& records);

}  // namespace fileassistant
