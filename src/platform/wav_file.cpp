/*
 * Finds the format and samples of a RIFF WAVE file by walking its chunks, and writes mono 16-bit
 * files that can grow. The writer's open() puts down a complete header; append() then adds samples
 * at the end and has writeSizes() update the header in place. Numbers pass through small byte
 * helpers, so the little-endian layout does not depend on the machine.
 */
#include "platform/wav_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform {
namespace {

constexpr int64_t kHeaderBytes = 44;

uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. On false, part
// of the data may already be in the file.
bool writeAll(int fd, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

std::optional<WavInfo> readWavInfo(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::error_code ec;
  const uint64_t file_size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), sizeof riff)) return std::nullopt;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  WavInfo info;
  bool have_format = false;
  uint64_t at = 12;
  while (at + 8 <= file_size) {
    unsigned char header[8];
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    const uint32_t size = le32(header + 4);
    at += 8;
    if (std::memcmp(header, "data", 4) == 0) {
      if (!have_format) return std::nullopt;
      info.data_offset = at;
      // A declared size of 1000 with 600 bytes left in the file gives 600.
      info.data_size = std::min<uint64_t>(size, file_size - at);
      return info;
    }
    if (std::memcmp(header, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      // A longer format chunk is accepted: its first 16 bytes are read, and the seek at the top of
      // the loop skips the rest.
      if (size < sizeof fmt || !in.read(reinterpret_cast<char*>(fmt), sizeof fmt)) {
        return std::nullopt;
      }
      info.format_tag = le16(fmt);
      info.channels = le16(fmt + 2);
      info.sample_rate = static_cast<int>(le32(fmt + 4));
      info.bits_per_sample = le16(fmt + 14);
      have_format = true;
    }
    // Odd bodies are followed by a pad byte, so a size of 5 moves on by 6. The sum is 64-bit so
    // that a size near 4 GB cannot wrap.
    at += static_cast<uint64_t>(size) + (size & 1u);
  }
  return std::nullopt;
}

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::filesystem::path& path, int sample_rate) {
  close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  data_bytes_ = 0;
  unsigned char h[kHeaderBytes] = {};
  std::memcpy(h, "RIFF", 4);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, 1);
  put32(h + 24, static_cast<uint32_t>(sample_rate));
  // Two bytes per sample on one channel: 16000 Hz gives 32000 bytes per second.
  put32(h + 28, static_cast<uint32_t>(sample_rate * 2));
  put16(h + 32, 2);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  // The 44 header bytes less the first 8, with no samples yet. The data size at offset 40 is still
  // zero from the initialiser.
  put32(h + 4, 36);
  if (!writeAll(fd_, h, sizeof h)) {
    close();
    return false;
  }
  return true;
}

bool WavWriter::append(const int16_t* samples, size_t count) {
  if (fd_ < 0) return false;
  std::vector<unsigned char> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) put16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
  if (::lseek(fd_, 0, SEEK_END) < 0 || !writeAll(fd_, bytes.data(), bytes.size())) return false;
  data_bytes_ += bytes.size();
  // The samples are in the file before the header says so.
  return writeSizes();
}

// After 100 samples the data size is 200 and the RIFF size 236. pwrite leaves the file position
// alone.
bool WavWriter::writeSizes() {
  unsigned char size[4];
  put32(size, static_cast<uint32_t>(data_bytes_ + 36));
  if (::pwrite(fd_, size, 4, 4) != 4) return false;
  put32(size, static_cast<uint32_t>(data_bytes_));
  return ::pwrite(fd_, size, 4, 40) == 4;
}

bool WavWriter::close() {
  // Closing twice, or before any open, counts as success; open() and the destructor rely on that.
  if (fd_ < 0) return true;
  const bool ok = ::close(fd_) == 0;
  fd_ = -1;
  return ok;
}

}  // namespace platform
