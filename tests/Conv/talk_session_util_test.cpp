/*
 * Checks what a message record looks like after the display code has filled it in: text marks,
 * pictures, file cards, row heights, local file names, link ranges and upload sizes. The fixture
 * installs a fake service object over a temporary directory; a test then places files under the
 * names the code looks for, builds a record, calls talkSessionUtil and compares the fields written
 * back together with the maps and lists inside the fake. The services have to be installed before
 * such calls and taken out before the directory goes away. The picture scaling, message size and
 * link detector tests are plain functions of their input and run without the fixture.
 */
#include "Conv/render/talk_session_util.h"

#include <map>

#include <gtest/gtest.h>

#include "platform/ui/screen.h"

#include "Conv/render/link_taps.h"
#include "Conv/talk_session_util2.h"
#include "platform/ui/text_measurer.h"
#include "store/records/conv_record.h"
#include "support/test_support.h"

namespace {

using conv::talkSessionUtil;
using platform::ui::Font;
using platform::ui::Image;
using platform::ui::Size;

// Folders in a temporary directory, download rows in a map, a fixed font.
class FakeServices : public conv::RenderServices {
 public:
  // Both folders must exist before a test writes into them or the code under test looks there. The
  // directory object is kept by reference, so it has to outlive this one.
  explicit FakeServices(const testsupport::TempDir& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_ / "receiveFile");
    std::filesystem::create_directories(dir_ / "receiveTempFile");
  }
  std::string receiveFolder() const override { return (dir_ / "receiveFile").string(); }
  std::string receiveTempFolder() const override { return (dir_ / "receiveTempFile").string(); }
  double chatFontSize() const override { return 16; }
  std::string displayTime(const std::string& t) const override { return "time " + t; }
  // A missing row gives nullopt, which is different from a stored 0: FileStates depends on the
  // record keeping its loaded state in the first case and taking the stored one in the second.
  std::optional<int32_t> storedDownloadState(const std::string& id) const override {
    const auto it = states.find(id);
    if (it == states.end()) return std::nullopt;
    return it->second;
  }
  void storeDownloadState(const std::string& id, int32_t state) override { states[id] = state; }
  // Only notes the number, so a test can check which downloads were taken off and how often.
  // ListedDownloads below replaces this with the real removal.
  void removeRecordFromDownloadList(int32_t msgId) override { removed.push_back(msgId); }
  // The name travels on a copy of the picture so that a test can tell which bundled picture was
  // asked for. The 100 x 100 size is what the "picture, none on disk" case expects as its body
  // size.
  platform::ui::ImagePtr bundleImage(const std::string& name) const override {
    auto image = Image::filled(platform::ui::Color::gray(), Size{100, 100});
    auto named = std::make_shared<Image>(*image);
    named->name = name;
    return named;
  }
  // The "icon:" prefix separates a file card's icon from a bundled picture when both are compared
  // by name.
  platform::ui::ImagePtr fileTypeIcon(const std::string& fileName) const override {
    auto named = std::make_shared<Image>(*Image::filled(platform::ui::Color::gray(), Size{40, 50}));
    named->name = "icon:" + fileName;
    return named;
  }

  // Reports success each time and keeps the number, so an empty list proves that no notice was
  // attempted.
  bool sendMsgReadNotice(const ConvRecord& record) override {
    noticed.push_back(record.msgId.get());
    return true;
  }

  std::map<std::string, int32_t> states;
  std::vector<int32_t> removed;
  std::vector<int32_t> noticed;

 private:
  const testsupport::TempDir& dir_;
};

// Gives each test its own directory and its own service object. Tests reach the fake's maps
// through the services member, while the code under test reaches the same object through the
// installed pointer.
class TalkSessionUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services = std::make_shared<FakeServices>(dir);
    conv::setRenderServices(services);
  }
  // Removes the installed pointer before the members are destroyed; otherwise it would keep the
  // fake alive with a reference to a directory that is gone.
  void TearDown() override { conv::setRenderServices(nullptr); }

  // The name has to be the local one that the code derives from a record, for example
  // report.final_K1.doc for body "K1_x" and file name "report.final.doc", not the name shown on
  // the card.
  void putReceived(const std::string& name, const std::string& bytes) {
    testsupport::writeFile(std::filesystem::path(services->receiveFolder()) / name, bytes);
  }
  // Produces a real encoded picture, since the body size of a picture message follows from the
  // pixel size of the stored file.
  static std::string png(int w, int h) {
    return *Image::filled(platform::ui::Color::black(), Size{double(w), double(h)})->pngData();
  }
  // One line of the chat font, as the measurer gives it.
  static double lineHeight() {
    // Measured instead of written as a number, so the height checks hold with whatever font
    // metrics the measurer has. The size 16 must match chatFontSize() of the fake.
    return platform::ui::TextMeasurer::current().boundingSize("x", Font::systemFont(16), Size{}).height;
  }

  // Declared before services on purpose: members are destroyed in reverse order, so the fake that
  // refers to this directory goes first.
  testsupport::TempDir dir;
  std::shared_ptr<FakeServices> services;
};

