// The member grid of the conversation details screen: four members a row,
// the add and remove cells after them (or in the bar below the grid when
// they do not fit), the expand button of a long list, delete mode, and the
// removal of a member.
#include <algorithm>
#include <chrono>

#include "Conv/details/chat_message_view_controller.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "session/manager/portal_screens.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// Both tags are negative so that they cannot collide with a member's tag, which is its index in
// dataArray and starts at 0.
constexpr int kAddCellTag = -1;
constexpr int kRemoveCellTag = -2;

std::string gridText(const char* key) { return StringUtil::getLocalizableString(key); }

// A fractional count of seconds does not convert by itself to a clock duration of whole ticks, so
// the cast is explicit; 0.05 becomes 50 milliseconds in the clock's ticks.
platform::Clock::Duration gridSeconds(double s) {
  return std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(s));
}

// Copies just the id, logo and sex that the image helper needs. When it finds no picture, the
// default logo for the same data is used.
ImagePtr avatarOf(const Emp& member) {
  AvatarEmp a;
  a.emp_id = member.emp_id();
  a.emp_logo = member.emp_logo();
  a.emp_sex = member.emp_sex;
  auto logo = ImageUtil::getLogo(a);
  return logo ? logo : ImageUtil::getDefaultLogo(a);
}

// The first rule that holds. The phone and computer marks show only for a
// member whose state is not hidden (the directory's login rules); leave and
// offline show for every member.
const char* presenceMark(const Emp& member) {
  // A member without a permission object counts as not hidden. For example, status 1 with login 1
  // gives the phone mark, but the leave mark if the state is hidden; status 0 with a hidden state
  // matches no rule and gives no mark.
  const bool stateHidden = member.permission && member.permission->hideState();
  const int status = member.emp_status();
  const int login = member.loginType();
  if (!stateHidden && (status == 0 || status == 1) && login != 3) return "cell_phone";
  if (status == 1) return "status_leave";
  if (!stateHidden && status == 0 && login == 3) return "pc_login";
  if (status == 2) return "offline_icon";
  return nullptr;
}

// Accepts a number sent either as a JSON integer or as text, so 12 and "12" both give 12. Text
// without a leading number, and other JSON types, give 0.
int gridIntOf(const nlohmann::json& v) {
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_string()) {
    return platform::leadingInteger<int>(v.get<std::string>(), 0);
  }
  return 0;
}

}  // namespace

// Builds the lasting parts of the header with heights and positions that are still provisional;
// the closing call to showMemberScrollow sets the real ones and adds the cells. That call also
// needs actionTable_, so the table must exist before this runs.
void chatMessageViewController::addGroupMemberView() {
  const double width = view()->bounds().width() > 0 ? view()->bounds().width() : 320;
  memberParentView_ = std::make_shared<View>(Rect(0, 0, width, 0));
  memberParentView_->backgroundColor = Color::white();
  memberScroll_ = std::make_shared<View>(Rect(0, 0, width, 0));
  memberParentView_->addSubview(memberScroll_);
  expandButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(width - 60, 0, 60, 40));
  expandButton_->tag = 0;
  expandButton_->setTitle(gridText("chatmessage_more"));
  expandButton_->titleLabel().font = Font::systemFont(12);
  expandButton_->setTitleColor(Color::rgb255(16, 135, 247));
  expandButton_->contentHorizontalAlignment = ContentHorizontalAlignment::Left;
  expandButton_->setImage(Image::pictureNamed("arrow_2.png"));
  expandButton_->addTarget([this](Control&) { externDoAction(); }, kTouchDown, this);
  memberParentView_->addSubview(expandButton_);
  flagParentView_ = std::make_shared<View>(Rect(0, 0, width, conv::kMemberBarPoints));
  addMemberButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(32.5, 10, 45, 60));
  addMemberButton_->tag = kAddCellTag;
  addMemberButton_->setBackgroundImage(Image::pictureNamed("addmember.png"));
  addMemberButton_->accessibilityLabel = gridText("chatmessage_add_member");
  addMemberButton_->addTarget([this](Control&) { iconbuttonAction(kAddCellTag); }, kTouchUpInside, this);
  delMemberButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(102.5, 10, 45, 60));
  delMemberButton_->tag = kRemoveCellTag;
  delMemberButton_->setBackgroundImage(Image::pictureNamed("deleteGroupMember.png"));
  delMemberButton_->accessibilityLabel = gridText("chatmessage_delete_member");
  delMemberButton_->addTarget([this](Control&) { iconbuttonAction(kRemoveCellTag); }, kTouchUpInside, this);
  flagParentView_->addSubview(addMemberButton_);
  flagParentView_->addSubview(delMemberButton_);
  memberParentView_->addSubview(flagParentView_);
  // A touch on the grid's free space or on the bar leaves delete mode.
  for (auto* area : {memberScroll_.get(), flagParentView_.get()}) {
    auto cancel = std::make_shared<Button>(ButtonType::Custom, area->bounds());
    // The grid is still 0 high at this point, so its button has to grow with it when
    // showMemberScrollow sets the height. The cells are added later and so lie above that button,
    // which a rebuild leaves in place.
    cancel->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
    cancel->addTarget([this](Control&) { cancelDeleteStatus(); }, kTouchUpInside, this);
    area->addSubview(cancel);
  }
  showMemberScrollow();
}

