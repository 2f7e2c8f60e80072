/*
 * Turns the bytes of a GIF into full-screen frames with their delays and a play count, reading
 * through giflib from memory. After the signature check, a decoder walks the records: extensions
 * fill in settings for the next frame, and an image record is drawn over a canvas shared by all
 * frames, stored, and then disposed of to prepare the canvas for its successor. A fault stops the
 * walk, but frames finished before it are still returned along with the error.
 */
#include "platform/ui/animated_image.h"

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "platform/picture_bytes.h"

namespace platform::ui {

namespace {

// The position never passes the end of the bytes, which keeps the unsigned subtraction in the
// reader from wrapping.
struct GifMemoryInput {
  std::string_view bytes;
  size_t at = 0;
};

// Near the end it hands over fewer bytes than wanted, and 0 once they are used up; giflib takes a
// short read as an error.
int readGifMemory(GifFileType* file, GifByteType* out, int wanted) {
  auto* in = static_cast<GifMemoryInput*>(file->UserData);
  if (wanted <= 0) return 0;
  const size_t n = std::min(static_cast<size_t>(wanted), in->bytes.size() - in->at);
  std::memcpy(out, in->bytes.data() + in->at, n);
  in->at += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* file) const {
    int ignored = 0;
    DGifCloseFile(file, &ignored);
  }
};

std::string gifErrorText(int code) {
  const char* text = GifErrorString(code);
  // giflib returns null for codes it has no text for.
  return text ? text : "error " + std::to_string(code);
}

// The frame settings of the graphic control extension that precedes it.
struct GifFrameControl {
  // These defaults hold for a frame with no control extension: no transparent index, nothing
  // disposed, and a delay of 0, which gifFrameDelay turns into 100 ms.
  int disposal = DISPOSAL_UNSPECIFIED;
  int delayHundredths = 0;
  int transparent = NO_TRANSPARENT_COLOR;
};

Clock::Duration gifFrameDelay(int hundredths) {
  // A delay of 1 is 10 ms and becomes 100 ms, while 2 is exactly 20 ms and stays. The long long
  // factor keeps the product from overflowing an int.
  const Clock::Duration asked = std::chrono::milliseconds(10LL * std::max(0, hundredths));
  return asked < kShortestFrameDelay ? kShortFrameDelay : asked;
}

// The rows of an interlaced frame come in four passes.
std::vector<int> gifRowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // For a height of 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9. Entry i is the
  // row where the i-th stored line belongs.
  const int starts[] = {0, 4, 2, 1};
  const int steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = starts[pass]; y < height; y += steps[pass]) order.push_back(y);
  }
  return order;
}

// Borrows the open file, which must outlive it, and is meant for a single run, since the records
// are consumed as they are read.
class GifDecoder {
 public:
  GifDecoder(GifFileType* file, double scale) : file_(file), scale_(scale) {}

