// The chats tab's side of the row swipe menu.
#include "Conv/list/contact_view_controller.h"
#include "Conv/list/menu_overlay_view.h"
#include "Conv/list/query_result_cell.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/simple_controls.h"
#include "store/records/conversation.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {
std::shared_ptr<QueryResultCell> rowOf(TableViewCell& cell) {
  return std::dynamic_pointer_cast<QueryResultCell>(cell.self());
}
}  // namespace

bool contactViewController::shouldShowMenuOptionsViewInCell(TableViewCell&) {
  return custom_editing_ && !custom_editing_animation_in_progress_;
}

void contactViewController::contextMenuWillShowInCell(TableViewCell&) { custom_editing_animation_in_progress_ = true; }

void contactViewController::contextMenuWillHideInCell(TableViewCell&) { custom_editing_animation_in_progress_ = true; }

void contactViewController::contextMenuDidShowInCell(TableViewCell& cell) {
  auto row = rowOf(cell);
  if (!row) return;
  cell_displaying_menu_options_ = row;
  setCustomEditing(true);
  custom_editing_animation_in_progress_ = false;
  bool top = false;
  if (person_table_) {
    if (auto ip = person_table_->indexPathForCell(row.get());
        ip && ip->row >= 0 && static_cast<size_t>(ip->row) < itemArray().size()) {
      top = itemArray()[static_cast<size_t>(ip->row)]->isSetTop;
    }
  }
  Button* more = row->moreOptionsButton();
  more->setBackgroundImage(Image::pictureNamed(top ? "cellMenuDown" : "cellMenuUp"));
  more->accessibilityLabel = top ? "cellMenuDown" : "cellMenuUp";
  // Words as well as the artwork, so that the buttons say what they do.
  row->setMoreOptionsButtonTitle(util::ui::localized(top ? "cancel_top" : "set_top"));
  row->setDeleteButtonTitle(util::ui::localized("delete"));
}

void contactViewController::contextMenuDidHideInCell(TableViewCell&) {
  setCustomEditing(false);
  custom_editing_animation_in_progress_ = false;
}

void contactViewController::setCustomEditing(bool editing) {
  if (custom_editing_ == editing) return;
  custom_editing_ = editing;
  if (person_table_) person_table_->scrollEnabled = !editing;
  if (editing) {
    if (!overlay_view_) {
      overlay_view_ = std::make_shared<MenuOverlayView>(view()->bounds());
      overlay_view_->delegate = [this](MenuOverlayView& overlay, Point p) -> View* {
        auto row = cell_displaying_menu_options_;
        if (!row) return &overlay;
        const Point inRow = overlay.convertPointToView(p, row.get());
        if (!row->bounds().contains(inRow)) {
          hideMenuOptionsAnimated(true);
          return &overlay;
        }
        return row->hitTest(inRow);
      };
    }
    overlay_view_->setFrame(view()->bounds());
    view()->addSubview(overlay_view_);
    if (shouldDisableUserInteractionWhileEditing && person_table_) {
      for (auto& sub : person_table_->subviews()) {
        if (sub.get() != cell_displaying_menu_options_.get() && sub != overlay_view_ && sub->gestureRecognizers().empty()) {
          sub->userInteractionEnabled = false;
        }
      }
    }
  } else {
    cell_displaying_menu_options_.reset();
    if (overlay_view_) overlay_view_->removeFromSuperview();
    if (person_table_) {
      for (auto& sub : person_table_->subviews()) {
        if (sub->gestureRecognizers().empty()) sub->userInteractionEnabled = true;
      }
    }
  }
}

void contactViewController::hideMenuOptionsAnimated(bool animated) {
  auto row = cell_displaying_menu_options_;
  if (!row) return;
  std::weak_ptr<bool> alive = alive_;
  row->setMenuOptionsViewHiddenAnimatedCompletionHandler(true, animated, [this, alive] {
    if (!alive.expired()) setCustomEditing(false);
  });
}

void contactViewController::contextMenuCellDidSelectMoreOption(TableViewCell& cell) {
  if (!person_table_) return;
  auto ip = person_table_->indexPathForCell(&cell);
  if (!ip || ip->row < 0) return;
  toggleTopAtIndex(static_cast<size_t>(ip->row));
  hideMenuOptionsAnimated(true);
}

void contactViewController::contextMenuCellDidSelectDeleteOption(TableViewCell& cell) {
  if (!person_table_) return;
  auto ip = person_table_->indexPathForCell(&cell);
  if (!ip || ip->row < 0) return;
  hideMenuOptionsAnimated(false);
  deleteConversationAtIndex(static_cast<size_t>(ip->row));
}

bool contactViewController::tableViewShouldHighlightRowAtIndexPath(TableView& t, IndexPath ip) {
  if (cell_displaying_menu_options_ && !isResults(t) && t.indexPathForCell(cell_displaying_menu_options_.get()) == ip) {
    hideMenuOptionsAnimated(true);
    return false;
  }
  return true;
}

void contactViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto sc = StatusConn::getConn()) sc->setCurViewController({});
  if (topactivity_) {
    topactivity_->removeFromSuperview();
    topactivity_.reset();
  }
  hideMenuOptionsAnimated(true);
  // A chat opened from the search results lies over them, not under them.
  if (search_display_) search_display_->setCovered(true);
}
