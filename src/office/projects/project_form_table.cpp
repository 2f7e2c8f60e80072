// The project forms' table: the rows of each section, their heights,
// headers and cells, and what a tap on a row opens.
#include "office/projects/new_project_view_controller.h"

#include "Utils/qz_utils.h"
#include "office/projects/project_figures.h"
#include "office/projects/project_form_internal.h"
#include "platform/ui/screen.h"

using platform::ui::Color;
using platform::ui::Rect;

// Lists the kinds of row, not the rows themselves: MembersTitle stands for a title and a grid row,
// and Task for one row per entry of allTaskArray. rowAt and tableViewNumberOfRowsInSection must
// expand the list in the same way, or the table asks for rows that rowAt cannot name.
void NewProjectViewController::buildSections() {
  sections_ = {{Row::Type},
               {Row::Name, Row::Desc, Row::Start, Row::Node, Row::Priority},
               {Row::MembersTitle},
               takesTasks() ? std::vector<Row>{Row::AddTask, Row::Task, Row::Create} : std::vector<Row>{Row::Create}};
}

// Turns an index path into a kind of row. With two tasks the last section reads AddTask, Task,
// Task, Create for rows 0 to 3. A section outside the list throws through at().
NewProjectViewController::Row NewProjectViewController::rowAt(platform::ui::IndexPath ip) const {
  const auto& rows = sections_.at(static_cast<size_t>(ip.section));
  if (rows == std::vector<Row>{Row::MembersTitle}) return ip.row == 0 ? Row::MembersTitle : Row::Member;
  // The task section is known by its shape, three entries with Task in second place, so another
  // section of three rows is not mistaken for it.
  if (rows.size() == 3 && rows[1] == Row::Task) {
    if (ip.row == 0) return Row::AddTask;
    // Row 0 is the add button, so tasks fill rows 1 up to and including the array's size.
    return static_cast<size_t>(ip.row) <= allTaskArray.size() ? Row::Task : Row::Create;
  }
  return rows.at(static_cast<size_t>(ip.row));
}

int NewProjectViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  const auto& rows = sections_[static_cast<size_t>(section)];
  if (rows == std::vector<Row>{Row::MembersTitle}) return 2;
  // The add and create rows plus one per task: two tasks give four rows.
  if (rows.size() == 3 && rows[1] == Row::Task) return 2 + static_cast<int>(allTaskArray.size());
  return static_cast<int>(rows.size());
}

double NewProjectViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  const Row r = rowAt(ip);
  if (r == Row::Create || r == Row::Task) return 70;
  if (r == Row::Counts) return 60;
  if (r == Row::Member) {
    // The row grows with the grid's content, but no further than the grid's own frame.
    return std::min(bjGridView->contentHeight(), bjGridView->frame().height());
  }
  return 44;
}

std::shared_ptr<platform::ui::View> NewProjectViewController::tableViewViewForHeaderInSection(platform::ui::TableView&, int) {
  const double w = platform::ui::Screen::bounds().width();
  auto header = std::make_shared<platform::ui::View>(Rect(0, 0, w, 10));
  header->backgroundColor = Color::rgb255(244, 246, 249);
  // The lines lie at the top and near the bottom of the 10-point band. scrollViewDidScroll counts
  // on the same 10 points, so change both together.
  for (double y : {0.0, 9.0}) {
    auto line = std::make_shared<platform::ui::View>(Rect(0, y, w, 0.5));
    line->backgroundColor = office::kFormLine;
    header->addSubview(line);
  }
  return header;
}

