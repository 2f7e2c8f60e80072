/*
 * Builds a fixed-size view for a duration: two numbers in 16-point text, each followed by its unit
 * in 10-point text, all placed once in the constructor.
 */
#include "office/meeting/qz_time_lebal.h"

namespace {

std::shared_ptr<platform::ui::Label> timeLebalPart(platform::ui::Rect frame, const std::string& text, double size) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->text = text;
  l->font = platform::ui::Font::systemFont(size);
  l->textColor = platform::ui::Color::rgb255(42, 179, 0);
  l->backgroundColor = platform::ui::Color::clear();
  return l;
}

}  // namespace

QZTimeLebal::QZTimeLebal(const std::string& hour, const std::string& minite)
    : View(platform::ui::Rect(0, 0, kWidth, kHeight)) {
  backgroundColor = platform::ui::Color::clear();
  // Frames are fixed and overlap: the hour box ends at x 12 while its unit starts at 9, so longer
  // texts get no extra room.
  hourLabel = timeLebalPart(platform::ui::Rect(0, 0, 12, 20), hour, 16);
  hourUnitLabel = timeLebalPart(platform::ui::Rect(9, 6, 23, 12), "小时", 10);
  miniteLabel = timeLebalPart(platform::ui::Rect(33, 0, 24, 20), minite, 16);
  miniteUnitLabel = timeLebalPart(platform::ui::Rect(50, 6, 11, 12), "分", 10);
  for (const auto& l : {hourLabel, hourUnitLabel, miniteLabel, miniteUnitLabel}) addSubview(l);
}
