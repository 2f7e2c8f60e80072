#include <gtest/gtest.h>

#include <thread>
#include <zlib.h>
#include <vector>

#include "platform/picture_bytes.h"
#include "platform/ui/image.h"

using namespace platform::ui;

TEST(Images, FilledScaledCroppedAndRounded) {
  auto red = Image::filled(Color::rgb255(255, 0, 0), Size{40, 40});
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->size(), (Size{40, 40}));
  EXPECT_EQ(red->pixelAt(3, 3), Color::rgb255(255, 0, 0));
  auto small = red->scaledTo(Size{30, 20}, 2);
  EXPECT_EQ(small->pixelWidth(), 60);
  EXPECT_EQ(small->size(), (Size{30, 20}));
  EXPECT_EQ(small->pixelAt(59, 39), Color::rgb255(255, 0, 0));
  EXPECT_EQ(red->scaledTo(Size{0, 10}), nullptr);
  auto part = red->cropped(Rect(30, 30, 20, 20));
  EXPECT_EQ(part->pixelWidth(), 10);
  EXPECT_EQ(red->cropped(Rect(50, 50, 5, 5)), nullptr);
  auto round = red->roundedCorners(8, 8);
  EXPECT_EQ(round->pixelAt(0, 0).alpha, 0);
  EXPECT_EQ(round->pixelAt(1, 1).alpha, 0);   // inside the 8-pixel corner cut
  EXPECT_EQ(round->pixelAt(4, 4).alpha, 1);
  EXPECT_EQ(round->pixelAt(20, 0).alpha, 1);  // edges stay
  EXPECT_EQ(Image::filled(Color::clear(), Size{1, 1})->pixelAt(0, 0).alpha, 0);
}

// A filled image keeps its colour until its pixels are first read; every
// road to the pixels (the bytes, a copy made before, an encoding, threads
// reading at once) sees the same whole picture.
TEST(Images, AFilledImageShowsItsColourOnEveryRoadToThePixels) {
  const Color teal = Color::rgb255(0, 128, 128, 200.0 / 255);
  auto filled = Image::filled(teal, Size{30, 20}, 2);
  ASSERT_EQ(filled->pixelWidth(), 60);
  ASSERT_EQ(filled->pixelHeight(), 40);
  EXPECT_EQ(filled->pixelAt(59, 39), teal);
  EXPECT_EQ(filled->pixelAt(60, 0), Color::clear());
  Image copy = *filled;  // copied while still one colour
  std::vector<std::thread> readers;
  std::vector<size_t> sizes(4);
  for (size_t i = 0; i < sizes.size(); ++i) readers.emplace_back([&, i] { sizes[i] = filled->rgba().size(); });
  for (auto& t : readers) t.join();
  for (size_t n : sizes) EXPECT_EQ(n, 60u * 40u * 4u);
  const std::vector<uint8_t>& px = filled->rgba();
  for (size_t i = 0; i < px.size(); i += 4) {
    ASSERT_EQ((std::vector<uint8_t>(px.begin() + long(i), px.begin() + long(i) + 4)),
              (std::vector<uint8_t>{0, 128, 128, 200}))
        << "pixel " << i / 4;
  }
  EXPECT_EQ(copy.rgba(), px);
  auto png = copy.pngData();
  ASSERT_TRUE(png);
  auto back = Image::decode(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba(), px);
  Image moved = std::move(copy);
  EXPECT_EQ(moved.pixelAt(10, 10), teal);
}

TEST(Images, QuarterTurns) {
  Canvas c(2, 1);
  c.fillRect(Rect(0, 0, 1, 1), Color::white());
  auto img = c.image();  // white pixel left, clear right
  auto turned = img->rotatedQuarterTurns(1);
  ASSERT_EQ(turned->pixelWidth(), 1);
  EXPECT_EQ(turned->pixelAt(0, 0).alpha, 1);
  EXPECT_EQ(turned->pixelAt(0, 1).alpha, 0);
  auto back = img->rotatedQuarterTurns(-1);
  EXPECT_EQ(back->pixelAt(0, 1).alpha, 1);
}

