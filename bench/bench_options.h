// What the benchmark programs share: their "--name=N" options and the
// percentiles of a run's timings.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace bench {

// One integer option: "--name=" sets `field` to the number after it, raised
// to `least` when it is smaller.
struct IntOption {
  const char* flag;
  int* field;
  int least;
};

inline void readIntOptions(int argc, char** argv, std::initializer_list<IntOption> options) {
  for (int i = 1; i < argc; ++i) {
    for (const IntOption& o : options) {
      const size_t n = std::strlen(o.flag);
      if (std::strncmp(argv[i], o.flag, n) == 0) *o.field = std::max(o.least, std::atoi(argv[i] + n));
    }
  }
}

// The p-th percentile (0 to 1) of the timings, by nearest rank; 0 for none.
inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

inline double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

inline double millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

inline double millisSince(std::chrono::steady_clock::time_point start) {
  return millis(std::chrono::steady_clock::now() - start);
}

}  // namespace bench
