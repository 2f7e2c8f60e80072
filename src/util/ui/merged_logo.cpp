#include "util/ui/merged_logo.h"

namespace util::ui {

using platform::ui::Rect;

std::vector<Rect> mergedLogoTiles(platform::ui::Size logo, int n) {
  if (n < 1 || n > 4) return {};
  double W = logo.width, H = logo.height;
  double tw = (W - 4.5) / 2, th = (H - 4.5) / 2;
  double g = kMergedLogoGapPoints;
  // Members per row, top row first.
  std::vector<int> rows = n <= 2 ? std::vector<int>{n} : (n == 3 ? std::vector<int>{1, 2} : std::vector<int>{2, 2});
  std::vector<Rect> tiles;
  for (size_t r = 0; r < rows.size(); ++r) {
    double y = rows.size() == 1 ? (H - th) / 2 : (r == 0 ? g : H - g - th);
    if (rows[r] == 1) {
      tiles.emplace_back((W - tw) / 2, y, tw, th);
    } else {
      tiles.emplace_back(g, y, tw, th);
      tiles.emplace_back(W - g - tw, y, tw, th);
    }
  }
  return tiles;
}

platform::ui::ImagePtr drawMergedLogo(const platform::ui::ImagePtr& background,
                                      const std::vector<platform::ui::ImagePtr>& members) {
  if (!background || background->pixelWidth() <= 0) return nullptr;
  platform::ui::Canvas canvas(background->pixelWidth(), background->pixelHeight(), background->scale());
  platform::ui::Size size = background->size();
  canvas.drawImage(*background, Rect(0, 0, size.width, size.height));
  auto tiles = mergedLogoTiles(size, static_cast<int>(members.size()));
  for (size_t i = 0; i < tiles.size(); ++i) {
    if (members[i]) canvas.drawImage(*members[i], tiles[i]);
  }
  return canvas.image();
}

}  // namespace util::ui

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "platform/private_files.h"

namespace util::ui {

MergedLogoWrite writeMergedLogo(const platform::ui::ImagePtr& logo, const std::string& fileName,
                                const std::string& path) {
  if (!logo) return MergedLogoWrite::NoImage;
  if (fileName.empty() || path.empty()) return MergedLogoWrite::NoName;
  auto jpeg = logo->jpegData(1.0);
  if (!jpeg) return MergedLogoWrite::WriteFailed;
  std::filesystem::path target(path);
  // Each write has a temporary file of its own: two drawings of one group
  // may run at once, and neither may truncate what the other renames into
  // place. The later rename wins.
  static std::atomic<uint64_t> writes{0};
  std::filesystem::path temp = target;
  temp += "." + std::to_string(writes.fetch_add(1) + 1) + ".tmp";
  {
    std::FILE* out = platform::openPrivateFile(temp, "wb");
    if (out == nullptr) return MergedLogoWrite::WriteFailed;
    const bool written = std::fwrite(jpeg->data(), 1, jpeg->size(), out) == jpeg->size();
    if (std::fclose(out) != 0 || !written) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return MergedLogoWrite::WriteFailed;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return MergedLogoWrite::WriteFailed;
  }
  return MergedLogoWrite::Written;
}

}  // namespace util::ui