TEST(Images, PngAndJpegRoundTrips) {
  Canvas c(16, 8);
  c.fill(Color::rgb255(0, 0, 255));
  c.fillRect(Rect(0, 0, 8, 8), Color::rgb255(0, 255, 0, 0.5));
  auto img = c.image();
  auto png = img->pngData();
  ASSERT_TRUE(png.has_value());
  auto decoded = Image::decode(*png);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->rgba(), img->rgba());
  auto jpeg = img->jpegData(0.9);
  ASSERT_TRUE(jpeg.has_value());
  EXPECT_EQ(static_cast<unsigned char>((*jpeg)[0]), 0xFF);
  auto fromJpeg = Image::decode(*jpeg);
  ASSERT_NE(fromJpeg, nullptr);
  EXPECT_EQ(fromJpeg->pixelWidth(), 16);
  EXPECT_NEAR(fromJpeg->pixelAt(12, 4).blue, 1.0, 0.05);
  EXPECT_GT(img->jpegData(1.0)->size(), img->jpegData(0.1)->size());
  EXPECT_EQ(Image::decode("not an image"), nullptr);
  EXPECT_EQ(Image::decode(""), nullptr);
  EXPECT_EQ(Image::decode(png->substr(0, 20)), nullptr);  // truncated
}

// A PNG may hold image-data chunks of length 0; the decoder we build with
// copied the first such chunk from a buffer it had not yet allocated.
TEST(Images, APngWithEmptyImageDataChunksDecodesAsWithout) {
  Canvas c(8, 8);
  c.fill(Color::rgb255(200, 40, 0));
  auto img = c.image();
  const std::string png = img->pngData().value();
  const size_t data = png.find("IDAT") - 4;
  const std::string empty("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);  // length 0, type, its check
  for (const std::string& bytes : {png.substr(0, data) + empty + png.substr(data),
                                   png.substr(0, data) + empty + empty + png.substr(data)}) {
    auto decoded = Image::decode(bytes);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->rgba(), img->rgba());
    EXPECT_EQ(platform::pngWithoutEmptyDataChunks(bytes), png);
  }
  EXPECT_EQ(platform::pngWithoutEmptyDataChunks(png), std::nullopt);
  EXPECT_EQ(platform::pngWithoutEmptyDataChunks("not a png"), std::nullopt);
  // Broken after the empty chunk: still refused, not read past its end.
  EXPECT_EQ(Image::decode(png.substr(0, data) + empty + png.substr(data, 10)), nullptr);
}

TEST(Images, GifDecodes) {
  // A 1 x 1 GIF with one red pixel.
  const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                               0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                               0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  auto img = Image::decode(std::string(reinterpret_cast<const char*>(gif), sizeof gif));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->pixelAt(0, 0), Color::rgb255(255, 0, 0));
}

// A Huffman table whose 16 counts add up to more than 256 codes: the
// decoder would write its code lengths and symbols past its tables.
TEST(Images, AJpegWithAnOverfullHuffmanTableIsRefused) {
  Canvas c(8, 8);
  c.fill(Color::rgb255(200, 10, 10));
  const std::string jpeg = *c.image()->jpegData(0.8);
  ASSERT_NE(Image::decode(jpeg), nullptr);
  EXPECT_TRUE(platform::jpegHuffmanTablesFit(jpeg));
  EXPECT_TRUE(platform::jpegHuffmanTablesFit(*c.image()->pngData()));
  // FF C4, length 19, table class 0 id 0, then counts of 16 x 255 codes.
  std::string table = std::string("\xFF\xC4\x00\x13\x00", 5) + std::string(16, '\xFF');
  for (const std::string& bad : {jpeg.substr(0, 2) + table + jpeg.substr(2),
                                 jpeg.substr(0, 2) + std::string("\xFF\xFE\x00\x04xy", 6) + table + jpeg.substr(2),
                                 jpeg.substr(0, jpeg.size() - 2) + table}) {
    EXPECT_FALSE(platform::jpegHuffmanTablesFit(bad));
    EXPECT_EQ(Image::decode(bad), nullptr);
  }
}