// Rebuilds the whole grid from dataArray, talkType, start_Delete and the expand button's tag. It
// first decides which extra cells, bar and expand button are wanted, then sets the frames from top
// to bottom, and finally makes the cells. Code that changes one of these inputs must call it for
// the change to show.
void chatMessageViewController::showMemberScrollow() {
  // An icon's superview is its item view, so removing that takes the avatar, name and delete badge
  // away together. A cell that is not in iconButtons_ would stay behind on the next rebuild.
  for (auto& b : iconButtons_) {
    if (auto* item = b->superview()) item->removeFromSuperview();
  }
  iconButtons_.clear();
  deleteBadges_.clear();
  const int n = static_cast<int>(dataArray.size());
  if (talkType == 0) {
    setTitle(gridText("chatmessage_chat_messages"));
  } else {
    setTitleWithMemberCount(dataArray.size());
  }
  const bool expanded = expandButton_->tag == 1;
  int cells = n;
  bool addCell = false, removeCell = false, showExpand = false, showBar = false, allRows = true;
  bool barHasRemove = false;
  if (talkType == 0 && n == 2) {
    // A chat of two gets its two members and the add cell, never a remove cell.
    addCell = true;
    cells = 3;
  } else if (isSystemGroup_) {
    // A system group offers neither add nor remove, so only the members count towards the
    // collapsed limit.
    showExpand = n > conv::kMembersPerRow * conv::kCollapsedRows;
    allRows = !showExpand || expanded;
  } else {
    addCell = true;
    // Only the group's creator may remove members. An id of 0 stands for no known creator and so
    // matches nobody.
    removeCell = talkType != 0 && create_emp_id != 0 && std::to_string(create_emp_id) == conn::getConn()->userId.get();
    const int withCells = n + 1 + (removeCell ? 1 : 0);
    // The extra cells count towards the limit. If the collapsed grid held 12 cells, a creator's
    // group of 10 would just fit with both cells; with 11 members, 13 cells would not, so both
    // move to the bar, while the expand button waits until there are more than 12 members.
    if (withCells <= conv::kMembersPerRow * conv::kCollapsedRows) {
      cells = withCells;
    } else {
      barHasRemove = removeCell;
      addCell = removeCell = false;
      showBar = true;
      showExpand = n > conv::kMembersPerRow * conv::kCollapsedRows;
      allRows = !showExpand || expanded;
    }
  }
  // Rounds up to whole rows: with four a row, 5 cells give (5 + 3) / 4 = 2 rows. An empty grid
  // still gets the height of one row.
  const int rows = (cells + conv::kMembersPerRow - 1) / conv::kMembersPerRow;
  const double gridHeight =
      allRows ? conv::kMemberRowPoints * std::max(rows, 1) : conv::kMemberRowPoints * conv::kCollapsedRows;
  Rect f = memberScroll_->frame();
  memberScroll_->setFrame(Rect(f.minX(), f.minY(), f.width(), gridHeight));
  // The running height of the header: grid, then expand button, then bar. Each part takes its
  // position from the sum so far, so the order of these blocks is the order on screen.
  double header = gridHeight;
  expandButton_->hidden = true;
  if (showExpand) {
    expandButton_->hidden = false;
    Rect e = expandButton_->frame();
    expandButton_->setFrame(Rect(e.minX(), f.minY() + gridHeight, e.width(), e.height()));
    header += e.height();
  }
  flagParentView_->hidden = true;
  if (showBar) {
    flagParentView_->hidden = false;
    header += conv::kMemberBarPoints;
    Rect b = flagParentView_->frame();
    flagParentView_->setFrame(Rect(b.minX(), header - conv::kMemberBarPoints, b.width(), b.height()));
    delMemberButton_->hidden = !barHasRemove;
  }
  Rect p = memberParentView_->frame();
  memberParentView_->setFrame(Rect(p.minX(), p.minY(), p.width(), header));
  // Handed over only after its frame is set, so that the table receives the header at its final
  // height.
  actionTable_->setTableHeaderView(memberParentView_);
  for (int i = 0; i < cells; ++i) {
    const int row = i / conv::kMembersPerRow, column = i % conv::kMembersPerRow;
    if (!allRows && row >= conv::kCollapsedRows) break;
    if (i >= n && !addCell) break;
    // Columns start at 25, 95, 165 and 235, so cells 60 wide leave a gap of 10 between them.
    addMemberItem(i, n, 25 + 70 * column, conv::kMemberRowPoints * row);
  }
  // Ends the waiting message that expanding or a removal on this device puts up; on other rebuilds
  // there may be none showing.
  UserTipsUtil::hideLoadingView();
}

