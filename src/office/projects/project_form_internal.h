// What the project forms' files share: their text colour and line colour,
// the day pattern of their date rows, and their plain labels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Utils/qz_utils.h"
#include "platform/ui/label.h"

namespace office {

inline const platform::ui::Color kFormFieldText = platform::ui::Color::rgb255(84, 92, 104);
inline const platform::ui::Color kFormLine = platform::ui::Color::rgb255(206, 214, 223);
inline constexpr const char* kFormDayPattern = "yyyy年M月d日";

inline std::string formDayText(int64_t millis) {
  return QZUtils::dateStringWithTimeDateFormat(millis, kFormDayPattern);
}

inline std::shared_ptr<platform::ui::Label> formLabel(platform::ui::Rect frame, double size = 17) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->font = platform::ui::Font::systemFont(size);
  l->textColor = kFormFieldText;
  l->backgroundColor = platform::ui::Color::clear();
  return l;
}

// A task attachment still on the device (not yet an address on the portal).
inline bool projectTaskNeedsUpload(const nlohmann::json& task) {
  const std::string path = QZUtils::stringFromObject(QZUtils::member(task, "filepath")).value_or("");
  return !path.empty() && path.rfind("http://", 0) != 0 && path.rfind("https://", 0) != 0;
}

}  // namespace office
