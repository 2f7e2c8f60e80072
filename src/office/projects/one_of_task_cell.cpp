/*
 * Builds and fills one row of a project's task list. The constructor creates the subviews once,
 * layoutSubviews places them from the row's current width, and setTaskStateDays chooses the
 * colours, texts and pictures for the task at hand. The day box and the completed box share one
 * place, and setTaskStateDays shows one and hides the other. Pictures go through showPicture,
 * which also records the picture's name for consoleDescription to read back.
 */
#include "office/projects/one_of_task_cell.h"

#include <cstdlib>

#include "platform/ui/image.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;

const Color kOneOfTaskNameColour = Color::rgb255(0x54, 0x5c, 0x69);
const Color kOneOfTaskGrey = Color::rgb255(160, 165, 174);
const Color kOneOfTaskGreen = Color::rgb255(0x02, 0xbd, 0x08);
const Color kOneOfTaskYellow = Color::rgb255(251, 186, 64);
const Color kOneOfTaskRed = Color::rgb255(0xf9, 0x04, 0x1b);

std::shared_ptr<platform::ui::Label> oneOfTaskLabel(double size, Color colour) {
  auto l = std::make_shared<platform::ui::Label>();
  l->font = platform::ui::Font::systemFont(size);
  l->textColor = colour;
  l->backgroundColor = Color::clear();
  return l;
}

// A null name clears both the picture and its label, so a reused cell keeps neither from the task
// before.
void showPicture(platform::ui::ImageView& view, const char* name) {
  view.image = name ? platform::ui::Image::pictureNamed(name) : nullptr;
  view.accessibilityLabel = name ? name : "";
}

}  // namespace

OneOfTaskCell::OneOfTaskCell()
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kReuseIdentifier) {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  // The cell and its content view are clear so that the time line, which lies in the table's
  // background view, shows through the row.
  backgroundColor = Color::clear();
  contentView().backgroundColor = Color::clear();
  dotImageView = std::make_shared<platform::ui::ImageView>();
  tagImageView = std::make_shared<platform::ui::ImageView>();
  taskNameLabel = oneOfTaskLabel(16, kOneOfTaskNameColour);
  userNameLabel = oneOfTaskLabel(13, kOneOfTaskGrey);
  timePeriodLabel = oneOfTaskLabel(13, kOneOfTaskGrey);
  goingView = std::make_shared<platform::ui::View>();
  goingView->backgroundColor = Color::white();
  daysLabel = oneOfTaskLabel(20, kOneOfTaskGreen);
  daysLabel->textAlignment = platform::ui::TextAlignment::Center;
  dateTextLabel = oneOfTaskLabel(11, kOneOfTaskGrey);
  dateTextLabel->textAlignment = platform::ui::TextAlignment::Center;
  dateTextLabel->text = "到期";
  completedView = std::make_shared<platform::ui::View>();
  completedView->backgroundColor = Color::white();
  completedView->hidden = true;
  completedLabel_ = oneOfTaskLabel(12, kOneOfTaskGrey);
  completedLabel_->text = "已完成";
  completedLabel_->textAlignment = platform::ui::TextAlignment::Center;
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::ui::View>>{
           dotImageView, taskNameLabel, userNameLabel, timePeriodLabel, goingView, completedView, tagImageView}) {
    contentView().addSubview(v);
  }
  goingView->addSubview(daysLabel);
  goingView->addSubview(dateTextLabel);
  completedView->addSubview(completedLabel_);
}

// The count picks one of three looks: 5 gives a green "5", 1 a yellow "1", 0 a yellow "今", and -3
// a red "3" with "逾期" below it.
void OneOfTaskCell::setTaskStateDays(const std::string& state, int days) {
  if (days >= 2) {
    showPicture(*dotImageView, "bullet-green");
    dateTextLabel->text = "到期";
    daysLabel->text = std::to_string(days);
    daysLabel->textColor = kOneOfTaskGreen;
  } else if (days >= 0) {
    showPicture(*dotImageView, "bullet-yellow");
    dateTextLabel->text = "到期";
    daysLabel->text = days == 1 ? "1" : "今";
    daysLabel->textColor = kOneOfTaskYellow;
  } else {
    showPicture(*dotImageView, "bullet-red");
    dateTextLabel->text = "逾期";
    // Widened before the sign is turned, because negating the smallest int would overflow.
    daysLabel->text = std::to_string(-static_cast<long long>(days));
    daysLabel->textColor = kOneOfTaskRed;
  }
  // A state without a mark of its own shows none, not the mark of the task
  // this reused cell showed before.
  const char* mark = nullptr;
  if (state == "归档") mark = "task_yiguidang";
  if (state == "待审批") mark = "task_daishenpi";
  if (state == "已关闭" || state == "已撤销") mark = "task_yichexiao";
  const bool completed = state == "已完成";
  if (completed) {
    mark = "task_yiwancheng";
    // Replaces the bullet chosen from the day count, so this must come after it; the day texts
    // stay set but are hidden with goingView.
    showPicture(*dotImageView, "bullet-gray");
  }
  showPicture(*tagImageView, mark);
  completedView->hidden = !completed;
  goingView->hidden = completed;
}

void OneOfTaskCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  dotImageView->setFrame(Rect(kTimeLineX - 5, 14, 10, 10));
  // In a row 375 wide the name ends at 235, the mark spans 243 to 287 and the box starts at 305,
  // so the three stay apart.
  taskNameLabel->setFrame(Rect(40, 8, w - 180, 22));
  tagImageView->setFrame(Rect(w - 132, 8, 44, 20));
  userNameLabel->setFrame(Rect(40, 31, w - 120, 16));
  timePeriodLabel->setFrame(Rect(40, 49, w - 120, 16));
  for (auto* box : {goingView.get(), completedView.get()}) box->setFrame(Rect(w - 70, 5, 60, 60));
  daysLabel->setFrame(Rect(0, 6, 60, 28));
  dateTextLabel->setFrame(Rect(0, 34, 60, 18));
  completedLabel_->setFrame(Rect(0, 20, 60, 20));
}

// Gives the mark's picture name in brackets, such as "[task_daishenpi]", and an empty string for a
// task without a mark.
std::string OneOfTaskCell::consoleDescription() const {
  if (tagImageView->image && !tagImageView->hidden) return "[" + tagImageView->accessibilityLabel + "]";
  return {};
}
