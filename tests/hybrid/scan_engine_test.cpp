// The capture engine fed by the stand-in camera: which part of a frame it
// reads, one result per appearance, the delegate's timing, the camera's
// modes and torch; the reader registry and the still-picture decoder.
#include <ZXing/ImageView.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "hybrid/scan/format_reader_manager.h"
#include "hybrid/scan/zxing_capture.h"
#include "hybrid/scan/zxing_image.h"
#include "platform/run_loop.h"
#include "platform/ui/capture_device.h"
#include "qr_frames.h"
#include "support/screen_fixture.h"

namespace {

using namespace std::chrono_literals;
using platform::ui::CaptureDevice;
using scantest::codeFrame;

const char* const kRoomCode = "https://portal.example.com/meeting/room?id=4711";

struct Heard : ZXingCaptureDelegate {
  std::vector<std::string> texts;
  void zxingCaptureDidSuccessString(ZXingCapture&, const std::string& text) override { texts.push_back(text); }
};

class ScanEngine : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    CaptureDevice::reset();
  }
  void TearDown() override {
    engine_.reset();
    platform::RunLoop::main().runUntilIdle();
    CaptureDevice::reset();
    ScreenFixture::TearDown();
  }
  ZXingCapture& engine() {
    if (!engine_) engine_ = ZXingCapture::initWithDelegateOneDMode(&heard_, false);
    return *engine_;
  }
  // The frames pass for the time; answers that fall due are served.
  void run(platform::Clock::Duration d) {
    for (auto t = 0ms; t < d; t += 10ms) advance(10ms);
  }
  Heard heard_;
  std::unique_ptr<ZXingCapture> engine_;
};

TEST_F(ScanEngine, ReadsTheCodeUnderTheWindowAsThePreviewShowsIt) {
  // The preview is 320 x 504 points with its window at (50, 110.5) and
  // 220 points wide; the frame is scaled to cover the preview and centred.
  // Window centres in frame pixels: 1280 x 720 (scale 0.7): (640, 315);
  // 640 x 1008, the screen's aspect (scale 0.5): (320, 441); 720 x 1280
  // (scale 4/9): (360, 569); 1920 x 1080 (scale 7/15): (960, 472.5).
  struct Case {
    int w, h;
    double cx, cy;
    int side;
    double degrees;
    bool read;
  };
  const Case cases[] = {
      {1280, 720, 640, 315, 200, 0, true},
      {1280, 720, 640, 315, 200, 30, true},
      {1280, 720, 580, 260, 120, 0, true},     // towards the window's top left corner
      {1280, 720, 700, 370, 150, 90, true},    // towards the bottom right, turned
      {1280, 720, 200, 360, 200, 0, false},    // left of the window: not even in the preview
      {1280, 720, 640, 640, 150, 0, false},    // below the window, still in the preview
      {1280, 720, 1000, 315, 150, 0, false},   // right of the window, in the preview
      {640, 1008, 320, 441, 420, 0, true},     // fills the window of a screen-sized frame
      {720, 1280, 360, 569, 460, 180, true},   // a portrait frame, the code filling the window
      {720, 1280, 360, 1100, 300, 0, false},   // the bottom of a portrait frame
      {1920, 1080, 960, 472, 400, 45, true},
      {1920, 1080, 960, 900, 300, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " code at (" << c.cx << ", " << c.cy << ") side " << c.side
                                    << " turned " << c.degrees);
    CaptureDevice::setFrames({codeFrame(c.w, c.h, kRoomCode, c.cx, c.cy, c.side, c.degrees)});
    heard_.texts.clear();
    engine().zxingCaptureViewDidAppear();
    run(1s);
    EXPECT_GT(engine().decodedFrames(), 0u);
    EXPECT_EQ(heard_.texts, c.read ? std::vector<std::string>{kRoomCode} : std::vector<std::string>{});
    engine().zxingCaptureViewDidDisappear();
  }
}

