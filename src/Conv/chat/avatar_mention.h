// The mention a long press on a sender's avatar puts into a group's input
// text, shared by the chat and history screens.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/gesture_recognizer.h"

class ConvRecord;

namespace conv {

// The input text with "@name " of the sender appended, or the text as it
// stands when it already holds "@name". None when the press means nothing:
// the sender is the user or is not in the directory.
std::optional<std::string> textWithMentionOf(const std::string& text, int32_t senderId);

// The sender whose mention a long press in state `state` on the avatar of
// the shown record at `index` asks for. None when the press means nothing:
// outside a group (`talkType` other than 1), a press that ended or was
// given up, or the loading row (an index outside the records).
std::optional<int32_t> senderOfAvatarPress(int talkType, platform::ui::GestureState state, int index,
                                           const std::vector<std::shared_ptr<ConvRecord>>& records);

}  // namespace conv
