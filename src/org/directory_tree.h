// What the contacts tab and the member picker share of the directory tree:
// the rows of one level (a department's employees, then its
// sub-departments; the groups section's lists), the path from the root and
// the narrow path bar at the left edge with one button per level.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"

class Conversation;
class Dept;
class Emp;

namespace org {

using DirItem = std::variant<std::shared_ptr<Dept>, std::shared_ptr<Emp>, std::shared_ptr<Conversation>>;

// dept_type of the groups section's pseudo-departments.
enum PseudoDept : int { kRealDept = 0, kCommonContacts = 1, kCommonDepts = 2, kCustomGroups = 3, kSystemGroups = 4 };

struct Level {
  std::vector<DirItem> items;
  int empCount = 0;
};

// The root entry of a path: department 0 named "main_contacts".
std::shared_ptr<Dept> makeRootDept();
// The four pseudo-departments, in the order they show: common contacts,
// common departments, system groups, custom groups.
std::vector<std::shared_ptr<Dept>> makeGroupsSection();
// The localised name of a pseudo-department's kind ("" for a real one).
std::string groupsSectionName(int deptType);
// The rows under the path's last entry. For a real department with
// employees, its presence is asked when the status store says it is due.
Level loadLevel(const std::vector<DirItem>& path);
// The name of an entry (a department or a group).
std::string entryName(const DirItem& item);
// The name as the path bar shows it: cut to four characters from five on,
// one character a line.
std::string verticalName(const std::string& name);

// Whether the permission rules hide the employee from the user (on any of
// his in-memory records).
bool isHidden(const Emp& emp);
// Whether messages may be sent to the person, by the record's permission
// or by any in-memory record of the same person.
bool mayBeMessaged(const Emp& emp);

// The older screens' directory search, read off the main thread: the
// employees the user may see whose name or pinyin matches (as the store's
// search of that text type finds them), then the matching departments.
// `done` runs on the main loop with the rows and the text they are for.
void searchStoreInBackground(const std::string& text, int type,
                             std::function<void(const std::string& text, std::vector<DirItem> rows)> done);

// The text a screen searches for now, read by its search task off the main
// thread: a task whose text has moved on stops before its department query.
class SearchText {
 public:
  void set(const std::string& text);
  bool is(const std::string& text) const;

 private:
  mutable std::mutex mutex_;
  std::string text_;
};
void searchStoreInBackground(const std::string& text, int type, std::shared_ptr<const SearchText> current,
                             std::function<void(const std::string& text, std::vector<DirItem> rows)> done);

// While a search display is active its bar and results lie in a layer over
// the window; a screen pushed over the searching screen hides that layer
// and shows it again when the searching screen returns.
void setSearchLayerHidden(platform::ui::View& searchBar, bool hidden);

// The named picture, or, where the bundle has no artwork for it, a plain
// picture of the colour (so a control still shows where it is).
platform::ui::ImagePtr pictureOr(const std::string& name, platform::ui::Color colour, platform::ui::Size points);

const std::shared_ptr<Dept>* asDept(const DirItem& item);
const std::shared_ptr<Emp>* asEmp(const DirItem& item);
const std::shared_ptr<Conversation>* asConversation(const DirItem& item);

// The path bar: a button per path entry (tag 11 + index), the root white on
// "rootDeptBtn1"/"rootDeptBtn2", the others grey on "deptNavBtn1" (last) or
// "deptNavBtn2"; a 1-point line (tag 100) at x 30.5.
class PathBar : public platform::ui::ScrollView {
 public:
  static constexpr int kFirstButtonTag = 11;
  static constexpr int kLineTag = 100;

  PathBar(platform::ui::Rect frame, std::function<void(size_t)> onTap);
  void refresh(const std::vector<DirItem>& path);

 private:
  std::function<void(size_t)> on_tap_;
};

}  // namespace org
