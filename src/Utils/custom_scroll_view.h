// A sideways strip of 90-point picture thumbnails read from image files.
// In edit mode each shows its picture's size and a delete button; out of
// it, a tap on a thumbnail opens a full-screen paging viewer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/simple_controls.h"

class CustomScrollView : public platform::ui::ScrollView, public platform::ui::ScrollViewDelegate {
 public:
  static constexpr double kFirstXPoints = 25;
  static constexpr double kStepPoints = 100;
  static constexpr double kThumbPoints = 90;
  static constexpr double kSlideSeconds = 0.5;
  static constexpr int kOverlayTag = 7001;

  explicit CustomScrollView(platform::ui::Rect frame = {});
  ~CustomScrollView() override;

  void addImagePath(const std::string& path) { addImagePathWithBigImageView(path, false); }
  // With the flag, a tap on the thumbnail opens the viewer (out of edit mode).
  void addImagePathWithBigImageView(const std::string& path, bool bigImageView);
  // "1KB" below 1024 bytes, then "%.1fKB" and from 1 MiB "%.1fMB".
  static std::string getSizeStr(int64_t bytes);
  bool isEdit() const { return is_edit_; }
  // Edit mode shows each thumbnail's size and delete button; leaving it
  // takes them away again.
  void setIsEdit(bool edit);
  void setNavigator(platform::ui::NavigationController* nav) { navigator = nav; }
  void setDeleteImagePath(std::function<void(const std::string&)> block) { deleteImagePath = std::move(block); }
  const std::vector<platform::ui::ImagePtr>& images() const { return images_; }
  const std::vector<std::shared_ptr<platform::ui::ImageView>>& thumbnails() const { return _addImageViewArray; }

  // The viewer, while open.
  std::shared_ptr<platform::ui::ScrollView> viewer() const { return viewer_; }
  std::shared_ptr<platform::ui::PageControl> _pageControl;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& sv) override;

  platform::ui::NavigationController* navigator = nullptr;  // not retained
  std::function<void(const std::string&)> deleteImagePath;

 private:
  void addOverlay(platform::ui::ImageView& thumb, size_t index);
  void openViewer(int index);
  void closeViewer();
  void deleteAt(size_t index);

  std::vector<platform::ui::ImagePtr> images_;
  std::vector<std::string> _imagePaths;
  std::vector<std::shared_ptr<platform::ui::ImageView>> _addImageViewArray;
  double _beginX = kFirstXPoints;
  int32_t _count = 0;
  bool is_edit_ = false;
  std::shared_ptr<platform::ui::ScrollView> viewer_;
};
