// Decoding through stb_image (PNG, JPEG, GIF), encoding through libjpeg and
// libpng.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

#include "platform/picture_bytes.h"
#include "platform/ui/image.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform::ui {

ImagePtr Image::decode(const std::string& bytes, double scale) {
  // stb_image takes the length as an int, so longer input is refused before the casts below.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  if (!jpegHuffmanTablesFit(bytes) || !pngDataInflatesWithinItsSize(bytes)) return nullptr;
  // The cleaned copy goes through all the checks again; the recursion ends when there is nothing
  // left to clean.
  if (auto cleaned = pngWithoutEmptyDataChunks(bytes)) return decode(*cleaned, scale);
  int w = 0, h = 0, comp = 0;
  // The declared size first: the decoder allocates for it before reading on.
  if (!stbi_info_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                             &w, &h, &comp) ||
      !pictureSizeFits(w, h)) {
    return nullptr;
  }
  // The final 4 asks for RGBA whatever the file holds, so the buffer is w * h * 4 bytes; comp only
  // receives the file's own channel count.
  unsigned char* data =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), &w, &h, &comp, 4);
  if (!data) return nullptr;
  std::vector<uint8_t> rgba(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return std::make_shared<Image>(w, h, scale, std::move(rgba));
}

namespace {
// The manager must stay the first member: libjpeg passes back a pointer to it, which onJpegError
// casts to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
// libjpeg requires that error_exit does not return, and its default ends the process. Jumping back
// to setjmp in jpegData turns the error into an empty result.
void onJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  longjmp(err->jump, 1);
}
}  // namespace

std::optional<std::string> Image::jpegData(double quality) const {
  if (width_ <= 0 || height_ <= 0) return std::nullopt;
  // Premultiplied colour over black, as a bitmap without alpha would show it.
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
  const std::vector<uint8_t>& pixels = rgba();
  for (size_t i = 0, j = 0; i < pixels.size(); i += 4, j += 3) {
    // The division truncates: 200 at alpha 128 becomes 100.
    for (int k = 0; k < 3; ++k) rgb[j + k] = static_cast<uint8_t>(pixels[i + k] * pixels[i + 3] / 255);
  }
  jpeg_compress_struct cinfo{};
  JpegError err{};
  // Fills in the whole manager, default error_exit included, so our handler has to be set after
  // it.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onJpegError;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // Set before the first libjpeg call that can fail, since a jump needs a valid target. It returns
  // 0 here and 1 when onJpegError jumps back.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return std::nullopt;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = static_cast<JDIMENSION>(width_);
  cinfo.image_height = static_cast<JDIMENSION>(height_);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Reads in_color_space, so that is set before; it also resets the quality, so jpeg_set_quality
  // comes after.
  jpeg_set_defaults(&cinfo);
  int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  // Quality 0.85 becomes 85, and 0 is raised to 1, the lowest step of libjpeg's scale.
  jpeg_set_quality(&cinfo, std::max(1, q), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(cinfo.next_scanline) * width_ * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The buffer and its size are complete only after jpeg_finish_compress, and the bytes are copied
  // out before the buffer is freed.
  std::string result(reinterpret_cast<const char*>(out), outSize);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return result;
}

std::optional<std::string> Image::pngData() const {
  if (width_ <= 0 || height_ <= 0) return std::nullopt;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(width_);
  img.height = static_cast<png_uint_32>(height_);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer this pass only computes the size needed; the second call writes. A row stride
  // of 0 means rows packed without gaps, as rgba() keeps them.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba().data(), 0, nullptr)) {
    return std::nullopt;
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba().data(), 0, nullptr)) {
    png_image_free(&img);
    return std::nullopt;
  }
  // The second call sets size to the bytes actually written.
  out.resize(size);
  return out;
}

}  // namespace platform::ui

#undef STB_IMAGE_STATIC
#undef STB_IMAGE_IMPLEMENTATION
#undef STBI_ONLY_PNG
#undef STBI_ONLY_JPEG
#undef STBI_ONLY_GIF
#undef STBI_NO_STDIO