// Records made here share the number 42, so they also share the stored row "42" and the partial
// file name that starts with 42. A test that needs separate state must change msgId. A flag of 1
// stands for a received message, 0 for one's own.
std::shared_ptr<ConvRecord> record(int type, int flag, const std::string& body,
                                   const std::string& fileName = {}, const std::string& fileSize = {}) {
  auto r = std::make_shared<ConvRecord>();
  r->msgId = 42;
  r->msg_type = type;
  r->msg_flag = flag;
  r->msg_body = body;
  r->msg_time = "1700000000";
  r->file_name = fileName;
  r->file_size = fileSize;
  r->send_flag = 1;
  r->download_flag = 0;
  r->recordType = 0;
  r->receiptMsgFlag = 0;
  r->isTimeDisplay = false;
  return r;
}

// What a person sees of each kind: the text marks, the picture shown, the
// file card's text and state, the body size and that the row holds it.
TEST_F(TalkSessionUtilTest, EveryKindThroughPropertiesAndHeight) {
  // The names tie these files to the cases below: P1 has a full picture, P2 only the "small"
  // thumbnail, L1 its text, K1 its document. P3, K2 and the voice clips are left without a file to
  // exercise the fallbacks.
  putReceived("P1.png", png(300, 150));
  putReceived("smallP2.png", png(60, 90));
  putReceived("L1.txt", "a long message stored as a file");
  putReceived("report.final_K1.doc", "bytes");

  struct Case {
    const char* what;
    std::shared_ptr<ConvRecord> rec;
    // Compared only for text messages; for the other kinds the values in the table have no effect.
    // A text with both a link and a face counts as a link only, as the "link with faces" row
    // shows.
    bool link, face;
    std::string shownImage;  // imageDisplay's name, "" for none
    std::string cardText;    // fileNameAndSize
    int downloadFlag;
    Size body;               // 0 means "not checked"
  };
  const double h = lineHeight();
  // The order matters, because later checks pick rows by index, so new rows belong at the end. The
  // 300 x 150 picture shrinks by 0.4 to 120 x 60, while 60 x 90 already fits. The voice widths fit
  // 50 plus 2.8 for each second up to 60: 30 s gives 50 + 84 = 134, and 90 s gives 50 + 168 = 218.
  // A size of 2048 bytes reads 2.00K, and 10 stays in bytes.
  std::vector<Case> cases = {
      {"plain text", record(0, 1, "hello"), false, false, "", "", 0, {}},
      {"text with faces", record(0, 0, "hi[/wx][/ok]"), false, true, "", "", 0, {}},
      {"bracket before opener", record(0, 1, "a]b[/wx]c"), false, false, "", "", 0, {}},
      {"link with faces", record(0, 1, "see www.example.com [/wx]"), true, false, "", "", 0, {}},
      {"phone number", record(0, 1, "call 13800138000"), true, false, "", "", 0, {}},
      {"picture, full copy", record(1, 1, "P1"), false, false, "", "", 0, {120, 60}},
      {"picture, thumbnail only", record(1, 0, "P2"), false, false, "", "", 0, {60, 90}},
      {"picture, none on disk", record(1, 1, "P3"), false, false, "default_pic.png", "", 0,
       {100, 100}},
      {"voice 0 s", record(2, 0, "V1", "V1.amr", "0"), false, false, "", "", 0, {50, 44}},
      {"voice 30 s", record(2, 1, "V2", "V2.amr", "30"), false, false, "", "", 0, {134, 44}},
      {"voice 90 s", record(2, 1, "V3", "V3.amr", "90"), false, false, "", "", 0, {218, 44}},
      {"file downloaded", record(4, 1, "K1_x", "report.final.doc", "2048"), false, false,
       "icon:report.final.doc", "report.final.doc(2.00K)", 1, {200, 50}},
      {"file not downloaded", record(4, 1, "K2", "notes", "10"), false, false, "icon:notes",
       "notes(10B)", 0, {200, 50}},
      {"long message", record(7, 1, "L1", "fallback"), false, false, "", "", 0, {}},
      {"group notice", record(8, 0, "A joined the group"), false, false, "", "", 0, {}},
      // Texts the quick check for links lets through or passes over.
      {"local phone number", record(0, 1, "分机 8123456"), true, false, "", "", 0, {}},
      {"host without a dot", record(0, 1, "见http://intranet/docs"), true, false, "", "", 0, {}},
      {"mail address", record(0, 1, "写信给 li@corp.cn"), true, false, "", "", 0, {}},
      {"time and full stop", record(0, 1, "3:30 ok. [/wx]"), false, true, "", "", 0, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& r = *c.rec;
    // Cleared beforehand so that a true value afterwards can only come from the call under test.
    r.isTextPic = false;
    talkSessionUtil::setPropertyOfConvRecord(r);
    // The height is taken after the properties are set, and before msgSize is read below, because
    // the two calls together leave the final body size in the record.
    const double row = talkSessionUtil::getMsgBodyHeight(r);
    EXPECT_EQ(r.msgTimeDisplay.get(), "time 1700000000");
    if (r.isTextMsg()) {
      EXPECT_EQ(r.isLinkText.get(), c.link);
      EXPECT_EQ(r.isTextPic.get(), c.face);
    }
    // An empty name means the picture is not compared, so the rows with a stored picture are
    // judged by body size and existence flags instead.
    if (!c.shownImage.empty()) {
      ASSERT_TRUE(r.imageDisplay.get());
      EXPECT_EQ(r.imageDisplay.get()->name, c.shownImage);
    }
    if (r.isFileMsg()) {
      EXPECT_EQ(r.fileNameAndSize.get(), c.cardText);
      EXPECT_EQ(r.download_flag.get(), c.downloadFlag);
    }
    if (c.body.width > 0) {
      EXPECT_EQ(r.msgSize.get(), c.body);
    }
    // Limits that hold for every row of the table: a body has some height, is at most 266 wide,
    // and its row leaves at least 20 around it.
    EXPECT_GT(r.msgSize.get().height, 0);
    EXPECT_LE(r.msgSize.get().width, 266);
    EXPECT_GE(row, r.msgSize.get().height + 20);
  }
  // Index 5 is the full picture, 6 the thumbnail, 8 the voice clip without a stored file and 13
  // the long message. Moving rows in the table makes these checks look at the wrong record.
  EXPECT_TRUE(cases[5].rec->isBigPicExist.get());
  EXPECT_FALSE(cases[6].rec->isBigPicExist.get());
  EXPECT_TRUE(cases[6].rec->isSmallPicExist.get());
  EXPECT_FALSE(cases[8].rec->isAudioExist.get());
  EXPECT_TRUE(cases[13].rec->isLongMsgExist.get());
  // The stored state of the downloaded file is corrected, and it leaves the
  // running downloads.
  EXPECT_EQ(services->states["42"], 0);  // the last file case stored 0
  // Exactly one entry: the document found on disk was taken off the list, and the one not
  // downloaded was left alone although both carry number 42.
  EXPECT_EQ(services->removed, std::vector<int32_t>{42});

  // One short line received: max(h + 20, 45) + 18, then + 20.
  EXPECT_EQ(talkSessionUtil::getMsgBodyHeight(*cases[0].rec), std::max(h + 20, 45.0) + 18 + 20);
  // Voice clips use the body height directly.
  EXPECT_EQ(talkSessionUtil::getMsgBodyHeight(*cases[8].rec), 44 + 4 + 20);
  // Both bodies are 44 high, yet the rows differ by 16: 68 for the clip with msg_flag 0, and 84
  // for the one with msg_flag 1.
  EXPECT_EQ(talkSessionUtil::getMsgBodyHeight(*cases[9].rec), 44 + 20 + 20);
}

// Takes the height of a plain row as a base and then changes one property at a time, so each
// difference can be put down to the time band, the receipt tip or the record type.
TEST_F(TalkSessionUtilTest, TimeBandReceiptTipAndPublicServiceRows) {
  auto r = record(0, 1, "hello");
  talkSessionUtil::setPropertyOfConvRecord(*r);
  const double plain = talkSessionUtil::getMsgBodyHeight(*r);

  // Only the height is asked for again, without setting the properties anew, so the height code
  // has to read this flag at the time of the call.
  r->isTimeDisplay = true;
  const double withTime = talkSessionUtil::getMsgBodyHeight(*r);
  EXPECT_GT(talkSessionUtil::getTimeHeight(*r), 14);
  EXPECT_EQ(withTime, plain + talkSessionUtil::getTimeHeight(*r));

  // The time band is switched off first; otherwise its height would be mixed into the sum checked
  // for the tip.
  r->isTimeDisplay = false;
  r->receiptMsgFlag = 1;
  r->receiptTips = "2 unread";
  EXPECT_GT(talkSessionUtil::getReceiptTipsHeight(*r), 6);
  EXPECT_EQ(talkSessionUtil::getMsgBodyHeight(*r), plain + talkSessionUtil::getReceiptTipsHeight(*r));

  r->recordType = 1;  // public-service: no tip, a smaller margin
  // The receipt flag and its text are still set here, so the result also proves that a record of
  // this type ignores them: the row is 10 lower than the plain one, with no tip added.
  EXPECT_EQ(talkSessionUtil::getMsgBodyHeight(*r), plain - 10);

  // A group notice gets a fixed 25 on top of its body. The receipt flag and tip are set to show
  // that they add nothing to it.
  auto notice = record(8, 1, "A renamed the group");
  notice->receiptMsgFlag = 1;
  notice->receiptTips = "tip";
  const double row = talkSessionUtil::getMsgBodyHeight(*notice);
  EXPECT_EQ(row, notice->msgSize.get().height + 25);
}

// Follows download_flag through a partial file, a stored row, a mass record and an expired file.
// The partial file's name begins with the message number 42, which is why the steps use the same
// or a different number deliberately.
TEST_F(TalkSessionUtilTest, FileStates) {
  // Partly downloaded: the stored row's state shows; without a row the
  // loaded state stays.
  auto partial = record(4, 1, "K5", "movie.mp4", "100");
  testsupport::writeFile(std::filesystem::path(services->receiveTempFolder()) / "42_4.zip",
                         "x");
  // Set to a value other than the 0 that record() gives, so that keeping it can be told apart from
  // resetting it.
  partial->download_flag = 3;
  talkSessionUtil::setPropertyOfConvRecord(*partial);
  EXPECT_EQ(partial->download_flag.get(), 3);
  // Now there is a row, and its 5 replaces the 3 the record was carrying. The file itself is still
  // absent from the receive folder, so isFileExists stays false.
  services->states["42"] = 5;
  talkSessionUtil::setPropertyOfConvRecord(*partial);
  EXPECT_EQ(partial->download_flag.get(), 5);
  EXPECT_FALSE(partial->isFileExists.get());

  // A mass record with the same number reads and writes its own row, never
  // the main-store message's.
  auto mass = record(4, 1, "K5", "movie.mp4", "100");
  // Type 2 switches the row's key from "42" to "mass_42". The two rows hold 3 and 5, so a mix-up
  // would show in the checks below.
  mass->recordType = 2;
  mass->download_flag = 3;
  services->states["mass_42"] = 3;
  talkSessionUtil::setPropertyOfConvRecord(*mass);
  EXPECT_EQ(mass->download_flag.get(), 3);
  EXPECT_EQ(services->states["42"], 5);

  auto expired = record(4, 1, "K6", "gone.txt", "1");
  expired->msgId = 43;  // the partial file above is message 42's
  // With send_flag 5 and no file on disk the state becomes 6, although the record started with 0
  // and has no stored row.
  expired->send_flag = 5;
  talkSessionUtil::setPropertyOfConvRecord(*expired);
  EXPECT_EQ(expired->download_flag.get(), 6);
}

// File names and message bodies come from outside, so the local name made of them must be a single
// component. The body supplies the part before its underscore, which goes between the stem and the
// extension; without an extension it goes at the end.
TEST_F(TalkSessionUtilTest, LocalNamesStayInsideTheReceiveFolder) {
  struct Case {
    std::string body, fileName, localName;
  };
  // For "../../etc/passwd" the last dot is the fourth one, so the stem is "../." and the extension
  // "/etc/passwd". Joined with K3 that gives "../._K3./etc/passwd", and turning the slashes into
  // underscores afterwards gives ".._._K3._etc_passwd". Replacing only the parts of the file name
  // would miss the slash that the last row brings in through the body.
  const std::vector<Case> cases = {
      {"K1_x", "report.final.doc", "report.final_K1.doc"},
      {"K2", "notes", "notes_K2"},
      {"K3", "../../etc/passwd", ".._._K3._etc_passwd"},
      {"../up_x", "a.txt", "a_.._up.txt"},
  };
  for (const auto& c : cases) {
    auto r = record(4, 1, c.body, c.fileName);
    EXPECT_EQ(talkSessionUtil::getFileName(*r), c.localName) << c.fileName;
  }
  const std::string folder = services->receiveFolder();
  // Each record goes through all five path functions, including those meant for other kinds, since
  // none of them may lead out of the folder whatever the record's type. Comparing the parent
  // directory catches both a climb upwards and a new subfolder.
  for (auto r : {record(1, 1, "../../x"), record(7, 1, "a/b"), record(2, 1, "k", "../v.amr")}) {
    for (const auto& path : {talkSessionUtil::getBigPicPath(*r), talkSessionUtil::getSmallPicPath(*r),
                             talkSessionUtil::getLongMsgPath(*r), talkSessionUtil::getAudioPath(*r),
                             talkSessionUtil::getFilePath(*r)}) {
      if (path.empty()) continue;  // no voice file name: no path
      EXPECT_EQ(std::filesystem::path(path).parent_path().string(), folder) << path;
    }
  }
  // The extension starts after the last dot and keeps its case. That case matters to transferFile,
  // which treats "TXT" differently from "txt".
  EXPECT_EQ(talkSessionUtil::getFileExt(*record(4, 1, "k", "a.b.TXT")), "TXT");
  // No dot gives no value at all, not an empty string.
  EXPECT_FALSE(talkSessionUtil::getFileExt(*record(4, 1, "k", "noext")).has_value());
}

// For a long message the file_name field holds the text to fall back on. It must be used both when
// the stored file is absent and when it is present but cannot be decoded.
TEST_F(TalkSessionUtilTest, LongMessageFallsBackToItsFileName) {
  // The byte FF cannot occur in UTF-8, so this file exists but yields no text.
  putReceived("L2.txt", std::string("\xff\xfe bad", 6));
  auto bad = record(7, 1, "L2", "short");
  auto missing = record(7, 1, "L9", "short");
  talkSessionUtil::getLongMsgSize(*bad);
  talkSessionUtil::getLongMsgSize(*missing);
  // Equality alone would also hold if both sizes were wrong in the same way, so the next check
  // ties one of them to the measured size of "short" at a width of 200.
  EXPECT_EQ(bad->msgSize.get(), missing->msgSize.get());
  EXPECT_EQ(missing->msgSize.get(),
            talkSessionUtil::getSizeOfTextMsgWithFontWithMaxWidth("short", Font::systemFont(16), 200));
}

TEST(MessageSizes, TextWithFacesAndPictures) {
  // The height of a line also serves as the side of a face: two faces side by side measure 2L by
  // L.
  const double L = platform::ui::TextMeasurer::current().sizeOfLine("我", Font::systemFont(16)).height;
  EXPECT_EQ(conv::MessageSizes::getTextMessageViewSize({"[/wx]", "[/ok]"}, 200), (Size{2 * L, L}));
  EXPECT_EQ(conv::MessageSizes::getTextMessageViewSize({"a\nb"}, 200).height, 2 * L);
  // A line break at the very end still opens a second line, so this is as high as "a\nb".
  EXPECT_EQ(conv::MessageSizes::getTextMessageViewSize({"a\n"}, 200).height, 2 * L);
  // Twenty faces would need 20L in one row, which is more than 200 once a line is over 10 high.
  // They wrap, and the width reported is the limit itself.
  std::vector<std::string> many(20, "[/wx]");
  EXPECT_EQ(conv::MessageSizes::getTextMessageViewSize(many, 200).width, 200);

  // The longer side is brought down to 120 with the proportions kept, and afterwards each side is
  // raised to at least 55 wide and 40 high. Raising comes last, so 100 x 400 becomes 30 x 120 and
  // then 55 x 120, no longer in proportion.
  auto sized = [](double w, double h) {
    return conv::MessageSizes::getImageDisplaySize(Image::filled({}, Size{w, h}));
  };
  EXPECT_EQ(sized(240, 120), (Size{120, 60}));
  EXPECT_EQ(sized(100, 400), (Size{55, 120}));  // 30 wide, raised to the minimum
  EXPECT_EQ(sized(50, 20), (Size{55, 40}));
  // Without a picture the minimum size is given, so a row can still be laid out.
  EXPECT_EQ(conv::MessageSizes::getImageDisplaySize(nullptr), (Size{55, 40}));
}

// The upload rule at its limits: 640 wide for a wide picture, 960 high (1136
// on a 640 x 1136 display) for the others; a picture within them keeps its
// size.
TEST(PictureScaling, UploadTargetsOnBothDisplays) {
  // A square counts among the "others": 1000 x 1000 is cut to 960 on the short display but fits
  // under 1136 on the tall one. For 960 x 1280 the factors are 960 / 1280 = 0.75, giving 720 wide,
  // and 1136 / 1280 = 0.8875, giving 852. The limits themselves still fit; 641 or 961 is the first
  // size to be scaled.
  struct Case {
    Size picture;
    bool tall;
    Size target;  // empty: unscaled
  } cases[] = {
      {Size{1000, 500}, false, Size{640, 320}},   {Size{1000, 500}, true, Size{640, 320}},
      {Size{960, 1280}, false, Size{720, 960}},   {Size{960, 1280}, true, Size{852, 1136}},
      {Size{1000, 1000}, false, Size{960, 960}},  {Size{1000, 1000}, true, Size{}},
      {Size{500, 500}, false, Size{}},            {Size{640, 300}, false, Size{}},
      {Size{641, 300}, false, Size{640, 300 * 640.0 / 641}},
      {Size{300, 960}, false, Size{}},            {Size{300, 961}, false, Size{300 * 960.0 / 961, 960}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height) + (c.tall ? " tall" : ""));
    // The form with two arguments takes the display mode from the caller, so the result does not
    // depend on the current screen.
    const Size got = talkSessionUtil::getImageSizeAfterCropForUpload(c.picture, c.tall);
    // A tolerance is needed because factors such as 960 / 961 have no exact binary value.
    EXPECT_NEAR(got.width, c.target.width, 0.01);
    EXPECT_NEAR(got.height, c.target.height, 0.01);
  }
}

