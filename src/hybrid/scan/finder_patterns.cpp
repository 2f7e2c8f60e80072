#include "hybrid/scan/finder_patterns.h"

#include <ZXing/ImageView.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace hybrid {

namespace {

using platform::ui::Point;

// Every second row is scanned; a code's finder is at least 7 pixels tall.
constexpr int kRowStep = 2;
// A centre must be seen on this many rows before it counts.
constexpr int kRowsToConfirm = 2;

class Luminance {
 public:
  explicit Luminance(const ZXing::ImageView& v)
      : base_(v.data(0, 0)), row_(v.rowStride()), pix_(v.pixStride()),
        grey_(ZXing::PixStride(v.format()) < 3), r_(ZXing::RedIndex(v.format())),
        g_(ZXing::GreenIndex(v.format())), b_(ZXing::BlueIndex(v.format())) {
    // A fixed threshold halfway between the darkest and the lightest of a
    // coarse sample: the regions decoded are small and evenly lit.
    int lo = 255, hi = 0;
    for (int y = 0; y < v.height(); y += 4) {
      for (int x = 0; x < v.width(); x += 4) {
        const int l = at(x, y);
        lo = std::min(lo, l);
        hi = std::max(hi, l);
      }
    }
    threshold_ = (lo + hi) / 2;
    flat_ = hi - lo < 32;
  }
  int at(int x, int y) const {
    const uint8_t* p = base_ + static_cast<ptrdiff_t>(y) * row_ + static_cast<ptrdiff_t>(x) * pix_;
    if (grey_) return p[0];
    return (p[r_] + 2 * p[g_] + p[b_]) / 4;
  }
  bool dark(int x, int y) const { return at(x, y) < threshold_; }
  // Whether each pixel of row y is dark, into `out` (one byte a pixel): the
  // row scan reads each pixel once, in order.
  void darkRow(int y, int width, uint8_t* out) const {
    const uint8_t* p = base_ + static_cast<ptrdiff_t>(y) * row_;
    if (grey_ && pix_ == 1) {
      for (int x = 0; x < width; ++x) out[x] = p[x] < threshold_;  // the decoder's luminance
    } else if (grey_) {
      for (int x = 0; x < width; ++x, p += pix_) out[x] = p[0] < threshold_;
    } else {
      for (int x = 0; x < width; ++x, p += pix_) out[x] = (p[r_] + 2 * p[g_] + p[b_]) / 4 < threshold_;
    }
  }
  bool flat() const { return flat_; }

 private:
  const uint8_t* base_;
  ptrdiff_t row_;
  ptrdiff_t pix_;
  bool grey_;
  int r_, g_, b_;
  int threshold_ = 128;
  bool flat_ = true;
};

// Runs of 1, 1, 3, 1, 1 modules, each within half a module.
bool finderRatio(const std::array<int, 5>& runs) {
  int total = 0;
  for (int r : runs) {
    if (r == 0) return false;
    total += r;
  }
  if (total < 7) return false;
  const double module = total / 7.0, slack = module / 2;
  return std::abs(module - runs[0]) < slack && std::abs(module - runs[1]) < slack &&
         std::abs(3 * module - runs[2]) < 3 * slack && std::abs(module - runs[3]) < slack &&
         std::abs(module - runs[4]) < slack;
}

// The runs up and down the column through (x, y), the centre run holding
// the point; the centre's row, or a negative number when the column does
// not cross a finder.
double crossCheckColumn(const Luminance& l, int height, int x, int y, int across) {
  std::array<int, 5> runs{};
  int i = y;
  while (i >= 0 && l.dark(x, i)) ++runs[2], --i;
  while (i >= 0 && !l.dark(x, i) && runs[1] <= across) ++runs[1], --i;
  while (i >= 0 && l.dark(x, i) && runs[0] <= across) ++runs[0], --i;
  i = y + 1;
  while (i < height && l.dark(x, i)) ++runs[2], ++i;
  while (i < height && !l.dark(x, i) && runs[3] <= across) ++runs[3], ++i;
  while (i < height && l.dark(x, i) && runs[4] <= across) ++runs[4], ++i;
  if (!finderRatio(runs)) return -1;
  const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
  if (std::abs(total - across) * 2 > across) return -1;  // as tall as it is wide
  return i - runs[4] - runs[3] - runs[2] / 2.0;
}

// Where the run of pixels like `value` that goes on at x ends (at most w):
// eight at a time, the first unlike byte of a word found by its lowest
// differing bit. The row holds 0 or 1 a byte and 8 readable bytes past w.
int runEnd(const uint8_t* row, int x, int w, uint8_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    const uint64_t like = value ? 0x0101010101010101ull : 0;
    for (; x < w; x += 8) {
      uint64_t word;
      std::memcpy(&word, row + x, sizeof word);
      word ^= like;
      if (word != 0) return std::min(w, x + std::countr_zero(word) / 8);
    }
    return w;
  } else {
    while (x < w && row[x] == value) ++x;
    return x;
  }
}

