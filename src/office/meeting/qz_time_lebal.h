// The length of a free slot of a room's day: "1 小时 30 分" in green.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

class QZTimeLebal : public platform::ui::View {
 public:
  static constexpr double kWidth = 64;
  static constexpr double kHeight = 20;

  // The hour and minute texts as they are shown ("1", "30").
  QZTimeLebal(const std::string& hour, const std::string& minite);
  static std::shared_ptr<QZTimeLebal> initWithHourMinite(const std::string& hour, const std::string& minite) {
    return std::make_shared<QZTimeLebal>(hour, minite);
  }

  std::shared_ptr<platform::ui::Label> hourLabel, hourUnitLabel, miniteLabel, miniteUnitLabel;
};