TEST(PictureScaling, UploadAndDisplayTargets) {
  EXPECT_EQ(talkSessionUtil::getImageSizeAfterCropForUpload({1000, 2000}, false), (Size{480, 960}));
  EXPECT_EQ(talkSessionUtil::getImageSizeAfterCropForUpload({1000, 2000}, true), (Size{568, 1136}));
  {
    // The one-argument form asks the main screen for its mode.
    platform::ui::ScopedScreenSize shorter(Size{320, 480});
    EXPECT_EQ(talkSessionUtil::getImageSizeAfterCropForUpload({1000, 2000}), (Size{480, 960}));
  }
  {
    platform::ui::ScopedScreenSize tall(Size{320, 568});
    EXPECT_EQ(talkSessionUtil::getImageSizeAfterCropForUpload({1000, 2000}), (Size{568, 1136}));
  }
  // Back outside the screen scopes, these inputs give the same answer in either mode: 600 x 400 is
  // inside both limits, and a wide picture is limited by its width alone.
  EXPECT_EQ(talkSessionUtil::getImageSizeAfterCropForUpload({600, 400}), Size{});
  EXPECT_EQ(talkSessionUtil::getImageSizeAfterCropForUpload({1280, 640}), (Size{640, 320}));
  EXPECT_EQ(talkSessionUtil::getImageSizeAfterCrop({2560, 1280}), (Size{1280, 640}));
  // An empty size means "no scaling needed", so a caller has to test for it before using the
  // result as a target.
  EXPECT_EQ(talkSessionUtil::getImageSizeAfterCrop({1000, 1000}), Size{});
  EXPECT_EQ(talkSessionUtil::getImageSizeAfterCropForPomvel({2160, 1000}), (Size{1080, 500}));
  // Unlike the two functions above, this one hands back the original size when the picture already
  // fits.
  EXPECT_EQ(talkSessionUtil::getImageSizeAfterCropForPomvel({500, 300}), (Size{500, 300}));
  EXPECT_EQ(talkSessionUtil::getLogoImageSize({200, 100}), (Size{100, 50}));
  // A picture without area gives an empty size, so the ratio of its sides is never used.
  EXPECT_EQ(talkSessionUtil::getLogoImageSize({0, 0}), Size{});
}

