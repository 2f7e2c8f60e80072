// Every limit and timing of the file service's transfers in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fileassistant {

// An answer body kept in memory (upload answers, refused downloads).
inline constexpr size_t kKeptAnswerBytes = 1 << 20;
// Time-outs and retries of the chat's transfers: seconds without any data,
// and how often a timed-out request is tried again.
inline constexpr int kDownloadRetriesOnTimeout = 3;
inline constexpr int kUploadRetriesOnTimeout = 1;
inline constexpr int kLegacyUploadRetriesOnTimeout = 3;
// The slowest a transfer may move, in bytes a second over a whole time-out
// window: a weak mobile line still moves several KiB a second, so a line
// below 1 KiB/s for that long is as good as gone, and a server that
// trickles bytes to keep a transfer open is cut. It also bounds a try's
// whole time: the time-out twice (connecting, the answer's start and end)
// plus the bytes to move at this rate, which a server sending in bursts
// cannot outlast either.
inline constexpr int64_t kTransferMinBytesPerSecond = 1024;
// Restarts of a legacy upload answered with an unusable answer.
inline constexpr int kLegacyUploadMaxRestarts = 3;
// The login parameter value that selects the legacy file service.
inline constexpr int kLegacyMaxSendFileSize = 20;

}  // namespace fileassistant