// A scan that names a Huffman table the stream never defined: the decoder
// would read the table's uninitialised memory as indexes into its symbols.
TEST(Images, AJpegScanWithAnUndefinedHuffmanTableIsRefused) {
  Canvas c(8, 8);
  c.fill(Color::rgb255(10, 200, 10));
  const std::string jpeg = *c.image()->jpegData(0.8);
  const size_t sos = jpeg.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  ASSERT_GE(static_cast<unsigned char>(jpeg[sos + 4]), 1);  // components in the scan
  // The first component's selectors byte: DC table in the high half, AC in the low.
  for (const char selectors : {'\x22', '\x02', '\x20', '\x33'}) {
    std::string bad = jpeg;
    bad[sos + 6] = selectors;
    EXPECT_FALSE(platform::jpegHuffmanTablesFit(bad)) << static_cast<int>(selectors);
    EXPECT_EQ(Image::decode(bad), nullptr);
  }
  // Tables defined only after the scan do not count for it.
  std::string late = jpeg;
  late[sos + 6] = '\x22';
  late.insert(late.size() - 2, std::string("\xFF\xC4\x00\x14\x02", 5) + '\x01' + std::string(15, '\0') + '\x00' +
                                   std::string("\xFF\xC4\x00\x14\x12", 5) + '\x01' + std::string(15, '\0') + '\x00');
  EXPECT_FALSE(platform::jpegHuffmanTablesFit(late));
}

// A header may declare any size: a GIF of 61 bytes whose screen is 65280 x
// 65535 pixels is refused before gigabytes are allocated for it.
TEST(Images, AHeaderOfAHugePictureIsRefusedBeforeDecoding) {
  const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x00, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00,
                               0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                               0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  EXPECT_EQ(Image::decode(std::string(reinterpret_cast<const char*>(gif), sizeof gif)), nullptr);
  EXPECT_TRUE(platform::pictureSizeFits(8000, 6000));
  EXPECT_FALSE(platform::pictureSizeFits(65280, 65535));
  EXPECT_FALSE(platform::pictureSizeFits(0, 10));
}

// A small PNG whose image data inflates far past what its 8 by 8 pixels
// need (a few kilobytes that would take 64 MiB) is refused before the
// decoder grows its buffer for it; the same picture with honest data
// decodes.
TEST(Images, APngWhoseDataInflatesPastItsSizeIsRefused) {
  Canvas c(8, 8);
  c.fill(Color::rgb255(10, 200, 30));
  const std::string png = c.image()->pngData().value();
  EXPECT_TRUE(platform::pngDataInflatesWithinItsSize(png));
  const std::string zeros(64u << 20, '\0');
  uLongf packedSize = compressBound(zeros.size());
  std::string packed(packedSize, '\0');
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(zeros.data()), zeros.size(), 9),
            Z_OK);
  packed.resize(packedSize);
  auto chunk = [](const std::string& type, const std::string& data) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((data.size() >> shift) & 0xff);
    out += type + data;
    const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4),
                            reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((crc >> shift) & 0xff);
    return out;
  };
  const size_t data = png.find("IDAT") - 4;
  const size_t end = png.find("IEND") - 4;
  const std::string bomb = png.substr(0, data) + chunk("IDAT", packed) + png.substr(end);
  EXPECT_FALSE(platform::pngDataInflatesWithinItsSize(bomb));
  EXPECT_EQ(Image::decode(bomb), nullptr);
  // An image-data chunk that declares 2 GiB where 30 bytes follow.
  std::string longChunk = png.substr(0, data) + chunk("IDAT", packed.substr(0, 30));
  longChunk.replace(data, 4, std::string("\x7f\x80\x00\x19", 4));
  EXPECT_FALSE(platform::pngDataInflatesWithinItsSize(longChunk));
  EXPECT_EQ(Image::decode(longChunk), nullptr);
  EXPECT_TRUE(platform::pngDataInflatesWithinItsSize("not a png"));
}