TEST(MessageLinkDetector, LinksAndPhoneNumbersWithTheirRanges) {
  using Kind = platform::ui::TextCheckingResult::Kind;
  struct Case {
    std::string text;
    std::vector<std::pair<Kind, std::string>> found;
  };
  // Closing punctuation is not part of a link: the comma after "d=1" and the final full stop are
  // dropped. Chinese characters end an address just as blanks do. A local number needs seven
  // digits, so 123456 is passed over, and digits attached to letters or to a decimal point do not
  // count.
  const std::vector<Case> cases = {
      {"plain words", {}},
      {"go to http://a.b/c?d=1, now", {{Kind::WebAddress, "http://a.b/c?d=1"}}},
      {"www.example.com.", {{Kind::WebAddress, "www.example.com"}}},
      {"看example.org/x看", {{Kind::WebAddress, "example.org/x"}}},
      {"ftp://host/file", {{Kind::WebAddress, "ftp://host/file"}}},
      {"call +86 138-0013-8000 or 1234567",
       {{Kind::PhoneNumber, "+86 138-0013-8000"}, {Kind::PhoneNumber, "1234567"}}},
      {"pi 3.1415926 and v1.2", {}},
      {"123456 is short", {}},
      {"abc1234567", {}},
      // Where the platform's rules are stricter than a bare run of digits:
      // a 9-digit id or a time is no phone number, a file name no address.
      {"id 123456789 at 12:30", {}},
      {"report.txt", {}},
      {"mail a@b.com", {{Kind::EmailAddress, "a@b.com"}}},
  };
  for (const auto& c : cases) {
    const auto found = conv::messageLinkDetector().matches(c.text);
    // Stops the test on a wrong count, because the loop below indexes the expected list by the
    // position of what was found.
    ASSERT_EQ(found.size(), c.found.size()) << c.text;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].kind, c.found[i].first) << c.text;
      EXPECT_EQ(found[i].text, c.found[i].second) << c.text;
    }
  }
  const auto ranged = conv::messageLinkDetector().matches("看看 www.a.cn");
  ASSERT_EQ(ranged.size(), 1u);
  // The range is a start and a length in UTF-16 units, not bytes: the same start would be 7 in
  // UTF-8, where each of the two characters takes three bytes.
  EXPECT_EQ(ranged[0].range, (platform::ui::TextRange{3, 8}));  // two CJK units and a blank
  // The text holds an address and a phone number, but a detector made with this value reports only
  // one of them.
  EXPECT_EQ(platform::ui::DataDetector(2048).matches("www.a.cn 1234567").size(), 1u);
}

