/*
 * Turns a path of directory entries into the rows under its last one, draws that path as a column
 * of buttons, and runs directory searches off the main thread. loadLevel takes a real department's
 * employees from the in-memory directory once that is loaded and from the database before.
 * PathBar::refresh rebuilds its buttons from the same kind of path and hands a tapped button's
 * index to its owner. Searches share one serial queue and deliver their rows on the main loop; a
 * SearchText, guarded by its mutex, tells a running search whether its text still holds.
 */
#include "org/directory_tree.h"

#include <algorithm>

#include "org/directory_search.h"
#include "org/org_tunables.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/utf16.h"
#include "session/presence/status_conn.h"
#include "session/session_log.h"
#include "session/session_services.h"
#include "store/directory/directory_conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "store/side/user_data_dao.h"
#include "store/status_dao.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace org {

namespace {

constexpr int kDeptStatusType = 3;

// The characters of a UTF-8 text.
std::vector<std::string> characters(const std::string& text) {
  // The lead byte gives the length: from 0xF0 four bytes, from 0xE0 three, from 0xC0 two,
  // otherwise one. So "a中" gives pieces of 1 and 3 bytes. A stray continuation byte counts as a
  // character of its own, and a sequence cut off at the end yields just the bytes left, since
  // substr stops at the end of the text.
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) n = 4; else if (c >= 0xE0) n = 3; else if (c >= 0xC0) n = 2;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

// One hidden mark is enough, whether on the given record or on another record of the same employee
// id. With no directory connection only the given record can answer, and an employee without any
// mark counts as visible.
bool isHidden(const Emp& emp) {
  if (emp.permission && emp.permission->isHidden()) return true;
  // A record read from the database may lack the marks the permission
  // store put on the in-memory ones.
  auto dir = session::directoryConn();
  if (!dir) return false;
  for (const auto& r : dir->getEmpByEmpId(emp.emp_id())) {
    if (r && r->permission && r->permission->isHidden()) return true;
  }
  return false;
}

// The reverse default of isHidden: a person may be messaged unless some record forbids it, so a
// missing permission or a missing directory answers true.
bool mayBeMessaged(const Emp& emp) {
  if (emp.permission && !emp.permission->canSendMsg()) return false;
  // As with the hidden mark: the in-memory records carry the permission.
  auto dir = session::directoryConn();
  if (!dir) return true;
  for (const auto& r : dir->getEmpByEmpId(emp.emp_id())) {
    if (r && r->permission && !r->permission->canSendMsg()) return false;
  }
  return true;
}

// These three answer null when the item holds another kind. The pointer leads into the item
// itself, so it must not outlive the item or be kept across a change to the vector that holds it.
const std::shared_ptr<Dept>* asDept(const DirItem& item) { return std::get_if<std::shared_ptr<Dept>>(&item); }
const std::shared_ptr<Emp>* asEmp(const DirItem& item) { return std::get_if<std::shared_ptr<Emp>>(&item); }
const std::shared_ptr<Conversation>* asConversation(const DirItem& item) {
  return std::get_if<std::shared_ptr<Conversation>>(&item);
}

std::shared_ptr<Dept> makeRootDept() {
  auto root = std::make_shared<Dept>();
  root->setDept_name(util::ui::localized("main_contacts"));
  return root;
}

std::string groupsSectionName(int deptType) {
  switch (deptType) {
    case kCommonContacts: return util::ui::localized("me_common_contacts");
    case kCommonDepts: return util::ui::localized("me_common_departments");
    case kSystemGroups: return util::ui::localized("me_orvix_groups");
    case kCustomGroups: return util::ui::localized("me_custom_groups");
    default: return "";
  }
}

std::vector<std::shared_ptr<Dept>> makeGroupsSection() {
  std::vector<std::shared_ptr<Dept>> section;
  // The order here is the order on screen, not that of the enum's values: system groups (4) come
  // before custom groups (3).
  for (int type : {kCommonContacts, kCommonDepts, kSystemGroups, kCustomGroups}) {
    auto d = std::make_shared<Dept>();
    d->dept_type = type;
    d->setDept_name(groupsSectionName(type));
    section.push_back(d);
  }
  return section;
}

// A path of one entry is read as the root whatever that entry holds, and lists the top
// departments. An empty path, a missing database or an employee at the end of a longer path gives
// an empty level.
Level loadLevel(const std::vector<DirItem>& path) {
  Level level;
  auto db = OrvixDAO::getDatabase();
  if (!db || path.empty()) return level;
  if (path.size() == 1) {
    for (auto& d : db->getLocalNextDeptInfoWithLevelAndLevel("0", 0)) level.items.emplace_back(d);
    return level;
  }
  if (const auto* conv = asConversation(path.back())) {
    for (auto& e : db->getAllConvEmpBy((*conv)->conv_id.get())) {
      if (!isHidden(*e)) level.items.emplace_back(e);
    }
    // Counted after the filter, so hidden members are not in the number.
    level.empCount = static_cast<int>(level.items.size());
    return level;
  }
  const auto* deptp = asDept(path.back());
  if (!deptp) return level;
  const Dept& dept = **deptp;
  auto user = UserDataDAO::getDatabase();
  switch (dept.dept_type) {
    case kRealDept: {
      // The in-memory directory, indexed by department; before it has
      // loaded, the store reads the database.
      auto dir = session::directoryConn();
      auto snapshot = dir ? dir->allEmpArray() : nullptr;
      // A snapshot of no records or a single one is treated as not yet loaded. The rows sit one
      // level below their department: under a department of level 1 the employees carry level 2.
      auto emps = snapshot && snapshot->size() > 1 ? deptMembers(snapshot, dept.dept_id, dept.dept_level + 1)
                                                   : db->getEmpsByDeptIDAndLevel(dept.dept_id, dept.dept_level + 1);
      for (auto& e : emps) level.items.emplace_back(e);
      // Taken from the employees alone, before the sub-departments join the items: 3 employees and
      // 2 sub-departments give five items and an empCount of 3.
      level.empCount = static_cast<int>(emps.size());
      for (auto& d : db->getLocalNextDeptInfoWithLevelAndLevel(std::to_string(dept.dept_id), 1)) level.items.emplace_back(d);
      if (!emps.empty()) {
        auto status = StatusDAO::getDatabase();
        // The status store is asked first, so reopening a department does not by itself send
        // another presence request. The rows returned here do not use the request's result.
        if (status && status->needGetStatusAndType(std::to_string(dept.dept_id), kDeptStatusType)) {
          if (auto sc = StatusConn::getConn()) sc->getDeptStatus(dept.dept_id);
        }
      }
      break;
    }
    case kCommonContacts:
      if (user) {
        for (auto& e : user->getAllCommonEmp()) {
          if (!isHidden(*e)) level.items.emplace_back(e);
        }
      }
      level.empCount = static_cast<int>(level.items.size());
      break;
    case kCommonDepts:
      if (user) {
        for (auto& d : user->getAllCommonDept()) level.items.emplace_back(d);
      }
      break;
    case kCustomGroups:
      if (user) {
        for (auto& c : user->getALlCommonGroup()) level.items.emplace_back(c);
      }
      break;
    case kSystemGroups:
      if (user) {
        for (auto& c : user->getALlSystemGroup()) level.items.emplace_back(c);
      }
      break;
    default:
      break;
  }
  return level;
}

// Image::pictureNamed can hand back a placeholder object instead of null, so both cases lead to
// the filled picture.
ImagePtr pictureOr(const std::string& name, Color colour, Size points) {
  ImagePtr picture = Image::pictureNamed(name);
  if (picture && !picture->isPlaceholder) return picture;
  return Image::filled(colour, points, 2);
}

void setSearchLayerHidden(View& searchBar, bool hidden) {
  // The climb stops at the view directly below a window, or at the topmost view if there is no
  // window. In the second case, or when the bar has nothing above it but the window, nothing is
  // hidden or shown.
  View* layer = &searchBar;
  while (layer->superview() && !dynamic_cast<Window*>(layer->superview())) layer = layer->superview();
  // Only the display's own layer, which sits straight on the window.
  if (layer != &searchBar && dynamic_cast<Window*>(layer->superview())) layer->hidden = hidden;
}

std::string entryName(const DirItem& item) {
  if (const auto* d = asDept(item)) return (*d)->dept_name();
  // A group's remark takes precedence over its title; the title shows only while the remark is
  // empty.
  if (const auto* c = asConversation(item)) {
    const std::string remark = (*c)->conv_remark.get();
    return remark.empty() ? (*c)->conv_title.get() : remark;
  }
  if (const auto* e = asEmp(item)) return (*e)->emp_name();
  return "";
}

std::string verticalName(const std::string& name) {
  // Cutting works on whole characters, so a multi-byte one is never split. The line break goes
  // between characters and not after the last: a name of three gives three lines and two breaks.
  auto chars = characters(name);
  if (chars.size() >= kPathNameCutChars) chars.resize(kPathNameShownChars);
  std::string out;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (i) out += "\n";
    out += chars[i];
  }
  return out;
}

