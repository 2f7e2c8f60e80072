// The scanner's cost per camera frame: 1280 x 720 frames with a QR code in
// the scan window go through the capture engine's whole path (the window
// mapped to frame pixels and cut out, the pixels converted, the code read,
// the result handed to the overlay), against the barcode library's
// ReadBarcodes on the same window already cut out into its own buffer, in
// the same run. Reports the ratio (goal: at most 1.2) and the engine's
// frames per second on this one thread (goal: at least 30).
#include <benchmark/benchmark.h>

#include <ZXing/ReadBarcode.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "hybrid/scan/qr_code_image.h"
#include "hybrid/scan/zxing_capture.h"
#include "platform/run_loop.h"
#include "platform/ui/capture_device.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 300;
constexpr int kWidth = 1280, kHeight = 720;

struct Silent : ZXingCaptureDelegate {
  int heard = 0;
  void zxingCaptureDidSuccessString(ZXingCapture&, const std::string&) override { ++heard; }
};

// A frame with the code at the window's middle, turned a little, on a
// slightly noisy grey background so the binariser has work to do.
platform::ui::VideoFramePtr benchFrame(const std::string& text, double cx, double cy, int side, double degrees) {
  std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
  uint32_t seed = 12345;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    seed = seed * 1103515245u + 12345u;
    const uint8_t g = uint8_t(170 + (seed >> 27));
    rgba[i] = rgba[i + 1] = rgba[i + 2] = g;
    rgba[i + 3] = 255;
  }
  auto code = hybrid::qrCodeImage(text, side);
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  for (int y = int(cy) - side; y <= int(cy) + side; ++y) {
    for (int x = int(cx) - side; x <= int(cx) + side; ++x) {
      const double dx = x - cx, dy = y - cy;
      const int u = int(std::floor(c * dx + s * dy + side / 2.0)), v = int(std::floor(-s * dx + c * dy + side / 2.0));
      if (u < 0 || v < 0 || u >= side || v >= side || x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
      const uint8_t level = code->rgba()[(size_t(v) * side + u) * 4] ? 235 : 25;
      uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
      p[0] = p[1] = p[2] = level;
    }
  }
  return platform::ui::VideoFrame::fromImage(std::make_shared<platform::ui::Image>(kWidth, kHeight, 1, std::move(rgba)));
}

void BM_ScanPipeline(benchmark::State& state) {
  const std::string text = "https://portal.example.com/meeting/checkin?room=A-301&t=1767225600";
  // The window's middle in frame pixels for the 320 x 504 preview.
  auto frame = benchFrame(text, 640, 315, 220, 8);
  Silent heard;
  auto engine = ZXingCapture::initWithDelegateOneDMode(&heard, false);
  const platform::ui::Rect region = engine->decodeRegionForFrame(kWidth, kHeight);
  const int rx = int(region.origin.x), ry = int(region.origin.y), rw = int(region.size.width), rh = int(region.size.height);
  std::vector<uint8_t> window(size_t(rw) * rh * 4);
  for (int y = 0; y < rh; ++y) {
    std::copy_n(&frame->bgra[(size_t(ry + y) * kWidth + rx) * 4], size_t(rw) * 4, &window[size_t(y) * rw * 4]);
  }
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  auto engineFrame = [&] {
    engine->decoding = true;
    engine->captureOutputDidOutputSampleBuffer(*frame);
    platform::RunLoop::main().runUntilIdle();
    return engine->decoding ? 0 : 1;
  };
  auto libraryFrame = [&] {
    ZXing::ImageView view(window.data(), rw, rh, ZXing::ImageFormat::BGRX);
    auto results = ZXing::ReadBarcodes(view, hints);
    return !results.empty() && results.front().text() == text ? 1 : 0;
  };
  for (auto _ : state) {
    // Both roads warmed up first, then timed a frame each in turn: a road
    // timed as one block after the other met other caches, clock speeds and
    // neighbours on a shared host, and the ratio swung by half between runs.
    for (int i = 0; i < 10; ++i) {
      engineFrame();
      libraryFrame();
    }
    int engineRead = 0, libraryRead = 0;
    Clock::duration engineTime{}, libraryTime{};
    for (int i = 0; i < kFrames; ++i) {
      const auto t0 = Clock::now();
      engineRead += engineFrame();
      const auto t1 = Clock::now();
      libraryRead += libraryFrame();
      const auto t2 = Clock::now();
      engineTime += t1 - t0;
      libraryTime += t2 - t1;
    }
    const double engineSeconds = std::chrono::duration<double>(engineTime).count();
    const double librarySeconds = std::chrono::duration<double>(libraryTime).count();
    state.counters["engine_read"] = engineRead;
    state.counters["library_read"] = libraryRead;
    state.counters["ratio"] = engineSeconds / librarySeconds;
    state.counters["engine_fps"] = kFrames / engineSeconds;
    state.counters["engine_ms"] = engineSeconds * 1000 / kFrames;
    state.counters["window_px"] = rw * rh;
    std::printf("scan: pipeline / library %.3f, %.1f frames a second, %d of %d frames read "
                "(goals: at most 1.2, at least 30)\n",
                engineSeconds / librarySeconds, kFrames / engineSeconds, engineRead, kFrames);
  }
  platform::RunLoop::main().cancelPerformRequests(engine.get());
}
BENCHMARK(BM_ScanPipeline)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
