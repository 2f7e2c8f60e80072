// The contacts tab's side of the department rows' swipe menu: which rows
// slide, the overlay while a menu is open, and adding or removing a common
// department on the server, stored here once the server confirmed it.
#include <utility>

#include "org/new_dept_cell.h"
#include "org/new_org_view_controller.h"
#include "platform/ui/view.h"
#include "session/roaming/user_data_conn.h"
#include "store/records/dept.h"
#include "store/side/user_data_dao.h"
#include "util/StringUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// These values go out with the request and are compared with the answer's dataType and updateType,
// so sending and receiving have to share them.
constexpr int kCommonDeptsData = 2;
constexpr int kAddUpdate = 1;
constexpr int kRemoveUpdate = 2;

// A clear view over the whole screen that asks its owner which view takes
// a touch.
class OverlayView : public View {
 public:
  explicit OverlayView(std::function<View*(Point)> hit) : hit_(std::move(hit)) {}
  // The point is converted to the null view's coordinates before the owner sees it, and
  // overlayHitTest converts from the same reference into the row. Because the owner may name a
  // view outside the overlay, a touch can still reach the open row lying underneath.
  View* hitTest(Point p) override { return hit_ ? hit_(convertPointToView(p, nullptr)) : this; }

 private:
  std::function<View*(Point)> hit_;
};

// Without a user database the department counts as not common, so the menu then offers to add it.
bool isCommon(const Dept& dept) {
  auto dao = UserDataDAO::getDatabase();
  return dao && dao->isCommonDept(dept.dept_id);
}

}  // namespace

// Checks the whole path and not just its end, so the answer stays true on levels below the common
// departments while that entry is on the path.
bool NewOrgViewController::pathHasCommonDepts() const {
  for (const auto& item : dept_array_) {
    if (const auto* d = org::asDept(item); d && (*d)->dept_type == org::kCommonDepts) return true;
  }
  return false;
}

// The path decides which level may slide: with the common departments on it, those of level 0;
// otherwise those of level 1 or deeper. A level 0 department in the ordinary tree therefore stays
// put. Employees, and rows outside section 0, never slide.
bool NewOrgViewController::canLeftSlideByIndexPath(IndexPath ip) const {
  if (ip.section != 0 || ip.row < 0 || static_cast<size_t>(ip.row) >= item_array_.size()) return false;
  const auto* d = org::asDept(item_array_[static_cast<size_t>(ip.row)]);
  if (!d) return false;
  if (pathHasCommonDepts()) return (*d)->dept_level == 0;
  return (*d)->dept_level >= 1;
}

// Both directions raise the same flag and the matching did-callback lowers it. In between,
// shouldShowMenuOptionsViewInCell answers false.
void NewOrgViewController::contextMenuWillShowInCell(TableViewCell&) { custom_editing_animation_in_progress_ = true; }
void NewOrgViewController::contextMenuWillHideInCell(TableViewCell&) { custom_editing_animation_in_progress_ = true; }

void NewOrgViewController::contextMenuDidShowInCell(TableViewCell& cell) {
  cell_displaying_menu_options_ = &cell;
  setCustomEditing(true);
  custom_editing_animation_in_progress_ = false;
  auto ip = org_table_->indexPathForCell(&cell);
  if (ip && ip->section == 0 && static_cast<size_t>(ip->row) < item_array_.size()) {
    if (const auto* d = org::asDept(item_array_[static_cast<size_t>(ip->row)])) {
      if (auto* row = dynamic_cast<NewDeptCell*>(&cell)) {
        // Asked of the database at each opening, so the title offers the opposite of the
        // department's present state even after an earlier change.
        row->setDeleteButtonTitle(util::ui::localized(isCommon(**d) ? "delete_common_dept" : "add_common_dept"));
      }
    }
  }
  // The indicator is gone while the menu is open; contextMenuDidHideInCell puts it back.
  cell.accessoryType = TableViewCellAccessoryType::None;
}

void NewOrgViewController::contextMenuDidHideInCell(TableViewCell& cell) {
  setCustomEditing(false);
  custom_editing_animation_in_progress_ = false;
  cell.accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
}

bool NewOrgViewController::shouldShowMenuOptionsViewInCell(TableViewCell&) {
  return custom_editing_ && !custom_editing_animation_in_progress_;
}

// Scroll lock, overlay and remembered row change together here. A call that repeats the current
// value does nothing, which matters because closing has two callers: the completion given by
// hideMenuOptionsAnimated and contextMenuDidHideInCell.
void NewOrgViewController::setCustomEditing(bool on) {
  if (custom_editing_ == on) return;
  custom_editing_ = on;
  if (on) {
    org_table_->scrollEnabled = false;
    if (!overlay_view_) {
      overlay_view_ = std::make_shared<OverlayView>([this](Point p) { return overlayHitTest(p); });
      overlay_view_->backgroundColor = Color::clear();
    }
    // The overlay is made once and reused, so its frame is set at each opening to follow the
    // view's current size.
    overlay_view_->setFrame(view()->bounds());
    view()->addSubview(overlay_view_);
  } else {
    org_table_->scrollEnabled = true;
    cell_displaying_menu_options_ = nullptr;
    if (overlay_view_) overlay_view_->removeFromSuperview();
  }
}

