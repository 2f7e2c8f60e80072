// The user's portrait set from the office portal: the picture goes to the
// file service's head upload under a new timestamp, the timestamp is then
// announced to the IM server, and only when the server accepts it are the
// local picture files and the stored key replaced. The outcome is posted as
// "com_tormi_orvix_im_setportrait" with a dictionary as its object:
// "new_logo_path" on success, "update_logo_error_msg" on failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/image.h"

class EmpLogoUtil {
 public:
  static constexpr const char* kSetPortraitNotification = "com_tormi_orvix_im_setportrait";
  static constexpr int kLogoTimestampField = 15;
  static constexpr int kUploadTimeoutSeconds = 15;

  static EmpLogoUtil& getUtil();

  platform::ui::ImagePtr logoImage() const { return logo_image_; }
  void setLogoImage(platform::ui::ImagePtr image) { logo_image_ = std::move(image); }
  int32_t newLogoTimestamp() const { return new_logo_timestamp_; }
  void setNewLogoTimestamp(int32_t stamp) { new_logo_timestamp_ = stamp; }
  const std::string& newLogoData() const { return new_logo_data_; }
  void setNewLogoData(std::string data) { new_logo_data_ = std::move(data); }

  // Starts the upload of logoImage; offline or without a picture the
  // failure is posted before this returns and nothing is sent.
  void uploadImage();
  void requestCommitDone(int status, const std::string& body);
  void requestCommitWrong(const std::string& error);

  void addNotification();
  void removeNotification();
  void handleCmd(const std::string& name, int cmdId);
  void postNotification(const nlohmann::json& dic);

 private:
  EmpLogoUtil() = default;
  void postFailure(const char* key);

  platform::ui::ImagePtr logo_image_;
  int32_t new_logo_timestamp_ = 0;
  std::string new_logo_data_;
  // Counts uploads, so that the answer of one replaced by a newer one is
  // dropped.
  uint64_t upload_serial_ = 0;
  bool observing_ = false;
};