// Makes the cell for position i: below n a member, at n the add cell, beyond n the remove cell.
// The caller must therefore count the add cell whenever it counts the remove cell.
void chatMessageViewController::addMemberItem(int i, int n, double x, double y) {
  auto item = std::make_shared<View>(Rect(x, y, 60, conv::kMemberRowPoints));
  auto icon = std::make_shared<Button>(ButtonType::Custom, Rect(7.5, 15, 45, 60));
  item->addSubview(icon);
  memberScroll_->addSubview(item);
  iconButtons_.push_back(icon);
  if (i < n) {
    const auto& member = dataArray[static_cast<size_t>(i)];
    // The tag and the handlers below hold a position in dataArray, not the member itself, so a
    // change to the array's order or size needs a rebuild.
    icon->tag = i;
    icon->setBackgroundImage(avatarOf(*member));
    icon->accessibilityLabel = member->getEmpName();
    if (const char* mark = presenceMark(*member)) {
      auto markView = std::make_shared<ImageView>(Rect(37, 45, 15, 15));
      markView->image = Image::pictureNamed(std::string(mark) + ".png");
      icon->addSubview(markView);
    }
    const bool me = isCurrentUser(*member);
    if (start_Delete) {
      // In delete mode the user's own cell gets neither a badge nor an action, so a tap on it does
      // nothing.
      if (!me) {
        // Centred on the icon's top-left corner.
        auto badge = std::make_shared<Button>(ButtonType::Custom,
                                              Rect(icon->frame().minX() - 15, icon->frame().minY() - 15, 30, 30));
        // With the icon at (7.5, 15) the badge starts at (-7.5, 0), largely outside the icon. Both
        // therefore get the delete action, and a tap anywhere on the avatar works too.
        badge->setImage(Image::pictureNamed("red_delete.png"));
        badge->tag = i;
        badge->accessibilityLabel = gridText("chatmessage_delete_member") + " " + member->getEmpName();
        badge->addTarget([this, i](Control&) { deleteGroupMemberAction(i); }, kTouchUpInside, this);
        icon->addTarget([this, i](Control&) { deleteGroupMemberAction(i); }, kTouchUpInside, this);
        item->addSubview(badge);
        // The list is indexed like dataArray and grows as needed. If the user is at index 1 of
        // three members, slot 1 stays null; if the user comes last, the list ends one short, so
        // readers must check both the size and the pointer.
        if (deleteBadges_.size() <= static_cast<size_t>(i)) deleteBadges_.resize(static_cast<size_t>(i) + 1);
        deleteBadges_[static_cast<size_t>(i)] = badge;
      }
    } else {
      icon->addTarget([this, i](Control&) { iconbuttonAction(i); }, kTouchUpInside, this);
    }
    auto name = std::make_shared<Label>(Rect(0, icon->frame().minY() + icon->frame().height(), 60, 20));
    name->text = member->getEmpName();
    name->font = Font::systemFont(12);
    name->textAlignment = TextAlignment::Center;
    name->backgroundColor = Color::clear();
    name->textColor = member->emp_id() == create_emp_id ? Color::rgb255(255, 140, 0) : Color::rgb255(97, 96, 96);
    item->addSubview(name);
  } else if (i == n) {
    icon->tag = kAddCellTag;
    icon->setBackgroundImage(Image::pictureNamed("addmember.png"));
    icon->accessibilityLabel = gridText("chatmessage_add_member");
    icon->addTarget([this](Control&) { iconbuttonAction(kAddCellTag); }, kTouchUpInside, this);
  } else {
    icon->tag = kRemoveCellTag;
    icon->setBackgroundImage(Image::pictureNamed("deleteGroupMember.png"));
    icon->accessibilityLabel = gridText("chatmessage_delete_member");
    icon->addTarget([this](Control&) { iconbuttonAction(kRemoveCellTag); }, kTouchUpInside, this);
  }
}

