/*
 * Turns picture bytes into packed RGB, resizes that and writes it as JPEG, with stb doing the
 * pixel work. Decoding from memory and from a file both end in decodeImage, which checks the data
 * and the declared size before stb allocates for the pixels. Failure comes back as nullopt or an
 * empty string, so a caller can test each step before the next.
 */
#include "util/image_codec.h"

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "platform/picture_bytes.h"

namespace util {
namespace {

struct StbFree {
  void operator()(unsigned char* p) const { stbi_image_free(p); }
};

// stb hands over the JPEG in several pieces; appending them in call order builds the file.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

// A PNG with empty data chunks is decoded through a second call on its cleaned copy; the recursion
// ends when the helper returns no copy.
std::optional<Image> decodeImage(const std::string& bytes) {
  // stb takes the length as an int, so a longer input could not be passed on.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  if (!platform::jpegHuffmanTablesFit(bytes) || !platform::pngDataInflatesWithinItsSize(bytes)) return std::nullopt;
  // stb copies a first image-data chunk of length 0 from no buffer.
  if (auto cleaned = platform::pngWithoutEmptyDataChunks(bytes)) return decodeImage(*cleaned);
  int w = 0, h = 0, channels = 0;
  // The declared size first: the decoder allocates for it before reading on.
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h,
                             &channels) ||
      !platform::pictureSizeFits(w, h)) {
    return std::nullopt;
  }
  // The last argument asks for 3 channels whatever the file holds, so grey is widened and alpha
  // dropped; channels still receives the file's own count.
  std::unique_ptr<unsigned char, StbFree> pixels(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                            static_cast<int>(bytes.size()), &w, &h, &channels, 3));
  if (!pixels || w <= 0 || h <= 0) return std::nullopt;
  Image image;
  image.width = w;
  image.height = h;
  // Widened to size_t before multiplying, so the product is not computed in int; 640 x 480 gives
  // 921600 bytes.
  image.rgb.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  return image;
}

bool isDecodableImage(const std::string& bytes) { return decodeImage(bytes).has_value(); }

std::optional<Image> loadImageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decodeImage(bytes);
}

// Stretches to exactly the given size without keeping proportions: 200 x 100 scaled to 50 x 50
// comes out squeezed. The zero strides tell stb that rows follow each other without padding.
std::optional<Image> scaleImage(const Image& image, int width, int height) {
  if (image.empty() || width <= 0 || height <= 0) return std::nullopt;
  Image out;
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  if (!stbir_resize_uint8(image.rgb.data(), image.width, image.height, 0, out.rgb.data(), width,
                          height, 0, 3)) {
    return std::nullopt;
  }
  return out;
}

std::string encodeJpeg(const Image& image, double quality) {
  if (image.empty()) return {};
  // Rounds to a whole percentage and keeps it in range: 0.85 gives 85, 0 gives 1 and 2.0 gives
  // 100.
  const int q = std::clamp(static_cast<int>(quality * 100 + 0.5), 1, 100);
  std::string out;
  if (!stbi_write_jpg_to_func(appendBytes, &out, image.width, image.height, 3, image.rgb.data(),
                              q)) {
    return {};
  }
  return out;
}

}  // namespace util
