// Camera frames made in the test: a QR code that the barcode library's
// writer draws, placed into a white frame at a centre, a side and a turn.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hybrid/scan/qr_code_image.h"
#include "platform/ui/capture_device.h"

namespace scantest {

inline platform::ui::ImagePtr frameWithCode(int width, int height, const std::string& text, double cx, double cy,
                                            int side, double degrees = 0) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4, 0xff);
  platform::ui::ImagePtr code = text.empty() ? nullptr : hybrid::qrCodeImage(text, side);
  if (code) {
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const int reach = int(side * 0.75) + 2;
    for (int y = int(cy) - reach; y <= int(cy) + reach; ++y) {
      for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        // The code's pixel that shows here once the code is turned.
        const double dx = x - cx, dy = y - cy;
        const int u = int(std::floor(c * dx + s * dy + side / 2.0));
        const int v = int(std::floor(-s * dx + c * dy + side / 2.0));
        if (u < 0 || v < 0 || u >= side || v >= side) continue;
        const uint8_t level = code->rgba()[(size_t(v) * side + u) * 4];
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        p[0] = p[1] = p[2] = level;
      }
    }
  }
  return std::make_shared<platform::ui::Image>(width, height, 1, std::move(rgba));
}

inline platform::ui::VideoFramePtr codeFrame(int width, int height, const std::string& text, double cx, double cy,
                                             int side, double degrees = 0) {
  return platform::ui::VideoFrame::fromImage(frameWithCode(width, height, text, cx, cy, side, degrees));
}

}  // namespace scantest
