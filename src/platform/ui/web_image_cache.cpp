/*
 * Keeps images in two independent stores, both bounded by total size. The memory store drops the
 * least recently used image first, pairing a map with a list ordered by use. The disk store keeps
 * one file per key, named by a hash, and when over its limit deletes the files with the oldest
 * write time. Each store guards its running total with its own mutex.
 */
#include "platform/ui/web_image_cache.h"

#include <openssl/evp.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/debug_log.h"
#include "platform/private_files.h"

namespace platform::ui {

ImagePtr WebImageMemoryCache::get(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  // Moves the key to the front, the most recently used end. Splicing leaves list iterators valid,
  // so the stored place still holds.
  order_.splice(order_.begin(), order_, it->second.place);
  return it->second.image;
}

void WebImageMemoryCache::put(const std::string& key, ImagePtr image) {
  if (!image) return;
  size_t cost = costOf(*image);
  std::lock_guard<std::mutex> lock(mutex_);
  // The old entry goes before the size test, so an image too large to keep still removes the one
  // it was to replace.
  if (auto it = entries_.find(key); it != entries_.end()) {
    bytes_ -= it->second.cost;
    order_.erase(it->second.place);
    entries_.erase(it);
  }
  if (cost > limit_) return;
  order_.push_front(key);
  entries_[key] = Entry{std::move(image), cost, order_.begin()};
  bytes_ += cost;
  // The new key is at the front and fits by itself, so it is never the one evicted. With a limit
  // of 100, adding 50 to an older 60 and a newer 30 drops the 60 and leaves 80.
  while (bytes_ > limit_ && !order_.empty()) {
    auto last = entries_.find(order_.back());
    bytes_ -= last->second.cost;
    entries_.erase(last);
    order_.pop_back();
  }
}

void WebImageMemoryCache::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  order_.clear();
  bytes_ = 0;
}

size_t WebImageMemoryCache::bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

WebImageDiskCache::WebImageDiskCache(std::filesystem::path folder, uintmax_t limitBytes)
    : folder_(std::move(folder)), limit_(limitBytes) {}

// The SHA-256 of the key in hex gives a 64-character name, whatever length or slashes the key has.
// A change to this scheme would leave files already stored unreachable by their keys.
std::filesystem::path WebImageDiskCache::pathFor(const std::string& key) const {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string name;
  for (unsigned i = 0; i < length; ++i) {
    name += hex[digest[i] >> 4];
    name += hex[digest[i] & 15];
  }
  return folder_ / name;
}

std::optional<std::string> WebImageDiskCache::read(const std::string& key) const {
  return readWholeFile(pathFor(key));
}

void WebImageDiskCache::write(const std::string& key, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!createPrivateDirectories(folder_)) {
    debugLog("image cache: cannot make %s", folder_.string().c_str());
    return;
  }
  auto path = pathFor(key);
  std::error_code ec;
  // Read before the write replaces the file; a size that cannot be read counts as 0, as for a new
  // key.
  uintmax_t before = std::filesystem::file_size(path, ec);
  if (ec) before = 0;
  if (!writeFileAtomically(path, bytes)) {
    debugLog("image cache: cannot write %zu bytes", bytes.size());
    return;
  }
  // The first write counts the folder, which already includes the new file. Later writes only
  // adjust the total: at 1000, replacing 300 bytes with 200 gives 900. The subtraction is capped
  // because an unsigned total would wrap round to a huge one.
  if (!bytes_) {
    uintmax_t total = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder_, ec)) {
      if (e.is_regular_file(ec)) total += e.file_size(ec);
    }
    bytes_ = total;
  } else {
    *bytes_ += bytes.size();
    *bytes_ -= std::min(*bytes_, before);
  }
  if (*bytes_ > limit_) trimLocked();
}

// The caller holds the mutex; locking it again here would deadlock. The folder is counted afresh,
// so the running total is also brought back in line with the disk.
void WebImageDiskCache::trimLocked() {
  struct File {
    std::filesystem::file_time_type time;
    uintmax_t size;
    std::filesystem::path path;
  };
  std::vector<File> files;
  std::error_code ec;
  uintmax_t total = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder_, ec)) {
    if (!e.is_regular_file(ec)) continue;
    File f{e.last_write_time(ec), e.file_size(ec), e.path()};
    total += f.size;
    files.push_back(std::move(f));
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time < b.time; });
  // Down to three quarters, so that the next writes do not trim again at once.
  uintmax_t target = limit_ / 4 * 3;
  for (const auto& f : files) {
    if (total <= target) break;
    // A file that could not be deleted stays in the total.
    if (std::filesystem::remove(f.path, ec)) total -= f.size;
  }
  bytes_ = total;
}

void WebImageDiskCache::remove(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::error_code ec;
  auto path = pathFor(key);
  uintmax_t size = std::filesystem::file_size(path, ec);
  // The total changes only if the size was read, the file was deleted and a count exists; without
  // one, the first write will make it.
  if (!ec && std::filesystem::remove(path, ec) && bytes_) *bytes_ -= std::min(*bytes_, size);
}

void WebImageDiskCache::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder_, ec)) {
    std::filesystem::remove(e.path(), ec);
  }
  bytes_ = 0;
}

}  // namespace platform::ui
