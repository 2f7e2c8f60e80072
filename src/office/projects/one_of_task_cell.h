// One task in a project's task list: a bullet on the list's time line,
// the task's name, the person in charge and the due day, and a box with
// the day count ("到期" for days left, "逾期" for days past) or "已完成",
// with a mark for tasks waiting for approval, archived, closed or
// cancelled. The page fills the three texts; the cell owns the look that
// follows from the task's state and day count.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class OneOfTaskCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "OneOfTaskCell";
  // The bullet's centre lies on the list's time line, this far from the left.
  static constexpr double kTimeLineX = 25;

  OneOfTaskCell();
  static std::shared_ptr<OneOfTaskCell> loadFromXib() { return std::make_shared<OneOfTaskCell>(); }

  // The day look (bullet, count, "到期" or "逾期"), then the state's mark
  // and, for "已完成", the completed look, which wins over the day look.
  void setTaskStateDays(const std::string& state, int days);
  void layoutSubviews() override;
  std::string consoleDescription() const override;

  std::shared_ptr<platform::ui::Label> taskNameLabel, userNameLabel, timePeriodLabel;
  std::shared_ptr<platform::ui::ImageView> dotImageView, tagImageView;
  std::shared_ptr<platform::ui::Label> daysLabel, dateTextLabel;
  std::shared_ptr<platform::ui::View> completedView, goingView;

 private:
  std::shared_ptr<platform::ui::Label> completedLabel_;
};
