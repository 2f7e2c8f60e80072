// Every limit and timing of the file service's transfers in one place.
#pragma once

#include <cstddef>

namespace fileassistant {

// An answer body kept in memory (upload answers, refused downloads).
inline constexpr size_t kKeptAnswerBytes = 1 << 20;
// Time-outs and retries of the chat's transfers: seconds without any data,
// and how often a timed-out request is tried again.
inline constexpr int kDownloadRetriesOnTimeout = 3;
inline constexpr int kUploadRetriesOnTimeout = 1;
inline constexpr int kLegacyUploadRetriesOnTimeout = 3;
// Restarts of a legacy upload answered with an unusable answer.
inline constexpr int kLegacyUploadMaxRestarts = 3;
// The login parameter value that selects the legacy file service.
inline constexpr int kLegacyMaxSendFileSize = 20;

}  // namespace fileassistant
