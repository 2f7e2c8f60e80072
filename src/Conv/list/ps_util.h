// The logo of a public-service account (the stored file, else the default
// picture while the logo is fetched), and the public-service entry row and
// organisation section header that a contacts tree can show.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

class ServiceModel;

// The deployment's settings for the one account that shows a logo of our
// own resources: a part of its name ("special_ps_account_name"), and the
// picture's name ("special_ps_account_logo"); these defaults without them.
struct PSSpecialAccount {
  static constexpr const char* kNamePart = "IM小秘书";
  static constexpr const char* kLogoPicture = "ps_assistant_logo";
  static std::string namePart();
  static std::string logoPicture();
};

class PSUtil {
 public:
  // Account logos have a folder of their own inside the user's logo folder,
  // so that an account and an employee with the same number never share a
  // file.
  static std::string getServiceLogoPath(const ServiceModel& service);
  static platform::ui::ImagePtr getServiceLogo(const ServiceModel& service);
  static void downloadPSLogo(const ServiceModel& service);
};

class PSOrgViewUtil {
 public:
  static platform::ui::TableViewCellPtr pSTableViewCellWithReuseIdentifier(const std::string& identifier);
  static void configurePsCellForIndexPath(platform::ui::TableViewCell&, platform::ui::IndexPath) {}
  static std::shared_ptr<platform::ui::View> orgViewForHeaderInSection(int section);
};