TEST(ReceiptColours, AsDesigned) {
  EXPECT_EQ(talkSessionUtil::getReceiptTipsColorOfActive(), platform::ui::Color::rgb255(16, 135, 247));
  EXPECT_EQ(talkSessionUtil::getBgColorOfReceiptModelColor().alpha, 0.8);
}

}  // namespace

namespace {

// A received .txt file is replaced by a UTF-16 little-endian copy with a byte order mark. The
// source may be UTF-8 or GB 18030, so both have to end in the same bytes for the same character.
TEST_F(TalkSessionUtilTest, TextFilesAreRewrittenAsUtf16UnderTheirOwnName) {
  // "中" in GB 18030 is D6 D0; it is not valid UTF-8.
  putReceived("gb_K7.txt", "a\xD6\xD0");
  putReceived("u8_K8.txt", "b\xE4\xB8\xAD");
  putReceived("caps_K9.TXT", "\xD6\xD0");
  // In GB 18030 the byte 81 opens a longer sequence and 20 cannot continue it; in UTF-8 81 cannot
  // start a character. Neither decoding succeeds.
  putReceived("bad_K6.txt", "\x81\x20");
  const auto folder = std::filesystem::path(services->receiveFolder());

  EXPECT_TRUE(talkSessionUtil::transferFile(*record(4, 1, "K7", "gb.txt")));
  // FF FE is the mark, 61 00 the letter and 2D 4E the character U+4E2D with its low byte first.
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // escape before it. The length 6 is given because the text contains a zero byte.
  EXPECT_EQ(testsupport::readFile(folder / "gb_K7.txt"), std::string("\xFF\xFE" "a\0\x2D\x4E", 6));
  EXPECT_TRUE(talkSessionUtil::transferFile(*record(4, 1, "K8", "u8.txt")));
  EXPECT_EQ(testsupport::readFile(folder / "u8_K8.txt"), std::string("\xFF\xFE" "b\0\x2D\x4E", 6));

  // The extension is compared with its case, so "TXT" is refused and the bytes stay as received.
  EXPECT_FALSE(talkSessionUtil::transferFile(*record(4, 1, "K9", "caps.TXT")));
  EXPECT_EQ(testsupport::readFile(folder / "caps_K9.TXT"), "\xD6\xD0");
  // Undecodable: the download is kept untouched and no stray file remains.
  EXPECT_FALSE(talkSessionUtil::transferFile(*record(4, 1, "K6", "bad.txt")));
  EXPECT_EQ(testsupport::readFile(folder / "bad_K6.txt"), "\x81\x20");
  EXPECT_FALSE(std::filesystem::exists(folder / "new_bad_K6.txt"));
  // Refused by its type: a text message has no file to rewrite, even if a file name is filled in.
  EXPECT_FALSE(talkSessionUtil::transferFile(*record(0, 1, "K5", "x.txt")));
}

}  // namespace

