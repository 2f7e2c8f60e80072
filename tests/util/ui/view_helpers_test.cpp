/*
 * Checks the helpers for URL text, view frames and pictures, label alignment and merged logos
 * against exact expected values. The logo tests go step by step from tile rectangles through
 * drawing to the file on disk, so a wrong rectangle can also surface as a wrong pixel in the
 * drawing test. The renderer for view pictures is shared state, which a test must clear after
 * installing one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/view_image.h"
#include "support/test_support.h"
#include "util/ui/UMString.h"
#include "util/ui/VerticallyAlignedLabel.h"
#include "util/ui/merged_logo.h"

using namespace platform::ui;

TEST(UrlHelpers, EncodeDecode) {
  EXPECT_EQ(UMString::urlencode("a b&c=d/e"), "a%20b%26c%3Dd%2Fe");
  EXPECT_EQ(UMString::urlencode("中"), "%E4%B8%AD");
  EXPECT_EQ(UMString::urlencode("a-b_c.d~e"), "a-b_c.d~e");
  // Only %XX sequences are decoded; a plus sign stays a plus and does not become a space.
  EXPECT_EQ(UMString::urldecode("a%20b+c"), "a b+c");
  EXPECT_EQ(UMString::urldecode("%E4%B8%AD"), "中");
  EXPECT_EQ(UMString::urldecode("%E4%B8"), std::nullopt);  // not UTF-8
  EXPECT_TRUE(UMString::containsString("hello", "ell"));
  EXPECT_FALSE(UMString::containsString("hello", "ELL"));
  EXPECT_TRUE(UMString::containsStringOptions("hello", "ELL", UMString::kCaseInsensitive));
}

TEST(UrlHelpers, ParamsProtocolAndAppending) {
  // Pieces without exactly one "=" are dropped and the rest kept: "c" has none and "d=1=2" has
  // two.
  auto p = UMSTRING::params("x://p?a=1&b=x%20y&c&d=1=2");
  EXPECT_EQ(p, (std::map<std::string, std::string>{{"a", "1"}, {"b", "x y"}}));
  EXPECT_TRUE(UMSTRING::params("x://p").empty());
  EXPECT_EQ(UMSTRING::params("x://p?a=1&&b=2").size(), 2u);
  EXPECT_EQ(UMSTRING::params("x://p?a=1&a=2").at("a"), "2");
  EXPECT_EQ(UMSTRING::protocol("mailto:someone"), "");
  EXPECT_EQ(UMSTRING::protocol("https://h/p"), "https");
  EXPECT_EQ(UMSTRING::addParams("http://h/p", {}), "http://h/p");
  EXPECT_EQ(UMSTRING::addParams("http://h/p", {{"k", "a b"}}), "http://h/p?k=a%20b");
  // An existing query is continued with "&", and a parameter with an empty value is left out.
  EXPECT_EQ(UMSTRING::addParams("http://h/p?x=1", {{"k", "v"}, {"empty", ""}}), "http://h/p?x=1&k=v");
}

TEST(ViewFrameHelpers, EdgesRoundUp) {
  View v(Rect(0, 0, 100, 50));
  // Fractions round towards positive infinity, not away from zero: 10.2 becomes 11 and -2.7
  // becomes -2. setOrigin below keeps its 10.2 as given.
  UMView::setLeft(v, 10.2);
  EXPECT_EQ(UMView::left(v), 11);
  UMView::setLeft(v, -2.7);
  EXPECT_EQ(UMView::left(v), -2);
  UMView::setOrigin(v, Point{10.2, 5});
  EXPECT_EQ(UMView::left(v), 10.2);
  // Right and bottom edges move the view without resizing it: 300 - 100 gives left 200, and 100.5
  // - 50 = 50.5 gives top 51.
  UMView::setRight(v, 300);
  EXPECT_EQ(v.frame(), Rect(200, 5, 100, 50));
  UMView::setBottom(v, 100.5);
  EXPECT_EQ(UMView::top(v), 51);
  // The width becomes 21 and the centre itself is rounded to 51, so left is 51 - 10.5 = 40.5; with
  // an unrounded centre it would be 40.
  UMView::setWidth(v, 20.1);
  UMView::setCenterX(v, 50.5);
  EXPECT_EQ(v.frame(), Rect(40.5, 51, 21, 50));
  auto parent = std::make_shared<View>();
  parent->addSubview(std::make_shared<View>());
  parent->addSubview(std::make_shared<View>());
  UMView::removeAllSubviews(*parent);
  EXPECT_TRUE(parent->subviews().empty());
}

// The picture of a view holds what the view shows: its subviews too, and the
// screen's own drawing when one is installed.
TEST(ViewFrameHelpers, APictureOfAViewShowsItsSubviews) {
  // The frame starts at (50, 50), yet the picture must begin at the view's own corner; the red
  // subview covers x from 10 to 20.
  auto v = std::make_shared<View>(Rect(50, 50, 20, 10));
  v->backgroundColor = Color::rgb255(0, 0, 255);
  auto red = std::make_shared<View>(Rect(10, 0, 10, 10));
  red->backgroundColor = Color::rgb255(255, 0, 0);
  v->addSubview(red);
  ImagePtr picture = UMView::imageFromView(*v);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 20);
  EXPECT_EQ(picture->pixelHeight(), 10);
  EXPECT_EQ(picture->scale(), 1);
  EXPECT_EQ(picture->pixelAt(2, 5), Color::rgb255(0, 0, 255));
  EXPECT_EQ(picture->pixelAt(15, 5), Color::rgb255(255, 0, 0));
  EXPECT_FALSE(UMView::imageFromView(View(Rect(0, 0, 0, 0))));

  auto drawn = std::make_shared<Image>(20, 10, 1, std::vector<uint8_t>(20 * 10 * 4, 200));
  // The lambda refers to the local `drawn`, so the renderer must be cleared before this test
  // returns. Comparing pointers shows that the renderer's image itself comes back, not a copy.
  setViewImageRenderer([&](const View&) { return drawn; });
  EXPECT_EQ(UMView::imageFromView(*v), drawn);
  setViewImageRenderer({});
}

TEST(VerticalLabel, PlacesTextByAlignment) {
  VerticallyAlignedLabel label(Rect(0, 0, 300, 60));
  // Two lines of 16.67-point text need 40 points.
  label.font = Font::systemFont(50.0 / 3);
  label.numberOfLines = 2;
  label.text = "line one\nline two";
  EXPECT_EQ(label.verticalAlignment(), VerticallyAlignedLabel::kTop);
  // A 60-point label with 40 points of text has 20 to spare: none, half or all of it goes above
  // the text. The unknown value 5 is placed like 1, in the middle.
  struct Case {
    int alignment;
    double y;
  } cases[] = {{0, 0}, {1, 10}, {2, 20}, {5, 10}};
  for (auto c : cases) {
    label.setVerticalAlignment(c.alignment);
    label.display();
    EXPECT_EQ(label.drawnTextFrame().minY(), c.y) << c.alignment;
  }
  // Taller text with bottom alignment starts above the label.
  label.setFrame(Rect(0, 0, 300, 30));
  label.setVerticalAlignment(VerticallyAlignedLabel::kBottom);
  // 30 - 40 = -10: the overhang is not clamped to zero, so the text still ends at the label's
  // bottom edge.
  EXPECT_EQ(label.textRectForBoundsLimitedToNumberOfLines(label.bounds(), 2).minY(), -10);
}

TEST(MergedLogo, TileGeometryByMemberCount) {
  Size logo{100, 100};
  // Three gaps of 1.5 and two tiles fill the side: 4.5 + 2 * 47.75 = 100. One to four members all
  // get this tile size.
  double t = (100 - 4.5) / 2;  // 47.75
  EXPECT_TRUE(util::ui::mergedLogoTiles(logo, 0).empty());
  EXPECT_TRUE(util::ui::mergedLogoTiles(logo, 5).empty());
  EXPECT_EQ(util::ui::mergedLogoTiles(logo, 1), (std::vector<Rect>{Rect((100 - t) / 2, (100 - t) / 2, t, t)}));
  EXPECT_EQ(util::ui::mergedLogoTiles(logo, 2),
            (std::vector<Rect>{Rect(1.5, (100 - t) / 2, t, t), Rect(100 - 1.5 - t, (100 - t) / 2, t, t)}));
  EXPECT_EQ(util::ui::mergedLogoTiles(logo, 3),
            (std::vector<Rect>{Rect((100 - t) / 2, 1.5, t, t), Rect(1.5, 100 - 1.5 - t, t, t),
                               Rect(100 - 1.5 - t, 100 - 1.5 - t, t, t)}));
  auto four = util::ui::mergedLogoTiles(logo, 4);
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four[3], Rect(100 - 1.5 - t, 100 - 1.5 - t, t, t));
}

TEST(MergedLogo, DrawsMembersOverTheBackground) {
  auto bg = Image::filled(Color::white(), Size{100, 100});
  auto red = Image::filled(Color::rgb255(255, 0, 0), Size{10, 10});
  // The null entry keeps its tile, so the third picture stays at bottom right. The 10-point
  // pictures are stretched to fill their tiles.
  auto logo = util::ui::drawMergedLogo(bg, {red, nullptr, red});
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->size(), (Size{100, 100}));
  EXPECT_EQ(logo->pixelAt(50, 20), Color::rgb255(255, 0, 0));  // top centred tile
  EXPECT_EQ(logo->pixelAt(20, 80), Color::white());            // the member without a picture
  EXPECT_EQ(logo->pixelAt(80, 80), Color::rgb255(255, 0, 0));
  EXPECT_EQ(logo->pixelAt(1, 1), Color::white());              // the gap
  EXPECT_EQ(util::ui::drawMergedLogo(nullptr, {red}), nullptr);
  // Five members have no tile layout, so only the background remains.
  auto five = util::ui::drawMergedLogo(bg, {red, red, red, red, red});
  EXPECT_EQ(five->pixelAt(50, 50), Color::white());
}


// Drawings of one group that overlap each write whole: every write lands,
// the file is always a whole picture and no temporary file is left.
TEST(MergedLogo, OverlappingWritesOfOneLogoEachLandWhole) {
  testsupport::TempDir dir;
  auto logo = util::ui::drawMergedLogo(Image::filled(Color::white(), Size{60, 60}), {});
  const std::string path = (dir / "g1.png").string();
  std::atomic<int> failed{0};
  std::vector<std::thread> writers;
  // All 160 writes aim at one path. `failed` is atomic because four threads may add to it, and the
  // joins come before the checks so that no write is still under way when the folder is counted.
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&] {
      for (int i = 0; i < 40; ++i) {
        if (util::ui::writeMergedLogo(logo, "g1.png", path) != util::ui::MergedLogoWrite::Written) ++failed;
      }
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_NE(Image::decode(testsupport::readFile(path)), nullptr);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST(MergedLogo, WritesJpegAtomicallyOrSaysWhyNot) {
  testsupport::TempDir dir;
  auto logo = util::ui::drawMergedLogo(Image::filled(Color::white(), Size{20, 20}), {});
  std::string path = (dir / "g1.png").string();
  // Both refusals must leave the path untouched, which exists() confirms before a real write
  // creates the file.
  EXPECT_EQ(util::ui::writeMergedLogo(nullptr, "g1.png", path), util::ui::MergedLogoWrite::NoImage);
  EXPECT_EQ(util::ui::writeMergedLogo(logo, "", path), util::ui::MergedLogoWrite::NoName);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(util::ui::writeMergedLogo(logo, "g1.png", path), util::ui::MergedLogoWrite::Written);
  std::string bytes = testsupport::readFile(path);
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);  // JPEG inside the .png name
  EXPECT_NE(Image::decode(bytes), nullptr);
  // The parent folder is not created on demand, so the write fails.
  EXPECT_EQ(util::ui::writeMergedLogo(logo, "x.png", (dir / "missing" / "x.png").string()),
            util::ui::MergedLogoWrite::WriteFailed);
}
