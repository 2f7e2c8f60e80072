// Opening the conversation details screen from the chat screen: the
// members it shows, the chat told of the changes made there. The chat is
// known only as an opener, so the details and the chat screen do not
// include each other; the history finds the details screen under it here
// too, without the details' header.
#pragma once

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
}  // namespace platform::ui

namespace conv {

class OpenableChat;

// Pushes the details screen of the chat's conversation onto the chat's
// navigation stack; for a group on the server it first asks the server for
// the group's information (the screen reloads its members on the answer).
// The details screen changes the chat's members and title through it, and
// `close` ends the chat (after the user left the group).
void openConversationDetails(const std::shared_ptr<OpenableChat>& chat, std::function<void()> close);

// Whether the screen is a conversation details screen.
bool isConversationDetails(const platform::ui::ViewController* screen);

}  // namespace conv
