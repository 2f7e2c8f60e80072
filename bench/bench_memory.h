// What the benchmark's own process holds, from its own accounting: the bytes
// the allocator has handed out and not taken back (mallinfo2: the arenas'
// chunks in use and the mapped ones), and the kernel's resident figures of
// /proc/self/status (VmRSS now, VmHWM the peak). A figure is the difference
// of two readings around the thing measured.
#pragma once

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

struct MemoryReading {
  size_t heapBytes = 0;      // allocated and not freed
  size_t residentBytes = 0;  // VmRSS
  size_t peakBytes = 0;      // VmHWM
};

inline size_t statusKilobytes(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  size_t kb = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
      kb = std::strtoull(line + n + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return kb;
}

inline MemoryReading readMemory() {
  MemoryReading r;
  const struct mallinfo2 info = mallinfo2();
  r.heapBytes = info.uordblks + info.hblkhd;
  r.residentBytes = statusKilobytes("VmRSS") * 1024;
  r.peakBytes = statusKilobytes("VmHWM") * 1024;
  return r;
}

// After minus before, never below zero.
inline size_t grown(size_t before, size_t after) { return after > before ? after - before : 0; }

inline double megabytes(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

}  // namespace bench
