/*
 * Scales pictures and chooses the avatar to show for an employee. Avatars are looked up as local
 * files under paths that the screen services give for the employee's id and avatar key, and the
 * getEmpLogo and getOnlineEmpLogo lookups fall back to a default picture when no file can be used.
 * Only getLogo, and getEmpLogo through it, may start a download; the other lookups just read what
 * is already stored.
 */
#include "util/ui/ImageUtil.h"

#include <cstdio>
#include <filesystem>

#include "platform/debug_log.h"
#include "util/ui/screen_services.h"

using platform::ui::Image;
using platform::ui::ImagePtr;
using platform::ui::Size;

namespace {
// A named picture by the view layer's one rule (a placeholder that keeps
// the name where there is no artwork).
ImagePtr named(const std::string& name) { return Image::pictureNamed(name); }
ImagePtr fromFile(const std::string& path) {
  if (path.empty()) return nullptr;
  std::error_code ec;
  // The error code keeps a failing file check from throwing; it then counts as a missing file.
  if (!std::filesystem::exists(path, ec)) return nullptr;
  return Image::fromFile(path);
}
}  // namespace

ImagePtr ImageUtil::newScaledImageWithOrientationToSizeWithQuality(const ImagePtr& image,
                                                                   platform::ui::ImageOrientation orientation,
                                                                   Size size, int) {
  if (!image) return nullptr;
  // Fractions are cut off, so a size of 0.9 becomes 0 and yields no image.
  int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  if (w <= 0 || h <= 0) return nullptr;
  // Down is a half turn, left +pi/2 and right -pi/2 (counter-clockwise in
  // the drawing's flipped space, i.e. a quarter turn to the right or left
  // of the pixels).
  int turns = 0;
  switch (orientation) {
    case platform::ui::ImageOrientation::Down: turns = 2; break;
    case platform::ui::ImageOrientation::Left: turns = 3; break;
    case platform::ui::ImageOrientation::Right: turns = 1; break;
    default: break;
  }
  ImagePtr upright = turns ? image->rotatedQuarterTurns(turns) : image;
  platform::ui::Canvas canvas(w, h, 1);
  // The turned picture is stretched to fill the whole bitmap, so callers must pass a size in the
  // right proportion to avoid distortion.
  canvas.drawImage(*upright, platform::ui::Rect(0, 0, w, h));
  return canvas.image();
}

ImagePtr ImageUtil::scaledImageToSizeWithQuality(const ImagePtr& image, Size size, int quality) {
  if (!image) return image;
  auto scaled = newScaledImageWithOrientationToSizeWithQuality(image, image->orientation, size, quality);
  // Callers get the unscaled source back when scaling fails, so the result may be larger than the
  // size they asked for.
  return scaled ? scaled : image;
}

std::string ImageUtil::defaultLogoName(const AvatarEmp& emp) {
  // A hidden presence state wins over the sex, so that the default picture gives neither away. The
  // online variant below skips this test.
  if (emp.hideState) return "offline";
  return emp.emp_sex == 0 ? "female" : "male";
}

std::string ImageUtil::defaultOnlineLogoName(const AvatarEmp& emp) { return emp.emp_sex == 0 ? "female" : "male"; }

ImagePtr ImageUtil::getDefaultLogo(const AvatarEmp& emp) { return named(defaultLogoName(emp)); }
ImagePtr ImageUtil::getDefaultOnlineLogo(const AvatarEmp& emp) { return named(defaultOnlineLogoName(emp)); }

// Answers from the local file if there is one. Otherwise it answers nothing at once, even when it
// starts a download, so the caller has to ask again later to get the picture.
ImagePtr ImageUtil::getLogo(const AvatarEmp& emp) {
  auto services = util::ui::screenServices();
  std::string id = std::to_string(emp.emp_id);
  if (auto img = fromFile(services->logoFilePath(id, emp.emp_logo))) {
    return UIRoundedRectImage::createRoundedRectImageSize(img, img->size());
  }
  if (services->userStatus() == 0 && services->connectionState() == 4) {
    services->downloadUserLogo(id, emp.emp_logo);
  }
  return nullptr;
}

ImagePtr ImageUtil::getEmpLogo(const AvatarEmp& emp) {
  // An empty avatar key goes straight to the default picture, without a file check or a download.
  if (!emp.emp_logo.empty()) {
    if (auto img = getLogo(emp)) return img;
  }
  return getDefaultLogo(emp);
}

ImagePtr ImageUtil::getOnlineLogo(const AvatarEmp& emp) {
  auto img = fromFile(util::ui::screenServices()->logoFilePath(std::to_string(emp.emp_id), emp.emp_logo));
  return img ? UIRoundedRectImage::createRoundedRectImageSize(img, img->size()) : nullptr;
}

ImagePtr ImageUtil::getOnlineEmpLogo(const AvatarEmp& emp) {
  if (!emp.emp_logo.empty()) {
    if (auto img = getOnlineLogo(emp)) return img;
  }
  return getDefaultOnlineLogo(emp);
}

// Prefers the micro picture and then tries the full one. Neither gets rounded corners here, and
// there is no default picture, so callers must handle an empty result.
ImagePtr ImageUtil::getEmpLogoWithoutDownload(const AvatarEmp& emp) {
  auto services = util::ui::screenServices();
  std::string id = std::to_string(emp.emp_id);
  if (auto micro = fromFile(services->microLogoFilePath(id, emp.emp_logo))) return micro;
  return fromFile(services->logoFilePath(id, emp.emp_logo));
}

ImagePtr ImageUtil::getNoAlarmImage(int kind) {
  if (kind == 0) return named("no_alarm_gray");
  if (kind == 1) return named("no_alarm_white");
  return nullptr;
}

ImagePtr ImageUtil::imageWithColor(platform::ui::Color color) { return Image::filled(color, Size{1, 1}, 1); }

ImagePtr UIRoundedRectImage::createRoundedRectImageSize(const ImagePtr& image, Size) {
  if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) {
    platform::debugLog("%s,context is nil\n", "+[UIImage(UIRoundedRectImage) createRoundedRectImage:size:]");
    return nullptr;
  }
  auto rounded = image->roundedCorners(kCornerRadius, kCornerRadius);
  // Rounding may fail even for a valid source, and its result is read below.
  if (!rounded) return nullptr;
  // The result is a bitmap at scale 1.
  return std::make_shared<Image>(rounded->pixelWidth(), rounded->pixelHeight(), 1, rounded->rgba());
}
