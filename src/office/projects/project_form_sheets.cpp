// The project forms' sheets: the project type picker and the start and
// node day pickers, and what their "完成" writes into the form.
#include "office/projects/new_project_view_controller.h"

#include "Utils/custom_action_sheet.h"
#include "office/projects/project_form_internal.h"
#include "platform/clock.h"
#include "platform/ui/pickers.h"
#include "platform/ui/screen.h"

using platform::ui::Rect;

// The date sheet: "完成" writes the picked day into the row that opened it.
class DaySheetHolder {
 public:
  std::shared_ptr<CustomActionSheet> sheet;
  std::shared_ptr<platform::ui::DatePicker> picker;
  // True when the sheet sets the start day, false when it sets the node day; read again when the
  // sheet is answered.
  bool start = false;
};

// The type sheet: a picker of the project types, opened on the current one;
// "完成" takes the row it shows.
class TypeSheetHolder : public platform::ui::PickerViewDataSource, public platform::ui::PickerViewDelegate {
 public:
  explicit TypeSheetHolder(std::vector<std::string> types) : types_(std::move(types)) {}
  int numberOfComponentsInPickerView(platform::ui::PickerView&) override { return 1; }
  int pickerViewNumberOfRowsInComponent(platform::ui::PickerView&, int) override {
    return static_cast<int>(types_.size());
  }
  std::string pickerViewTitleForRowForComponent(platform::ui::PickerView&, int row, int) override {
    // A row outside the list gets an empty title instead of reading past the vector.
    return row >= 0 && static_cast<size_t>(row) < types_.size() ? types_[static_cast<size_t>(row)] : "";
  }
  std::shared_ptr<CustomActionSheet> sheet;
  std::shared_ptr<platform::ui::PickerView> picker;

 private:
  std::vector<std::string> types_;
};

void NewProjectViewController::openTypeSheet() {
  // The holder is the picker's data source and delegate through plain pointers, so the form keeps
  // it in typeSheet_ for as long as the sheet is open.
  typeSheet_ = std::make_shared<TypeSheetHolder>(projectTypes);
  typeSheet_->sheet = CustomActionSheet::createCustomActionSheetWithDelegate(this, 1);
  typeSheet_->sheet->titleLabel->text = "项目类型";
  typeSheet_->picker = std::make_shared<platform::ui::PickerView>(
      Rect(0, CustomActionSheet::kLineYPoints, platform::ui::Screen::bounds().width(), platform::ui::PickerView::kHeightPoints));
  typeSheet_->picker->showsSelectionIndicator = true;
  typeSheet_->picker->dataSource = typeSheet_.get();
  typeSheet_->picker->delegate = typeSheet_.get();
  // The rows are loaded before one is selected, so that row 1 exists when it is asked for.
  typeSheet_->picker->reloadAllComponents();
  // Type 3 sits in row 1 and any other value opens on row 0; actionSheetClickedButtonAtIndex maps
  // the rows back the same way.
  typeSheet_->picker->selectRowInComponent(projectType == 3 ? 1 : 0, 0);
  typeSheet_->sheet->contentView->addSubview(typeSheet_->picker);
  typeSheet_->sheet->showInView(view().get());
}

// One sheet serves both date rows; `start` picks the title here and, on \"完成\", the row that is
// written.
void NewProjectViewController::openDaySheet(bool start) {
  daySheet_ = std::make_shared<DaySheetHolder>();
  daySheet_->start = start;
  daySheet_->sheet = CustomActionSheet::createCustomActionSheetWithDelegate(this, 0);
  daySheet_->sheet->titleLabel->text = start ? "开始时间" : "节点时间";
  daySheet_->picker = std::make_shared<platform::ui::DatePicker>(
      Rect(0, CustomActionSheet::kLineYPoints, platform::ui::Screen::bounds().width(), platform::ui::DatePicker::kHeightPoints));
  daySheet_->picker->setDatePickerMode(platform::ui::DatePickerMode::Date);
  daySheet_->picker->setDate(platform::Clock::current().wallMillis());
  daySheet_->sheet->contentView->addSubview(daySheet_->picker);
  daySheet_->sheet->showInView(view().get());
}

// Both sheets report here and are told apart by address, not by title or index. Any button other
// than \"完成\" closes the sheet's holder without changing the form.
void NewProjectViewController::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) {
  if (typeSheet_ && &sheet == typeSheet_->sheet.get()) {
    const int row = typeSheet_->picker->selectedRowInComponent(0);
    // The row is checked as well as the button, because it indexes projectTypes below and decides
    // the type: row 0 gives 1, row 1 gives 3.
    if (index == CustomActionSheet::kDoneButtonIndex && (row == 0 || row == 1)) {
      projectType = row == 0 ? 1 : 3;
      projectTypeLabel->text = projectTypes[static_cast<size_t>(row)];
      projectNameTextField->placeholder = "请输入项目名称";
      // The name is emptied whenever a type is taken, even the one already set, so a name never
      // carries over from one type to the other.
      projectNameTextField->setText("");
      if (tableView) tableView->reloadData();  // the name row's "选择" is for fixed projects only
    }
    // Dropped last, since the picker was read through it. The holder may be the sheet's last
    // owner, so `sheet` must not be touched after this.
    typeSheet_.reset();
  } else if (daySheet_ && &sheet == daySheet_->sheet.get()) {
    if (index == CustomActionSheet::kDoneButtonIndex) {
      // The one picked value is stored as milliseconds for the record and as text for the row, so
      // the two agree. It may be any moment of the day, because only the day is written out.
      const int64_t day = daySheet_->picker->date();
      (daySheet_->start ? startDayMillis : nodeDayMillis) = day;
      (daySheet_->start ? projectStartTimeLable : projectTimeLabel)->text = office::formDayText(day);
    }
    daySheet_.reset();
  }
}