struct Candidate {
  Point centre;
  double module = 0;
  int seen = 0;
  bool reported = false;
};

}  // namespace

std::vector<Point> findFinderPatternCentres(const ZXing::ImageView& picture, size_t limit) {
  std::vector<Point> found;
  const int w = picture.width(), h = picture.height();
  if (w < 7 || h < 7 || limit == 0) return found;
  const Luminance l(picture);
  if (l.flat()) return found;
  std::vector<Candidate> candidates;
  auto consider = [&](const std::array<int, 5>& runs, int xEnd, int y) {
    if (!finderRatio(runs)) return;
    const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    const double cx = xEnd - runs[4] - runs[3] - runs[2] / 2.0;
    const double cy = crossCheckColumn(l, h, int(cx), y, total);
    if (cy < 0) return;
    const double module = total / 7.0;
    Candidate* same = nullptr;
    for (auto& c : candidates) {
      if (std::abs(c.centre.x - cx) <= module * 2 && std::abs(c.centre.y - cy) <= module * 2) same = &c;
    }
    if (!same) {
      candidates.push_back(Candidate{Point{cx, cy}, module, 0, false});
      same = &candidates.back();
    }
    const double n = same->seen;
    same->centre = Point{(same->centre.x * n + cx) / (n + 1), (same->centre.y * n + cy) / (n + 1)};
    ++same->seen;
    if (!same->reported && same->seen >= kRowsToConfirm && found.size() < limit) {
      same->reported = true;
      found.push_back(same->centre);
    }
  };
  // Eight bytes more than the row, so that a run's end is looked for a
  // word at a time.
  std::vector<uint8_t> row(static_cast<size_t>(w) + 8);
  for (int y = 0; y < h && found.size() < limit; y += kRowStep) {
    l.darkRow(y, w, row.data());
    std::array<int, 5> runs{};
    int state = 0;  // the run the scan is in: even runs are dark, odd light
    // A run of like pixels at a time.
    for (int x = 0; x < w;) {
      const uint8_t dark = row[static_cast<size_t>(x)];
      const int end = runEnd(row.data(), x + 1, w, dark);
      const int n = end - x;
      if (dark) {
        if (state & 1) ++state;
        runs[size_t(state)] += n;
      } else if (state & 1) {
        runs[size_t(state)] += n;
      } else if (state == 0 && runs[0] == 0) {
        // light before the first dark run
      } else if (state == 4) {
        // Five runs: test them, then slide on by two.
        consider(runs, x, y);
        runs = {runs[2], runs[3], runs[4], n, 0};
        state = 3;
      } else {
        ++state;
        runs[size_t(state)] += n;
      }
      x = end;
    }
    if (state == 4) consider(runs, w, y);
  }
  return found;
}

}  // namespace hybrid
