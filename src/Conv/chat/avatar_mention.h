// The mention a long press on a sender's avatar puts into a group's input
// text, shared by the chat and history screens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace conv {

// The input text with "@name " of the sender appended, or the text as it
// stands when it already holds "@name". None when the press means nothing:
// the sender is the user or is not in the directory.
std::optional<std::string> textWithMentionOf(const std::string& text, int32_t senderId);

}  // namespace conv
