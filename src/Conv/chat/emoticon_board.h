// The emoticon board of the chat's input bar: 140 slots in board order, 32
// a page, the last slot of each of the first four pages the delete key
// "sc"; and what the delete key does to the input text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace conv {

constexpr size_t kBoardSlots = 140;
constexpr size_t kBoardSlotsPerPage = 32;
constexpr size_t kBoardColumns = 8;
constexpr size_t kBoardRowsPerPage = 4;

// bqStrArray: the codes in board order, "sc" in the delete slots.
const std::vector<std::string>& boardCodes();
// Whether the slot (its tag) is a delete key: 31, 63, 95, 127.
bool isDeleteSlot(size_t slot);
// The text after the delete key: a whole "[/code]" token when the text ends
// in one of a board code, else its last character (never half of one).
std::string deleteFromEnd(const std::string& text);

}  // namespace conv