// The add cell works in delete mode as well, and the remove cell switches that mode on and off.
// Other tags are member positions, which open a card only outside delete mode.
void chatMessageViewController::iconbuttonAction(int tag) {
  if (tag == kAddCellTag) return openAddMembers();
  if (tag == kRemoveCellTag) {
    start_Delete = !start_Delete;
    showMemberScrollow();
    return;
  }
  if (start_Delete || tag < 0 || tag >= static_cast<int>(dataArray.size())) return;
  openMemberCard(dataArray[static_cast<size_t>(tag)]);
}

void chatMessageViewController::openAddMembers() {
  auto services = util::ui::screenServices();
  // The picker may answer after this screen is gone. The weak pointer lets the answer be dropped
  // then, and avoids the picker keeping the screen alive.
  auto weak = std::weak_ptr<ViewController>(shared_from_this());
  auto picker = services->addMembersPicker(
      convId, talkType, dataArray,
      [weak](const std::string& newConvId, const std::string& title, int32_t newTalkType,
             const std::vector<std::shared_ptr<Emp>>& members) {
        if (auto self = std::dynamic_pointer_cast<chatMessageViewController>(weak.lock())) {
          self->membersChanged(newConvId, title, newTalkType, members);
        }
      });
  if (!picker.screen) return;
  // Held by this screen so that the object the picker came with lives on after this method
  // returns.
  picker_delegate_ = picker.keepAlive;
  presentViewController(picker.screen, true);
}

void chatMessageViewController::membersChanged(const std::string& newConvId, const std::string& title,
                                               int32_t newTalkType, const std::vector<std::shared_ptr<Emp>>& members) {
  // An empty or unchanged id means the same conversation with other members, so title, type and
  // creator stay as they are.
  if (!newConvId.empty() && newConvId != convId) {
    // A single chat became a new group.
    convId = newConvId;
    if (!title.empty()) titleStr = title;
    talkType = newTalkType;
    // Must follow the new convId, which it looks up, and come before the rebuild, which uses the
    // creator for the remove cell and the name colour.
    create_emp_id = OrvixDAO::getDatabase()->getConvCreateEmpIdByConvId(convId);
  }
  start_Delete = false;
  dataArray = members;
  isFresh_ = true;
  showMemberScrollow();
  // The screen that opened this one gets the new members too, so that both show the same list.
  if (predelegete) predelegete->setConvEmps(dataArray);
}

void chatMessageViewController::openMemberCard(const std::shared_ptr<Emp>& member) {
  auto* nav = navigationController();
  if (!member || !nav) return;
  // A member without a permission object counts as visible. For a hidden one the user is told so
  // and no card opens.
  if (member->permission && member->permission->isHidden()) {
    AlertView::make(StringUtil::getAppName(),
                    StringUtil::fillFormat(gridText("can_not_see"), {member->getEmpName()}), nullptr, gridText("confirm"))
        ->show();
    return;
  }
  auto screens = session::portalScreens();
  auto card = isCurrentUser(*member) ? screens->currentUserInfoScreen() : screens->userInfoScreen(member);
  if (card) nav->pushViewController(card, true);
}

void chatMessageViewController::cancelDeleteStatus() {
  // Touches on free space also arrive outside delete mode; returning here spares a needless
  // rebuild.
  if (!start_Delete) return;
  start_Delete = false;
  showMemberScrollow();
}

void chatMessageViewController::externDoAction() {
  // The tag is the state itself: 0 collapsed, 1 expanded. showMemberScrollow reads it, so it has
  // to change before the rebuild.
  if (expandButton_->tag == 0) {
    expandButton_->tag = 1;
    expandButton_->setTitle(gridText("chatmessage_pack_up"));
    expandButton_->setImage(Image::pictureNamed("arrow_1.png"));
    UserTipsUtil::showLoadingView(gridText("please_wait"));
    // Expanding waits a second under the loading message, which the rebuild then hides. An earlier
    // pending rebuild is cancelled first, so that at most one is waiting.
    delayed_rebuild_.cancel();
    delayed_rebuild_ = platform::RunLoop::main().performAfterDelay(gridSeconds(1.0), this, [this] { showMemberScrollow(); });
  } else {
    expandButton_->tag = 0;
    expandButton_->setTitle(gridText("chatmessage_more"));
    expandButton_->setImage(Image::pictureNamed("arrow_2.png"));
    actionTable_->setContentOffset(Point{0, -64});
    showMemberScrollow();
  }
}