  // False with error_ set on a fault; frames already made stay.
  bool run(AnimatedImage& out) {
    width_ = file_->SWidth;
    height_ = file_->SHeight;
    if (!pictureSizeFits(width_, height_)) {
      return fail("a GIF screen of " + std::to_string(width_) + " x " + std::to_string(height_) +
                  " pixels is too large or empty");
    }
    // Four bytes per pixel, all zero, so places that no frame draws stay transparent. The cast
    // makes the product size_t before it can overflow an int.
    canvas_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    GifFrameControl control;
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(file_, &type) == GIF_ERROR) return fail(gifErrorText(file_->Error));
      if (type == TERMINATE_RECORD_TYPE) return true;
      if (type == EXTENSION_RECORD_TYPE) {
        if (!readExtension(control, out)) return false;
      } else if (type == IMAGE_DESC_RECORD_TYPE) {
        if (!readFrame(control, out)) return false;
        // Settings apply to one frame; without this reset a following frame with no control
        // extension would inherit its delay, transparency and disposal.
        control = GifFrameControl{};
      } else {
        return fail("an unknown GIF record");
      }
    }
  }

  const std::string& error() const { return error_; }

 private:
  // A pixel of the screen; the caller has checked that it lies on it.
  uint8_t* pixel(long long y, long long x) {
    return &canvas_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  }

  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  // An extension is a chain of sub-blocks, each led by its length byte, and a null block ends it.
  // The first sub-block tells what the extension is; later ones carry its data.
  bool readExtension(GifFrameControl& control, AnimatedImage& out) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(file_, &code, &block) == GIF_ERROR) return fail(gifErrorText(file_->Error));
    bool first = true;
    bool netscape = false;
    while (block) {
      const size_t length = block[0];
      const GifByteType* data = block + 1;
      if (first && code == GRAPHICS_EXT_FUNC_CODE && length == 4) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(length, data, &gcb) == GIF_OK) {
          control.disposal = gcb.DisposalMode;
          control.delayHundredths = gcb.DelayTime;
          control.transparent = gcb.TransparentColor;
        }
      } else if (first && code == APPLICATION_EXT_FUNC_CODE && length == 11) {
        netscape = std::memcmp(data, "NETSCAPE2.0", 11) == 0 || std::memcmp(data, "ANIMEXTS1.0", 11) == 0;
      } else if (!first && netscape && length >= 3 && data[0] == 1) {
        // The repeat count after the first play; 0 repeats for ever.
        const int repeats = data[1] | (data[2] << 8);
        // The file counts repeats and plays counts showings: bytes 3 and 0 mean 3 repeats, so 4
        // plays.
        out.plays = repeats == 0 ? 0 : repeats + 1;
      }
      first = false;
      if (DGifGetExtensionNext(file_, &block) == GIF_ERROR) return fail(gifErrorText(file_->Error));
    }
    return true;
  }

  bool readFrame(const GifFrameControl& control, AnimatedImage& out) {
    if (DGifGetImageDesc(file_) == GIF_ERROR) return fail(gifErrorText(file_->Error));
    const GifImageDesc& desc = file_->Image;
    if (out.frames.size() >= kMaxAnimationFrames) {
      return fail("a GIF of more than " + std::to_string(kMaxAnimationFrames) + " frames");
    }
    // Each stored frame costs a whole screen, however small its own rectangle. A 1024 x 1024
    // screen fits exactly 64 frames in the limit, and the 65th is refused before it is drawn.
    const long long pixels = static_cast<long long>(width_) * height_;
    if (pixels * static_cast<long long>(out.frames.size() + 1) > kMaxAnimationPixels) {
      return fail("a GIF whose frames hold more than " + std::to_string(kMaxAnimationPixels) + " pixels");
    }
    // A frame's declared size is independent of the screen's, so it needs its own check before the
    // line buffer is made.
    if (!pictureSizeFits(desc.Width, desc.Height)) {
      return fail("a GIF frame of " + std::to_string(desc.Width) + " x " + std::to_string(desc.Height) +
                  " pixels is too large or empty");
    }
    // A frame's own colour table takes the place of the file's shared one.
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : file_->SColorMap;
    if (!colours || !colours->Colors || colours->ColorCount <= 0) return fail("a GIF frame without colours");

    std::vector<uint8_t> before;
    // The copy must be taken before drawing, and costs a whole canvas, so it is made just for this
    // disposal.
    if (control.disposal == DISPOSE_PREVIOUS) before = canvas_;

    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    for (const int row : gifRowOrder(desc.Height, desc.Interlace)) {
      // Every row is read, even one that falls off the screen, because the compressed data can
      // only be consumed in sequence. On a fault the half-drawn canvas is not stored as a frame.
      if (DGifGetLine(file_, line.data(), desc.Width) == GIF_ERROR) {
        return fail("a GIF frame cut short: " + gifErrorText(file_->Error));
      }
      const long long y = static_cast<long long>(desc.Top) + row;
      if (y < 0 || y >= height_) continue;
      for (int x = 0; x < desc.Width; ++x) {
        const int index = line[static_cast<size_t>(x)];
        // Skipped pixels keep what earlier frames left there. With no transparent colour the
        // setting is -1, which an index cannot equal.
        if (index == control.transparent || index >= colours->ColorCount) continue;
        const long long cx = static_cast<long long>(desc.Left) + x;
        if (cx < 0 || cx >= width_) continue;
        uint8_t* px = pixel(y, cx);
        const GifColorType& c = colours->Colors[index];
        px[0] = c.Red;
        px[1] = c.Green;
        px[2] = c.Blue;
        px[3] = 255;
      }
    }
    // Stored before disposal, so the frame shows what was just drawn. Frames and delays are pushed
    // together to stay the same length.
    out.frames.push_back(std::make_shared<Image>(width_, height_, scale_, canvas_));
    out.delays.push_back(gifFrameDelay(control.delayHundredths));

    // What the next frame starts from.
    if (control.disposal == DISPOSE_BACKGROUND) {
      // Clears just the frame's own rectangle, clipped to the screen: left 90 and width 20 on a
      // screen 100 wide clears columns 90 to 99. The pixels become transparent.
      const long long bottom = std::min<long long>(height_, static_cast<long long>(desc.Top) + desc.Height);
      const long long right = std::min<long long>(width_, static_cast<long long>(desc.Left) + desc.Width);
      for (long long y = std::max(0, desc.Top); y < bottom; ++y) {
        for (long long x = std::max(0, desc.Left); x < right; ++x) std::memset(pixel(y, x), 0, 4);
      }
    } else if (control.disposal == DISPOSE_PREVIOUS) {
      canvas_ = std::move(before);
    }
    return true;
  }

  GifFileType* file_;
  double scale_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> canvas_;
  std::string error_;
};

}  // namespace

bool looksLikeGif(std::string_view bytes) {
  return bytes.size() >= 6 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a");
}

GifDecodeResult decodeGif(std::string_view bytes, double scale) {
  GifDecodeResult result;
  if (!looksLikeGif(bytes)) {
    result.error = "not a GIF";
    return result;
  }
  // Declared before the file handle, so it is destroyed after it; giflib keeps a pointer to it
  // while the file is open.
  GifMemoryInput input{bytes};
  int openError = 0;
  std::unique_ptr<GifFileType, GifCloser> file(DGifOpen(&input, readGifMemory, &openError));
  if (!file) {
    result.error = "a broken GIF header: " + gifErrorText(openError);
    return result;
  }
  AnimatedImage image;
  GifDecoder decoder(file.get(), scale);
  const bool whole = decoder.run(image);
  if (!whole) result.error = decoder.error();
  // A fault after some frames gives both an image and an error; a fault before the first gives the
  // error alone. A stream that ends properly without frames gets an error of its own, so a result
  // never lacks both.
  if (!image.frames.empty()) {
    result.image = std::move(image);
  } else if (whole) {
    result.error = "a GIF without frames";
  }
  return result;
}

}  // namespace platform::ui
