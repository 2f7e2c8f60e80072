// The directory screens' limits and sizes in one place.
#pragma once

#include <cstddef>

namespace org {

// The search button needs a text of at least this many characters.
inline constexpr size_t kSearchButtonMinChars = 2;
// Rows of a search answered at once; the rest follow from the full search.
inline constexpr size_t kSearchFirstScreenRows = 12;
// Results a search shows at most.
inline constexpr size_t kSearchResultLimit = 100;

inline constexpr double kDeptRowHeightPoints = 45;
inline constexpr double kEmpRowHeightPoints = 60;
inline constexpr double kPathBarWidthPoints = 32;
inline constexpr double kPathButtonHeightPoints = 80;
// A path name of this many characters or more shows only its first four.
inline constexpr size_t kPathNameCutChars = 5;
inline constexpr size_t kPathNameShownChars = 4;

// The group-size limit before the login answer brings the server's.
inline constexpr int kDefaultMaxGroupMembers = 80;

}  // namespace org
