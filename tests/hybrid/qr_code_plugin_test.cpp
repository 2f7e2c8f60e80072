// The QR code plug-in called from a page: pictures made and answered as a
// path or Base64 (and read back by the scanner's decoder), scanning through
// the scan screen with the camera's frames, and the file names made from
// page text.
#include <gtest/gtest.h>

#include <filesystem>

#include "Utils/crypto_helpers.h"
#include "Utils/path_manager.h"
#include "hybrid/plugins/qr_code_plugin.h"
#include "hybrid/scan/zxing_image.h"
#include "hybrid_fixture.h"
#include "platform/atomic_file.h"
#include "platform/run_loop.h"
#include "platform/ui/capture_device.h"
#include "qr_frames.h"

namespace {

using hybridtest::HybridFixture;

// Builds a page that calls the plug-in as soon as its script runs. Each callback pushes the number
// given to keep with its message, so 1 in answers means the success callback ran and 9 the error
// callback. dump() writes the action as a quoted script string and the arguments as a script
// value, so quotes, backslashes and newlines in them survive.
std::string qrPage(const std::string& action, const nlohmann::json& args) {
  return "<html><head><title>qr</title></head><body><script>var answers = [];\n"
         "function keep(status) { return function (m) { answers.push([status, m]); }; }\n"
         "hybrid.exec('QRCode', " + nlohmann::json(action).dump() + ", " + args.dump() +
         ", keep(1), keep(9));\n</script></body></html>";
}

// A failed read leaves text empty, so it shows up as a mismatch with the expected text.
struct Decoded : ZXingImageDelegate {
  std::string text;
  void zxingImageDidSuccessString(ZXingImage&, const std::string& t) override { text = t; }
  void zxingImageDidFailedReason(ZXingImage&, const std::string&) override {}
};

// Returns "(no picture)" for bytes that do not decode as an image and an empty string for a
// picture without a readable code. side is written only once the image has decoded.
std::string readBack(const std::string& png, int* side = nullptr) {
  auto image = platform::ui::Image::decode(png);
  if (!image) return "(no picture)";
  if (side) *side = image->pixelWidth();
  // The decoder holds a pointer to this local and answers later, so both must live until the run
  // loop has been drained.
  Decoded d;
  ZXingImage decoder(&d);
  decoder.decodeImage(*image);
  platform::RunLoop::main().runUntilIdle();  // the answer comes from the run loop
  return d.text;
}

class QRCodePluginCalls : public HybridFixture {
 protected:
  void SetUp() override {
    HybridFixture::SetUp();
    // The camera's frames are state shared by the whole process, so they are cleared before and
    // after each test.
    platform::ui::CaptureDevice::reset();
  }
  void TearDown() override {
    platform::ui::CaptureDevice::reset();
    HybridFixture::TearDown();
  }
  // The counter gives every call its own address (/t/qr1.html, /t/qr2.html), and the file is set
  // before the page opens. An action that waits for the user is still unanswered on return.
  std::shared_ptr<HybridRootViewController> openCall(const std::string& action, const nlohmann::json& args) {
    static int n = 0;
    const std::string path = "/t/qr" + std::to_string(++n) + ".html";
    server_.setFile(path, qrPage(action, args));
    auto p = open(page(path));
    platform::RunLoop::main().runUntilIdle();
    return p;
  }
  // With exceptions off, text that is not JSON gives a discarded value instead of throwing.
  nlohmann::json answers(HybridRootViewController& p) {
    return nlohmann::json::parse(eval(p, "JSON.stringify(answers)"), nullptr, false);
  }
  // The temporary page pointer lives until the end of this expression, long enough for its answers
  // to be read.
  nlohmann::json call(const std::string& action, const nlohmann::json& args) { return answers(*openCall(action, args)); }
};

TEST_F(QRCodePluginCalls, PicturesAreAnsweredWithStatusNineAndReadBack) {
  const std::string url = "https://portal.example.com/a/b?c=1";
  struct Case {
    nlohmann::json args;
    int side;  // 0: a failure text is answered
    const char* failure;
  };
  // The arguments are text, side and mode. A missing, empty or null side becomes 150, and "240"
  // counts as a number. The bare {} is JSON null, so that row sends no argument array, while
  // {nullptr} sends an array holding null. The 8000 characters are more than any QR code can hold.
  const Case cases[] = {
      {{url}, 150, ""},
      {{url, 300}, 300, ""},
      {{url, "240", 0}, 240, ""},
      {{url, 200, 2}, 200, ""},
      {{url, ""}, 150, ""},
      {{url, "", ""}, 150, ""},
      {{url, nullptr, nullptr}, 150, ""},
      {{}, 0, "无有效的URL"},
      {{nullptr}, 0, "二维码生成失败"},
      {{""}, 0, "二维码生成失败"},
      {{url, 0}, 0, "二维码生成失败"},
      {{url, -5}, 0, "二维码生成失败"},
      {{url, 100000}, 0, "二维码生成失败"},
      {{std::string(8000, 'x')}, 0, "二维码生成失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump().substr(0, 80));
    auto a = call("getQRCodeImage", c.args);
    ASSERT_EQ(a.size(), 1u);
    if (c.side == 0) {
      EXPECT_EQ(a[0], nlohmann::json({9, c.failure}));
      continue;
    }
    // A made picture reaches the page's error callback; its message tells it
    // from the failure texts.
    EXPECT_EQ(a[0][0], 9);
    const std::string base64 = a[0][1];
    EXPECT_EQ(base64.find_first_of("\r\n"), std::string::npos);
    auto bytes = Base64EncodeDecode::decode(base64);
    ASSERT_TRUE(bytes);
    int side = 0;
    EXPECT_EQ(readBack(std::string(bytes->begin(), bytes->end()), &side), url);
    EXPECT_EQ(side, c.side);
  }
}

TEST_F(QRCodePluginCalls, ModeOneWritesOneFileInsideTheBarcodeFolder) {
  const std::string folder = PathManager::shareManager().barcodeImagePath();
  struct Case {
    std::string text;
    std::string name;
  };
  const std::string longText = "https://portal.example.com/" + std::string(300, 'a');
  // Slashes, backslashes and newlines become underscores, and a bare ".." gets one in front so it
  // cannot name the parent folder. The long text has 327 bytes; its empty name means only the
  // folder and the length limit are checked.
  const Case cases[] = {
      {"https://portal.example.com/x/y", "https:__portal.example.com_x_y"},
      {"../../escape", ".._.._escape"},
      {"..", "_.."},
      {"a\\b\nc", "a_b_c"},
      {longText, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    auto a = call("getQRCodeImage", {c.text, 120, 1});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0][0], 9);
    const std::filesystem::path path = a[0][1].get<std::string>();
    EXPECT_EQ(path.parent_path(), std::filesystem::path(folder));
    if (!c.name.empty()) {
      EXPECT_EQ(path.filename(), c.name);
    }
    EXPECT_LE(path.filename().string().size(), hybrid::kMaxFileNameBytes);
    auto png = platform::readWholeFile(path);
    ASSERT_TRUE(png);
    EXPECT_EQ(readBack(*png), c.text);
  }
  // Long texts that differ only at the end need different names, or one picture would overwrite
  // the other.
  EXPECT_NE(hybrid::safeFileNameFromText(longText), hybrid::safeFileNameFromText(longText + "b"));
  // A write that fails is an error the page hears, not silence.
  const std::string blocked = folder + "/blocked";
  // The text "blocked" maps to this very name, so a non-empty directory there makes the write
  // fail.
  std::filesystem::create_directories(blocked + "/inside");
  EXPECT_EQ(call("getQRCodeImage", {"blocked", 100, 1}), nlohmann::json({{9, "二维码保存失败"}}));
}

TEST_F(QRCodePluginCalls, ScanningAnswersTheReadTextOrTheCancellation) {
  auto p = openCall("scanning", nlohmann::json::array());
  ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<QZScanViewController*>(nav_->topViewController()) != nullptr; }));
  auto* scan = dynamic_cast<QZScanViewController*>(nav_->topViewController());
  EXPECT_EQ(scan->promptString, QRCodePlugin::kScanPrompt);
  EXPECT_TRUE(answers(*p).empty());
  // No camera: the user can only go back.
  scan->navigationItem().leftBarButtonItem()->press();
  ASSERT_TRUE(pumpUntil([&] { return !answers(*p).empty(); }));
  EXPECT_EQ(answers(*p), nlohmann::json({{9, "扫码失败"}}));
  // The answer and the return to the page are awaited separately; the next scan must start from
  // the page.
  ASSERT_TRUE(pumpUntil([&] { return nav_->topViewController() == p.get(); }));

  platform::ui::CaptureDevice::setFrames({scantest::codeFrame(1280, 720, "房间 301", 640, 315, 220)});
  // Two calls before the screen answers: only the second hears.
  eval(*p, "hybrid.exec('QRCode', 'scanning', [], keep(11), keep(19));");
  eval(*p, "hybrid.exec('QRCode', 'scanning', [], keep(21), keep(29));");
  // The cancellation is still in answers, so the new scan's answer is the second entry.
  ASSERT_TRUE(pumpUntil([&] { return answers(*p).size() > 1; }));
  ASSERT_TRUE(pumpUntil([&] { return nav_->topViewController() == p.get(); }));
  // Draining the loop gives a stray answer to the first call (11 or 19) the chance to arrive and
  // break the comparison below.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(answers(*p), nlohmann::json({{9, "扫码失败"}, {21, "房间 301"}}));
}

TEST(QRCodeView, ShowsTheCodeOfTheText) {
  auto view = LOQRCodeView::initWithEncodeString("view text");
  EXPECT_EQ(view->frame(), platform::ui::Rect(0, 0, 200, 200));
  ASSERT_TRUE(view->image);
  EXPECT_EQ(view->image->pixelWidth(), 200);
  // The inner image view must show the same image object, not an equal copy.
  EXPECT_EQ(view->imageView->image, view->image);
  EXPECT_EQ(readBack(*view->image->pngData()), "view text");
  EXPECT_EQ(LOQRCodeView::initWithEncodeStringWidth("x", 90)->image->pixelWidth(), 90);
}

}  // namespace
