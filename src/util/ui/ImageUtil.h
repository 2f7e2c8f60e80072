// Image helpers of the IM: scaling pictures before they are sent, employee
// avatars (the downloaded picture with rounded corners, or a default picture
// by sex and visibility), the do-not-disturb icons and one-colour images.
#pragma once

#include <string>

#include "platform/ui/image.h"

// What the avatar operations read of an employee.
struct AvatarEmp {
  int emp_id = 0;
  std::string emp_logo;   // the avatar key; empty: none
  int emp_sex = 1;        // 0 female
  bool hideState = false; // the permission hides the presence state
};

class ImageUtil {
 public:
  // The picture redrawn upright at the size (points, scale 1); the picture
  // itself when that fails.
  static platform::ui::ImagePtr scaledImageToSizeWithQuality(const platform::ui::ImagePtr& image,
                                                             platform::ui::Size size, int quality);
  // The source turned by its orientation and drawn into a w x h bitmap;
  // nothing when no bitmap can be made.
  static platform::ui::ImagePtr newScaledImageWithOrientationToSizeWithQuality(
      const platform::ui::ImagePtr& image, platform::ui::ImageOrientation orientation,
      platform::ui::Size size, int quality);

  static platform::ui::ImagePtr getLogo(const AvatarEmp& emp);
  static platform::ui::ImagePtr getDefaultLogo(const AvatarEmp& emp);
  static platform::ui::ImagePtr getEmpLogo(const AvatarEmp& emp);
  static platform::ui::ImagePtr getOnlineLogo(const AvatarEmp& emp);
  static platform::ui::ImagePtr getDefaultOnlineLogo(const AvatarEmp& emp);
  static platform::ui::ImagePtr getOnlineEmpLogo(const AvatarEmp& emp);
  static platform::ui::ImagePtr getEmpLogoWithoutDownload(const AvatarEmp& emp);
  // The resource names the defaults use ("male", "female", "offline").
  static std::string defaultLogoName(const AvatarEmp& emp);
  static std::string defaultOnlineLogoName(const AvatarEmp& emp);

  // "no_alarm_gray" for 0, "no_alarm_white" for 1, nothing otherwise.
  static platform::ui::ImagePtr getNoAlarmImage(int kind);
  // A 1 x 1 point image of the colour.
  static platform::ui::ImagePtr imageWithColor(platform::ui::Color color);
};

struct UIRoundedRectImage {
  static constexpr double kCornerRadius = 8;
  // Corners rounded with radius 8; nothing for an image that truncates to
  // zero width or height. The size is not used.
  static platform::ui::ImagePtr createRoundedRectImageSize(const platform::ui::ImagePtr& image,
                                                           platform::ui::Size size);
};
