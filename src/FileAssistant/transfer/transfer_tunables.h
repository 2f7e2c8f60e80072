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
// trickles bytes to keep a transfer open is cut.
inline constexpr int64_t kTransferMinBytesPerSecond = 1024;
// The rate a whole try averages at the least: a weak mobile line (EDGE, a
// poor 3G cell) still reaches it. A try's whole time is the time-out twice
// (connecting, the answer's start and end) plus the bytes to move at this
// rate, so a server sending bursts that keep each window just above the
// slowest rate still ends: a 4 GiB file gets about three days, a 10 MiB
// one about 12 minutes. At the slowest rate alone 4 GiB would get 48 days.
inline constexpr int64_t kTransferWholeBytesPerSecond = 16 * 1024;
// Restarts of a legacy upload answered with an unusable answer.
inline constexpr int kLegacyUploadMaxRestarts = 3;
// The login parameter value that selects the legacy file service.
inline constexpr int kLegacyMaxSendFileSize = 20;

}  // namespace fileassistant
