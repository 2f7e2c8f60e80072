// Small GIFs written for tests through giflib's encoder: a palette, frames
// of palette indices placed on the screen, each with its delay, disposal
// and transparent index, and an optional repeat count.
#pragma once

#include <gif_lib.h>

#include <string>
#include <vector>

namespace testsupport {

struct GifFrame {
  int left = 0, top = 0, width = 1, height = 1;
  std::vector<unsigned char> indices;  // width x height, row by row
  int delayHundredths = 0;
  int disposal = DISPOSAL_UNSPECIFIED;
  int transparent = NO_TRANSPARENT_COLOR;
  bool interlaced = false;
};

struct GifPicture {
  int width = 1, height = 1;
  // RGB triples; padded to a power of two.
  std::vector<GifColorType> palette = {{0, 0, 0}, {255, 255, 255}};
  std::vector<GifFrame> frames;
  int repeats = -1;  // -1: no repeat extension; 0: for ever
};

inline std::string writeGif(const GifPicture& picture) {
  std::string out;
  auto write = [](GifFileType* f, const GifByteType* data, int n) {
    static_cast<std::string*>(f->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    return n;
  };
  int error = 0;
  GifFileType* file = EGifOpen(&out, write, &error);
  if (!file) return {};
  std::vector<GifColorType> colours = picture.palette;
  size_t size = 2;
  while (size < colours.size()) size *= 2;
  colours.resize(size, GifColorType{0, 0, 0});
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(size), colours.data());
  EGifSetGifVersion(file, true);
  EGifPutScreenDesc(file, picture.width, picture.height, 8, 0, map);
  if (picture.repeats >= 0) {
    EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(file, 11, "NETSCAPE2.0");
    const unsigned char loop[] = {1, static_cast<unsigned char>(picture.repeats & 0xFF),
                                  static_cast<unsigned char>(picture.repeats >> 8)};
    EGifPutExtensionBlock(file, 3, loop);
    EGifPutExtensionTrailer(file);
  }
  for (const GifFrame& frame : picture.frames) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = frame.disposal;
    gcb.DelayTime = frame.delayHundredths;
    gcb.TransparentColor = frame.transparent;
    GifByteType extension[4];
    const size_t n = EGifGCBToExtension(&gcb, extension);
    EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), extension);
    EGifPutImageDesc(file, frame.left, frame.top, frame.width, frame.height, frame.interlaced, nullptr);
    std::vector<int> rows;
    if (frame.interlaced) {
      const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < frame.height; y += steps[pass]) rows.push_back(y);
    } else {
      for (int y = 0; y < frame.height; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      std::vector<GifPixelType> line(frame.indices.begin() + y * frame.width,
                                     frame.indices.begin() + (y + 1) * frame.width);
      EGifPutLine(file, line.data(), frame.width);
    }
  }
  EGifCloseFile(file, &error);
  GifFreeMapObject(map);
  return out;
}

// A frame of one colour over the whole screen.
inline GifFrame solidGifFrame(int width, int height, unsigned char index, int delayHundredths) {
  GifFrame f;
  f.width = width;
  f.height = height;
  f.indices.assign(static_cast<size_t>(width) * height, index);
  f.delayHundredths = delayHundredths;
  return f;
}

}  // namespace testsupport