TEST_F(ScanEngine, OneResultPerAppearanceTheSecondAppearanceReadsAgain) {
  CaptureDevice::setFrames({codeFrame(1280, 720, "first", 640, 315, 200), codeFrame(1280, 720, "second", 640, 315, 200)});
  engine().zxingCaptureViewDidAppear();
  run(2s);
  EXPECT_EQ(heard_.texts, (std::vector<std::string>{"first"}));
  EXPECT_FALSE(engine().decoding);
  engine().zxingCaptureViewDidDisappear();
  engine().zxingCaptureViewDidAppear();
  run(2s);
  ASSERT_EQ(heard_.texts.size(), 2u);
  engine().zxingCaptureViewDidDisappear();
  EXPECT_FALSE(engine().captureSession);
}

TEST_F(ScanEngine, TheDelegateHearsHalfASecondAfterThePointsShow) {
  CaptureDevice::setFrames({codeFrame(1280, 720, kRoomCode, 640, 315, 200)});
  engine().zxingCaptureViewDidAppear();
  EXPECT_FALSE(engine().overlayView->points.has_value());
  advance(CaptureDevice::kFrameInterval);
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(engine().overlayView->points.has_value());
  EXPECT_FALSE(engine().overlayView->points->empty());
  ASSERT_TRUE(engine().result);
  EXPECT_EQ(engine().result->text, kRoomCode);
  EXPECT_EQ(engine().result->type, hybrid::ParsedResultType::URI);
  advance(490ms);
  EXPECT_TRUE(heard_.texts.empty());
  advance(20ms);
  EXPECT_EQ(heard_.texts, std::vector<std::string>{kRoomCode});
  // The marks land on the symbol: inside the window, turned by the overlay.
  const auto& overlay = *engine().overlayView;
  for (const auto& p : *overlay.points) {
    auto q = overlay.map(p);
    EXPECT_GE(q.x, -20);
    EXPECT_LE(q.x, overlay.cropRect.size.width + 20);
    EXPECT_GE(q.y, -20);
    EXPECT_LE(q.y, overlay.cropRect.size.height + 20);
  }
}

TEST_F(ScanEngine, FramesWithoutACodeMoveTheScanLineAndClearThePoints) {
  CaptureDevice::setFrames({codeFrame(1280, 720, "", 0, 0, 0)});
  engine().zxingCaptureViewDidAppear();
  const double top = engine().overlayView->cropRect.origin.y;
  std::vector<double> lines;
  for (int i = 0; i < 3; ++i) {
    advance(CaptureDevice::kFrameInterval);
    lines.push_back(engine().overlayView->scanLineY());
  }
  EXPECT_LT(lines[0], lines[1]);
  EXPECT_LT(lines[1], lines[2]);
  EXPECT_GE(lines[0], top);
  EXPECT_TRUE(heard_.texts.empty());
  EXPECT_TRUE(engine().decoding);
}

TEST_F(ScanEngine, NoCameraAndDeniedAccessStartNothing) {
  EXPECT_FALSE(CaptureDevice::canMakeInput());
  EXPECT_EQ(CaptureDevice::defaultVideoDevice(), nullptr);
  engine().zxingCaptureViewDidAppear();
  run(200ms);
  EXPECT_FALSE(engine().captureSession->isRunning());

  CaptureDevice::setFrames({codeFrame(1280, 720, kRoomCode, 640, 315, 200)});
  for (auto status : {platform::ui::CameraAuthorizationStatus::Denied, platform::ui::CameraAuthorizationStatus::Restricted}) {
    CaptureDevice::setAuthorizationStatus(status);
    EXPECT_FALSE(CaptureDevice::canMakeInput());
    engine().zxingCaptureViewDidDisappear();
    engine().zxingCaptureViewDidAppear();
    run(200ms);
    EXPECT_TRUE(heard_.texts.empty());
  }
  CaptureDevice::setAuthorizationStatus(platform::ui::CameraAuthorizationStatus::Authorized);
  engine().zxingCaptureViewDidDisappear();
  engine().zxingCaptureViewDidAppear();
  run(1s);
  EXPECT_EQ(heard_.texts.size(), 1u);
}

TEST_F(ScanEngine, TheTorch) {
  EXPECT_FALSE(engine().torchIsOn());  // no camera
  CaptureDevice::setFrames({codeFrame(64, 64, "", 0, 0, 0)});
  engine().setTorch(true);
  EXPECT_TRUE(engine().torchIsOn());
  engine().setAutoTorch(true);
  EXPECT_FALSE(engine().torchIsOn());
  EXPECT_EQ(CaptureDevice::defaultVideoDevice()->torchMode(), platform::ui::TorchMode::Auto);
  engine().setTorch(false);
  CaptureDevice::setHasTorch(false);
  engine().setTorch(true);
  EXPECT_FALSE(engine().torchIsOn());
  EXPECT_EQ(CaptureDevice::defaultVideoDevice()->torchMode(), platform::ui::TorchMode::Off);
}

