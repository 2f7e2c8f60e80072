// Every timing and limit of the session layer, with its unit in its name.
#pragma once

#include <chrono>
#include <cstdint>

namespace session {

using namespace std::chrono_literals;

// Receive loop: the pause when the engine queue is empty, and the pause
// between polls once a connection error has been reported.
inline constexpr auto kReceiveIdleWait = 50ms;
inline constexpr auto kReceiveOfflineWait = 1s;

// Request deadlines by kind of request.
inline constexpr int kLoginTimeoutSeconds = 30;
inline constexpr int kCreateGroupTimeoutSeconds = 30;
inline constexpr int kGetUserInfoTimeoutSeconds = 15;
inline constexpr int kQuitGroupTimeoutSeconds = 30;
inline constexpr int kOfflineMsgNumTimeoutSeconds = 5;
inline constexpr int kUpdateUserDataTimeoutSeconds = 15;
inline constexpr int kOtherRequestTimeoutSeconds = 30;

// Offline phase: the first offline message must come this long after the
// count, each next one this long after the last handled one; the receive
// acknowledgements of a stored batch go out this far apart.
inline constexpr int kOfflineFirstMessageSeconds = 30;
inline constexpr int kOfflineNextMessageSeconds = 5;
inline constexpr auto kOfflineAckPause = 10ms;

// A mass record fails when its copies' send answers are not all in by then.
inline constexpr int kMassSendAckTimeoutSeconds = 30;

// Session manager: the auto-connect timer, the connection check after a
// foreground probe, the background task's life and the keep-alive handler's
// interval.
inline constexpr int kAutoConnectSeconds = 5;
inline constexpr int kConnCheckSeconds = 15;
inline constexpr int kBackgroundTaskSeconds = 600;
inline constexpr int kKeepAliveSeconds = 600;

// Check-time probe: the probe thread sleeps these two intervals in turn;
// a probe's answer must arrive within the answer time-out; a foreground
// probe is not sent again within the minimum gap.
inline constexpr int kCheckTimeFirstIntervalSeconds = 30;
inline constexpr int kCheckTimeSecondIntervalSeconds = 60;
inline constexpr int kCheckTimeAnswerTimeoutSeconds = 15;
inline constexpr int kForegroundProbeMinGapSeconds = 4;

// Access step: connect (and answer) time-out on Wi-Fi and on mobile data.
inline constexpr int kConnectTimeoutWifiSeconds = 5;
inline constexpr int kConnectTimeoutCellularSeconds = 10;

// Login request.
inline constexpr int32_t kDefaultMaxGroupMember = 80;
inline constexpr const char* kDefaultAppType = "1.01.001";
inline constexpr uint8_t kClientType = 2;
inline constexpr uint8_t kLogoutKind = 3;

}  // namespace session

namespace session {

// Presence: storing the first presence list waits for the employee load
// (the in-memory records must match the stored links), checking every
// poll interval and giving up after the limit; a status query carries at
// most the record's capacity of ids.
inline constexpr auto kEmployeeLoadPollInterval = 5ms;
inline constexpr auto kEmployeeLoadWaitLimit = 30s;
inline constexpr size_t kStatusQueryCapacity = 400;
inline constexpr int kDefaultStatusIntervalSeconds = 180;

// Read-state sync: entries read from one packet; special lists: entries of
// each kind in one record.
inline constexpr size_t kReadSyncEntryCapacity = 50;
inline constexpr size_t kSpecialListCapacity = 100;

}  // namespace session
