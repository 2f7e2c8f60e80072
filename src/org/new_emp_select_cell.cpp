/*
 * Lays out the member picker's employee row. The constructor makes the views once under their
 * tags, and both public fills pass through one layout routine, differing in the numbers they hand
 * over and in whether a department path is shown. The row keeps no selection of its own: the mark
 * is drawn from the employee's flag at each fill, so a reused row with a visible mark takes over
 * the new person's state.
 */
#include "org/new_emp_select_cell.h"

#include "org/directory_tree.h"
#include "org/org_tunables.h"
#include "org/user_display_util.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/emp.h"

using namespace platform::ui;

namespace {
constexpr double kNewEmpSelectRowHeight = org::kEmpRowHeightPoints;
}

NewEmpSelectCell::NewEmpSelectCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  setFrame(Rect(0, 0, 320, kNewEmpSelectRowHeight));
  selectionStyle = TableViewCellSelectionStyle::Gray;
  accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
  auto logo = UserDisplayUtil::getUserLogoView();
  logo->tag = kLogoTag;
  const Rect lf = logo->frame();
  logo->setFrame(Rect(30, (kNewEmpSelectRowHeight - lf.height()) / 2, lf.width(), lf.height()));
  contentView().addSubview(logo);

  auto name = std::make_shared<Label>(Rect(logo->frame().maxX() + 5, 0, 210, kNewEmpSelectRowHeight));
  name->tag = kNameTag;
  name->font = Font::systemFont(16);
  contentView().addSubview(name);
  auto path = std::make_shared<Label>(name->frame());
  path->tag = kPathTag;
  path->font = Font::systemFont(14);
  path->textColor = Color::rgb255(155, 155, 155);
  contentView().addSubview(path);

  auto mark = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 30, 30));
  mark->tag = kSelectTag;
  // A tap on the mark passes through to the row beneath it; the mark shows the state without
  // reacting to touches.
  mark->userInteractionEnabled = false;
  mark->accessibilityLabel = "Selection_01";
  contentView().addSubview(mark);

  auto zone = std::make_shared<ImageView>(Rect(0, 0, 60, 60));
  zone->tag = kInfoZoneTag;
  zone->userInteractionEnabled = true;
  info_view_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 60, 60));
  info_view_->accessibilityLabel = "info";
  zone->addSubview(info_view_);
  // Added to the cell itself, not to the content view, so it has to be looked up through the
  // cell's own viewWithTag, as layOut does.
  addSubview(zone);
}

// Dereferenced without a test, which holds because the constructor puts a button with this tag
// into the content view.
Button& NewEmpSelectCell::selectMark() { return *static_cast<Button*>(contentView().viewWithTag(kSelectTag)); }

void NewEmpSelectCell::selectBtnAndSelected(Button& button, bool selected) {
  auto picture = org::pictureOr(selected ? "Selection_01_ok" : "Selection_01",
                                selected ? Color::rgb255(63, 141, 226) : Color::rgb255(224, 224, 224), Size{30, 30});
  // All three states get the same picture, so pressing the button does not swap it and `selected`
  // alone decides what is seen.
  for (unsigned state : {kStateNormal, kStateHighlighted, kStateSelected}) button.setImage(picture, state);
  button.accessibilityLabel = selected ? "Selection_01_ok" : "Selection_01";
}

// logoX and nameWidthLess have to be changed together. With a row 320 wide and an avatar 40 wide,
// 70 and 100 start the name at 115 with width 180, while 50 and 80 start it at 95 with width 200.
// Both end at 295, so the info zone begins at 275 in either layout.
void NewEmpSelectCell::layOut(const Emp& emp, double logoX, double nameWidthLess, double markX, bool withPath) {
  auto* logo = static_cast<ImageView*>(contentView().viewWithTag(kLogoTag));
  auto* name = static_cast<Label*>(contentView().viewWithTag(kNameTag));
  auto* path = static_cast<Label*>(contentView().viewWithTag(kPathTag));
  UserDisplayUtil::setUserLogoViewAndEmpAndDisplayCurUserStatus(*logo, emp, true);
  const Rect lf = logo->frame();
  logo->setFrame(Rect(logoX, (kNewEmpSelectRowHeight - lf.height()) / 2, lf.width(), lf.height()));
  name->text = emp.emp_name();
  name->setFrame(Rect(logo->frame().maxX() + 5, logo->frame().minY(), frame().width() - lf.width() - nameWidthLess,
                      lf.height() / 2));
  path->text = withPath ? emp.parent_dept_list() : "";
  path->setFrame(Rect(name->frame().minX(), name->frame().maxY(), name->frame().width(), 25));
  if (path->text.empty()) name->setCenter(Point{name->center().x, kNewEmpSelectRowHeight / 2});
  Button& mark = selectMark();
  // A hidden mark keeps its old place and picture; after it is shown again the row has to be
  // filled once more to bring both up to date.
  if (!mark.hidden) {
    mark.setFrame(Rect(markX, 15, 30, 30));
    selectBtnAndSelected(mark, emp.isSelected);
  }
  View* zone = viewWithTag(kInfoZoneTag);
  zone->setFrame(Rect(name->frame().maxX() - 20, 0, 60, 60));
}

void NewEmpSelectCell::configureCell(const Emp& emp) { layOut(emp, 70, 100, 38, false); }

void NewEmpSelectCell::configureWithDeptCell(const Emp& emp) { layOut(emp, 50, 80, 10, true); }