TEST(FormatReaders, TheRegistryMakesANewReaderPerCallForItsThreeFormats) {
  FormatReaderManager& m = FormatReaderManager::sharedInstance();
  EXPECT_EQ(&m, &FormatReaderManager::sharedInstance());
  ASSERT_EQ(m.items.size(), 11u);
  const std::map<int, std::string> named = {{1, "QRCodeReader"}, {2, "DataMatrixReader"}, {10, "AztecReader"}};
  for (int type = -1; type <= 11; ++type) {
    SCOPED_TRACE(type);
    FormatReaderPtr a = m.formatReaderWithType(type);
    auto it = named.find(type);
    if (it == named.end()) {
      EXPECT_EQ(a, nullptr);
      continue;
    }
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->className(), it->second);
    EXPECT_NE(a, m.formatReaderWithType(type));
  }
}

struct StillHeard : ZXingImageDelegate {
  std::vector<std::string> texts, reasons;
  void zxingImageDidSuccessString(ZXingImage&, const std::string& t) override { texts.push_back(t); }
  void zxingImageDidFailedReason(ZXingImage&, const std::string& r) override { reasons.push_back(r); }
};

TEST(StillPicture, DecodesAWholePictureWithTheReaderOfItsFormat) {
  StillHeard heard;
  ZXingImage decoder(&heard);
  auto code = scantest::frameWithCode(400, 300, "still 静止", 300, 150, 160, 10);
  auto& loop = platform::RunLoop::main();
  EXPECT_TRUE(decoder.decodeImage(*code));
  EXPECT_TRUE(heard.texts.empty());  // told once the call has returned
  loop.runUntilIdle();
  EXPECT_EQ(heard.texts, std::vector<std::string>{"still 静止"});
  EXPECT_FALSE(decoder.decodeImageWithType(*code, FormatReaderManager::kFormatDataMatrix));
  loop.runUntilIdle();
  EXPECT_EQ(heard.reasons.size(), 1u);
  EXPECT_FALSE(heard.reasons.empty() || heard.reasons[0].empty());
  EXPECT_FALSE(decoder.decodeImageWithType(*code, 5));  // no reader: not decoded, not told
  loop.runUntilIdle();
  EXPECT_EQ(heard.reasons.size(), 1u);
  EXPECT_FALSE(decoder.decodeImage(*scantest::frameWithCode(100, 100, "", 0, 0, 0)));
  loop.runUntilIdle();
  EXPECT_EQ(heard.reasons.size(), 2u);
  // A decoder gone before its answer tells nobody.
  {
    ZXingImage gone(&heard);
    EXPECT_TRUE(gone.decodeImage(*code));
  }
  loop.runUntilIdle();
  EXPECT_EQ(heard.texts.size(), 1u);
}

