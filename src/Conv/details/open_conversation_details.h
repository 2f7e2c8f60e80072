// Opening the conversation details screen from the chat screen: the
// members it shows, the chat told of the changes made there.
#pragma once

class talkSessionViewController;

namespace conv {

// Pushes the details screen of the chat's conversation onto the chat's
// navigation stack; for a group on the server it first asks the server for
// the group's information (the screen reloads its members on the answer).
void openConversationDetails(talkSessionViewController& chat);

}  // namespace conv
