/*
 * Shows a department's name on a white surface that can slide aside to uncover a delete button on
 * a menu view behind it. configContextMenuView() prepares the menu and the drag. Dragging and
 * sliding by call both describe the row to the shared swipe helpers from the same members, so they
 * work on one open or closed state. While the menu is open, changes of highlight and selection are
 * ignored, and reuse closes the row without animation.
 */
#include "org/new_dept_cell.h"

#include "Conv/list/swipe_menu_drag.h"
#include "org/org_tunables.h"
#include "platform/ui/label.h"
#include "store/records/dept.h"

using namespace platform::ui;

namespace {

std::shared_ptr<Label> makeName(Rect row) {
  // Leaves 40 points at the left and 30 at the right of the row: a row 320 wide gives a name 250
  // wide.
  auto name = std::make_shared<Label>(Rect(row.minX() + 40, row.minY(), row.width() - 70, row.height()));
  name->tag = NewDeptCell::kNameTag;
  name->numberOfLines = 2;
  name->lineBreakMode = LineBreakMode::CharWrap;
  name->font = Font::systemFont(16);
  return name;
}

}  // namespace

NewDeptCell::NewDeptCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  const Rect row(0, 0, 320, org::kDeptRowHeightPoints);
  setFrame(row);
  cell_view_ = std::make_shared<View>(row);
  cell_view_->backgroundColor = Color::white();
  cell_view_->autoresizingMask = kFlexibleWidth;
  cell_view_->addSubview(makeName(row));
  contentView().addSubview(cell_view_);
}

// The label is sized from the cell's frame at the moment of the call, so the frame has to be set
// before.
void NewDeptCell::addCommonView(TableViewCell& cell) { cell.contentView().addSubview(makeName(cell.frame())); }

void NewDeptCell::configCell(const Dept& dept) {
  // The label is found by its tag, and the result is used without a check: this relies on the
  // constructor having put a label with kNameTag into cell_view_.
  static_cast<Label*>(cell_view_->viewWithTag(kNameTag))->text = dept.dept_name();
}

// --- the swipe menu ---

void NewDeptCell::makeContextMenuView() {
  // Both configContextMenuView() and deleteButton() come here, in either order, so a second call
  // must leave the existing menu alone.
  if (context_menu_view_) return;
  context_menu_view_ = std::make_shared<View>(cell_view_->frame());
  context_menu_view_->backgroundColor = cell_view_->backgroundColor;
  context_menu_view_->autoresizingMask = kFlexibleWidth;
  context_menu_view_->hidden = true;
  // The menu lies under the surface, so sliding the surface uncovers it. It also stays hidden
  // until a drag starts to show it.
  contentView().insertSubviewBelowSubview(context_menu_view_, cell_view_.get());
  setNeedsLayout();
}

void NewDeptCell::configContextMenuView() {
  makeContextMenuView();
  // The button is there before the row is laid out, so the layout puts it
  // at the right edge.
  deleteButton();
  // A row may be configured again when it is reused; a second recogniser would handle the same
  // drag twice.
  if (pan_) return;
  pan_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) {
    if (auto* pan = dynamic_cast<PanGestureRecognizer*>(&g)) handlePan(*pan);
  });
  pan_->shouldBegin = [this](GestureRecognizer& g) { return gestureRecognizerShouldBegin(g); };
  addGestureRecognizer(pan_);
}

bool NewDeptCell::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<PanGestureRecognizer*>(&recognizer);
  // Only the row's own kind of drag is restricted; other recognisers may begin freely.
  if (!pan) return true;
  if (!slides_) return false;
  return conv::swipeMenuPanMayBegin(*pan, *this);
}