// The readers see one code whatever the layout of the picture's pixels:
// colour in either channel order, luminance already, and a view turned a
// quarter (rows running backwards); each finds the three finder centres too.
TEST(FormatReaders, EveryPixelLayoutReadsTheSameCodeAndItsFinderCentres) {
  auto image = scantest::frameWithCode(260, 220, "layout 布局", 130, 110, 150, 6);
  const std::vector<uint8_t>& rgba = image->rgba();
  std::vector<uint8_t> bgra(rgba.size()), grey(rgba.size() / 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    // A dark red code on a pale yellow ground: only a weighted luminance
    // keeps the two apart as the reader's own conversion would.
    const bool dark = rgba[i] < 128;
    const uint8_t r = dark ? 150 : 255, g = dark ? 20 : 250, b = dark ? 10 : 170;
    bgra[i] = b, bgra[i + 1] = g, bgra[i + 2] = r, bgra[i + 3] = 255;
    grey[i / 4] = rgba[i];
  }
  std::vector<uint8_t> rgbx(bgra.size());
  for (size_t i = 0; i < bgra.size(); i += 4) rgbx[i] = bgra[i + 2], rgbx[i + 1] = bgra[i + 1], rgbx[i + 2] = bgra[i], rgbx[i + 3] = 255;
  const std::vector<FormatReaderPtr> readers{FormatReaderManager::readerWithClassName("QRCodeReader")};
  struct Case {
    const char* name;
    ZXing::ImageView view;
  } cases[] = {
      {"BGRX", ZXing::ImageView(bgra.data(), 260, 220, ZXing::ImageFormat::BGRX)},
      {"RGBX", ZXing::ImageView(rgbx.data(), 260, 220, ZXing::ImageFormat::RGBX)},
      {"luminance", ZXing::ImageView(grey.data(), 260, 220, ZXing::ImageFormat::Lum)},
      {"turned", ZXing::ImageView(bgra.data(), 260, 220, ZXing::ImageFormat::BGRX).rotated(90)},
      {"cut out", ZXing::ImageView(bgra.data(), 260, 220, ZXing::ImageFormat::BGRX).cropped(30, 10, 200, 200)},
  };
  for (const auto& c : cases) {
    const ScanDecodeResult result = hybrid::decodeWithReaders(readers, c.view);
    EXPECT_TRUE(result.decoded) << c.name;
    EXPECT_EQ(result.text, "layout 布局") << c.name;
    EXPECT_EQ(result.possiblePoints.size(), 3u) << c.name;
  }
}

TEST(CameraFeed, AFolderGivesOneFramePerTickInNameOrderEachPictureHeldBeforeTheCamera) {
  testsupport::TempDir dir;
  auto write = [&](const std::string& name, platform::ui::Color color, int side) {
    auto png = platform::ui::Image::filled(color, platform::ui::Size{double(side), double(side)})->pngData();
    std::ofstream(dir.path() / name, std::ios::binary) << *png;
  };
  write("b.png", platform::ui::Color::black(), 40);
  write("a", platform::ui::Color::rgb255(255, 0, 0), 1500);  // no extension, larger than the frame
  std::ofstream(dir.path() / "notes.txt") << "not a picture";
  ASSERT_TRUE(CaptureDevice::setFrameSource(dir.path()));
  ASSERT_EQ(CaptureDevice::frameCount(), 2u);
  auto red = CaptureDevice::frameAtTick(0), black = CaptureDevice::frameAtTick(1);
  EXPECT_EQ(red->width, CaptureDevice::kFrameWidthPixels);
  EXPECT_EQ(red->height, CaptureDevice::kFrameHeightPixels);
  // The large picture is scaled down to fit; the small one keeps its size.
  EXPECT_EQ(red->picture->pixelAt(5, 640), platform::ui::Color::rgb255(255, 0, 0));
  EXPECT_EQ(red->picture->pixelAt(360, 5), platform::ui::Color::white());
  EXPECT_EQ(black->picture->pixelAt(360, 640), platform::ui::Color::black());
  EXPECT_EQ(black->picture->pixelAt(360, 700), platform::ui::Color::white());
  EXPECT_EQ(red->bgra[(640 * 720 + 5) * 4 + 2], 255);  // BGRA: red is the third byte
  EXPECT_EQ(CaptureDevice::frameAtTick(2), red);
  EXPECT_FALSE(CaptureDevice::setFrameSource(dir.path() / "notes.txt"));
  EXPECT_EQ(CaptureDevice::frameCount(), 2u);
  CaptureDevice::reset();
}

TEST_F(ScanEngine, APictureOfACodeFedAsAFileIsRead) {
  testsupport::TempDir dir;
  std::ofstream(dir.path() / "code.png", std::ios::binary) << *hybrid::qrCodeImage("fed picture", 240)->pngData();
  ASSERT_TRUE(CaptureDevice::setFrameSource(dir.path() / "code.png"));
  engine().zxingCaptureViewDidAppear();
  run(1s);
  EXPECT_EQ(heard_.texts, std::vector<std::string>{"fed picture"});
}

}  // namespace

