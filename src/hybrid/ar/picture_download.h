// Pictures of points and sources fetched from their links: the request
// runs on the shared HTTP queue's workers, never on the main thread, and
// the decoded picture (or nothing, when the answer is no picture) is
// handed over on the main run loop. Dropping the handle cancels it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/image.h"

namespace networks {
class HttpRequest;
}

namespace hybrid::ar {

// Time-out of one picture download, and the largest answer taken as a
// picture (a marker is 30 points square; a logo is small too).
inline constexpr double kPictureDownloadTimeoutSeconds = 15;
inline constexpr size_t kPictureDownloadMaxBytes = 4u << 20;

class PictureDownload {
 public:
  using Done = std::function<void(platform::ui::ImagePtr picture)>;
  static std::unique_ptr<PictureDownload> start(const std::string& url, double scale, Done done);
  ~PictureDownload();
  PictureDownload(const PictureDownload&) = delete;
  PictureDownload& operator=(const PictureDownload&) = delete;
  bool finished() const { return *finished_; }

 private:
  PictureDownload() = default;
  std::shared_ptr<networks::HttpRequest> request_;
  std::shared_ptr<bool> finished_ = std::make_shared<bool>(false);
};

}  // namespace hybrid::ar