// Makes the button on first request and returns the same one afterwards. A row that is not
// editable gives null, so callers have to check; contextMenuWidth() then reports 0.
Button* NewDeptCell::deleteButton() {
  if (!editable_) return nullptr;
  if (!delete_button_) {
    // The menu's view only: a row asked for its button (its width, on
    // reuse) before it was set up to slide gets no drag from that.
    makeContextMenuView();
    // This width holds only until layoutSubviews() sets the final width and places the button at
    // the right edge.
    delete_button_ = std::make_shared<Button>(ButtonType::Custom,
                                              Rect(0, 0, kMenuButtonInitialWidthPoints, cell_view_->frame().height()));
    delete_button_->backgroundColor = Color::rgb255(246, 245, 250);
    delete_button_->setTitleColor(Color::black());
    delete_button_->titleLabel().font = Font::systemFont(15);
    if (!delete_button_title_.empty()) delete_button_->setTitle(delete_button_title_);
    delete_button_->addTarget([this](Control&) { deleteButtonTapped(); }, kTouchUpInside, this);
    context_menu_view_->addSubview(delete_button_);
  }
  return delete_button_.get();
}

void NewDeptCell::setDeleteButtonTitle(const std::string& title) {
  // The title is stored before the button is asked for: a row that is not editable yet has no
  // button, and receives the title when one is made.
  delete_button_title_ = title;
  if (auto* button = deleteButton()) button->setTitle(title);
}

double NewDeptCell::contextMenuWidth() {
  auto* button = deleteButton();
  return button ? button->frame().width() : 0;
}

void NewDeptCell::deleteButtonTapped() {
  if (delegate) delegate->contextMenuCellDidSelectDeleteOption(*this);
}

void NewDeptCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const Rect b = bounds();
  if (delete_button_) delete_button_->setFrame(Rect(b.width() - kMenuButtonWidthPoints, 0, kMenuButtonWidthPoints, b.height()));
}

void NewDeptCell::handlePan(PanGestureRecognizer& pan) {
  const conv::SwipeMenuRow row{*this, delegate, *cell_view_, false, bounceValue, context_menu_hidden_,
                               should_display_context_menu_view_, initial_touch_position_x_};
  conv::followSwipeMenuPan(
      pan, row,
      [this] {
        // The menu has to exist before the next line uses it, so a drag on a row without one
        // creates it first.
        if (!context_menu_view_) configContextMenuView();
        context_menu_view_->hidden = false;
      },
      [this] { return contextMenuWidth(); },
      [this](bool hidden) { setMenuOptionsViewHiddenAnimatedCompletionHandler(hidden, true); });
}

// Opens or closes the row by call rather than by drag. Without animation the duration is 0; the
// completion is handed on to the slide helper.
void NewDeptCell::setMenuOptionsViewHiddenAnimatedCompletionHandler(bool hidden, bool animated,
                                                                    std::function<void()> completion) {
  const conv::SwipeMenuRow row{*this, delegate, *cell_view_, false, bounceValue, context_menu_hidden_,
                               should_display_context_menu_view_, initial_touch_position_x_};
  conv::slideSwipeMenu(
      row, hidden, contextMenuWidth(), animated ? menuOptionsAnimationDuration : 0,
      [this](bool closed) {
        // A closed row shows nothing of its menu behind the surface.
        if (closed && context_menu_view_) context_menu_view_->hidden = true;
      },
      std::move(completion));
}

void NewDeptCell::setHighlighted(bool highlighted, bool animated) {
  // With the menu open the base class is not called, so a touch leaves the row's look unchanged.
  if (!context_menu_hidden_) return;
  if (context_menu_view_) context_menu_view_->hidden = true;
  TableViewCell::setHighlighted(highlighted, animated);
}

void NewDeptCell::setSelected(bool selected, bool animated) {
  if (!context_menu_hidden_) return;
  if (context_menu_view_) context_menu_view_->hidden = true;
  TableViewCell::setSelected(selected, animated);
}

void NewDeptCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  // Closes the row at once, so that it does not appear open, or still sliding, for the next
  // department.
  setMenuOptionsViewHiddenAnimatedCompletionHandler(true, false);
}
