// The router names of the room pages: the search results, the room
// details and the complaint form.
#pragma once

namespace office::meeting {
void registerRoomPages();
}  // namespace office::meeting