platform::ui::TableViewCellPtr NewProjectViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                       platform::ui::IndexPath ip) {
  // A new cell is built on every call instead of reusing one, so no subview of another row is left
  // in it. The form's own controls, such as the text fields and the grid, are single objects
  // placed into whichever cell is newest.
  auto cell = std::make_shared<platform::ui::TableViewCell>(
      platform::ui::TableViewCellStyle::Default,
      "cellIndentify" + std::to_string(ip.section) + std::to_string(ip.row));
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  cell->textLabel().textColor = office::nameColour();
  cell->textLabel().font = platform::ui::Font::systemFont(17);
  // Sets the title and, if there is one, the control beside it. The indicator also needs an
  // editable form, since taps open nothing otherwise.
  auto put = [&](const std::string& title, std::shared_ptr<platform::ui::View> content, bool disclosure) {
    cell->textLabel().text = title;
    if (content) cell->contentView().addSubview(content);
    // The edit form's rows show no indicator.
    if (disclosure && editable() && !isEditForm()) cell->accessoryType = platform::ui::TableViewCellAccessoryType::DisclosureIndicator;
  };
  // The name, description, date and "选择责任人" rows end in a half-point line.
  auto underline = [&] {
    // From under the titles' left edge to the right edge (320 points on a
    // 320-point screen, the layout's measure).
    auto line = std::make_shared<platform::ui::View>(Rect(15, 43.5, platform::ui::Screen::width(), 0.5));
    line->backgroundColor = Color::rgb255(206, 214, 223);
    cell->contentView().addSubview(line);
  };
  const Row row = rowAt(ip);
  // The edit form lines its status rows and its type row too.
  if (row == Row::Name || row == Row::Desc || row == Row::Start || row == Row::Node || row == Row::MembersTitle ||
      row == Row::Risk || row == Row::Progress || (row == Row::Type && isEditForm())) {
    underline();
  }
  switch (row) {
    case Row::Type: put("项目类型", projectTypeLabel, true); break;
    case Row::Name:
      put("项目名称", projectNameTextField, false);
      // Only a fixed project (type 1) gets the button beside its name, which is why taking another
      // type reloads the table.
      if (projectType == 1 && editable()) cell->contentView().addSubview(fixationButton);
      break;
    case Row::Desc: put("项目描述", projectDescTextField, false); break;
    case Row::Start: put("开始时间", projectStartTimeLable, true); break;
    case Row::Node: put("节点时间", projectTimeLabel, true); break;
    case Row::Priority: put("优先级", prioritySegment, false); break;
    // A title only: the people are chosen from the grid's add tile.
    case Row::MembersTitle: put("选择责任人", nullptr, false); break;
    case Row::Member: {
      // The row can be shorter than the grid's frame when there are few people; clipping keeps the
      // grid from drawing over the next section.
      cell->clipsToBounds = true;
      cell->contentView().addSubview(bjGridView);
      break;
    }
    case Row::Create: cell->contentView().addSubview(createButton); break;
    case Row::AddTask: cell->contentView().addSubview(addTaskButton); break;
    case Row::Task: {
      // Row 0 of this section is the add button, so row 1 shows task 0.
      const size_t i = static_cast<size_t>(ip.row - 1);
      if (i >= allTaskArray.size()) break;
      const nlohmann::json& task = allTaskArray[i];
      auto text = [&](const nlohmann::json& j, const char* key) {
        return QZUtils::stringFromObject(QZUtils::member(j, key)).value_or("");
      };
      auto name = office::formLabel(Rect(15, 8, 220, 20));
      name->text = text(task, "Bussinesstitle");
      name->textColor = office::nameColour();
      cell->contentView().addSubview(name);
      const nlohmann::json* flow = QZUtils::member(task, "WorkFlowList");
      auto people = office::formLabel(Rect(15, 30, 220, 16), 13);
      // Only the first entry of the flow is named. A missing, non-array or empty list is caught
      // before the index is used and leaves the line blank.
      people->text = flow && flow->is_array() && !flow->empty() ? text((*flow)[0], "cnname") : "";
      people->textColor = Color::rgb255(160, 165, 174);
      cell->contentView().addSubview(people);
      auto day = [&](const char* key) {
        // A day such as 2024-3-5 is shown as 2024.03.05. One that cannot be read becomes empty,
        // though the dash between the two days stays.
        return QZUtils::DateStringFromDateFormatToDateFormat(text(task, key), "yyyy-M-d", "yyyy.MM.dd").value_or("");
      };
      auto period = office::formLabel(Rect(15, 48, 220, 16), 13);
      period->text = day("BeginTime") + "-" + day("EndTime");
      period->textColor = Color::rgb255(160, 165, 174);
      cell->contentView().addSubview(period);
      auto remove = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
      remove->setFrame(Rect(platform::ui::Screen::bounds().width() - 60, 20, 50, 30));
      remove->setTitle("删除");
      remove->setTitleColor(office::riskRed());
      remove->tag = static_cast<int>(10000 + i);
      remove->accessibilityLabel = "删除 " + name->text;
      // Held weakly because the cell owns the button and the button owns the handler: a strong
      // cell here would keep itself alive, and a strong form would be kept alive by its own table.
      std::weak_ptr<ViewController> weakForm = weak_from_this();
      std::weak_ptr<platform::ui::TableViewCell> weakCell = cell;
      // The task is the one the row shows when the button is tapped: rows
      // after a deleted one move up and keep their cells.
      remove->addTarget([weakForm, weakCell](platform::ui::Control&) {
        auto s = std::static_pointer_cast<NewProjectViewController>(weakForm.lock());
        auto c = weakCell.lock();
        if (!s || !c || !s->tableView) return;
        // A cell that has left the table has no index path, and then nothing is deleted. The row
        // must be at least 1, since taking 1 from 0 would wrap round in size_t.
        if (auto at = s->tableView->indexPathForCell(c.get()); at && at->row >= 1) {
          s->deleteTask(static_cast<size_t>(at->row - 1));
        }
      }, platform::ui::kTouchUpInside);
      cell->contentView().addSubview(remove);
      break;
    }
    case Row::Risk:
    case Row::Progress:
    // The three status rows, which buildSections above does not list, share one filler.
    case Row::Counts: fillStatusRow(row, *cell); break;
  }
  return cell;
}

// Both fields give up the keyboard first, on every tap and even in a form that cannot be edited,
// so that it is gone before a sheet opens.
void NewProjectViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  projectNameTextField->resignFirstResponder();
  projectDescTextField->resignFirstResponder();
  table.deselectRowAtIndexPath(ip, true);
  if (!editable()) return;
  switch (rowAt(ip)) {
    case Row::Type: openTypeSheet(); break;
    case Row::Start: openDaySheet(true); break;
    case Row::Node: openDaySheet(false); break;
    // The people, the tasks and the create button have controls of their
    // own; their rows, like the others, do nothing.
    default: break;
  }
}

// Moves the table's top inset up with the scrolling, so that a section header leaves with its rows
// instead of sticking to the top edge. An offset of 4 gives an inset of -4, and 25 gives -10, the
// full header. Pulling down below 0 leaves the inset as it was.
void NewProjectViewController::scrollViewDidScroll(platform::ui::ScrollView& scroll) {
  constexpr double kHeaderPoints = 10;
  const double y = scroll.contentOffset().y;
  if (y >= 0 && y < kHeaderPoints) {
    scroll.contentInset.top = -y;
  } else if (y >= kHeaderPoints) {
    scroll.contentInset.top = -kHeaderPoints;
  }
}

// The return key in either field closes the keyboard for both, so it does not matter which one
// sent it.
bool NewProjectViewController::textFieldShouldReturn(platform::ui::TextField&) {
  projectNameTextField->resignFirstResponder();
  projectDescTextField->resignFirstResponder();
  return true;
}
