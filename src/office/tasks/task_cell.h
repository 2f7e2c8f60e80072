// One task on the task board: a coloured bullet for its day state, the
// title, the person responsible, the project and the due date, the day
// count with "到期" or "逾期", and a mark for the task's state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class TaskCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cellIndentify-task";
  // Day-state kinds of setLeftIcon.
  enum : int32_t { kOverdue = 0, kDueSoon = 1, kDueLater = 2, kCompleted = 3 };

  TaskCell();
  static std::shared_ptr<TaskCell> loadFromXib() { return std::make_shared<TaskCell>(); }

  // Applies the look of a day-state kind (see the enum); other kinds only
  // reset the texts' colour and the word.
  void setLeftIcon(int32_t kind);
  int32_t leftIcon = -1;

  void layoutSubviews() override;
  std::string consoleDescription() const override;

  std::shared_ptr<platform::ui::ImageView> leftImage;
  std::shared_ptr<platform::ui::Label> labelTaskName;
  std::shared_ptr<platform::ui::Label> labelTaskPeople;
  std::shared_ptr<platform::ui::Label> labelSuoshu;
  std::shared_ptr<platform::ui::Label> labelEndTime;
  std::shared_ptr<platform::ui::Label> labelDays;
  std::shared_ptr<platform::ui::Label> labelYuqi;
  std::shared_ptr<platform::ui::View> viewYuqi;
  std::shared_ptr<platform::ui::View> viewFinished;
  std::shared_ptr<platform::ui::View> timeViewBack;
  std::shared_ptr<platform::ui::ImageView> markImgView;
  std::shared_ptr<platform::ui::Label> finishedLabel;
};
