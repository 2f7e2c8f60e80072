// A file the preview can show: where it is and the title it is shown under.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform::ui {

class PreviewItem {
 public:
  virtual ~PreviewItem() = default;
  virtual std::filesystem::path previewItemURL() const = 0;
  virtual std::string previewItemTitle() const { return previewItemURL().filename().string(); }
};
using PreviewItemPtr = std::shared_ptr<const PreviewItem>;

}  // namespace platform::ui