PathBar::PathBar(Rect frame, std::function<void(size_t)> onTap) : ScrollView(frame), on_tap_(std::move(onTap)) {
  backgroundColor = Color::white();
  showsVerticalScrollIndicator = false;
  showsHorizontalScrollIndicator = false;
}

void PathBar::refresh(const std::vector<DirItem>& path) {
  // The views to remove are gathered first, because removing one while walking subviews() would
  // change the list being walked. The tag test leaves the scroll view's other subviews alone.
  std::vector<View*> old;
  for (auto& sub : subviews()) {
    if (sub->tag > 10 || sub->tag == kLineTag) old.push_back(sub.get());
  }
  for (View* v : old) v->removeFromSuperview();
  setContentSize(Size{kPathBarWidthPoints, kPathButtonHeightPoints * static_cast<double>(path.size())});
  for (size_t i = 0; i < path.size(); ++i) {
    auto button = std::make_shared<Button>(ButtonType::Custom,
                                           Rect(1, kPathButtonHeightPoints * static_cast<double>(i), 30, kPathButtonHeightPoints));
    button->tag = kFirstButtonTag + static_cast<int>(i);
    const bool last = i + 1 == path.size();
    // The root has one picture when it stands alone and another when levels follow it. Further
    // down, the last entry differs from those between: a path of three uses rootDeptBtn2,
    // deptNavBtn2, deptNavBtn1.
    const char* picture = i == 0 ? (path.size() == 1 ? "rootDeptBtn1" : "rootDeptBtn2") : (last ? "deptNavBtn1" : "deptNavBtn2");
    button->setBackgroundImage(Image::pictureNamed(picture));
    const std::string name = entryName(path[i]);
    button->accessibilityLabel = name;
    auto label = std::make_shared<Label>(Rect(2, 0, 26, kPathButtonHeightPoints - 2));
    label->text = verticalName(name);
    label->numberOfLines = 4;
    label->textAlignment = TextAlignment::Center;
    label->font = Font::systemFont(16);
    label->textColor = i == 0 ? Color::white() : Color::rgb255(143, 148, 159);
    // The label covers most of the button, so it must let touches through for the button to
    // receive them.
    label->userInteractionEnabled = false;
    button->addSubview(label);
    // The handler holds its own copy of the callback and of the index, so it needs neither the bar
    // nor the path after refresh returns. The index is the entry's position in the path drawn
    // here.
    auto tap = on_tap_;
    button->addTarget([tap, i](Control&) { if (tap) tap(i); }, kTouchUpInside, nullptr);
    addSubview(button);
  }
  // The line is as tall as the larger of bar and content, so it reaches the bottom of a short path
  // and also runs beside a long one while scrolling.
  auto line = std::make_shared<Label>(Rect(30.5, 0, 1, std::max(bounds().height(), contentSize().height)));
  line->tag = kLineTag;
  line->backgroundColor = Color::rgb255(230, 230, 230);
  addSubview(line);
  // The newest level shows at the bottom; a path that fits shows from its
  // root, or a shorter path after a deep one would leave the root button
  // above the bar with no scrolling back to it.
  const double overflow = contentSize().height - bounds().height();
  setContentOffset(Point{0, std::max(0.0, overflow)});
}

