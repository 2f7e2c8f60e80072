// Decoding, scaling and JPEG encoding of pictures (stb), for avatars.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace util {

// An RGB picture, 3 bytes per pixel, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Decodes PNG, JPEG, GIF, BMP ... data; nullopt when it is not a picture.
std::optional<Image> decodeImage(const std::string& bytes);
// True when the bytes hold a picture that stb can read.
bool isDecodableImage(const std::string& bytes);
// Loads and decodes a file; nullopt when missing or not a picture.
std::optional<Image> loadImageFile(const std::string& path);
// Scales to the size with a high-quality filter; nullopt for an empty image.
std::optional<Image> scaleImage(const Image& image, int width, int height);
// JPEG with the quality from 0 to 1; empty on failure.
std::string encodeJpeg(const Image& image, double quality);
}  // namespace util
