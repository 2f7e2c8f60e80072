#include "util/ui/merged_logo.h"

#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"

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


MergedLogoWrite writeMergedLogo(const platform::ui::ImagePtr& logo, const std::string& fileName,
                                const std::string& path) {
  if (!logo) return MergedLogoWrite::NoImage;
  if (fileName.empty() || path.empty()) return MergedLogoWrite::NoName;
  auto jpeg = logo->jpegData(1.0);
  if (!jpeg) return MergedLogoWrite::WriteFailed;
  // The logo goes into the folder the layout made; one that is gone is a
  // failed write, not a folder to make again here.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    return MergedLogoWrite::WriteFailed;
  }
  // Two drawings of one group may run at once: each write goes through a
  // temporary file of its own, and the later rename wins.
  if (!platform::writeFileAtomically(path, *jpeg)) return MergedLogoWrite::WriteFailed;
  return MergedLogoWrite::Written;
}

}  // namespace util::ui
