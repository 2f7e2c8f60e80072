// Steps the contacts tab and the member picker take alike: opening a
// group's chat, starting a directory search from the search button, and
// drawing again the row of an employee whose avatar was stored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "org/directory_tree.h"

class Conversation;
class Emp;

namespace conv {
class OpenableChat;
}  // namespace conv

namespace platform::ui {
class Button;
class SearchBar;
class SearchDisplayController;
class TableView;
}  // namespace platform::ui

namespace org {

// The one chat screen set to the group conversation (its members read from
// the store, its records to be read again), ready to be shown.
std::shared_ptr<conv::OpenableChat> groupChatOf(const std::shared_ptr<Conversation>& conv);

// A text too short for the search button gets the tip and false; otherwise
// the keyboard and the background cover go away, the searching indicator
// shows and the answer is true (the caller then runs its search).
bool beginDirectorySearch(platform::ui::SearchBar& bar, const std::string& text, platform::ui::Button& background);

// With the search open, the result row of the employee; else his row among
// the employees a tree node lists before its departments.
void reloadAvatarRow(platform::ui::SearchDisplayController& search, const std::vector<std::shared_ptr<Emp>>& results,
                     platform::ui::TableView& tree, const std::vector<DirItem>& items, int32_t empId);

}  // namespace org