namespace {

TEST_F(ScanEngine, HighResolutionTabletsCaptureAt960x540OthersAtMedium) {
  using platform::ui::CaptureSessionPreset;
  auto& device = platform::ui::Device::current();
  const auto saved = device;
  struct Case {
    const char* model;
    const char* system;
    bool answersIdiom;
    CaptureSessionPreset preset;
  };
  const Case cases[] = {
      {"iPhone", "7.0", true, CaptureSessionPreset::Medium},
      {"iPad", "7.0", true, CaptureSessionPreset::IFrame960x540},
      {"iPad", "4.3", true, CaptureSessionPreset::Medium},  // the preset came with system 5
      {"iPad", "7.0", false, CaptureSessionPreset::Medium},
  };
  testsupport::TempDir dir;
  std::ofstream(dir.path() / "code.png", std::ios::binary) << *hybrid::qrCodeImage("tablet", 200)->pngData();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.system);
    device.model = c.model;
    device.systemVersion = c.system;
    device.respondsToUserInterfaceIdiom = c.answersIdiom;
    ASSERT_TRUE(CaptureDevice::setFrameSource(dir.path() / "code.png"));
    heard_.texts.clear();
    engine_.reset();
    engine().zxingCaptureViewDidAppear();
    ASSERT_TRUE(engine().captureSession);
    EXPECT_EQ(engine().captureSession->sessionPreset, c.preset);
    run(1s);
    // The frames come at the preset's size, and the code is read in them.
    const auto size = CaptureDevice::framePixelSize(c.preset);
    ASSERT_TRUE(engine().prevLayer && engine().prevLayer->image);
    EXPECT_EQ(engine().prevLayer->image->pixelWidth(), int(size.width));
    EXPECT_EQ(engine().prevLayer->image->pixelHeight(), int(size.height));
    EXPECT_EQ(heard_.texts, std::vector<std::string>{"tablet"});
    engine().zxingCaptureViewDidDisappear();
  }
  device = saved;
}

TEST_F(ScanEngine, ThePreviewGoesOnAfterTheResult) {
  auto first = codeFrame(1280, 720, "first", 640, 315, 200), blank = codeFrame(1280, 720, "", 0, 0, 0);
  CaptureDevice::setFrames({first, blank});
  engine().zxingCaptureViewDidAppear();
  run(1s);
  EXPECT_EQ(heard_.texts, std::vector<std::string>{"first"});
  EXPECT_FALSE(engine().decoding);
  const auto decoded = engine().decodedFrames();
  std::set<const platform::ui::Image*> shown;
  for (int i = 0; i < 4; ++i) {
    advance(CaptureDevice::kFrameInterval);
    shown.insert(engine().prevLayer->image.get());
  }
  EXPECT_EQ(shown, (std::set<const platform::ui::Image*>{first->picture.get(), blank->picture.get()}));
  EXPECT_EQ(engine().decodedFrames(), decoded);  // shown, not decoded
}

TEST_F(ScanEngine, OneDimensionalModeReadsABandRightOfTheWindowsMiddle) {
  auto oneD = ZXingCapture::initWithDelegateOneDMode(&heard_, true);
  const auto crop = oneD->overlayView->cropRect;
  ASSERT_GT(crop.size.width, 0);
  // A frame of the preview's aspect at two pixels a point: points map to
  // pixels by doubling.
  const auto view = oneD->showView->bounds().size;
  const int w = int(view.width * 2), h = int(view.height * 2);
  const auto region = oneD->decodeRegionForFrame(w, h);
  const double cw = crop.size.width + 80, ch = crop.size.height + 80;
  EXPECT_DOUBLE_EQ(region.origin.x, 2 * (crop.origin.x + cw / 2 - 11));
  EXPECT_DOUBLE_EQ(region.origin.y, std::floor(2 * crop.origin.y));
  EXPECT_DOUBLE_EQ(region.size.width, 20);
  EXPECT_DOUBLE_EQ(region.size.height, std::min(double(h), std::ceil(2 * (crop.origin.y + ch))) - std::floor(2 * crop.origin.y));
}

