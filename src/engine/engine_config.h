// Every timing and limit of the IM protocol engine, with its unit in its name.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace engine {

using namespace std::chrono_literals;

// Packet queue.
inline constexpr int kQueueCapacity = 5000;
inline constexpr size_t kQueueItemBytes = 2504;   // 16-bit command + body
inline constexpr size_t kQueueBodyBytes = 2502;
// When the queue is full the receive thread waits this often, this long,
// before it gives up on a packet (and logs its command).
inline constexpr int kQueueFullRetries = 20;
inline constexpr auto kQueueFullWait = 100ms;
// A presence list tries once more, after one wait.
inline constexpr int kStatusQueueFullRetries = 1;

// Packets and frames.
inline constexpr size_t kPacketHeaderBytes = 8;
inline constexpr size_t kPacketBufferBytes = 2500;  // request builders
inline constexpr size_t kMaxReceivedPacketBytes = 2500;
inline constexpr size_t kWrapRecordBytes = 2508;    // decoder wraps plain bodies in this
inline constexpr size_t kMaxSendPacketBytes = 4096;
inline constexpr size_t kFrameHeaderBytes = 5;
inline constexpr size_t kRsaBlockBytes = 128;       // 16 characters x 8 bytes
inline constexpr size_t kMaxFrameBytes = kMaxSendPacketBytes + 17 + kRsaBlockBytes + kFrameHeaderBytes;
inline constexpr size_t kPeekBufferBytes = 3000;
inline constexpr int kRecvFrameTries = 10;
inline constexpr int kSendRetries = 30;
// Draws from the secure random source before the session key is given up.
inline constexpr int kRandomAttempts = 64;
inline constexpr auto kIoRetryWait = 100ms;

// Sockets.
inline constexpr int kSocketBufferBytes = 1048576;
inline constexpr size_t kAccessAnswerBufferBytes = 2500;
inline constexpr int kAccessTriesPerSecond = 10;

// Threads.
inline constexpr auto kReceiveWait = 1s;
inline constexpr auto kKeepAliveTick = 1s;
inline constexpr int kKeepAliveFirstIntervalSeconds = 5;
inline constexpr int kHeartbeatMinSeconds = 90;
inline constexpr int kAliveIntervalMinSeconds = 40;    // alive/10 from 4 ...
inline constexpr int kAliveIntervalMaxSeconds = 1809;  // ... to 180
inline constexpr int kAliveIntervalAtInitSeconds = 30;
inline constexpr auto kLogoutCloseDelay = 50ms;
inline constexpr int kMessageCountLogEvery = 100;

// Request limits.
inline constexpr size_t kMaxContentBytes = 1800;
inline constexpr size_t kMaxGroupMembers = 500;
inline constexpr size_t kMaxGroupNameBytes = 50;
inline constexpr size_t kGroupIdCopyBytes = 19;

// Engine log.
inline constexpr int64_t kLogSizeLimitBytes = 512000000;
inline constexpr int kEngineLogLevel = 4;

}  // namespace engine
