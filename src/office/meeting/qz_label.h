// The seat chip of the room search: "<6人", "<12人", ">12人" or "全部",
// drawn in white on blue when chosen; a tap reports its message.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/view.h"

class QZLabel;

class QZLabelDelegate {
 public:
  virtual ~QZLabelDelegate() = default;
  virtual void QZLabelTappedWithMessage(QZLabel& /*chip*/, const std::string& /*message*/) {}
};

class QZLabel : public platform::ui::View {
 public:
  static constexpr double kWidthPoints = 47;
  static constexpr double kHeightPoints = 26;

  static std::shared_ptr<QZLabel> initWithMessage(const std::string& message);
  QZLabel();

  void setSelected(bool selected);
  bool isSelected() const { return _selected; }
  void setIsGreaterThan(bool greater);
  bool isGreaterThan() const { return isGreaterThan_; }
  void setDelegate(QZLabelDelegate* d) { delegate = d; }
  const std::string& defaultMessage() const { return defaultMessage_; }

  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  std::string consoleDescription() const override;
  // What the chip draws: "<", "6", "人" (or "全部").
  std::string shownText() const;

  QZLabelDelegate* delegate = nullptr;  // not retained

 private:
  std::string defaultMessage_;
  bool _selected = false;
  bool isGreaterThan_ = false;
};
