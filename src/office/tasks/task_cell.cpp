/*
 * Builds a task row from four text labels, a bullet, a mark and a 60-point square at the right for
 * the day count and the finished text. setLeftIcon turns a kind into the bullet, colours and
 * caption; it writes neither the day count nor the task's texts, which have to be put into the
 * labels separately. Layout depends only on the row's width, and consoleDescription reports the
 * mark alone.
 */
#include "office/tasks/task_cell.h"

#include "platform/ui/image.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

Color taskTextColor() { return Color::rgb255(0x54, 0x5c, 0x69); }
Color lightGrey() { return Color::rgb255(170, 170, 170); }

std::shared_ptr<platform::ui::Label> makeLabel(double size, Color color) {
  auto l = std::make_shared<platform::ui::Label>();
  l->font = platform::ui::Font::systemFont(size);
  l->textColor = color;
  return l;
}
}  // namespace

// The nesting matters for layout: viewYuqi and viewFinished lie inside timeViewBack and hold their
// own labels, so those frames count from the square's corner and move with it.
TaskCell::TaskCell() : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kReuseIdentifier) {
  leftImage = std::make_shared<platform::ui::ImageView>();
  labelTaskName = makeLabel(16, taskTextColor());
  labelTaskPeople = makeLabel(12, taskTextColor());
  labelSuoshu = makeLabel(12, taskTextColor());
  labelEndTime = makeLabel(12, taskTextColor());
  timeViewBack = std::make_shared<platform::ui::View>();
  viewYuqi = std::make_shared<platform::ui::View>();
  labelDays = makeLabel(20, taskTextColor());
  labelDays->textAlignment = platform::ui::TextAlignment::Center;
  labelYuqi = makeLabel(11, Color::rgb255(160, 165, 174));
  labelYuqi->textAlignment = platform::ui::TextAlignment::Center;
  labelYuqi->text = "到期";
  viewFinished = std::make_shared<platform::ui::View>();
  viewFinished->hidden = true;
  finishedLabel = makeLabel(12, Color::rgb255(160, 165, 174));
  finishedLabel->text = "已完成";
  finishedLabel->textAlignment = platform::ui::TextAlignment::Center;
  markImgView = std::make_shared<platform::ui::ImageView>();
  contentView().addSubview(leftImage);
  contentView().addSubview(labelTaskName);
  contentView().addSubview(labelTaskPeople);
  contentView().addSubview(labelSuoshu);
  contentView().addSubview(labelEndTime);
  contentView().addSubview(timeViewBack);
  timeViewBack->addSubview(viewYuqi);
  viewYuqi->addSubview(labelDays);
  viewYuqi->addSubview(labelYuqi);
  timeViewBack->addSubview(viewFinished);
  viewFinished->addSubview(finishedLabel);
  contentView().addSubview(markImgView);
}

void TaskCell::setLeftIcon(int32_t kind) {
  leftIcon = kind;
  // Clears the grey that a completed task leaves behind, so a cell reused for an open task gets
  // its normal text colour back.
  for (auto* l : {labelTaskName.get(), labelTaskPeople.get(), labelSuoshu.get(), labelEndTime.get()}) {
    l->textColor = taskTextColor();
  }
  // Only the overdue case replaces this caption, so it is reset here for the others.
  labelYuqi->text = "到期";
  // The picture's file name doubles as the accessibility label, so renaming a picture changes that
  // label too.
  auto bullet = [this](const char* name) {
    leftImage->image = platform::ui::Image::pictureNamed(name);
    leftImage->accessibilityLabel = name;
  };
  switch (kind) {
    case kOverdue:
      bullet("bullet-red.png");
      labelDays->textColor = Color::rgb255(223, 5, 32);
      labelYuqi->text = "逾期";
      viewFinished->hidden = true;
      break;
    case kDueSoon:
      bullet("bullet-yellow.png");
      labelDays->textColor = Color::rgb255(245, 176, 12);
      viewFinished->hidden = true;
      break;
    case kDueLater:
      bullet("bullet-green.png");
      labelDays->textColor = Color::rgb255(48, 132, 16);
      viewFinished->hidden = true;
      break;
    case kCompleted:
      bullet("bullet-gray.png");
      viewFinished->hidden = false;
      for (auto* l : {labelTaskName.get(), labelTaskPeople.get(), labelSuoshu.get(), labelEndTime.get()}) {
        l->textColor = lightGrey();
      }
      break;
    // An unlisted kind gets only the resets above; bullet, day colour and viewFinished stay as the
    // last call left them.
    default:
      break;
  }
}

void TaskCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  leftImage->setFrame(Rect(10, 14, 10, 10));
  labelTaskName->setFrame(Rect(28, 8, w - 110, 22));
  labelTaskPeople->setFrame(Rect(28, 32, w - 110, 18));
  labelSuoshu->setFrame(Rect(28, 52, (w - 110) / 2, 18));
  // This label and labelSuoshu split one line: with w at 320 each is 105 wide and this one starts
  // at 133.
  labelEndTime->setFrame(Rect(28 + (w - 110) / 2, 52, (w - 110) / 2, 18));
  timeViewBack->setFrame(Rect(w - 70, 10, 60, 60));
  viewYuqi->setFrame(Rect(0, 0, 60, 60));
  labelDays->setFrame(Rect(0, 6, 60, 28));
  labelYuqi->setFrame(Rect(0, 34, 60, 18));
  viewFinished->setFrame(Rect(0, 0, 60, 60));
  finishedLabel->setFrame(Rect(0, 20, 60, 20));
  markImgView->setFrame(Rect(w - 120, 4, 44, 20));
}

std::string TaskCell::consoleDescription() const {
  std::string s;
  // The constructor gives the mark no accessibilityLabel, so one has to be set along with the
  // picture for the brackets to hold text. Without a picture, or with the mark hidden, the result
  // is empty.
  if (markImgView->image && !markImgView->hidden) s += "[" + markImgView->accessibilityLabel + "]";
  return s;
}
