// The project forms' people in charge: the member picker the grid's add
// tile opens, its answer, and the grid that shows the chosen.
#include "office/projects/new_project_view_controller.h"

#include "Utils/qz_utils.h"
#include "office/projects/project_figures.h"
#include "office/tasks/new_task_info.h"
#include "shell/sdk_navigation_controller.h"

using platform::ui::Color;

// Opens the picker in a navigation controller of its own, modally over the form. Without a
// navigator, or while notLoadedText has something to say, no picker is made.
void NewProjectViewController::addMemagers() {
  auto nav = navigator();
  if (!nav) return;
  // Members chosen before the project's own are in would be lost to them,
  // or would go out without the rest of the project.
  if (const std::string notLoaded = notLoadedText(); !notLoaded.empty()) {
    showAlert(notLoaded);
    return;
  }
  auto picker = nav->viewControllerForURLWithQuery("vivuruza://SelectMemberViewController", nlohmann::json::object());
  // The URL lookup hands back a general controller, so the cast checks that it can take a
  // delegate; if it cannot, nothing is presented.
  auto* target = dynamic_cast<SelectMemberTarget*>(picker.get());
  if (!target) return;
  target->setSelectMemberDelegate(std::dynamic_pointer_cast<SelectMemberDelegate>(shared_from_this()));
  presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(picker), true);
}

// Cuts the picker's records down to login name and shown name, then goes through selectMenbers so
// that repeats are dropped there.
void NewProjectViewController::selectMenbersGridViewType(const std::vector<nlohmann::json>& members, int) {
  std::vector<office::ProjectMember> chosen;
  for (const auto& p : office::personsFromRecords(members)) chosen.push_back({p.username, p.employeeName});
  selectMenbers(chosen);
}

std::vector<nlohmann::json> NewProjectViewController::selectedMembersWithGridViewType(int) {
  std::vector<nlohmann::json> out;
  for (const auto& m : memagerArray) out.push_back({{"username", m.username}, {"employeeName", m.employeeName}});
  return out;
}

// Replaces the whole list instead of adding to it. The first of two equal login names stays: a, b,
// a becomes a, b. The table reloads after the grid because the member row's height is read from
// the grid's content.
void NewProjectViewController::selectMenbers(const std::vector<office::ProjectMember>& members) {
  memagerArray = office::withoutRepeats(members);
  if (bjGridView) bjGridView->reloadData();
  if (tableView) tableView->reloadData();
}

// An index past the end changes nothing, so gridViewDidDeletedAtIndex has only negative ones to
// stop before its cast.
void NewProjectViewController::removeMemberAtIndex(size_t index) {
  if (index >= memagerArray.size()) return;
  memagerArray.erase(memagerArray.begin() + static_cast<std::ptrdiff_t>(index));
  if (tableView) tableView->reloadData();
}

std::shared_ptr<BJGridItem> NewProjectViewController::gridViewViewAtIndex(BJGridView&, int index) {
  if (index < 0 || static_cast<size_t>(index) >= memagerArray.size()) return nullptr;
  const auto& member = memagerArray[static_cast<size_t>(index)];
  auto item = std::make_shared<BJGridItem>();
  item->backgroundColor = Color::clear();
  // The icon is found by login name, while the title below it shows the employee name.
  item->m_iconImageName = QZUtils::getUserIconUrlWithRtxName(member.username);
  item->stringTitle = member.employeeName;
  return item;
}

void NewProjectViewController::gridViewDidDeletedAtIndex(BJGridView&, int index) {
  if (index >= 0) removeMemberAtIndex(static_cast<size_t>(index));
}