void chatMessageViewController::deleteGroupMemberAction(int index) {
  // The count is taken before the removal, so a group already below the limit is refused whichever
  // member was tapped.
  if (dataArray.size() < conv::kFewestMembersToRemove) {
    AlertView::make(StringUtil::getAppName(), gridText("chatmessage_no_less_than_three"), nullptr, gridText("confirm"))->show();
    return;
  }
  // Only one removal may wait for the server at a time, because deleteIndex and removingMember
  // have room for just one.
  if (index < 0 || index >= static_cast<int>(dataArray.size()) || removal_pending_) return;
  auto member = dataArray[static_cast<size_t>(index)];
  if (isCurrentUser(*member)) return;
  if (last_msg_id == -1) {
    // Only on this device: removed at once, nothing is asked.
    UserTipsUtil::showLoadingView(gridText("chatmessage_deleting"));
    // The store is changed before the array, and the rebuild runs a moment later, after the tap's
    // handler has returned. The rebuild takes away the button that was tapped and hides the
    // loading message.
    OrvixDAO::getDatabase()->deleteGroupMemberEmpid(convId, member->emp_id());
    saveRemovalNotice(*member);
    dataArray.erase(dataArray.begin() + index);
    isFresh_ = true;
    delayed_rebuild_.cancel();
    delayed_rebuild_ = platform::RunLoop::main().performAfterDelay(gridSeconds(0.05), this, [this] { showMemberScrollow(); });
    return;
  }
  // Position and member are both kept beyond this method, because the answer arrives later;
  // holding the member keeps it alive even if dataArray is read again meanwhile.
  deleteIndex = index;
  removingMember = member;
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(gridText("chatmessage_deleting"));
  indicator.showSpinner();
  indicator.show();
  // False means that the request did not go out and no answer will come, so the indicator and the
  // two remembered values are undone at once.
  if (!conn::getConn()->modifyGroupMemberAndEmpsAndOperType(convId, {member}, 1)) {
    indicator.hiddenForcibly(true);
    deleteIndex = -1;
    removingMember.reset();
    AlertView::make(StringUtil::getAppName(), gridText("chatmessage_delete_fail"), nullptr, gridText("confirm"))->show();
    return;
  }
  // The member stays until the server's answer says he was removed.
  removal_pending_ = true;
}

// Stores the notice that the user removed this member as a group message of the conversation, with
// the name filled into the localised text.
void chatMessageViewController::saveRemovalNotice(const Emp& member) {
  auto c = conn::getConn();
  c->saveGroupNotifyMsgAndMsgAndMsgTime(
      convId, StringUtil::fillFormat(gridText("group_notify_you_remove_x_from_group"), {member.getEmpName()}),
      c->getSCurrentTime());
}

// Replaces the array but does not redraw. The caller has to call showMemberScrollow, or the old
// cells keep positions that may no longer fit.
void chatMessageViewController::reloadMembers() {
  dataArray = OrvixDAO::getDatabase()->getAllConvEmpBy(convId);
}

void chatMessageViewController::empStatusChange(const platform::Notification& note) {
  // Other talk types and notices without an object as userInfo are ignored, as is a missing list
  // or one that is not an array.
  if ((talkType != 0 && talkType != 1) || !note.userInfo.is_object()) return;
  const auto it = note.userInfo.find("status_change_array");
  if (it == note.userInfo.end() || !it->is_array()) return;
  auto asInt = gridIntOf;
  bool changed = false;
  for (const auto& entry : *it) {
    if (!entry.is_object()) continue;
    const int id = asInt(entry.value("emp_id", nlohmann::json(0)));
    for (auto& member : dataArray) {
      if (member && member->emp_id() == id) {
        // A field missing from the entry is taken as 0 and overwrites the member's earlier value;
        // it does not leave that value as it was.
        member->setEmp_status(asInt(entry.value("emp_status", nlohmann::json(0))));
        member->setLoginType(asInt(entry.value("emp_login_type", nlohmann::json(0))));
        changed = true;
        // A member is expected once in dataArray, so the search ends at the first match.
        break;
      }
    }
  }
  // One rebuild serves the whole notice however many members changed, and a notice about strangers
  // causes none.
  if (changed) showMemberScrollow();
}