void SearchText::set(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_ = text;
}

bool SearchText::is(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_ == text;
}

void searchStoreInBackground(const std::string& text, int type,
                             std::function<void(const std::string& text, std::vector<DirItem> rows)> done) {
  // Without a SearchText the search cannot be cut short and runs both queries.
  searchStoreInBackground(text, type, nullptr, std::move(done));
}

void searchStoreInBackground(const std::string& text, int type, std::shared_ptr<const SearchText> current,
                             std::function<void(const std::string& text, std::vector<DirItem> rows)> done) {
  // One queue serves all callers, so searches run one at a time in the order they were asked, and
  // a text may be outdated by the time its turn comes. If the database is missing or the text has
  // moved on, `done` is not called at all.
  static platform::SerialQueue queue("search org");
  queue.async([text, type, current = std::move(current), done = std::move(done)] {
    auto db = OrvixDAO::getDatabase();
    if (!db) return;
    auto rows = std::make_shared<std::vector<DirItem>>();
    for (auto& e : db->getEmpsByNameOrPinyinAndType(text, type)) {
      if (!isHidden(*e)) rows->emplace_back(e);
    }
    // A text that moved on while the employees were read needs no
    // department query: its own search follows.
    if (current && !current->is(text)) {
      session::logf("1 查询条件有变化");
      return;
    }
    for (auto& d : db->getDeptByNameOrPinyinAndType(text, type)) rows->emplace_back(d);
    // The text can still change between the check above and this call, so `done` gets the text
    // back and the screen can compare it with its current one. The rows are moved out, as the
    // posted task runs once.
    platform::RunLoop::main().post([text, rows, done] { done(text, std::move(*rows)); });
  });
}

}  // namespace org