// A touch inside the open row goes to that row's own hit test, which keeps its menu button usable.
// A touch elsewhere starts closing the menu and is given to the overlay, so it does not also
// select the row under the finger.
View* NewOrgViewController::overlayHitTest(Point p) {
  TableViewCell* cell = cell_displaying_menu_options_;
  if (cell) {
    const Point inCell = cell->convertPointFromView(p, nullptr);
    if (cell->bounds().contains(inCell)) return cell->hitTest(inCell);
  }
  hideMenuOptionsAnimated(true);
  return overlay_view_.get();
}

void NewOrgViewController::hideMenuOptionsAnimated(bool animated) {
  auto* row = dynamic_cast<NewDeptCell*>(cell_displaying_menu_options_);
  if (!row) return;
  // Editing ends through the row's completion, not at once, so the overlay and the scroll lock
  // stay until the row calls back.
  row->setMenuOptionsViewHiddenAnimatedCompletionHandler(true, animated, [this] { setCustomEditing(false); });
}

bool NewOrgViewController::tableViewShouldHighlightRowAtIndexPath(TableView& table, IndexPath ip) {
  if (isResults(table) || !cell_displaying_menu_options_) return true;
  auto open = org_table_->indexPathForCell(cell_displaying_menu_options_);
  if (open && *open == ip) {
    hideMenuOptionsAnimated(true);
    return false;
  }
  return true;
}

// Only asks the server; the store changes in handleUserDataCmd once the answer is there. The
// update is the opposite of the current state: a department that is not yet common goes out with
// data type 2 and update type 1.
void NewOrgViewController::contextMenuCellDidSelectDeleteOption(TableViewCell& cell) {
  auto ip = org_table_->indexPathForCell(&cell);
  if (!ip || ip->section != 0 || static_cast<size_t>(ip->row) >= item_array_.size()) return;
  const auto* d = org::asDept(item_array_[static_cast<size_t>(ip->row)]);
  if (!d) return;
  auto conn = UserDataConn::getConn();
  const bool removing = isCommon(**d);
  const int update = removing ? kRemoveUpdate : kAddUpdate;
  const nlohmann::json ids = nlohmann::json::array({StringUtil::getStringValue((*d)->dept_id)});
  // Remembered only when the send call returns true, since a waiting request is what lets
  // handleUserDataCmd accept an answer.
  if (conn && conn->sendModiRequestWithDataTypeAndUpdateTypeAndData(kCommonDeptsData, update, ids)) {
    common_dept_request_ = CommonDeptRequest{*d, removing};
    UserTipsUtil::showLoadingView(util::ui::localized("me_loading_tip"));
  }
}

void NewOrgViewController::handleUserDataCmd(int cmdId, const nlohmann::json& change) {
  // Only an answer while this tab's own request waits is this tab's, and
  // only one about that change when it says which it is about.
  if (!common_dept_request_ || (cmdId != 200 && cmdId != 201 && cmdId != 202)) return;
  // A field the answer lacks falls back to the expected value and passes, while one that is
  // present has to match. During an addition, updateType 2 is ignored and the request goes on
  // waiting.
  if (change.is_object()) {
    const int update = common_dept_request_->removing ? kRemoveUpdate : kAddUpdate;
    if (change.value("dataType", kCommonDeptsData) != kCommonDeptsData || change.value("updateType", update) != update) {
      return;
    }
  }
  // Taken out before the outcome is looked at, so one answer settles the request and a repeated
  // one finds nothing waiting.
  const CommonDeptRequest request = *std::exchange(common_dept_request_, std::nullopt);
  const std::shared_ptr<Dept> dept = request.dept;
  if (!dept) return;
  UserTipsUtil::hideLoadingView();
  // The state at the time of sending: true means the department was common and is being removed.
  const bool common = request.removing;
  if (cmdId == 202) {
    UserTipsUtil::showAlert(util::ui::localized(common ? "me_common_departments_remove_timeout"
                                                       : "me_common_departments_add_timeout"));
    return;
  }
  if (cmdId == 201) {
    UserTipsUtil::showAlert(util::ui::localized(common ? "me_common_departments_remove_failure"
                                                       : "me_common_departments_add_failure"));
    return;
  }
  if (cmdId != 200) return;
  auto dao = UserDataDAO::getDatabase();
  if (!dao) return;
  if (!common) {
    dao->addCommonDept(nlohmann::json::array({StringUtil::getStringValue(dept->dept_id)}));
  } else {
    dao->removeCommonDept(dept->dept_id);
    // With the common departments on the path the row has to disappear too; in the ordinary tree
    // the department stays listed and only its stored mark goes.
    if (pathHasCommonDepts()) {
      // By the department, not the row it had: the list may have changed.
      std::erase_if(item_array_, [&](const org::DirItem& item) {
        const auto* d = org::asDept(item);
        return d && (*d)->dept_id == dept->dept_id;
      });
    }
  }
  // The menu is closed first, because the reload hands rows out anew and the open one could be
  // filled for another department.
  hideMenuOptionsAnimated(true);
  org_table_->reloadData();
}
