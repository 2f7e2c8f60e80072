#include "Conv/list/ps_util.h"

#include <filesystem>

#include "Conv/list/channel_pictures.h"
#include "platform/bundle.h"
#include "platform/deployment_settings.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/side/side_records.h"
#include "util/StringUtil.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {
constexpr const char* kServiceLogoFolder = "service";

ImagePtr readablePicture(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  return Image::fromFile(path);
}
}  // namespace

std::string PSSpecialAccount::namePart() {
  return platform::DeploymentSettings::current().string("special_ps_account_name", kNamePart);
}

std::string PSSpecialAccount::logoPicture() {
  return platform::DeploymentSettings::current().string("special_ps_account_logo", kLogoPicture);
}

std::string PSUtil::getServiceLogoPath(const ServiceModel& service) {
  const std::filesystem::path folder = std::filesystem::path(StringUtil::newLogoPath()) / kServiceLogoFolder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return (folder / (std::to_string(service.serviceId) + ".png")).string();
}

ImagePtr PSUtil::getServiceLogo(const ServiceModel& service) {
  const std::string special = PSSpecialAccount::namePart();
  if (!special.empty() && service.serviceName.find(special) != std::string::npos) {
    return Image::pictureNamed(PSSpecialAccount::logoPicture());
  }
  if (auto stored = readablePicture(getServiceLogoPath(service))) {
    return UIRoundedRectImage::createRoundedRectImageSize(stored, Size{0, 0});
  }
  auto fallback = Image::pictureNamed("ps_logo");
  downloadPSLogo(service);
  return fallback;
}

void PSUtil::downloadPSLogo(const ServiceModel& service) {
  const std::string icon = StringUtil::trimString(service.serviceIcon);
  if (icon.empty()) return;
  const std::string path = getServiceLogoPath(service);
  if (readablePicture(path)) return;
  channel_pictures::fetchInto("download_service_logo", util::FetchKind::kServiceLogo,
                              channel_pictures::percentEscaped(icon), path, icon,
                              {"头像下载成功保存成功，", "头像下载成功保存失败，", "头像下载失败"});
}

// The entry row and the section header are the portal's own: their texts
// come from the application's table in the device language, not from the
// IM language's.
TableViewCellPtr PSOrgViewUtil::pSTableViewCellWithReuseIdentifier(const std::string& identifier) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
  cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
  cell->selectionStyle = TableViewCellSelectionStyle::Gray;
  auto logo = std::make_shared<ImageView>(Image::pictureNamed("ps_logo", {30, 30}));
  logo->setFrame(Rect(10, 10, 30, 30));
  logo->accessibilityLabel = "ps_logo";
  cell->contentView().addSubview(logo);
  auto label = std::make_shared<Label>(Rect(logo->frame().minX() + 30 + 10, 0, 200, 50));
  label->font = Font::systemFont(17);
  label->backgroundColor = Color::clear();
  label->text = platform::Bundle::main().localizedString("public_service");
  cell->contentView().addSubview(label);
  return cell;
}

std::shared_ptr<View> PSOrgViewUtil::orgViewForHeaderInSection(int section) {
  if (section != 1) return nullptr;
  auto header = std::make_shared<View>(Rect(0, 0, 300, 30));
  header->backgroundColor = Color::lightGray();
  auto label = std::make_shared<Label>(Rect(10, 0, 280, 30));
  label->font = Font::systemFont(16);
  label->backgroundColor = Color::clear();
  label->text = platform::Bundle::main().localizedString("org");
  header->addSubview(label);
  return header;
}
