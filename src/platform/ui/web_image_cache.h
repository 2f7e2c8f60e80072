// The two caches of the image downloader. Both are safe from any thread.
// The memory cache holds decoded pictures up to a number of pixel bytes and
// drops the least recently used first. The disk cache holds the bytes as
// they were downloaded, one private file per address (named by the SHA-256
// of the address), and drops the oldest files once the folder grows past
// its bound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/ui/image.h"

namespace platform::ui {

class WebImageMemoryCache {
 public:
  explicit WebImageMemoryCache(size_t limitBytes) : limit_(limitBytes) {}
  ImagePtr get(const std::string& key);
  // A picture larger than the whole bound is not kept.
  void put(const std::string& key, ImagePtr image);
  void clear();
  size_t bytes() const;
  static size_t costOf(const Image& image) { return image.rgba().size() + sizeof(Image); }

 private:
  using Order = std::list<std::string>;
  struct Entry {
    ImagePtr image;
    size_t cost = 0;
    Order::iterator place;
  };
  mutable std::mutex mutex_;
  size_t limit_;
  size_t bytes_ = 0;
  Order order_;  // most recently used first
  std::unordered_map<std::string, Entry> entries_;
};

class WebImageDiskCache {
 public:
  WebImageDiskCache(std::filesystem::path folder, uintmax_t limitBytes);
  std::optional<std::string> read(const std::string& key) const;
  void write(const std::string& key, const std::string& bytes);
  void remove(const std::string& key);
  void clear();
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path pathFor(const std::string& key) const;

 private:
  void trimLocked();
  std::filesystem::path folder_;
  uintmax_t limit_;
  mutable std::mutex mutex_;
  std::optional<uintmax_t> bytes_;  // counted on the first write
};

}  // namespace platform::ui
