// Every timing and size of voice clips in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fileassistant {

// The one voice format of the system: 16-bit signed PCM, mono, 8,000 Hz,
// cut into AMR-NB frames of 20 milliseconds.
inline constexpr int kVoiceSampleRateHz = 8000;
inline constexpr int kVoiceChannels = 1;
inline constexpr int kVoiceBitsPerSample = 16;
inline constexpr int kAmrFrameSamples = 160;
inline constexpr std::size_t kAmrMaxFrameBytes = 32;
inline constexpr std::size_t kWavOutputHeaderBytes = 48;

// How long the encoder waits before it looks again at a WAV file that the
// recorder is still writing (it wakes at once when recording ends).
inline constexpr int kGrowingFileRetryMillis = 5;

// The recorder's level reports and the delay of its stop operations.
inline constexpr int64_t kLevelTickMillis = 100;
inline constexpr int64_t kStopDelayMillis = 100;
// Durations below this record until a stop.
inline constexpr double kMinRecordDurationSeconds = 0.001;

}  // namespace fileassistant
