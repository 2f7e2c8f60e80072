// Limits of the directory search.
#pragma once

#include <cstddef>

namespace store {

// Above this many in-memory records a search text needs two characters.
constexpr size_t kSearchLargeDirectoryRecords = 1000;
// Most records an employee search answers while its limit is on.
constexpr size_t kSearchResultLimit = 100;

}  // namespace store