namespace {

// Opening a message must not send a notice by itself: sendReadNotice refuses even a record that
// meets every condition, and only the call made by hand gets through.
TEST_F(TalkSessionUtilTest, ReadNoticesLeaveOnlyByHand) {
  auto receipt = record(0, 1, "please read");
  receipt->receiptMsgFlag = 1;
  receipt->readNoticeFlag = 0;
  EXPECT_FALSE(talkSessionUtil::sendReadNotice(*receipt));
  EXPECT_TRUE(services->noticed.empty());
  EXPECT_TRUE(talkSessionUtil::sendReadNoticeByHand(*receipt));
  EXPECT_EQ(services->noticed, std::vector<int32_t>{42});
  EXPECT_EQ(receipt->readNoticeFlag.get(), 0);  // the record is left as it is

  // Three records that each miss one condition: the first is the user's own message, the second
  // asks for no receipt, the third has its notice marked as sent already.
  auto own = record(0, 0, "mine");
  own->receiptMsgFlag = 1;
  auto noReceipt = record(0, 1, "plain");
  auto done = record(0, 1, "seen");
  done->receiptMsgFlag = 1;
  done->readNoticeFlag = 1;
  for (auto r : {own, noReceipt, done}) EXPECT_FALSE(talkSessionUtil::sendReadNoticeByHand(*r));
  // Still the single notice from above, so the refusals returned false without reaching the
  // service.
  EXPECT_EQ(services->noticed.size(), 1u);
}


// The real list of running downloads behind the fake folders.
class ListedDownloads : public FakeServices {
 public:
  using FakeServices::FakeServices;
  // The qualified call runs the base class's own version directly and skips the override in
  // FakeServices, which would only note the number.
  void removeRecordFromDownloadList(int32_t msgId) override { RenderServices::removeRecordFromDownloadList(msgId); }
};

TEST(TalkSessionUtilDefaults, AFileFoundOnTheDeviceLeavesTheListOfRunningDownloads) {
  testsupport::TempDir dir;
  auto services = std::make_shared<ListedDownloads>(dir);
  conv::setRenderServices(services);
  auto record = std::make_shared<ConvRecord>();
  // The download list is reached through a shared accessor instead of being made here, so the
  // number is one that no other test in this program text uses.
  record->msgId = 424242;
  record->msg_type = 4;
  record->msg_flag = 1;
  record->msg_body = "k424242";
  record->file_name = "found.txt";
  auto& list = conv::talkSessionUtil2::getTalkSessionUtil();
  list.addRecordToDownloadList(record);
  ASSERT_TRUE(list.isRecordInDownloadList(*record));
  // Not yet on the device: it stays listed.
  ConvRecord probe;
  // A second record with the same number stands for the row being shown. The listed one is a
  // different object, so removal has to go by number and not by pointer.
  probe.msgId = 424242;
  probe.msg_type = 4;
  probe.msg_flag = 1;
  probe.msg_body = "k424242";
  probe.file_name = "found.txt";
  talkSessionUtil::setPropertyOfConvRecord(probe);
  EXPECT_TRUE(list.isRecordInDownloadList(*record));
  // Its download runs, before a partial file was made: the record says so
  // and no "not downloaded" row goes over the running one.
  EXPECT_EQ(probe.download_flag.get(), 3);
  // Uses count because indexing a map would create the very row whose absence is being checked.
  EXPECT_EQ(services->states.count("424242"), 0u);
  // The path comes from the code under test, so the file lands exactly where the next call looks
  // for it.
  testsupport::writeFile(talkSessionUtil::getFilePath(probe), "bytes");
  talkSessionUtil::setPropertyOfConvRecord(probe);
  EXPECT_TRUE(probe.isFileExists.get());
  EXPECT_FALSE(list.isRecordInDownloadList(*record));
  // This test has no fixture to do it, and the directory is deleted when the function returns.
  conv::setRenderServices(nullptr);
}

// A pass over many records reads the busy folder once; what each record
// finds must be what a check of its own file finds: present pictures and
// voices, a folder or a dangling link under a record's name found absent,
// a link to a file found present.
TEST_F(TalkSessionUtilTest, APassFindsWhatEachRecordsOwnCheckFinds) {
  namespace fs = std::filesystem;
  const fs::path folder = services->receiveFolder();
  std::vector<std::shared_ptr<ConvRecord>> records;
  // Three times the threshold, so that the pass gets well beyond the point where it stops checking
  // files singly and lists the folder.
  for (int i = 0; i < 3 * talkSessionUtil::FileCheckPass::kChecksBeforeListing; ++i) {
    // Every third record is a voice clip, and the remainder by five below picks what lies on disk.
    // As 3 and 5 share no factor, both kinds meet each of the five situations within 15 records,
    // if there are that many.
    const bool voice = i % 3 == 0;
    auto r = voice ? record(2, 1, "V" + std::to_string(i), "V" + std::to_string(i) + ".amr", "3")
                   : record(1, 1, "P" + std::to_string(i));
    // Separate numbers keep the records from sharing state.
    r->msgId = 100 + i;
    records.push_back(r);
    const std::string big = "P" + std::to_string(i) + ".png";
    switch (i % 5) {
      case 0: putReceived(voice ? "V" + std::to_string(i) + ".amr" : big, "x"); break;
      case 1: fs::create_directories(folder / (voice ? "V" + std::to_string(i) + ".amr" : big)); break;
      // Points to a name that is never created, so the link is listed in the folder while a check
      // that follows it finds nothing.
      case 2: fs::create_symlink(folder / "nowhere", folder / big); break;
      case 3:
        putReceived("target" + std::to_string(i), "x");
        fs::create_symlink(folder / ("target" + std::to_string(i)), folder / ("smallP" + std::to_string(i) + ".png"));
        break;
      default: break;
    }
  }
  // Writes three digits per record, for full picture, thumbnail and voice, so two runs can be
  // compared as lists of strings.
  auto seen = [&] {
    std::vector<std::string> out;
    for (auto& r : records) {
      talkSessionUtil::setPropertyOfConvRecord(*r);
      out.push_back(std::to_string(r->isBigPicExist.get()) + std::to_string(r->isSmallPicExist.get()) +
                    std::to_string(r->isAudioExist.get()));
    }
    return out;
  };
  // Taken without a pass, this is the reference. The fixed entries below make sure it is right in
  // itself, as two equally wrong runs would also agree.
  const auto oneByOne = seen();
  EXPECT_EQ(oneByOne[0], "001");  // a stored voice
  EXPECT_EQ(oneByOne[5], "100");  // a stored picture
  // Record 8 is a picture with remainder 3, so its thumbnail is a link. The index needs at least
  // nine records.
  EXPECT_EQ(oneByOne[8], "010");  // a link to a stored file
  std::vector<std::string> inPass;
  {
    talkSessionUtil::FileCheckPass pass;
    // Lives in the same scope and is destroyed before the outer one. It must not take over as the
    // current pass.
    talkSessionUtil::FileCheckPass inner;  // nested: the outer one goes on holding
    EXPECT_EQ(talkSessionUtil::FileCheckPass::current(), &pass);
    inPass = seen();
  }
  EXPECT_EQ(inPass, oneByOne);
  // Once the pass is over every check asks the file system again.
  EXPECT_EQ(talkSessionUtil::FileCheckPass::current(), nullptr);
  // Record 4 had nothing on disk while the pass was running. Finding the new file proves that the
  // earlier listing is no longer consulted.
  putReceived("P4.png", "x");
  talkSessionUtil::setPropertyOfConvRecord(*records[4]);
  EXPECT_TRUE(records[4]->isBigPicExist.get());
}

}  // namespace
