// Animated pictures: the frames of a GIF, each composed onto the logical
// screen the way the format's disposal rules say, with the time each stays
// up and how many times the whole sequence plays. Decoded with giflib,
// record by record, so that every declared size is checked before anything
// is allocated for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/ui/image.h"

namespace platform::ui {

struct AnimatedImage {
  // Full-screen frames, in order; never empty in a decoded picture.
  std::vector<ImagePtr> frames;
  // How long each frame stays up, one per frame.
  std::vector<Clock::Duration> delays;
  // How many times the sequence plays; 0 is for ever.
  int plays = 1;
};

// The result of decoding: the picture, or nothing and why. A stream that
// breaks off after whole frames keeps those frames and still says what went
// wrong.
struct GifDecodeResult {
  std::optional<AnimatedImage> image;
  std::string error;
};

// The most frames one animation may hold, and the most pixels all its
// frames together may hold (the bound of one still picture).
inline constexpr size_t kMaxAnimationFrames = 1024;
inline constexpr long long kMaxAnimationPixels = 64LL * 1024 * 1024;
// A frame asking for less than this (0 and 1 hundredths are common in files
// meant to show as fast as possible) stays up for kShortFrameDelay instead,
// as web browsers show them.
inline constexpr Clock::Duration kShortestFrameDelay = std::chrono::milliseconds(20);
inline constexpr Clock::Duration kShortFrameDelay = std::chrono::milliseconds(100);

// Whether the bytes begin as a GIF ("GIF87a" or "GIF89a").
bool looksLikeGif(std::string_view bytes);
GifDecodeResult decodeGif(std::string_view bytes, double scale = 1);

}  // namespace platform::ui