// The turns as seen on the screen: -90 degrees brings the right edge to the
// top, 180 degrees swaps both ways; each pixel lands where the turn puts it.
TEST(ScanTurns, AQuarterTurnBackAndAHalfTurnMoveEachPixel) {
  // 3 x 2 pixels, each holding 10 * row + column.
  const uint8_t pixels[] = {0, 1, 2, 10, 11, 12};
  const ZXing::ImageView picture(pixels, 3, 2, ZXing::ImageFormat::Lum);
  auto rows = [](const ZXing::ImageView& v) {
    std::vector<std::vector<int>> out(size_t(v.height()));
    for (int y = 0; y < v.height(); ++y)
      for (int x = 0; x < v.width(); ++x) out[size_t(y)].push_back(*v.data(x, y));
    return out;
  };
  using Rows = std::vector<std::vector<int>>;
  EXPECT_EQ(rows(ZXingCapture::CGImageRotated90(picture)), (Rows{{2, 12}, {1, 11}, {0, 10}}));
  EXPECT_EQ(rows(ZXingCapture::CGImageRotated180(picture)), (Rows{{12, 11, 10}, {2, 1, 0}}));
  // The one-dimensional band's turn, both in a row: a quarter turn on.
  EXPECT_EQ(rows(ZXingCapture::CGImageRotated180(ZXingCapture::CGImageRotated90(picture))),
            (Rows{{10, 0}, {11, 1}, {12, 2}}));
}

// The band a one-dimensional scan reads lies along the decoder's rows: the
// band's left column becomes the first row, read from the band's bottom.
TEST_F(ScanEngine, OneDimensionalModeTurnsItsBandAQuarterTurnOn) {
  auto oneD = ZXingCapture::initWithDelegateOneDMode(&heard_, true);
  const auto view = oneD->showView->bounds().size;
  const int w = int(view.width * 2), h = int(view.height * 2);
  // Every pixel tells its place: blue the column, green the row (both cut
  // to a byte, which the band's size keeps apart).
  std::vector<uint8_t> rgba(size_t(w) * h * 4, 0xff);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      p[1] = uint8_t(y);
      p[2] = uint8_t(x);
    }
  auto frame = platform::ui::VideoFrame::fromImage(std::make_shared<platform::ui::Image>(w, h, 1, std::move(rgba)));
  const auto band = oneD->decodeRegionForFrame(w, h);
  ASSERT_EQ(band.size.width, 20);
  const auto picture = oneD->decodedPictureOfFrame(*frame);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width(), int(band.size.height));
  ASSERT_EQ(picture->height(), int(band.size.width));
  const int bx = int(band.origin.x), by = int(band.origin.y), bh = int(band.size.height);
  for (int y = 0; y < picture->height(); ++y) {
    for (int x = 0; x < picture->width(); x += 7) {
      const uint8_t* p = picture->data(x, y);  // B, G, R, X
      ASSERT_EQ(p[0], uint8_t(bx + y)) << x << "," << y;
      ASSERT_EQ(p[1], uint8_t(by + bh - 1 - x)) << x << "," << y;
    }
  }
  // The two-dimensional engine reads its region as it lies.
  const auto region = engine().decodeRegionForFrame(w, h);
  const auto flat = engine().decodedPictureOfFrame(*frame);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->width(), int(region.size.width));
  EXPECT_EQ(*flat->data(0, 0), uint8_t(region.origin.x));
}

// An overlay that keeps every point the engine hands it one by one.
class RecordingOverlay : public QZTwoDModeOverlayView {
 public:
  explicit RecordingOverlay(platform::ui::Rect frame) : QZTwoDModeOverlayView(frame) { build(); }
  void setPoint(platform::ui::Point point) override {
    handed.push_back(point);
    QZTwoDModeOverlayView::setPoint(point);
  }
  std::vector<platform::ui::Point> handed;
};

// A symbol the decoder finds but cannot read (its middle torn away) gives
// its points to the overlay one by one; the failure then clears them and
// the scan goes on.
TEST_F(ScanEngine, ASymbolFoundButNotReadHandsItsPointsToTheOverlay) {
  auto overlay = std::make_shared<RecordingOverlay>(engine().showView->bounds());
  engine().overlayView = overlay;
  auto torn = scantest::frameWithCode(1280, 720, kRoomCode, 640, 315, 200);
  std::vector<uint8_t> rgba = torn->rgba();
  for (int y = 315 - 35; y < 315 + 35; ++y)
    for (int x = 640 - 35; x < 640 + 35; ++x) {
      uint8_t* p = &rgba[(size_t(y) * 1280 + x) * 4];
      p[0] = p[1] = p[2] = ((x / 7 + y / 5) % 3) ? 0xff : 0;
    }
  CaptureDevice::setFrames(
      {platform::ui::VideoFrame::fromImage(std::make_shared<platform::ui::Image>(1280, 720, 1, std::move(rgba)))});
  engine().zxingCaptureViewDidAppear();
  const double lineBefore = overlay->scanLineY();
  advance(CaptureDevice::kFrameInterval);
  platform::RunLoop::main().runUntilIdle();
  ASSERT_EQ(overlay->handed.size(), 3u);  // the three finder centres
  // The points lie on the symbol: inside the window once the overlay turns them.
  for (const auto& p : overlay->handed) {
    auto q = overlay->map(p);
    EXPECT_GE(q.x, -20);
    EXPECT_LE(q.x, overlay->cropRect.size.width + 20);
    EXPECT_GE(q.y, -20);
    EXPECT_LE(q.y, overlay->cropRect.size.height + 20);
  }
  EXPECT_FALSE(overlay->points.has_value());  // the failure came after them
  EXPECT_DOUBLE_EQ(overlay->scanLineY(), lineBefore + 4 * 4);  // three points and the failure, from the first step  // one redraw per point, one for the failure
  EXPECT_TRUE(engine().decoding);
  advance(1s);
  EXPECT_TRUE(heard_.texts.empty());

  // A frame without a code hands over nothing.
  overlay->handed.clear();
  CaptureDevice::setFrames({codeFrame(1280, 720, "", 0, 0, 0)});
  advance(CaptureDevice::kFrameInterval);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(overlay->handed.empty());

  // A code that is read hands its points over first too, then its result.
  CaptureDevice::setFrames({codeFrame(1280, 720, kRoomCode, 640, 315, 200)});
  advance(CaptureDevice::kFrameInterval);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(overlay->handed.size(), 3u);
  ASSERT_TRUE(overlay->points.has_value());
  EXPECT_FALSE(engine().decoding);
}

// With no window to read under, an 80-point square at the preview's centre
// is decoded.
TEST_F(ScanEngine, AnEmptyWindowDecodesTheMarginSquareAtTheCentre) {
  engine().overlayView->cropRect = platform::ui::Rect();
  const auto view = engine().showView->bounds().size;
  // A frame of the preview's aspect at two pixels a point.
  const auto region = engine().decodeRegionForFrame(int(view.width * 2), int(view.height * 2));
  EXPECT_DOUBLE_EQ(region.size.width, 160);
  EXPECT_DOUBLE_EQ(region.size.height, 160);
  EXPECT_DOUBLE_EQ(region.origin.x, view.width - 80);
  EXPECT_DOUBLE_EQ(region.origin.y, view.height - 80);
}

TEST(ParsedResults, TheTextIsTypedAndKeptAsRead) {
  using hybrid::ParsedResultType;
  struct Case {
    const char* text;
    ParsedResultType type;
    const char* shown;
  } cases[] = {
      {"https://portal.example.com/a?b=1", ParsedResultType::URI, "https://portal.example.com/a?b=1"},
      {"URL:http://x.cn", ParsedResultType::URI, "http://x.cn"},
      {"www.example.com", ParsedResultType::URI, "http://www.example.com"},
      {"mailto:li@example.com?subject=x", ParsedResultType::EmailAddress, "li@example.com"},
      {"li@example.com", ParsedResultType::EmailAddress, "li@example.com"},
      {"TEL:+8613800000000", ParsedResultType::Tel, "+8613800000000"},
      {"smsto:10086:hello", ParsedResultType::SMS, "10086"},
      {"geo:39.9,116.4", ParsedResultType::Geo, "39.9,116.4"},
      {"WIFI:S:office net;T:WPA;P:pw;;", ParsedResultType::WiFi, "WIFI:S:office net;T:WPA;P:pw;;"},
      {"room 7", ParsedResultType::Text, "room 7"},
      {"http://", ParsedResultType::Text, "http://"},
      {"a@b", ParsedResultType::Text, "a@b"},
      {"", ParsedResultType::Text, ""},
  };
  for (const auto& c : cases) {
    const auto r = hybrid::parseResult(c.text);
    EXPECT_EQ(r.type, c.type) << c.text;
    EXPECT_EQ(r.displayResult, c.shown) << c.text;
    EXPECT_EQ(r.text, c.text);
  }
}

}  // namespace
